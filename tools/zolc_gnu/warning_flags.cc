/*
 * Keeps the state set by the -W flags and decides from it whether a kind of warning is hidden, a
 * warning or an error. apply records each word either in a group switch or in a map by name;
 * outcome combines them only when asked. Names come from two places, the table here for the
 * compiler's warnings and the lint catalog, and groupOf searches both. All flags must therefore be
 * applied before outcomes are asked for, as nothing already answered is revised.
 */
#include "tools/zolc_gnu/warning_flags.h"

#include <algorithm>

#include "base/diagnostics.h"
#include "lint/lint_catalog.h"

namespace zolc::gnu {

namespace {

constexpr std::string_view ExtraArguments = "extra-arguments";
constexpr std::string_view ExtraSubscripts = "extra-subscripts";

// groupOf searches this table before the lint catalog, so a name present in both would take its
// group from here.
constexpr WarningKind WarningKinds[] = {
    {ExtraArguments, WarningGroup::Default,
     "a statement or function is given more arguments than it takes; the surplus is compiled and ignored "
     "(message 26, `NAME:TAKEN:GIVEN`)"},
    {ExtraSubscripts, WarningGroup::Default,
     "an array is declared with more than three dimensions or used with more subscripts than it has "
     "(message 26, `ARRAY:TAKEN:GIVEN`)"},
};

}  // namespace

std::span<const WarningKind> warningKinds() { return WarningKinds; }

// One message code covers both kinds, and the substitution's prefix tells them apart: `ARRAY:3:4`
// is extra-subscripts, `PRINT:2:3` is extra-arguments.
std::optional<std::string_view> compilerWarningKind(int code, std::string_view substitution) {
  if (code != TooManyArguments) return std::nullopt;
  return substitution.starts_with("ARRAY:") ? ExtraSubscripts : ExtraArguments;
}

namespace {

// The group of a warning zolc-gnu knows by name, compiler's or lint's.
std::optional<WarningGroup> groupOf(std::string_view kind) {
  const auto row = std::find_if(std::begin(WarningKinds), std::end(WarningKinds),
                                [kind](const WarningKind& k) { return k.name == kind; });
  if (row != std::end(WarningKinds)) return row->group;
  for (const lint::LintKind& lint : lint::lintCatalog()) {
    if (lint.name == kind) return lint.group == lint::LintGroup::Extra ? WarningGroup::Extra : WarningGroup::All;
  }
  return std::nullopt;
}

}  // namespace

bool WarningPolicy::known(std::string_view kind) { return groupOf(kind).has_value(); }

// The order of the tests matters: `no-all` and `no-error=NAME` also begin with "no-", and the
// general branch for that prefix would take the rest as an unknown name and silently ignore it.
std::optional<std::string> WarningPolicy::apply(std::string_view word) {
  const auto unknown = [word](std::string_view name) {
    std::string text = "unknown warning '";
    text.append(name).append("' in '-W").append(word).append("'");
    return text;
  };
  if (word == "all" || word == "no-all") {
    allGroup_ = word == "all";
  } else if (word == "extra" || word == "no-extra") {
    extraGroup_ = word == "extra";
  } else if (word == "error") {
    warningsAreErrors_ = true;
  } else if (word == "no-error") {
    warningsAreErrors_ = false;
  } else if (word.starts_with("error=") || word.starts_with("no-error=")) {
    const bool error = word.starts_with("error=");
    const std::string_view name = word.substr(word.find('=') + 1);
    if (!known(name)) {
      // Only the enabling form reports an unknown name; `no-error=NAME` ignores it, like
      // `no-NAME`.
      if (error) return unknown(name);
      return std::nullopt;
    }
    // insert_or_assign replaces an earlier entry, so the last flag for a name wins; a plain insert
    // would keep the first.
    errorByName_.insert_or_assign(std::string(name), error);
    // As in gcc, -Werror=NAME also enables NAME; -Wno-error=NAME leaves it as it is.
    if (error) enabled_.insert_or_assign(std::string(name), true);
  } else if (word.starts_with("no-")) {
    const std::string_view name = word.substr(3);
    if (known(name)) enabled_.insert_or_assign(std::string(name), false);
  } else if (known(word)) {
    enabled_.insert_or_assign(std::string(word), true);
  } else {
    return unknown(word);
  }
  return std::nullopt;
}

WarningOutcome WarningPolicy::outcome(std::string_view kind) const {
  if (suppressed_) return WarningOutcome::Hidden;
  // A kind that neither table knows stays on, so it is shown unless -w is given.
  bool on = true;
  if (const std::optional<WarningGroup> group = groupOf(kind)) {
    on = *group == WarningGroup::Default || (*group == WarningGroup::All && allGroup_) ||
         (*group == WarningGroup::Extra && extraGroup_);
  }
  // A flag by name beats the group wherever it stood: `-Wno-NAME -Wall` still hides NAME, because
  // -Wall sets only the group switch.
  if (const auto named = enabled_.find(kind); named != enabled_.end()) on = named->second;
  if (!on) return WarningOutcome::Hidden;
  bool error = warningsAreErrors_;
  // The same precedence holds for errors: with `-Werror -Wno-error=extra-arguments`, that kind
  // stays a warning while the others shown become errors.
  if (const auto named = errorByName_.find(kind); named != errorByName_.end()) error = named->second;
  return error ? WarningOutcome::Error : WarningOutcome::Warning;
}

WarningOutcome WarningPolicy::outcome(lint::LintId lint) const { return outcome(lint::lintKind(lint).name); }

lint::LintSet WarningPolicy::shownLints() const {
  lint::LintSet shown;
  // Goes through outcome, so the set agrees with the severity lintDiagnostics later asks for: no
  // lint in it can come out Hidden.
  for (const lint::LintKind& kind : lint::lintCatalog()) shown.set(kind.id, outcome(kind.id) != WarningOutcome::Hidden);
  return shown;
}

}  // namespace zolc::gnu
