/*
 * Grows, fills and empties the label table. Both ways of adding secure memory in makeRoom first
 * and then let append write the name, the record and the index slot. A slot number found earlier
 * is void once makeRoom has rebuilt the index.
 */
#include "context/label_table.h"

#include <algorithm>
#include <limits>
#include <new>

namespace zolc {

namespace {

// Must be a power of two, since slots are found by masking with the size less one; doubling keeps
// it so. The 33rd label moves the index to 128 slots.
constexpr std::size_t FirstSlotCount = 64;

std::uint32_t lowHash(std::uint64_t hash) { return static_cast<std::uint32_t>(hash); }

}  // namespace

void LabelTable::rebuildIndex(std::size_t slotCount) {
  // Allocated before the swap, so a failure here keeps the old index.
  std::vector<std::uint32_t> slots(slotCount, 0);
  slots_.swap(slots);
  const std::size_t mask = slots_.size() - 1;
  // Oldest first, so that the newest of a repeated name takes its slot last.
  // The stored hashes serve: no name is hashed again.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const LabelEntry& entry = entries_[i];
    std::size_t slot = entry.nameHash & mask;
    // Ends because the index is at most half full, so an empty slot is always reached.
    while (slots_[slot] != 0) {
      const LabelEntry& other = entries_[slots_[slot] - 1];
      if (other.nameHash == entry.nameHash && sameName(nameOf(other), nameOf(entry))) break;
      slot = (slot + 1) & mask;
    }
    slots_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

bool LabelTable::makeRoom(std::size_t nameSize) {
  constexpr std::size_t Limit = std::numeric_limits<std::uint32_t>::max();
  // Name offsets and entry numbers are held in 32 bits. Subtracting from Limit avoids a sum that
  // could wrap.
  if (entries_.size() >= Limit - 1 || nameSize > Limit - names_.size()) throw std::bad_alloc();
  // Room first: after this nothing allocates, so a failure leaves the table as it was.
  if (entries_.size() == entries_.capacity()) entries_.reserve(std::max<std::size_t>(2 * entries_.capacity(), 16));
  names_.reserveMore(nameSize);
  if (slots_.empty() || 2 * (entries_.size() + 1) > slots_.size()) {
    rebuildIndex(slots_.empty() ? FirstSlotCount : 2 * slots_.size());
    return true;
  }
  return false;
}

void LabelTable::append(const HashedName& name, std::size_t slot, std::int16_t codePosition, int line,
                        bool generated) {
  LabelEntry entry;
  // Taken before the name is appended, while the store's size is still the new name's start.
  entry.nameStart = static_cast<std::uint32_t>(names_.size());
  entry.nameHash = lowHash(name.hash);
  entry.line = line;
  entry.codePosition = codePosition;
  entry.generated = generated;
  names_.appendReserved(name.text);
  entries_.push_back(entry);
  slots_[slot] = static_cast<std::uint32_t>(entries_.size());
}

void LabelTable::add(const HashedName& name, std::int16_t codePosition, int line, bool generated) {
  makeRoom(name.text.size());
  append(name, slotOf(name), codePosition, line, generated);
}

bool LabelTable::addIfAbsent(const HashedName& name, std::int16_t codePosition, int line, bool generated) {
  std::size_t slot = 0;
  // An empty index has no slot to probe; makeRoom then builds one and returns true, which sets
  // slot.
  if (!slots_.empty()) {
    slot = slotOf(name);
    if (slots_[slot] != 0) return false;
  }
  // A rebuilt index has its slots elsewhere.
  if (makeRoom(name.text.size())) slot = slotOf(name);
  append(name, slot, codePosition, line, generated);
  return true;
}

void LabelTable::flush() {
  // Swapping with a temporary frees the capacity, which clear() would keep.
  std::vector<LabelEntry>().swap(entries_);
  names_.clear();
  std::vector<std::uint32_t>().swap(slots_);
}

}  // namespace zolc
