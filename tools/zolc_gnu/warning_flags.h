// The warnings zolc-gnu knows by name and gcc's flags that choose them.
//
// Every kind of warning has a row in WarningKinds: its name (what -WNAME,
// -Wno-NAME and -Werror=NAME take), the group that enables it and what it
// warns about. The compiler's own warnings are on by default, as gcc's are.
// The lints (lint/lint_catalog.h) are warnings by their names too, each in
// the group of its catalog row; none is on by default, so that a build with
// -Werror that passes today keeps passing.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lint/script_lints.h"

namespace zolc::gnu {

enum class WarningGroup {
  Default,  // on unless -Wno-NAME or -w
  All,      // on with -Wall
  Extra,    // on with -Wextra
};

struct WarningKind {
  std::string_view name;
  WarningGroup group;
  std::string_view description;
};

std::span<const WarningKind> warningKinds();

// The kind of a compiler warning of message code with its substitution text;
// nullopt when the message is no warning zolc-gnu knows.
std::optional<std::string_view> compilerWarningKind(int code, std::string_view substitution);

// What a warning of a kind becomes.
enum class WarningOutcome { Hidden, Warning, Error };

// The flags in the order given; a later flag overrides an earlier one, as in gcc.
class WarningPolicy {
 public:
  // word: what follows "-W" ("all", "error=NAME", "no-NAME", ...). An error text
  // when the word is not understood; an unknown name after "no-" is ignored, as gcc does.
  std::optional<std::string> apply(std::string_view word);
  // -w: no warning at all, whatever the other flags say.
  void suppressAll() { suppressed_ = true; }

  WarningOutcome outcome(std::string_view kind) const;
  WarningOutcome outcome(lint::LintId lint) const;
  // The lints whose findings are shown.
  lint::LintSet shownLints() const;

 private:
  static bool known(std::string_view kind);

  bool suppressed_ = false;
  bool allGroup_ = false;
  bool extraGroup_ = false;
  bool warningsAreErrors_ = false;
  std::map<std::string, bool, std::less<>> enabled_;         // by -WNAME and -Wno-NAME
  std::map<std::string, bool, std::less<>> errorByName_;     // by -Werror=NAME and -Wno-error=NAME
};

}  // namespace zolc::gnu
