// The list family that holds every table and stack of the compiler.
//
// Each list is singly linked: a head pointer, insertion at the head, so the
// head-to-tail order is newest to oldest. There is no tail and no count. Every
// list carries six lookup-cache slots used by the cached search of firstThat:
// slot 0 is the node found most recently by a full walk.
//
// Nodes are released one at a time from the head (never by recursive
// destruction of the chain), so lists of any length clear safely.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace zolc {

template <class T>
struct ListNode {
  T item;
  std::unique_ptr<ListNode> next;
};

template <class T>
class CachedList {
 public:
  CachedList() = default;
  virtual ~CachedList() {
    clear();
    releaseSpareNodes();
  }

  CachedList(const CachedList&) = delete;
  CachedList& operator=(const CachedList&) = delete;
  CachedList(CachedList&& other) noexcept
      : head(std::move(other.head)), lookupCache(other.lookupCache) {
    other.lookupCache.fill(nullptr);
  }
  CachedList& operator=(CachedList&& other) noexcept {
    if (this != &other) {
      clear();
      head = std::move(other.head);
      lookupCache = other.lookupCache;
      other.lookupCache.fill(nullptr);
    }
    return *this;
  }

  // Releases every node and empties the cache; the list stays usable.
  void clear() {
    while (head) recycle(detachHead());
    lookupCache.fill(nullptr);
  }

  // Inserts item at the head and returns 0. Throws std::bad_alloc when no
  // node can be had, leaving the list and item unchanged.
  int pushFront(T item) { return insertFront(std::move(item)); }

  // Calls visitor(ListNode<T>&) for every node, head to tail.
  template <class F>
  void forEachNode(F&& visitor) {
    for (ListNode<T>* node = head.get(); node != nullptr; node = node->next.get()) visitor(*node);
  }

  // The first node, head to tail, for which predicate(node) holds; the cache is
  // neither used nor changed.
  template <class P>
  ListNode<T>* firstNodeThat(P&& predicate) {
    for (ListNode<T>* node = head.get(); node != nullptr; node = node->next.get()) {
      if (predicate(*node)) return node;
    }
    return nullptr;
  }

  bool empty() const { return head == nullptr; }

 protected:
  // Takes item only once the node exists: when the allocation throws, the
  // caller's item is untouched.
  int insertFront(T&& item) {
    ListNode<T>* node = nullptr;
    if (spareNodes_ != nullptr) {
      node = spareNodes_.release();
      spareNodes_ = std::move(node->next);
      --spareCount_;
      node->item = std::move(item);
    } else {
      node = new ListNode<T>{std::move(item), nullptr};
    }
    node->next = std::move(head);
    head.reset(node);
    return 0;
  }

  // Takes a node that has left the list: its item is released at once (an
  // owned element is destroyed), and the node is kept for the next insertion
  // while fewer than MaxSpareNodes are kept. A stack that is pushed and
  // popped all the time allocates nothing once it has reached its depth.
  void recycle(std::unique_ptr<ListNode<T>> node) {
    node->item = T{};
    if (spareCount_ >= MaxSpareNodes) return;
    node->next = std::move(spareNodes_);
    spareNodes_ = std::move(node);
    ++spareCount_;
  }

  // Unlinks the head node (which must exist) and hands it over; any cache slot
  // that referred to it is emptied.
  std::unique_ptr<ListNode<T>> detachHead() {
    std::unique_ptr<ListNode<T>> node = std::move(head);
    head = std::move(node->next);
    for (ListNode<T>*& slot : lookupCache) {
      if (slot == node.get()) slot = nullptr;
    }
    return node;
  }

  // The cached search. matches(const T& item) decides a hit.
  // 1. Slots 0..5 in order; a hit returns at once and moves nothing.
  // 2. A walk from the head over every node (cached ones are tested again);
  //    on a hit slots 0..4 move down to 1..5 and the node goes into slot 0.
  template <class M>
  ListNode<T>* cachedSearch(M&& matches) {
    if (ListNode<T>* slot = cachedNodeThat(matches)) return slot;
    for (ListNode<T>* node = head.get(); node != nullptr; node = node->next.get()) {
      if (matches(std::as_const(node->item))) return rememberWalkHit(node);
    }
    return nullptr;
  }

  // The cached search of a list whose owner keeps an index of its nodes:
  // walkResult() gives, without walking, the node that step 2 would find (the
  // newest match) or null. Slots, their order and the result are exactly
  // those of cachedSearch; the index is asked only when no slot matches.
  template <class M, class W>
  ListNode<T>* cachedSearchIndexed(M&& matches, W&& walkResult) {
    if (ListNode<T>* slot = cachedNodeThat(matches)) return slot;
    ListNode<T>* node = walkResult();
    return node != nullptr ? rememberWalkHit(node) : nullptr;
  }

  std::unique_ptr<ListNode<T>> head;
  std::array<ListNode<T>*, 6> lookupCache{};

 private:
  static constexpr std::size_t MaxSpareNodes = 4096;

  // One at a time, as the list's own nodes are.
  void releaseSpareNodes() {
    while (spareNodes_) spareNodes_ = std::move(spareNodes_->next);
    spareCount_ = 0;
  }

  std::unique_ptr<ListNode<T>> spareNodes_;  // nodes kept for reuse, linked by next
  std::size_t spareCount_ = 0;

  // Step 1 of the cached search: the first matching slot, nothing moved.
  template <class M>
  ListNode<T>* cachedNodeThat(M& matches) const {
    for (ListNode<T>* slot : lookupCache) {
      if (slot != nullptr && matches(std::as_const(slot->item))) return slot;
    }
    return nullptr;
  }

  // A hit of step 2: slots 0..4 move down to 1..5, the node goes into slot 0.
  ListNode<T>* rememberWalkHit(ListNode<T>* node) {
    std::copy_backward(lookupCache.begin(), lookupCache.end() - 1, lookupCache.end());
    lookupCache[0] = node;
    return node;
  }
};

// A stack of items held by value; the top is the head.
template <class T>
class ValueStack : public CachedList<T> {
 public:
  int push(T item) { return this->insertFront(std::move(item)); }

  // The top item, removed; T{} on an empty stack.
  T pop() {
    if (!this->head) return T{};
    std::unique_ptr<ListNode<T>> node = this->detachHead();
    T item = std::move(node->item);
    this->recycle(std::move(node));
    return item;
  }

  // The top item; T{} on an empty stack.
  T peek() const { return this->head ? this->head->item : T{}; }
};

// A list of element pointers that it never deletes. Elements may be null.
template <class T>
class PointerList : public CachedList<T*> {
 public:
  int add(T* element) { return this->insertFront(std::move(element)); }

  // Calls visitor(T*) for every element, head to tail.
  template <class F>
  void forEach(F&& visitor) {
    for (ListNode<T*>* node = this->head.get(); node != nullptr; node = node->next.get()) {
      visitor(node->item);
    }
  }

  // The first element for which predicate(const T&) holds, by the cached
  // search; null elements never match. Null when nothing matches.
  template <class P>
  T* firstThat(P&& predicate) {
    ListNode<T*>* node = this->cachedSearch(
        [&](T* const& element) { return element != nullptr && predicate(std::as_const(*element)); });
    return node != nullptr ? node->item : nullptr;
  }

  // The oldest element for which predicate(const T&) holds; no cache.
  template <class P>
  T* lastThat(P&& predicate) {
    T* found = nullptr;
    for (ListNode<T*>* node = this->head.get(); node != nullptr; node = node->next.get()) {
      if (node->item != nullptr && predicate(std::as_const(*node->item))) found = node->item;
    }
    return found;
  }
};

template <class T>
class PointerStack : public PointerList<T> {
 public:
  int push(T* element) { return this->add(element); }

  // The top element, removed (not deleted); null on an empty stack.
  T* pop() {
    if (!this->head) return nullptr;
    std::unique_ptr<ListNode<T*>> node = this->detachHead();
    T* element = node->item;
    this->recycle(std::move(node));
    return element;
  }

  T* peek() const { return this->head ? this->head->item : nullptr; }
};

// A list that owns its elements. Elements may be null.
//
// The elements are held as unique_ptr: removing a node (flush, clear, the
// list's destruction) destroys its element.
template <class T>
class OwningList : public CachedList<std::unique_ptr<T>> {
 public:
  OwningList() = default;
  ~OwningList() override { flush(); }
  OwningList(OwningList&&) noexcept = default;
  OwningList& operator=(OwningList&&) noexcept = default;

  // 0; throws std::bad_alloc when no node can be had, leaving element with the caller.
  int add(std::unique_ptr<T>&& element) { return this->insertFront(std::move(element)); }

  // Calls visitor(T&) for every non-null element, head to tail.
  template <class F>
  void forEach(F&& visitor) {
    for (auto* node = this->head.get(); node != nullptr; node = node->next.get()) {
      if (node->item) visitor(*node->item);
    }
  }

  // The first element for which predicate(const T&) holds, by the cached
  // search; null elements never match. Null when nothing matches.
  template <class P>
  T* firstThat(P&& predicate) {
    auto* node = this->cachedSearch([&](const std::unique_ptr<T>& element) {
      return element != nullptr && predicate(std::as_const(*element));
    });
    return node != nullptr ? node->item.get() : nullptr;
  }

  // The oldest element for which predicate(const T&) holds; no cache.
  template <class P>
  T* lastThat(P&& predicate) {
    T* found = nullptr;
    for (auto* node = this->head.get(); node != nullptr; node = node->next.get()) {
      if (node->item && predicate(std::as_const(*node->item))) found = node->item.get();
    }
    return found;
  }

  // firstThat for a list whose owner indexes its nodes: walkResult() is the
  // node (or null) that the walk of the cached search would find for
  // predicate, the newest node with a matching element.
  template <class P, class W>
  T* firstThatIndexed(P&& predicate, W&& walkResult) {
    auto* node = this->cachedSearchIndexed(
        [&](const std::unique_ptr<T>& element) {
          return element != nullptr && predicate(std::as_const(*element));
        },
        walkResult);
    return node != nullptr ? node->item.get() : nullptr;
  }

  // Removes every node from the head on, destroying the elements, then
  // empties the cache.
  void flush() { this->clear(); }
};

template <class T>
class OwningStack : public OwningList<T> {
 public:
  int push(std::unique_ptr<T>&& element) { return this->add(std::move(element)); }

  // The top element, handed to the caller; null on an empty stack.
  std::unique_ptr<T> pop() {
    if (!this->head) return nullptr;
    auto node = this->detachHead();
    std::unique_ptr<T> element = std::move(node->item);
    this->recycle(std::move(node));
    return element;
  }

  T* peek() const { return this->head ? this->head->item.get() : nullptr; }
};

}  // namespace zolc
