/*
 * Runs completionContextAt over a table of line beginnings, with the cursor at the end of each,
 * and compares the context it reports.
 */
#include "tools/lsp/completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolc::lsp {
namespace {

TEST(CompletionContext, FollowsWhereTheCursorStands) {
  using enum CompletionContext;
  struct Case {
    std::string before;  // the line up to the cursor
    CompletionContext context;
  };
  // Lower case and doubled blanks are mixed in on purpose of the normalising step: "GO  SUB " must
  // match like "GO SUB ". The quoted and commented GOTO must not offer labels.
  const std::vector<Case> cases = {
      {"", StatementStart},
      {"  pri", StatementStart},
      {"IF (A > 1) ", StatementStart},
      {"if (a > 1) then pr", StatementStart},
      {"WHILE (A) DO ", StatementStart},
      {"ELSE ", StatementStart},
      {"ELSEIF (B) THEN ", StatementStart},
      {"GOTO ", LabelName},
      {"gosub ST", LabelName},
      {"GO TO ", LabelName},
      {"GO  SUB ", LabelName},
      {"IF (A) GOTO ", LabelName},
      {"PRINTLN ", Expression},
      {"X = LE", Expression},
      {"IF (LEN(", Expression},
      {"PRINT \"GOTO ", Nothing},
      {"PRINT A ' GOTO ", Nothing},
      {":LAB", Nothing},
  };
  // Nothing follows the cursor in these cases; the line is printed when one fails.
  for (const Case& c : cases)
    EXPECT_EQ(completionContextAt(c.before, c.before.size()), c.context) << c.before;
}

}  // namespace
}  // namespace zolc::lsp
