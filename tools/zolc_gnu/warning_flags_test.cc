// Warning flags in combination, as gcc takes them: each row gives the flags
// in order and what a lint of -Wall, the lint of -Wextra and a compiler
// warning then become.
#include "tools/zolc_gnu/warning_flags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolc::gnu {
namespace {

using enum WarningOutcome;

// Checks how WarningPolicy resolves a sequence of flags, without running a compiler. One test
// feeds each row's flags in order to a fresh policy and reads three sample warnings, one from each
// group; the other walks the lint catalog to check names and defaults. No state passes between
// rows, so their order in the table does not matter.
struct FlagCase {
  std::vector<std::string> flags;  // what follows -W; "w" stands for -w
  WarningOutcome allLint;          // unreachable-code
  WarningOutcome extraLint;        // read-before-set
  WarningOutcome compilerWarning;  // extra-arguments
};

TEST(WarningFlags, CombinationsGiveTheOutcomesOfGcc) {
  // A flag that names one warning outranks a group flag whatever their order: unreachable-code
  // stays Hidden both after "all", "no-unreachable-code" and after the reverse. Naming a warning
  // in "error=" also turns it on, but "w" hides it even when "w" comes first.
  const std::vector<FlagCase> cases = {
      {{}, Hidden, Hidden, Warning},
      {{"all"}, Warning, Hidden, Warning},
      {{"extra"}, Hidden, Warning, Warning},
      {{"all", "extra"}, Warning, Warning, Warning},
      {{"unreachable-code"}, Warning, Hidden, Warning},
      {{"read-before-set"}, Hidden, Warning, Warning},
      {{"all", "no-unreachable-code"}, Hidden, Hidden, Warning},
      {{"no-unreachable-code", "all"}, Hidden, Hidden, Warning},
      {{"no-all"}, Hidden, Hidden, Warning},
      {{"all", "no-all"}, Hidden, Hidden, Warning},
      {{"all", "error"}, Error, Hidden, Error},
      {{"error"}, Hidden, Hidden, Error},
      {{"error=unreachable-code"}, Error, Hidden, Warning},
      {{"all", "error=read-before-set"}, Warning, Error, Warning},
      {{"all", "error", "no-error=unreachable-code"}, Warning, Hidden, Error},
      {{"error=unreachable-code", "no-unreachable-code"}, Hidden, Hidden, Warning},
      {{"all", "extra", "error", "no-error"}, Warning, Warning, Warning},
      {{"all", "extra", "w"}, Hidden, Hidden, Hidden},
      {{"w", "error=unreachable-code"}, Hidden, Hidden, Hidden},
      {{"no-extra-arguments", "all"}, Warning, Hidden, Hidden},
      {{"no-nonsense", "all"}, Warning, Hidden, Warning},
  };
  for (const FlagCase& c : cases) {
    std::string shown;
    for (const std::string& flag : c.flags) shown += " -" + std::string(flag == "w" ? "" : "W") + flag;
    SCOPED_TRACE(shown);
    WarningPolicy policy;
    for (const std::string& flag : c.flags) {
      if (flag == "w") {
        policy.suppressAll();
      } else {
        // nullopt means the flag was taken, so the "no-nonsense" row needs a negated unknown name
        // to pass without a message.
        EXPECT_EQ(policy.apply(flag), std::nullopt);
      }
    }
    EXPECT_EQ(policy.outcome(lint::LintId::UnreachableCode), c.allLint);
    EXPECT_EQ(policy.outcome(lint::LintId::ReadBeforeSet), c.extraLint);
    EXPECT_EQ(policy.outcome("extra-arguments"), c.compilerWarning);
    // The set of shown lints must agree with the outcome: Warning and Error both count as shown.
    EXPECT_EQ(policy.shownLints().contains(lint::LintId::UnreachableCode), c.allLint != Hidden);
  }
}

TEST(WarningFlags, EveryLintIsAWarningByNameAndNoneIsOnByDefault) {
  const WarningPolicy defaults;
  EXPECT_TRUE(defaults.shownLints().empty());
  for (const lint::LintKind& kind : lint::lintCatalog()) {
    // A fresh policy for each lint, so that a pass cannot come from a flag applied for an earlier
    // one.
    WarningPolicy policy;
    EXPECT_EQ(policy.apply(kind.name), std::nullopt) << kind.name;
    EXPECT_EQ(policy.outcome(kind.id), Warning) << kind.name;
  }
  WarningPolicy policy;
  EXPECT_EQ(policy.apply("unreachable-cod"), "unknown warning 'unreachable-cod' in '-Wunreachable-cod'");
  EXPECT_EQ(policy.apply("error=L103"), "unknown warning 'L103' in '-Werror=L103'");
}

}  // namespace
}  // namespace zolc::gnu
