/*
 * Runs small scripts, in which | marks the cursor, through documentHighlights and compares rows of
 * line, start character and kind, counted from zero, where kind 3 is a write, 2 a read and 1 a
 * block keyword.
 */
#include "tools/lsp/document_highlight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lsp/model_test_script.h"

namespace zolc::lsp {
namespace {

using nlohmann::json;

// Each highlight as line, start character and kind.
std::vector<std::vector<int>> highlightsAt(const std::string& marked) {
  const testing::Script script(marked);
  std::vector<std::vector<int>> found;
  for (const json& highlight : documentHighlights(script.document, script.compiled(), script.cursor)) {
    found.push_back({highlight["range"]["start"]["line"], highlight["range"]["start"]["character"], highlight["kind"]});
  }
  return found;
}

TEST(DocumentHighlight, SameSymbolWithWritesAndReads) {
  const std::string script = "INTEGER COUNT\r\nCOUNT = 1\r\nPRINTLN Count + 1\r\n:AGAIN\r\nGOTO AGAIN\r\n";
  // The declaration counts as a write like the assignment, and Count matches COUNT because case
  // does not matter.
  const std::vector<std::vector<int>> variable = {{0, 8, 3}, {1, 0, 3}, {2, 8, 2}};
  EXPECT_EQ(highlightsAt("INTEGER COUNT\r\nCOUNT = 1\r\nPRINTLN Co|unt + 1\r\n:AGAIN\r\nGOTO AGAIN\r\n"), variable);
  const std::vector<std::vector<int>> label = {{3, 1, 3}, {4, 5, 2}};
  EXPECT_EQ(highlightsAt("INTEGER COUNT\r\nCOUNT = 1\r\nPRINTLN Count + 1\r\n:AGAIN\r\nGOTO AG|AIN\r\n"), label);
}

TEST(DocumentHighlight, UndeclaredNamesMatchByNameAndBlockKeywordsByBlock) {
  EXPECT_EQ(highlightsAt("PRINTLN |ghost\r\nPRINTLN GHOST, other\r\n"),
            (std::vector<std::vector<int>>{{0, 8, 2}, {1, 8, 2}}));
  // END WHILE written with a blank is one closing keyword, so its highlight starts at END even
  // with the cursor behind that word.
  EXPECT_EQ(highlightsAt("INTEGER I\r\nWHILE (I < 2) DO\r\n  INC I\r\nEND| WHILE\r\n"),
            (std::vector<std::vector<int>>{{1, 0, 1}, {3, 0, 1}}));
  // Words inside a string literal name nothing, so the result is empty.
  EXPECT_TRUE(highlightsAt("PRINTLN \"te|xt\"\r\n").empty());
}

}  // namespace
}  // namespace zolc::lsp
