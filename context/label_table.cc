#include "context/label_table.h"

#include <algorithm>
#include <limits>
#include <new>

namespace zolc {

namespace {

constexpr std::size_t FirstSlotCount = 64;

}  // namespace

std::size_t LabelTable::slotOf(const HashedName& name) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = static_cast<std::size_t>(name.hash) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = slots_[slot];
    if (held == 0 || sameName(nameOf(entries_[held - 1]), name.text)) return slot;
  }
}

void LabelTable::rebuildIndex(std::size_t slotCount) {
  std::vector<std::uint32_t> slots(slotCount, 0);
  slots_.swap(slots);
  // Oldest first, so that the newest of a repeated name takes its slot last.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    slots_[slotOf(HashedName(nameOf(entries_[i])))] = static_cast<std::uint32_t>(i + 1);
  }
}

void LabelTable::add(const HashedName& name, std::int16_t codePosition, int line, bool generated) {
  constexpr std::size_t Limit = std::numeric_limits<std::uint32_t>::max();
  if (entries_.size() >= Limit - 1 || name.text.size() > Limit - names_.size()) throw std::bad_alloc();
  // Room first: after this nothing allocates, so a failure leaves the table as it was.
  if (entries_.size() == entries_.capacity()) entries_.reserve(std::max<std::size_t>(2 * entries_.capacity(), 16));
  names_.reserve(names_.size() + name.text.size());  // grows geometrically
  if (slots_.empty() || 2 * (entries_.size() + 1) > slots_.size()) {
    rebuildIndex(slots_.empty() ? FirstSlotCount : 2 * slots_.size());
  }
  LabelEntry entry;
  entry.nameStart = static_cast<std::uint32_t>(names_.size());
  entry.nameLength = static_cast<std::uint32_t>(name.text.size());
  entry.line = line;
  entry.codePosition = codePosition;
  entry.generated = generated;
  names_.append(name.text);
  entries_.push_back(entry);
  slots_[slotOf(name)] = static_cast<std::uint32_t>(entries_.size());
}

const LabelEntry* LabelTable::labelNamed(const HashedName& name) const {
  if (slots_.empty()) return nullptr;
  const std::uint32_t held = slots_[slotOf(name)];
  return held == 0 ? nullptr : &entries_[held - 1];
}

std::string_view LabelTable::nameOf(const LabelEntry& entry) const {
  return std::string_view(names_).substr(entry.nameStart, entry.nameLength);
}

void LabelTable::flush() {
  std::vector<LabelEntry>().swap(entries_);
  std::string().swap(names_);
  std::vector<std::uint32_t>().swap(slots_);
}

}  // namespace zolc
