#include "tools/lsp/completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/buffer_compile.h"

namespace zolc::lsp {
namespace {

TEST(CompletionContext, FollowsWhereTheCursorStands) {
  using enum CompletionContext;
  struct Case {
    std::string before;  // the text up to the cursor
    CompletionContext context;
  };
  const std::vector<Case> cases = {
      {"", StatementStart},
      {"  pri", StatementStart},
      {"IF (A > 1) ", StatementStart},
      {"if (a > 1) then pr", StatementStart},
      {"WHILE (A) DO ", StatementStart},
      {"ELSE ", StatementStart},
      {"INTEGER A, B\nIF (A) THEN\nELSEIF (B) THEN ", StatementStart},
      {"GOTO ", LabelName},
      {"gosub ST", LabelName},
      {"GO TO ", LabelName},
      {"GO  SUB ", LabelName},
      {"INTEGER A\nIF (A) GOTO ", LabelName},
      {"PRINTLN ", Expression},
      {"X = LE", Expression},
      {"IF (LEN(", Expression},
      {"PRINT \"GOTO ", Nothing},
      {"PRINT A ' GOTO ", Nothing},
      {":LAB", Nothing},
      // A declaration wants a new name, not one that exists.
      {"INTEGER ", Nothing},
      {"STRING NAME, AN", Nothing},
      {"END IF", StatementStart},
      {"GO SUB", StatementStart},
  };
  for (const Case& c : cases) {
    ScriptModel model;
    compileBuffer("T.ZOS", c.before, Country(), false, &model);
    EXPECT_EQ(completionContextAt(model, c.before, static_cast<std::uint32_t>(c.before.size())), c.context) << c.before;
  }
}

}  // namespace
}  // namespace zolc::lsp
