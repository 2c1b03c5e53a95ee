#include "context/label_table.h"

#include <new>
#include <tuple>

namespace zolc {

int LabelTable::add(std::unique_ptr<LabelEntry>&& entry) {
  if (!entry || !entry->name) return OwningList::add(std::move(entry));
  // The index entry is made first: a failure leaves everything as it was.
  decltype(byName_)::iterator slot;
  bool inserted = false;
  try {
    std::tie(slot, inserted) = byName_.try_emplace(*entry->name, nullptr);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (OwningList::add(std::move(entry)) != 0) {
    if (inserted) byName_.erase(slot);
    return -1;
  }
  slot->second = head.get();  // the newest entry of a name is the one the walk meets first
  return 0;
}

LabelEntry* LabelTable::labelNamed(std::string_view name) {
  return firstThatIndexed([name](const LabelEntry& entry) { return entry.name && *entry.name == name; },
                          [&]() -> Node* {
                            const auto found = byName_.find(name);
                            return found != byName_.end() ? found->second : nullptr;
                          });
}

void LabelTable::flush(FlushMode mode) {
  OwningList::flush(mode);
  byName_.clear();
}

void LabelTable::clear() {
  OwningList::clear();
  byName_.clear();
}

}  // namespace zolc
