/*
 * Checks the folding ranges of one script that holds a comment run, nested blocks, a single-line
 * IF and a block left open.
 */
#include "tools/lsp/folding_ranges.h"

#include <gtest/gtest.h>

#include "tools/lsp/model_test_script.h"

namespace zolc::lsp {
namespace {

using nlohmann::json;

TEST(FoldingRanges, BlocksFoldUpToTheLineBeforeEachPartAndCommentRunsFoldWhole) {
  const testing::Script script(
      "' the menu\r\n"          // 0
      "' of the board\r\n"      // 1
      "INTEGER I\r\n"           // 2
      "IF (I = 1) THEN\r\n"     // 3
      "  PRINTLN 1\r\n"         // 4
      "ELSE\r\n"                // 5
      "  WHILE (I < 3) DO\r\n"  // 6
      "    INC I\r\n"           // 7
      "  ENDWHILE\r\n"          // 8
      "ENDIF\r\n"               // 9
      "IF (I) PRINTLN I\r\n"    // 10: a single-line IF folds nothing
      "FOR I = 1 TO 2\r\n"      // 11: never closed, folds to the end
      "  PRINTLN I\r\n");       // 12
  const json expected = json::parse(R"([
    {"startLine": 0, "endLine": 1, "kind": "comment"},
    {"startLine": 3, "endLine": 4},
    {"startLine": 5, "endLine": 8},
    {"startLine": 6, "endLine": 7},
    {"startLine": 11, "endLine": 12}
  ])");
  EXPECT_EQ(foldingRanges(script.compiled()), expected);
}

}  // namespace
}  // namespace zolc::lsp
