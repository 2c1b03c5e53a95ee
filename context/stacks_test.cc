/*
 * Exercises both stacks on empty, out-of-memory and ownership cases. Allocation failures are
 * switched on around a single push and off again before the stack is examined, and a live count
 * kept outside the elements shows when each one is destroyed.
 */
#include "context/stacks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "tests/support/allocation_failures.h"

namespace zolc {
namespace {

// An element that counts how many of its kind are alive.
struct Counted {
  Counted(int* alive, int id) : alive(alive), id(id) { ++*alive; }
  ~Counted() { --*alive; }
  // A copy would lower the count when destroyed without ever having raised it, so copying is ruled
  // out.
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

TEST(StacksTest, APushWithoutMemoryThrowsAndChangesNothing) {
  ValueStack<std::int16_t> numbers;
  ASSERT_EQ(numbers.push(1), 0);
  // The second push has to grow the vector, and that allocation is the one that fails.
  testing::failNextAllocations(1);
  EXPECT_THROW(numbers.push(2), std::bad_alloc);
  testing::stopFailingAllocations();
  EXPECT_EQ(numbers.pop(), 1);
  EXPECT_TRUE(numbers.empty());

  int alive = 0;
  OwningStack<Counted> owned;
  auto element = std::make_unique<Counted>(&alive, 7);
  // Armed only after the element exists, so the failure hits the vector's storage and not
  // make_unique.
  testing::failNextAllocations(1);
  EXPECT_THROW(owned.push(std::move(element)), std::bad_alloc);
  testing::stopFailingAllocations();
  ASSERT_NE(element, nullptr);  // still the caller's
  EXPECT_EQ(element->id, 7);
  EXPECT_TRUE(owned.empty());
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

    // The popped pointer is a temporary that dies with this statement, destroying element 3: the
    // count goes from 2 to 1.
    EXPECT_EQ(stack.pop()->id, 3);
    EXPECT_EQ(stack.peek(), nullptr);  // the null element
    // Null here is the held entry, not the empty value; only empty() tells them apart, and element
    // 1 still lies below.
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
