// What compiling a statement text leaves for whoever asked for it.
//
// Besides failing or not, a statement may leave work for the pass loop: the
// text after THEN, DO or ELSE, to be compiled next under the same line number,
// and a generated "~LABEL~%d~" to be defined before that next text (so that it
// falls where the code of the next text begins). A routine that compiles
// texts of its own (single-line IF and WHILE, FOR, NEXT) passes on what they
// leave: a later remainder replaces an earlier one, label requests add up.
#pragma once

#include <optional>
#include <string>

namespace zolc {

struct [[nodiscard]] StatementResult {
  bool failed = false;
  std::optional<std::string> remainder;
  bool labelNext = false;

  static StatementResult succeeded() { return StatementResult{}; }
  static StatementResult failure() { return StatementResult{true, std::nullopt, false}; }
  // 0 succeeded, anything else failed: the result of a routine that leaves nothing.
  static StatementResult fromStatus(int status) { return StatementResult{status != 0, std::nullopt, false}; }

  // Takes over what a text compiled on the way leaves, not whether it failed.
  void takeWhatIsLeft(StatementResult&& nested) {
    if (nested.remainder) remainder = std::move(nested.remainder);
    labelNext = labelNext || nested.labelNext;
  }
  // The same for a text compiled as part of this one: its failure is this one's too.
  void add(StatementResult&& part) {
    failed = failed || part.failed;
    takeWhatIsLeft(std::move(part));
  }
};

}  // namespace zolc
