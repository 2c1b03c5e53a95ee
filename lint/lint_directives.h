// Silencing comments: a comment that names lints to leave quiet.
//
//   ' zolc: disable=unused-label,L103     the next line that holds a statement
//   ' zolc: disable-file=read-before-set  the whole script (above its first statement)
//
// Either comment character of the language starts one (' or ;), names are
// lint names or codes in any letter case, separated by commas, and any text
// after the list is the writer's reason. A directive is a comment like any
// other: it changes nothing the compiler writes. The directives are read
// from the comments the model recorded, never from the script's text as a whole.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "context/script_model.h"
#include "lint/script_lints.h"

namespace zolc::lint {

class SilencingDirectives {
 public:
  // Whether a finding of the lint on the line (index into the model's lines) is silenced.
  bool silences(LintId lint, std::uint32_t line) const;
  // Whether the script has no directive that silences anything.
  bool empty() const { return byLine_.empty() && wholeFile_.none(); }
  // What is wrong with the directives: unknown names, misplaced or unknown forms.
  const std::vector<LintFinding>& problems() const { return problems_; }

 private:
  friend SilencingDirectives readDirectives(std::string_view source, const ScriptModel& model);
  std::vector<std::pair<std::uint32_t, LintId>> byLine_;  // sorted
  std::bitset<32> wholeFile_;
  std::vector<LintFinding> problems_;
};

SilencingDirectives readDirectives(std::string_view source, const ScriptModel& model);

// The comment that silences the lint on the line below it: "' zolc: disable=NAME".
std::string silencingComment(LintId lint);

}  // namespace zolc::lint
