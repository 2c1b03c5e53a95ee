// The label table: label names and the code positions they stand for.
//
// A source may define millions of labels (label lines compile to no code), so
// each label is one compact record: where its name lies in one shared store of
// names, its code position, the line that defined it and whether the compiler
// generated it. Names are found through an open-addressing hash index of
// record numbers. A label takes its 16-byte record, its name once and a few
// index bytes; with the growth reserve of the containers, at most about 56
// bytes plus twice its name's length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "context/name_hash.h"
#include "context/name_store.h"

namespace zolc {

// A name ends where the next entry's begins (names are stored in order).
struct LabelEntry {
  std::uint32_t nameStart = 0;   // in the table's name store
  std::uint32_t nameHash = 0;    // the low 32 bits of hashText(name)
  std::int32_t line = 0;         // of the definition
  std::int16_t codePosition = 0; // the code position where the label was defined
  bool generated = false;        // one of the compiler's "~...~" labels
};
static_assert(sizeof(LabelEntry) == 16);

class LabelTable {
 public:
  // Adds a label. The table accepts any names, repeated ones too (the newest
  // is then the one found); the defining routine rejects duplicates first.
  // Throws std::bad_alloc when memory runs out, leaving the table unchanged.
  void add(std::string_view name, std::int16_t codePosition, int line, bool generated) {
    add(HashedName(name), codePosition, line, generated);
  }
  void add(const HashedName& name, std::int16_t codePosition, int line, bool generated);
  // add for a name that is not in the table yet: false, leaving the table
  // unchanged, when it is. Throws std::bad_alloc as add does.
  bool addIfAbsent(const HashedName& name, std::int16_t codePosition, int line, bool generated);
  // The newest entry whose name equals name exactly, or null. The pointer
  // holds until the next add or flush. Only the low 32 bits of name.hash
  // are used. Inline at the callers: labels-l 215 K instructions (1.4 %).
  const LabelEntry* labelNamed(std::string_view name) const { return labelNamed(HashedName(name)); }
  const LabelEntry* labelNamed(const HashedName& name) const {
    if (slots_.empty()) return nullptr;
    const std::uint32_t held = slots_[slotOf(name)];
    return held == 0 ? nullptr : &entries_[held - 1];
  }
  // The name of an entry of this table (one that labelNamed gave).
  std::string_view nameOf(const LabelEntry& entry) const {
    const std::size_t index = static_cast<std::size_t>(&entry - entries_.data());
    const std::size_t end = index + 1 < entries_.size() ? entries_[index + 1].nameStart : names_.size();
    return names_.view(entry.nameStart, end - entry.nameStart);
  }
  // Deletes every entry and releases the memory.
  void flush();
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

 private:
  // The index slot that holds name's entry, or the empty slot where it belongs.
  std::size_t slotOf(const HashedName& name) const {
    const std::size_t mask = slots_.size() - 1;
    const auto hash = static_cast<std::uint32_t>(name.hash);
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t held = slots_[slot];
      if (held == 0) return slot;
      const LabelEntry& entry = entries_[held - 1];
      if (entry.nameHash == hash && sameName(nameOf(entry), name.text)) return slot;
    }
  }
  // Room for one more entry and its name; rebuilds the index when it would
  // be more than half full. True when the index was rebuilt. This and append
  // are forced inline into add and addIfAbsent, which GCC otherwise calls
  // them from (labels-l 329 K instructions, 2.1 %; blocks-l 1.1 %).
  [[gnu::always_inline]] inline bool makeRoom(std::size_t nameSize);
  void rebuildIndex(std::size_t slotCount);
  // Appends the entry and files it in slot (its name's slot, found after makeRoom).
  [[gnu::always_inline]] inline void append(const HashedName& name, std::size_t slot, std::int16_t codePosition,
                                            int line, bool generated);

  std::vector<LabelEntry> entries_;
  NameStore names_;
  std::vector<std::uint32_t> slots_;  // entry number + 1, 0 for an empty slot; a power of two, at most half full
};

}  // namespace zolc
