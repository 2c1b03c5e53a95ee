// The variable table and its records.
//
// Every variable of a program is one VariableRecord: predeclared user
// variables, declared variables and the hidden constants that hold literals
// ("~I~%ld~", "~S~%d~"). Numbers start at 1 in order of creation; compiled code
// refers to variables only by number.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "context/list_container.h"
#include "context/name_hash.h"
#include "context/node_index.h"
#include "values/value.h"

namespace zolc {

// A shape with more elements than this has no representation in a record.
inline constexpr std::int32_t MaxElementCount = 32767;

class VariableRecord {
 public:
  // Builds the record as declared: dimensionCount at most 3, negative bounds
  // become 0, trailing zero dimensions are dropped. typeCode is a raw type
  // code; an invalid one, or a shape of more than MaxElementCount elements,
  // leaves the record without values (hasValues() false).
  VariableRecord(std::optional<std::string> name, std::int16_t number, int typeCode,
                 unsigned dimensionCount, int bound1, int bound2, int bound3);

  std::optional<std::string> name;  // null for a record made without one and after dropNames
  std::uint64_t nameHash = 0;       // hashText(name), set by the table that holds the record
  std::int16_t number;
  std::int32_t elementCount = 0;  // product of (bound + 1) over the used dimensions
  std::uint8_t dimensionCount = 0;
  std::int16_t bound1 = 0;
  std::int16_t bound2 = 0;
  std::int16_t bound3 = 0;

  bool hasValues() const { return initial_.has_value(); }
  // The type of the elements (meaningful only when hasValues()).
  TypeCode type() const;
  // Element 0, the initial value the program file carries, for a declaration
  // to set; null without values. The other elements are the host's: the
  // program file holds only the shape and element 0.
  Value* initialElement() { return initial_ ? &*initial_ : nullptr; }
  // Element 0 (requires hasValues()).
  const Value& initialValue() const { return *initial_; }

 private:
  std::optional<Value> initial_;  // element 0
};

// Both lookups are the list's cached search. A miss of the six cache slots is
// answered by an index instead of a walk of every record: each index maps a
// key to the newest node that holds it, which is the node the walk would find
// first, since nodes are only ever added at the head and leave all at once.
// A record's name and initial value therefore must not change while it is in
// the table (dropNames releases every name and empties the index).
class VariableTable : public OwningList<VariableRecord> {
 public:
  VariableTable() = default;
  ~VariableTable() override = default;
  VariableTable(VariableTable&&) noexcept = default;
  VariableTable& operator=(VariableTable&&) noexcept = default;

  // 0; -1 when no node (or index entry) could be allocated, leaving the
  // record with the caller and the table unchanged.
  int add(std::unique_ptr<VariableRecord>&& record);
  int pushFront(std::unique_ptr<VariableRecord> record) { return add(std::move(record)); }
  // The record whose name equals name exactly (cached search), or null.
  VariableRecord* variableNamed(std::string_view name) { return variableNamed(HashedName(name)); }
  VariableRecord* variableNamed(const HashedName& name);
  // The pooled string literal whose text equals text, or null.
  VariableRecord* findStringConstant(std::string_view text);
  // Releases every record's name.
  void dropNames();
  // Deletes every record.
  void flush();
  void clear();

 private:
  using Node = ListNode<std::unique_ptr<VariableRecord>>;
  struct NameOf {
    std::string_view operator()(const Node& node) const { return *node.item->name; }
  };
  struct TextOf {
    std::string_view operator()(const Node& node) const { return node.item->initialValue().text(); }
  };

  void clearIndexes();

  NodeIndex<Node, NameOf> byName_;  // name -> newest record of that name
  NodeIndex<Node, TextOf> byText_;  // text -> newest pooled string literal with that text
};

}  // namespace zolc
