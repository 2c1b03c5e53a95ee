// A flat open-addressing table from a name to a record: the index that the
// variable table asks when its six cache slots miss. It keeps views into the
// names that the records own, with each name's hash, so a name is
// neither copied nor hashed again.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "context/name_hash.h"

namespace zolc {

// KeyOf(const Node&) gives the name a node is filed under; it must not change
// while the node is in the index.
template <class Node, class KeyOf>
class NodeIndex {
 public:
  // The node filed under key, or null.
  Node* find(const HashedName& key) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(key.hash, shift_);; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.node == nullptr) return nullptr;
      if (slot.hash == key.hash && sameName(KeyOf{}(*slot.node), key.text)) return slot.node;
    }
  }

  // Makes room for one more name, so that the next file() cannot fail; false
  // when the memory cannot be had (the index is then unchanged).
  bool reserveOne() noexcept {
    if ((count_ + 1) * 2 <= slots_.size()) return true;
    std::vector<Slot> grown;
    try {
      grown.resize(slots_.empty() ? MinimumSlots : slots_.size() * 2);
    } catch (const std::bad_alloc&) {
      return false;
    }
    const std::size_t mask = grown.size() - 1;
    const unsigned shift = 64 - static_cast<unsigned>(std::countr_zero(grown.size()));
    for (const Slot& slot : slots_) {
      if (slot.node == nullptr) continue;
      std::size_t i = home(slot.hash, shift);
      while (grown[i].node != nullptr) i = (i + 1) & mask;
      grown[i] = slot;
    }
    slots_.swap(grown);
    shift_ = shift;
    return true;
  }

  // Files node under key (its own name), replacing the node filed there
  // before. Needs the room that reserveOne() made.
  void file(const HashedName& key, Node* node) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(key.hash, shift_);; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.node == nullptr) {
        slot = {key.hash, node};
        ++count_;
        return;
      }
      if (slot.hash == key.hash && sameName(KeyOf{}(*slot.node), key.text)) {
        slot.node = node;
        return;
      }
    }
  }

  void clear() {
    std::vector<Slot>().swap(slots_);
    count_ = 0;
    shift_ = 64;
  }

 private:
  static constexpr std::size_t MinimumSlots = 64;
  struct Slot {
    std::uint64_t hash = 0;
    Node* node = nullptr;
  };

  // The first slot to try: the top bits of the hash spread by a multiply, so
  // that every bit of every byte of the name takes part.
  // shift is 64 - log2(the table's size).
  static std::size_t home(std::uint64_t hash, unsigned shift) {
    return static_cast<std::size_t>((hash * 0x9e3779b97f4a7c15ULL) >> shift);
  }

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::size_t count_ = 0;
  // For slots_.size(), kept rather than counted at every probe (variables-l
  // 419 K instructions, 1.1 %); unused while the table is empty.
  unsigned shift_ = 64;
};

}  // namespace zolc
