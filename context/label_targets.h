// The label targets of pass 1: where each jump target lies in the code,
// which label it names, and what pass 2 would report if that label were
// missing.
//
// Pass 1 writes every label target as 0, since the labels further down are
// not known yet. The target words are all that pass 2 would write
// differently: writing the labels' positions into them gives the code of
// pass 2, and the targets whose label is missing give its messages.
#pragma once

#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "context/code_stream.h"
#include "context/label_table.h"
#include "context/name_hash.h"
#include "context/name_store.h"

namespace zolc {

// What a statement does where the label of its target is missing (in pass
// 2, after message 20 "Label not found").
enum class WhenMissing : std::uint8_t {
  // It fails, and nothing else changes: every later lookup is the one pass 1
  // made (a GOTO or GOSUB, a loop's jump back, the exit of a block).
  StatementFails,
  // It stops before it changes the open blocks (the jump before ELSE and
  // ELSEIF, a condition's jump over its statement): the block statements
  // after it number and find their labels differently.
  BlocksChange,
};

// A target whose label is missing, as pass 2 would report it.
struct MissingTarget {
  int line;  // of the statement that jumps
  std::string_view name;
  WhenMissing whenMissing;
};

class LabelTargets {
 public:
  // Records that the word at codePosition, written by a statement of line,
  // is the target of the label name. After running out of memory the
  // record is incomplete from then on. Inline at each jump: labels-l 227 K
  // instructions (1.5 %).
  void record(int codePosition, std::string_view name, int line, WhenMissing whenMissing) {
    record(codePosition, HashedName(name), line, whenMissing);
  }
  void record(int codePosition, const HashedName& name, int line, WhenMissing whenMissing) {
    if (!complete_) return;
    // Code positions are below CodeBufferSize, and a label name counts to
    // MaxNameLength characters: anything else is not recorded, and pass 2
    // then compiles every line.
    if (codePosition < 0 || codePosition > std::numeric_limits<std::uint16_t>::max() ||
        name.text.size() > std::numeric_limits<std::uint8_t>::max()) {
      complete_ = false;
      return;
    }
    if (resolved_) restoreHashes(targets_.size());
    try {
      // Room for the name first: a target never stays without its name.
      names_.reserveMore(name.text.size());
      targets_.push_back(Target{static_cast<std::uint16_t>(codePosition), static_cast<std::uint8_t>(name.text.size()),
                                whenMissing, static_cast<std::uint32_t>(name.hash), line});
      names_.appendReserved(name.text);
    } catch (const std::bad_alloc&) {
      complete_ = false;
    }
  }
  // False once a target could not be recorded.
  bool complete() const { return complete_; }
  // True when the record is complete and labels holds every label it names.
  // Once true, the positions found are kept in place of the names' hashes:
  // from then on the record stands for those labels (the next record() or
  // clear() ends that), and a later call answers true at once. writeInto
  // then looks no label up again: labels-l 532 K instructions (3.4 %),
  // blocks-l 1.4 %, full-l 1.1 %.
  bool allFoundIn(const LabelTable& labels);
  // Writes each label's code position into its target words (those below
  // the stream's position): the kept positions after a true allFoundIn,
  // else those that labels holds.
  void writeInto(CodeStream& code, const LabelTable& labels) const;
  // The targets whose label labels lacks, in the order recorded (so by
  // line). Their names stay valid until the next record() or clear().
  std::vector<MissingTarget> missingIn(const LabelTable& labels) const;
  // Forgets every target and releases the memory; the record is complete again.
  void clear();
  std::size_t size() const { return targets_.size(); }

 private:
  // The names are stored one after the other in the order of the targets.
  struct Target {
    std::uint16_t codePosition;
    std::uint8_t nameLength;
    WhenMissing whenMissing;
    // The low 32 bits of hashText(name), all the label table uses; the
    // label's code position once allFoundIn has found every label.
    std::uint32_t nameHashOrPosition;
    std::int32_t line;
  };
  // The name of target, which begins at nameStart in names_, with its hash.
  HashedName nameOf(const Target& target, std::size_t nameStart) const {
    return HashedName(names_.view(nameStart, target.nameLength), target.nameHashOrPosition);
  }
  // Puts the hashes of the first count targets back in place of positions.
  void restoreHashes(std::size_t count);

  std::vector<Target> targets_;
  NameStore names_;
  bool complete_ = true;
  bool resolved_ = false;  // the targets hold the labels' positions
};

}  // namespace zolc
