// The lints: the mistakes that compile cleanly and that zolc-gnu and the
// language server can point out.
//
// Each lint is one row of lintCatalog(): a stable code (L and three digits,
// so that it is never taken for one of the compiler's messages Z0 to Z38), a
// short name (what -WNAME, -Wno-NAME and the silencing comment take), the
// warning group that enables it, its default severity and its page of the
// language reference. The documentation generator, zolc-gnu's SARIF rules and
// the language server all read these rows; nothing is copied.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zolc::lint {

// In the order of the catalog.
enum class LintId : std::uint8_t {
  Directive,
  FallIntoSubroutine,
  ReturnWithoutGosub,
  UnreachableCode,
  JumpIntoBlock,
  UnusedLabel,
  UnreadVariable,
  UnsetVariable,
  ReadBeforeSet,
  NameSpelling,
  ZeroForStep,
  ForVariableSet,
  ConstantCondition,
};

enum class LintGroup : std::uint8_t {
  All,    // -Wall; the language server's default set
  Extra,  // -Wextra: more false alarms
};

enum class LintSeverity : std::uint8_t { Warning, Information };

struct LintKind {
  LintId id;
  std::string_view code;  // "L101"
  std::string_view name;  // "fall-into-subroutine"
  LintGroup group;
  LintSeverity severity;
  // The page, in Markdown: one line of what it finds, then why it is a bug,
  // a script that has it, the same script fixed, and when it is a false alarm.
  std::string_view summary;
  std::string_view why;
  std::string_view example;  // a whole script, one statement a line
  std::string_view fixed;    // the example without the mistake
  std::string_view falseAlarm;
};

std::span<const LintKind> lintCatalog();
const LintKind& lintKind(LintId id);
// The lint whose name or code equals text, letter case aside.
std::optional<LintId> findLint(std::string_view text);

}  // namespace zolc::lint
