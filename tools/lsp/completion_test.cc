/*
 * Checks what completion offers with the cursor at the end of a text. The first test compiles
 * short scripts straight into a model and compares only the context chosen. The second goes
 * through a whole document and picks single items by label, so it covers the JSON the client
 * receives as well.
 */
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
  // A trailing blank decides some cases. In "GO SUB" the cursor at 6 still touches the keyword, so
  // a statement's start is expected; in "GO  SUB " it stands past the keyword, so labels are.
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

// The item of label among the completions at the end of an assignment's right side.
nlohmann::json completionOf(std::string_view label, bool snippets) {
  // The text is ASCII in a UTF-8 document, so its size is also the cursor's offset in the compiled
  // bytes.
  const std::string text = "STRING S\r\nS = ";
  const Document document(text, 1, CodePage::Utf8, PositionEncoding::Utf16);
  for (const nlohmann::json& item : completionsAt(document, static_cast<std::uint32_t>(text.size()), snippets)) {
    if (item["label"] == label) return item;
  }
  // A label that is not offered gives a JSON null.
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
  // The detail loses the Markdown backticks; the documentation is present only because removing
  // them changed the text.
  EXPECT_EQ(plain["detail"], "INSTR(expr, expr) — function of 2 arguments; code -30");
  EXPECT_EQ(plain["documentation"]["value"], "`INSTR(expr, expr)` — function of 2 arguments; code -30");
}

}  // namespace
}  // namespace zolc::lsp
