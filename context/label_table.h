// The label table: label names and the code positions they stand for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "context/list_container.h"

namespace zolc {

struct LabelEntry {
  std::optional<std::string> name;
  std::int16_t codePosition = 0;  // the code position where the label was defined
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
  int pushFront(std::unique_ptr<LabelEntry> entry) { return add(std::move(entry)); }
  // The entry whose name equals name exactly (cached search), or null.
  LabelEntry* labelNamed(std::string_view name);
  // Deletes every entry.
  void flush(FlushMode mode);
  void clear();

 private:
  using Node = ListNode<std::unique_ptr<LabelEntry>>;
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };

  std::unordered_map<std::string, Node*, KeyHash, std::equal_to<>> byName_;  // name -> newest entry
};

}  // namespace zolc
