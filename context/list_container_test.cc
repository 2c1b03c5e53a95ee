/*
 * Checks the linked lists and stacks by their visible results and by the state of their six lookup
 * slots, which small derived classes make public. The fixture counts predicate calls, so a test
 * can tell a slot hit from a walk of the chain. Elements that count their living instances show
 * when an owning list destroys an element and when it hands it over. Further tests force
 * allocations to fail, pop from empty stacks and release very long chains.
 */
#include "context/list_container.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "tests/support/allocation_failures.h"

namespace zolc {
namespace {

struct Named {
  std::string name;
};

// Exposes the cache slots of a pointer list of names.
class ProbeList : public PointerList<Named> {
 public:
  using PointerList<Named>::lookupCache;
};

// An element that counts how many of its kind are alive.
struct Counted {
  explicit Counted(int* alive, int id = 0) : alive(alive), id(id) { ++*alive; }
  // A copy would lower the shared counter on destruction without having raised it, so copying is
  // ruled out and the counter stays equal to the number of living objects.
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  virtual ~Counted() { --*alive; }
  int* alive;
  int id;
};

class ProbeOwning : public OwningList<Counted> {
 public:
  using OwningList<Counted>::lookupCache;
};

class ProbeStack : public OwningStack<Counted> {
 public:
  using OwningStack<Counted>::lookupCache;
};

class ProbeValueStack : public ValueStack<int> {
 public:
  using ValueStack<int>::lookupCache;
};

// Each test gets a fresh fixture, so it starts with empty slots and a count of 0.
class CachedSearchTest : public ::testing::Test {
 protected:
  // Seven names A..G; G added last, so it is the head.
  void SetUp() override {
    for (char c = 'A'; c <= 'G'; ++c) names.push_back(Named{std::string(1, c)});
    // Addresses are taken only once the vector is complete: a push_back that reallocates would
    // leave the list pointing at freed elements.
    for (Named& n : names) ASSERT_EQ(list.add(&n), 0);
  }

  // Looks key up through the cached search and counts each predicate call. Empty slots and null
  // elements are sorted out before the predicate runs, so they do not count.
  Named* find(const std::string& key) {
    return list.firstThat([&](const Named& n) {
      ++tests;
      return n.name == key;
    });
  }

  const Named* slot(int i) const { return list.lookupCache[i] ? list.lookupCache[i]->item : nullptr; }

  std::vector<Named> names;
  ProbeList list;
  // Adds up over successive searches; a test sets it to 0 before the search it measures.
  int tests = 0;
};

TEST_F(CachedSearchTest, FirstSearchWalksAndFillsSlotZero) {
  EXPECT_EQ(find("E"), &names[4]);
  EXPECT_EQ(tests, 3);  // G, F, E: no slot to test yet
  EXPECT_EQ(slot(0), &names[4]);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(slot(i), nullptr);
}

TEST_F(CachedSearchTest, WalkHitShiftsSlotsDown) {
  find("A");
  find("B");
  // None of the three keys matches a filled slot, so each search walks and puts its node in front
  // of the earlier ones: C, B, A.
  find("C");
  EXPECT_EQ(slot(0), &names[2]);
  EXPECT_EQ(slot(1), &names[1]);
  EXPECT_EQ(slot(2), &names[0]);
  EXPECT_EQ(slot(3), nullptr);
}

TEST_F(CachedSearchTest, CachedHitMovesNothing) {
  find("A");
  find("B");
  find("C");
  tests = 0;
  EXPECT_EQ(find("A"), &names[0]);
  EXPECT_EQ(tests, 3);  // slots 0, 1 and 2; no walk
  EXPECT_EQ(slot(0), &names[2]);
  EXPECT_EQ(slot(1), &names[1]);
  EXPECT_EQ(slot(2), &names[0]);
}

TEST_F(CachedSearchTest, SeventhWalkHitPushesTheFirstOut) {
  // After F the slots hold F, E, D, C, B, A. The walk hit on G moves the first five down by one
  // and overwrites A in slot 5.
  for (const char* key : {"A", "B", "C", "D", "E", "F", "G"}) find(key);
  EXPECT_EQ(slot(0), &names[6]);
  EXPECT_EQ(slot(5), &names[1]);  // A has left the cache

  tests = 0;
  EXPECT_EQ(find("A"), &names[0]);
  EXPECT_EQ(tests, 6 + 7);  // six slots, then the whole chain: cached nodes are tested again
  // The walk put A back in front and pushed B out, leaving A, G, F, E, D, C.
  EXPECT_EQ(slot(0), &names[0]);
  EXPECT_EQ(slot(1), &names[6]);
  EXPECT_EQ(slot(5), &names[2]);
}

TEST_F(CachedSearchTest, MissLeavesCacheAlone) {
  find("C");
  tests = 0;
  EXPECT_EQ(find("Z"), nullptr);
  // The one filled slot holds C and is tested first, then all seven nodes are. Without a hit
  // nothing is shifted.
  EXPECT_EQ(tests, 1 + 7);
  EXPECT_EQ(slot(0), &names[2]);
  EXPECT_EQ(slot(1), nullptr);
}

TEST_F(CachedSearchTest, CachedMatchInLowestSlotBeatsNewerMatch) {
  // The fixture's list outlives this local, which is allowed because a PointerList neither deletes
  // nor reads its elements when it is cleared.
  Named duplicate{"A"};
  find("A");                       // caches names[0]
  ASSERT_EQ(list.add(&duplicate), 0);  // a newer "A" at the head
  EXPECT_EQ(find("A"), &names[0]);
  EXPECT_EQ(list.lastThat([](const Named& n) { return n.name == "A"; }), &names[0]);
  // Clearing also empties the slots. Otherwise the next search would still be answered from the
  // cache and not show the walk's order.
  list.clear();
  ASSERT_EQ(list.add(&names[0]), 0);
  ASSERT_EQ(list.add(&duplicate), 0);
  EXPECT_EQ(find("A"), &duplicate);  // without a cached match the newest wins
  EXPECT_EQ(list.lastThat([](const Named& n) { return n.name == "A"; }), &names[0]);
}

TEST_F(CachedSearchTest, ForEachVisitsNewestFirst) {
  std::string order;
  list.forEach([&](Named* n) { order += n->name; });
  EXPECT_EQ(order, "GFEDCBA");

  ProbeList emptyList;
  int calls = 0;
  emptyList.forEach([&](Named*) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST_F(CachedSearchTest, NullElementsAreHeldAndNeverMatch) {
  ASSERT_EQ(list.add(nullptr), 0);
  // The null is now the head, so the walk has to step over it to reach G.
  EXPECT_EQ(find("G"), &names[6]);
  int nulls = 0;
  list.forEach([&](Named* n) { nulls += n == nullptr; });
  EXPECT_EQ(nulls, 1);
}

TEST(ListContainerTest, FailedAllocationThrowsAndLeavesListAndElementUnchanged) {
  int alive = 0;
  ProbeOwning list;
  ASSERT_EQ(list.add(std::make_unique<Counted>(&alive, 1)), 0);
  // Fills slot 0, so that the check at the end can show that the failed insertion left the cache
  // as it was.
  list.firstThat([](const Counted& c) { return c.id == 1; });
  auto element = std::make_unique<Counted>(&alive, 2);

  testing::failNextAllocations(1);
  // No node has left this list, so there is no spare to reuse and add must allocate. The element
  // is taken by reference and moved from only after the node's memory exists, so a throw leaves it
  // with the caller.
  EXPECT_THROW(list.add(std::move(element)), std::bad_alloc);
  // Switched off before the checks, since those may allocate as well.
  testing::stopFailingAllocations();
  ASSERT_NE(element, nullptr);  // still the caller's
  EXPECT_EQ(element->id, 2);
  EXPECT_EQ(alive, 2);

  std::vector<int> ids;
  list.forEach([&](Counted& c) { ids.push_back(c.id); });
  EXPECT_EQ(ids, std::vector<int>{1});
  EXPECT_NE(list.lookupCache[0], nullptr);

  ValueStack<int> numbers;
  testing::failNextAllocations(1);
  EXPECT_THROW(numbers.push(5), std::bad_alloc);
  testing::stopFailingAllocations();
  EXPECT_TRUE(numbers.empty());
}

TEST(ListContainerTest, FlushDeletesElementsAndEmptiesCache) {
  int alive = 0;
  ProbeOwning list;
  for (int id = 1; id <= 3; ++id) ASSERT_EQ(list.add(std::make_unique<Counted>(&alive, id)), 0);
  ASSERT_EQ(list.add(nullptr), 0);
  // The walk passes the null and 3 before it finds 2, which leaves a filled slot for flush to
  // empty.
  EXPECT_NE(list.firstThat([](const Counted& c) { return c.id == 2; }), nullptr);
  ASSERT_EQ(alive, 3);

  list.flush();
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(list.empty());
  for (auto* slot : list.lookupCache) EXPECT_EQ(slot, nullptr);

  list.flush();  // empty: nothing happens
  // The flushed nodes were kept as spares, so this insertion reuses one. The search after it must
  // not meet a slot left from before the flush.
  ASSERT_EQ(list.add(std::make_unique<Counted>(&alive, 4)), 0);  // still usable
  EXPECT_EQ(list.firstThat([](const Counted& c) { return c.id == 4; })->id, 4);
}

TEST(ListContainerTest, DestructionDeletesRemainingElements) {
  int alive = 0;
  {
    // The inner block ends the stack's life before the counter is checked. The counter is declared
    // outside because the elements' destructors still write to it.
    OwningStack<Counted> stack;
    for (int id = 1; id <= 4; ++id) ASSERT_EQ(stack.push(std::make_unique<Counted>(&alive, id)), 0);
    ASSERT_EQ(alive, 4);
  }
  EXPECT_EQ(alive, 0);
}

TEST(ListContainerTest, OwningStackHandsPoppedElementToCaller) {
  int alive = 0;
  ProbeStack stack;
  ASSERT_EQ(stack.push(std::make_unique<Counted>(&alive, 1)), 0);
  ASSERT_EQ(stack.push(nullptr), 0);
  ASSERT_EQ(stack.push(std::make_unique<Counted>(&alive, 3)), 0);
  EXPECT_EQ(stack.firstThat([](const Counted& c) { return c.id == 3; })->id, 3);
  ASSERT_NE(stack.lookupCache[0], nullptr);

  EXPECT_EQ(stack.peek()->id, 3);
  // pop moves the element out before the node is recycled, because recycling resets the node's
  // item and would destroy an element still held there.
  std::unique_ptr<Counted> top = stack.pop();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->id, 3);
  EXPECT_EQ(alive, 2);  // popped, not deleted
  EXPECT_EQ(stack.lookupCache[0], nullptr);  // the slot of the popped node is emptied

  // A null element on top and an empty stack both give null from peek and pop; only empty() tells
  // them apart.
  EXPECT_EQ(stack.peek(), nullptr);  // the null element
  EXPECT_EQ(stack.pop(), nullptr);
  EXPECT_FALSE(stack.empty());
  EXPECT_EQ(stack.pop()->id, 1);
  EXPECT_TRUE(stack.empty());
  EXPECT_EQ(stack.pop(), nullptr);
  EXPECT_EQ(stack.peek(), nullptr);
}

TEST(ListContainerTest, EmptyStacksGiveZeroOrNull) {
  ValueStack<std::int16_t> values;
  // The value for an empty stack is T{}, here 0, so a caller that may have pushed 0 must ask
  // empty() first.
  EXPECT_EQ(values.pop(), 0);
  EXPECT_EQ(values.peek(), 0);
  PointerStack<std::string> pointers;
  EXPECT_EQ(pointers.pop(), nullptr);
  EXPECT_EQ(pointers.peek(), nullptr);

  ASSERT_EQ(values.push(7), 0);
  ASSERT_EQ(values.push(-3), 0);
  EXPECT_EQ(values.peek(), -3);
  EXPECT_EQ(values.pop(), -3);
  EXPECT_EQ(values.pop(), 7);
  EXPECT_TRUE(values.empty());
}

TEST(ListContainerTest, ValueStackPopEmptiesOnlyTheSlotOfThePoppedNode) {
  // Value stacks have no cached search of their own; fill the slots by hand
  // as a derived table would, then pop.
  ProbeValueStack stack;
  ASSERT_EQ(stack.push(1), 0);
  ASSERT_EQ(stack.push(2), 0);
  ListNode<int>* older = stack.firstNodeThat([](const ListNode<int>& n) { return n.item == 1; });
  ListNode<int>* top = stack.firstNodeThat([](const ListNode<int>& n) { return n.item == 2; });
  // The top node goes into two slots, 0 and 5, to show that a pop looks through all six and does
  // not stop at the first match.
  stack.lookupCache[0] = top;
  stack.lookupCache[3] = older;
  stack.lookupCache[5] = top;
  EXPECT_EQ(stack.pop(), 2);
  EXPECT_EQ(stack.lookupCache[0], nullptr);
  EXPECT_EQ(stack.lookupCache[3], older);
  EXPECT_EQ(stack.lookupCache[5], nullptr);
  stack.clear();
  for (auto* slot : stack.lookupCache) EXPECT_EQ(slot, nullptr);
}

TEST(ListContainerTest, ForEachNodeAndFirstNodeThatGoHeadToTail) {
  ValueStack<int> stack;
  for (int i = 1; i <= 4; ++i) ASSERT_EQ(stack.pushFront(i), 0);
  std::vector<int> seen;
  stack.forEachNode([&](ListNode<int>& n) { seen.push_back(n.item); });
  EXPECT_EQ(seen, (std::vector<int>{4, 3, 2, 1}));
  // Both 4 and 2 are even; 4 was pushed later, lies nearer the head and is the one returned.
  ListNode<int>* even = stack.firstNodeThat([](const ListNode<int>& n) { return n.item % 2 == 0; });
  ASSERT_NE(even, nullptr);
  EXPECT_EQ(even->item, 4);
  EXPECT_EQ(stack.firstNodeThat([](const ListNode<int>& n) { return n.item > 9; }), nullptr);
}

TEST(ListContainerTest, NestedStacksAreDestroyedThroughTheirOwner) {
  OwningStack<ValueStack<std::int16_t>> saved;
  auto inner = std::make_unique<ValueStack<std::int16_t>>();
  for (std::int16_t i = 0; i < 100; ++i) ASSERT_EQ(inner->push(i), 0);
  // The outer stack now owns the inner one, so its flush runs the inner destructor, which releases
  // the 100 nodes. The null pushed next lies on top and must be passed on the way.
  ASSERT_EQ(saved.push(std::move(inner)), 0);
  ASSERT_EQ(saved.push(nullptr), 0);
  saved.flush();
  EXPECT_TRUE(saved.empty());
}

// If a node's destructor released its successor through the next pointer, each node would add a
// nested call, and 200000 of them could exhaust the call stack. Detaching the head first keeps the
// depth constant.
TEST(ListContainerTest, VeryLongListsClearWithoutDeepRecursion) {
  ValueStack<std::int32_t> numbers;
  OwningList<std::string> texts;
  for (int i = 0; i < 200000; ++i) {
    ASSERT_EQ(numbers.push(i), 0);
    ASSERT_EQ(texts.add(std::make_unique<std::string>("x")), 0);
  }
  numbers.clear();
  EXPECT_TRUE(numbers.empty());
  // At most 4096 nodes were kept by clear, so the second filling first uses up those spares and
  // then allocates the other 195904, covering both ways of getting a node.
  for (int i = 0; i < 200000; ++i) ASSERT_EQ(numbers.push(i), 0);
  // numbers and texts are released by their destructors here.
}

}  // namespace
}  // namespace zolc
