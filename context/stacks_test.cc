#include "context/stacks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace zolc {
namespace {

// An item one of whose copies fails for want of memory when a test asks for
// it: the copy after copiesBeforeFailure more.
struct Fragile {
  static inline int copiesBeforeFailure = -1;  // -1: none fails
  int id = 0;
  Fragile() = default;
  explicit Fragile(int id) : id(id) {}
  Fragile(const Fragile& other) : id(other.id) { copied(); }
  Fragile(Fragile&& other) : id(other.id) { copied(); }
  Fragile& operator=(const Fragile&) = default;
  Fragile& operator=(Fragile&&) = default;

 private:
  static void copied() {
    if (copiesBeforeFailure < 0) return;
    if (copiesBeforeFailure-- == 0) throw std::bad_alloc();
  }
};

// An element that counts how many of its kind are alive.
struct Counted {
  Counted(int* alive, int id) : alive(alive), id(id) { ++*alive; }
  ~Counted() { --*alive; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  int* alive;
  int id;
};

TEST(StacksTest, PopAndPeekGoTopFirstAndGiveTheEmptyValueWhenEmpty) {
  ValueStack<std::int16_t> values;
  EXPECT_EQ(values.pop(), 0);
  EXPECT_EQ(values.peek(), 0);
  ASSERT_EQ(values.push(7), 0);
  ASSERT_EQ(values.push(-3), 0);
  EXPECT_EQ(values.peek(), -3);
  EXPECT_EQ(values.pop(), -3);
  EXPECT_EQ(values.pop(), 7);
  EXPECT_TRUE(values.empty());
  EXPECT_EQ(values.pop(), 0);

  ValueStack<std::string> texts;
  ASSERT_EQ(texts.push("A"), 0);
  texts.clear();
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(texts.peek(), "");
}

TEST(StacksTest, APushWithoutMemoryLeavesTheStackUnchanged) {
  ValueStack<Fragile> stack;
  ASSERT_EQ(stack.push(Fragile(1)), 0);
  // The item is made in place as push's parameter; the stack's copy fails.
  Fragile::copiesBeforeFailure = 0;
  const int pushed = stack.push(Fragile(2));
  Fragile::copiesBeforeFailure = -1;
  EXPECT_EQ(pushed, -1);
  EXPECT_EQ(stack.peek().id, 1);
  EXPECT_EQ(stack.pop().id, 1);
  EXPECT_TRUE(stack.empty());
}

TEST(StacksTest, OwningStackHandsPoppedElementsToTheCallerAndDestroysTheRest) {
  int alive = 0;
  {
    OwningStack<Counted> stack;
    EXPECT_EQ(stack.pop(), nullptr);
    EXPECT_EQ(stack.peek(), nullptr);
    ASSERT_EQ(stack.push(std::make_unique<Counted>(&alive, 1)), 0);
    ASSERT_EQ(stack.push(nullptr), 0);
    ASSERT_EQ(stack.push(std::make_unique<Counted>(&alive, 3)), 0);
    ASSERT_EQ(stack.push(std::make_unique<Counted>(&alive, 4)), 0);

    EXPECT_EQ(stack.peek()->id, 4);
    std::unique_ptr<Counted> top = stack.pop();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->id, 4);
    EXPECT_EQ(alive, 3);  // popped, not destroyed
    top.reset();

    EXPECT_EQ(stack.pop()->id, 3);
    EXPECT_EQ(stack.peek(), nullptr);  // the null element
    EXPECT_EQ(stack.pop(), nullptr);
    EXPECT_FALSE(stack.empty());
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);  // the stack's destruction destroyed the one left

  OwningStack<Counted> cleared;
  ASSERT_EQ(cleared.push(std::make_unique<Counted>(&alive, 5)), 0);
  cleared.clear();
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(cleared.empty());
}

}  // namespace
}  // namespace zolc
