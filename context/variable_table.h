// The variable table and its records.
//
// Every variable of a program is one VariableRecord: predeclared user
// variables, declared variables and the hidden constants that hold literals
// ("~I~%ld~", "~S~%d~"). Numbers start at 1 in order of creation; compiled code
// refers to variables only by number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  VariableRecord(std::optional<std::string>&& name, std::int16_t number, int typeCode,
                 unsigned dimensionCount, int bound1, int bound2, int bound3);
  // The same for a named record, the name moved straight into place.
  VariableRecord(std::string&& name, std::int16_t number, int typeCode, unsigned dimensionCount, int bound1,
                 int bound2, int bound3);
  VariableRecord(const char* name, std::int16_t number, int typeCode, unsigned dimensionCount, int bound1,
                 int bound2, int bound3)
      : VariableRecord(std::string(name), number, typeCode, dimensionCount, bound1, bound2, bound3) {}

  std::optional<std::string> name;  // null for a record made without one and after dropNames
  std::uint64_t nameHash = 0;       // hashText(name), set by the table that holds the record
  bool pooled = false;              // a pooled string literal, set by the table (see findStringConstant)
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
  // The shape and the values, for both constructors.
  void build(int typeCode, unsigned dimensionCount, int bound1, int bound2, int bound3);

  std::optional<Value> initial_;  // element 0
};

// The records lie in chunks of fixed capacity, so that creating one is an
// append and a record never moves while the table holds it. Both lookups are
// a cached search: six slots in order (a hit moves nothing), then the newest
// match, which takes slot 0 while the others move down one. Which record a
// lookup finds follows from it: an older record of a name that sits in a slot
// wins over a newer one. A miss of the slots is answered by an index instead
// of a walk, since the newest record of a key is the one a walk from the
// newest would meet first.
// A record's name and initial value therefore must not change while it is in
// the table (dropNames releases every name and empties the indexes).
class VariableTable {
 public:
  static constexpr std::size_t CacheSlots = 6;

  VariableTable() = default;
  VariableTable(const VariableTable&) = delete;
  VariableTable& operator=(const VariableTable&) = delete;
  VariableTable(VariableTable&&) noexcept = default;
  VariableTable& operator=(VariableTable&&) noexcept = default;

  // Takes the record in as the newest one: the record as held, or null when
  // no memory could be had (the table is then unchanged).
  VariableRecord* add(VariableRecord&& record);
  // Makes the newest record in place from the constructor's arguments;
  // nameHash is hashText(*name). keep(VariableRecord&) then decides, before
  // any lookup can find the record, whether it stays (and may set element 0).
  // The record, or null when keep refused it or memory ran out (the table is
  // then unchanged; keep is not called without memory).
  template <class Keep>
  VariableRecord* create(std::string&& name, std::uint64_t nameHash, std::int16_t number, int typeCode,
                         unsigned dimensionCount, int bound1, int bound2, int bound3, Keep&& keep) {
    // A pooled string literal is a STRING with a "~" name; room in its index
    // is needed only where the record may be one.
    const bool mayPool = !name.empty() && name.front() == '~' && typeCode == static_cast<int>(TypeCode::String);
    if (!makeRoom(/*named=*/true, mayPool)) return nullptr;
    std::vector<VariableRecord>& chunk = chunks_.back();
    VariableRecord& record =
        chunk.emplace_back(std::move(name), number, typeCode, dimensionCount, bound1, bound2, bound3);
    if (!keep(record)) {
      chunk.pop_back();
      return nullptr;
    }
    record.nameHash = nameHash;
    fileNewest();
    return &record;
  }
  // add for a record made on the heap: 0, or -1 when memory ran out (the
  // record then stays with the caller). A null record is ignored.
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
  void clear() { flush(); }
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }

  // Calls visitor(VariableRecord&) for every record, newest first.
  template <class F>
  void forEach(F&& visitor) {
    for (std::size_t chunk = chunks_.size(); chunk-- > 0;) {
      std::vector<VariableRecord>& records = chunks_[chunk];
      for (std::size_t i = records.size(); i-- > 0;) visitor(records[i]);
    }
  }

  template <class F>
  void forEach(F&& visitor) const {
    for (std::size_t chunk = chunks_.size(); chunk-- > 0;) {
      const std::vector<VariableRecord>& records = chunks_[chunk];
      for (std::size_t i = records.size(); i-- > 0;) visitor(records[i]);
    }
  }

  // The list form of a walk, newest first: predicate gets a node whose item
  // points to the record, and the walk stops where it holds.
  struct RecordNode {
    VariableRecord* item;
  };
  template <class P>
  RecordNode firstNodeThat(P&& predicate) {
    for (std::size_t chunk = chunks_.size(); chunk-- > 0;) {
      std::vector<VariableRecord>& records = chunks_[chunk];
      for (std::size_t i = records.size(); i-- > 0;) {
        RecordNode node{&records[i]};
        if (predicate(node)) return node;
      }
    }
    return RecordNode{nullptr};
  }

 private:
  // Records per chunk: a chunk is one allocation, and its capacity is never
  // exceeded, so records keep their addresses.
  static constexpr std::size_t ChunkRecords = 128;

  struct NameOf {
    std::string_view operator()(const VariableRecord& record) const { return *record.name; }
  };
  struct TextOf {
    std::string_view operator()(const VariableRecord& record) const { return record.initialValue().text(); }
  };

  // Whether record is a pooled string literal: a STRING with a "~" name.
  static bool isPooledString(const VariableRecord& record) {
    return record.hasValues() && record.type() == TypeCode::String && record.name && !record.name->empty() &&
           record.name->front() == '~';
  }
  // Room for one more record in the chunks and the indexes; false, with
  // nothing changed that a lookup or walk could see, when memory runs out.
  // This and fileNewest are inline in create: variables-l 719 K
  // instructions (1.9 %).
  bool makeRoom(bool named, bool mayPool) {
    if ((chunks_.empty() || chunks_.back().size() == ChunkRecords) && !addChunk()) return false;
    return (!named || byName_.reserveOne()) && (!mayPool || byText_.reserveOne());
  }
  // A new, empty chunk with room for ChunkRecords records; false when memory
  // runs out (nothing changed).
  bool addChunk();
  // Files the newest record, whose nameHash is set, in the indexes that
  // makeRoom made room in.
  void fileNewest() {
    VariableRecord* record = &chunks_.back().back();
    ++count_;
    // The newest record of a key is the one the walk meets first.
    if (record->name) byName_.file(HashedName(*record->name, record->nameHash), record);
    record->pooled = isPooledString(*record);
    if (record->pooled) byText_.file(HashedName(record->initialValue().text()), record);
  }
  static std::uint64_t hashBit(std::uint64_t hash) { return std::uint64_t{1} << (hash >> 58); }
  // A hit of the index: slots 0..4 move down to 1..5, the record goes into slot 0.
  VariableRecord* rememberWalkHit(VariableRecord* record);
  void clearIndexes();

  std::vector<std::vector<VariableRecord>> chunks_;
  std::size_t count_ = 0;
  std::array<VariableRecord*, CacheSlots> lookupCache_{};
  // The nameHash of each slot's record (0 for an empty slot), so that a name
  // is checked against the slots without visiting their records.
  std::array<std::uint64_t, CacheSlots> cachedNameHashes_{};
  // Bit (hash >> 58) of each of those hashes: a name whose bit is clear is in
  // no slot, and the slots need no look (variables-l 810 K instructions, 2.1 %).
  std::uint64_t cachedHashBits_ = 1;
  NodeIndex<VariableRecord, NameOf> byName_;  // name -> newest record of that name
  NodeIndex<VariableRecord, TextOf> byText_;  // text -> newest pooled string literal with that text
};

}  // namespace zolc
