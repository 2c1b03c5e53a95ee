// The stacks of a pass: the open blocks and their label numbers, the steps of
// open FOR loops, the constant evaluator's operands and operators.
//
// Two rules of the block statements show through them: a push that finds no
// memory throws std::bad_alloc and leaves the stack as it was, and popping or
// peeking an empty stack gives the empty value (0, an empty entry, null)
// rather than failing: in WHILE (A) ENDWHILE on one line the ENDWHILE pops the loop
// number that the WHILE's tail then pops again, from the empty stack, so the
// compile looks for ~LOOP~0~.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace zolc {

// A stack of items held by value.
template <class T>
class ValueStack {
 public:
  // Returns 0. Throws std::bad_alloc when memory runs out, leaving the stack
  // as it was.
  int push(T item) {
    items_.push_back(std::move(item));
    return 0;
  }

  // The top item, removed; T{} on an empty stack.
  T pop() {
    if (items_.empty()) return T{};
    T item = std::move(items_.back());
    items_.pop_back();
    return item;
  }

  // The top item; T{} on an empty stack.
  T peek() const { return items_.empty() ? T{} : items_.back(); }

  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }

 private:
  std::vector<T> items_;
};

// A stack that owns its elements, which may be null.
template <class T>
class OwningStack {
 public:
  // Returns 0. Throws std::bad_alloc when memory runs out, leaving the stack
  // as it was and element with the caller (a vector that cannot grow takes
  // nothing).
  int push(std::unique_ptr<T>&& element) {
    elements_.push_back(std::move(element));
    return 0;
  }

  // The top element, handed to the caller; null on an empty stack.
  std::unique_ptr<T> pop() {
    if (elements_.empty()) return nullptr;
    std::unique_ptr<T> element = std::move(elements_.back());
    elements_.pop_back();
    return element;
  }

  // The top element, kept; null on an empty stack.
  T* peek() const { return elements_.empty() ? nullptr : elements_.back().get(); }

  bool empty() const { return elements_.empty(); }
  // Destroys every element.
  void clear() { elements_.clear(); }

 private:
  std::vector<std::unique_ptr<T>> elements_;
};

}  // namespace zolc
