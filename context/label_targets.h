// The label targets of pass 1: where each jump target lies in the code and
// which label it names.
//
// Pass 1 writes every label target as 0, since the labels further down are
// not known yet. When every label named here exists after pass 1, the target
// words are all that pass 2 would write differently, and writing the labels'
// positions into them gives the code of pass 2.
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

class LabelTargets {
 public:
  // Records that the word at codePosition is the target of the label name.
  // After running out of memory the record is incomplete from then on.
  // Inline at each jump: labels-l 227 K instructions (1.5 %).
  void record(int codePosition, std::string_view name) { record(codePosition, HashedName(name)); }
  void record(int codePosition, const HashedName& name) {
    if (!complete_) return;
    if (names_.size() + name.text.size() > std::numeric_limits<std::uint32_t>::max()) {
      complete_ = false;
      return;
    }
    if (resolved_) restoreHashes(targets_.size());
    try {
      // Room for the name first: a target never stays without its name.
      names_.reserveMore(name.text.size());
      targets_.push_back(Target{codePosition, static_cast<std::uint32_t>(names_.size()),
                                static_cast<std::uint32_t>(name.hash)});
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
  // Forgets every target and releases the memory; the record is complete again.
  void clear();
  std::size_t size() const { return targets_.size(); }

 private:
  // A name ends where the next target's begins (names are stored in order).
  struct Target {
    std::int32_t codePosition;
    std::uint32_t nameStart;  // in names_
    // The low 32 bits of hashText(name), all the label table uses; the
    // label's code position once allFoundIn has found every label.
    std::uint32_t nameHashOrPosition;
  };
  // The name of targets_[index], with its hash.
  HashedName nameOf(std::size_t index) const;
  // Puts the hashes of the first count targets back in place of positions.
  void restoreHashes(std::size_t count);

  std::vector<Target> targets_;
  NameStore names_;
  bool complete_ = true;
  bool resolved_ = false;  // the targets hold the labels' positions
};

}  // namespace zolc
