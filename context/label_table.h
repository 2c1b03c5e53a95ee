// The label table: label names and the code positions they stand for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "context/list_container.h"
#include "context/name_hash.h"
#include "context/node_index.h"

namespace zolc {

struct LabelEntry {
  std::optional<std::string> name;
  std::int16_t codePosition = 0;  // codeSize when the label was defined
};

// labelNamed is the list's cached search; a miss of the six cache slots is
// answered by an index from name to the newest entry of that name (the one a
// walk would find first) instead of a walk of every entry. An entry's name
// must not change while it is in the table.
class LabelTable : public OwningList<LabelEntry> {
 public:
  LabelTable() = default;
  ~LabelTable() override = default;
  LabelTable(LabelTable&&) noexcept = default;
  LabelTable& operator=(LabelTable&&) noexcept = default;

  // 0; -1 when no node (or index entry) could be allocated, leaving the entry
  // with the caller and the table unchanged.
  int add(std::unique_ptr<LabelEntry>&& entry);
  // The same, for an entry whose name has the hash nameHash.
  int add(std::unique_ptr<LabelEntry>&& entry, std::uint64_t nameHash);
  int pushFront(std::unique_ptr<LabelEntry> entry) { return add(std::move(entry)); }
  // The entry whose name equals name exactly (cached search), or null.
  LabelEntry* labelNamed(std::string_view name) { return labelNamed(HashedName(name)); }
  LabelEntry* labelNamed(const HashedName& name);
  // Deletes every entry.
  void flush(FlushMode mode);
  void clear();

 private:
  using Node = ListNode<std::unique_ptr<LabelEntry>>;
  struct NameOf {
    std::string_view operator()(const Node& node) const { return *node.item->name; }
  };

  NodeIndex<Node, NameOf> byName_;  // name -> newest entry of that name
};

}  // namespace zolc
