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
      // A declaration writes new names: nothing to complete.
      {"INTEGER ", Nothing},
      {"string answer, ", Nothing},
      {"DATE d", Nothing},
  };
  for (const Case& c : cases)
    EXPECT_EQ(completionContextAt(c.before, c.before.size()), c.context) << c.before;
}

// The item of label among the completions of a line, the cursor at its end.
nlohmann::json completionOf(std::string_view label, bool snippets) {
  const std::string line = "STRING S\r\nS = ";
  const Document document(line, 1, CodePage::Utf8, PositionEncoding::Utf16);
  for (const nlohmann::json& item : completionsAt(document, 2, 4, snippets)) {
    if (item["label"] == label) return item;
  }
  return nullptr;
}

TEST(Completion, FunctionsAreSnippetsForClientsThatTakeThemAndDetailsArePlainText) {
  const nlohmann::json snippet = completionOf("INSTR", true);
  EXPECT_EQ(snippet["insertText"], "INSTR(${1:expr}, ${2:expr})");
  EXPECT_EQ(snippet["insertTextFormat"], 2);
  EXPECT_EQ(completionOf("U_NAME", true)["insertText"], "U_NAME()");
  const nlohmann::json plain = completionOf("INSTR", false);
  EXPECT_EQ(plain["insertText"], "INSTR(");
  EXPECT_FALSE(plain.contains("insertTextFormat"));
  EXPECT_EQ(plain["detail"], "INSTR(expr, expr) — function of 2 arguments; code -30");
  EXPECT_EQ(plain["documentation"]["value"], "`INSTR(expr, expr)` — function of 2 arguments; code -30");
}

}  // namespace
}  // namespace zolc::lsp
