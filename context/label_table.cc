#include "context/label_table.h"

namespace zolc {

int LabelTable::add(std::unique_ptr<LabelEntry>&& entry) {
  if (!entry || !entry->name) return OwningList::add(std::move(entry));
  return add(std::move(entry), hashText(*entry->name));
}

int LabelTable::add(std::unique_ptr<LabelEntry>&& entry, std::uint64_t nameHash) {
  if (!entry || !entry->name) return OwningList::add(std::move(entry));
  // Room in the index is made first: a failure leaves everything as it was.
  if (!byName_.reserveOne()) return -1;
  const HashedName name(*entry->name, nameHash);
  if (OwningList::add(std::move(entry)) != 0) return -1;
  byName_.file(name, head.get());  // the newest entry of a name is the one the walk meets first
  return 0;
}

LabelEntry* LabelTable::labelNamed(const HashedName& name) {
  return firstThatIndexed([&name](const LabelEntry& entry) { return entry.name && sameName(*entry.name, name.text); },
                          [&]() -> Node* { return byName_.find(name); });
}

void LabelTable::flush(FlushMode mode) {
  byName_.clear();
  OwningList::flush(mode);
}

void LabelTable::clear() {
  byName_.clear();
  OwningList::clear();
}

}  // namespace zolc
