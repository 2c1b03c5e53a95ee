// Running the lints over a compiled script.
//
// The lints read what the compile recorded (the ScriptModel), the compiled
// program's bytes and, for the spelling of names and the silencing comments,
// the source bytes at the places the model gives. They never compile again,
// never change what was compiled and keep no state between calls: the same
// input gives the same findings in the same order. A model that is not
// complete, or a program that cannot be decoded, gives no findings.
#pragma once

#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/country.h"
#include "context/script_model.h"
#include "lint/lint_catalog.h"

namespace zolc::lint {

// A place a finding points to besides its own, with what it is.
struct RelatedPlace {
  SourceSpan span;
  std::string message;
};

struct LintFinding {
  LintId lint = LintId::Directive;
  SourceSpan span;  // the source bytes it is about
  std::string message;
  std::vector<RelatedPlace> related;
};

// Which lints to run.
class LintSet {
 public:
  static LintSet all();
  static LintSet none() { return LintSet(); }
  // The lints of the group (-Wall's set, or -Wextra's).
  static LintSet group(LintGroup group);

  void set(LintId id, bool on) { bits_.set(static_cast<std::size_t>(id), on); }
  bool contains(LintId id) const { return bits_.test(static_cast<std::size_t>(id)); }
  bool empty() const { return bits_.none(); }

 private:
  std::bitset<32> bits_;
};

// The findings of the lints in enabled, in source order, without those a
// silencing comment names. Findings about the silencing comments themselves
// (LintId::Directive) come with the others when enabled holds it. country:
// the settings the script was compiled with (its upper-case table tells
// letter case from spelling).
std::vector<LintFinding> lintScript(std::string_view source, const ScriptModel& model,
                                    std::span<const std::uint8_t> program, const LintSet& enabled = LintSet::all(),
                                    const Country& country = Country());

}  // namespace zolc::lint
