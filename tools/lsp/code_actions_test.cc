/*
 * Tests the word distance and the keyword suggestions on their own, then the quick fixes end to
 * end. For those a script is compiled, the actions for a byte range are asked for, and one is
 * found by its title. Its edit is then applied, and the text it gives must match the expected one
 * and compile. The script tests take the document and its compile from the same Script, so the
 * offsets they pass fit both.
 */
#include "tools/lsp/code_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lsp/model_test_script.h"

namespace zolc::lsp {
namespace {

using nlohmann::json;
using testing::Script;

const std::string Uri = "file:///script.zos";

TEST(EditDistance, CountsSwapsOfNeighboursAsOneAndIgnoresCase) {
  struct Case {
    std::string_view a, b;
    std::size_t distance;
  };
  // PIRNT is one swap from PRINT, where single-letter edits alone would need two. ENDIF to
  // ENDWHILE is 4: W, H and the last E are inserted and F becomes L.
  const std::vector<Case> cases = {
      {"PRINT", "print", 0}, {"PRNT", "PRINT", 1}, {"PIRNT", "PRINT", 1}, {"PRINTT", "PRINT", 1},
      {"", "GO", 2},         {"GOSBU", "GOSUB", 1}, {"ENDIF", "ENDWHILE", 4}, {"XYZ", "ABC", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(editDistance(c.a, c.b), c.distance) << c.a << " " << c.b;
}

TEST(NearestKeywords, AtMostThreeWithinTwoEditsNearestFirst) {
  EXPECT_EQ(nearestKeywords("PRNT").front(), "PRINT");
  // The input's case does not carry over: the suggestion has the spelling of the statement table.
  EXPECT_EQ(nearestKeywords("inputsrt").front(), "INPUTSTR");
  EXPECT_LE(nearestKeywords("END").size(), 3u);
  // Two-word keywords count as one word; of GOSUB and GO SUB only the first is offered.
  EXPECT_EQ(nearestKeywords("GOSBU"), (std::vector<std::string>{"GOSUB"}));
  EXPECT_TRUE(nearestKeywords("QWXZYV").empty());
  const std::vector<std::string> nearPrint = nearestKeywords("PRINT");
  // A keyword at distance 0 is skipped, so a correctly spelt word never suggests itself.
  EXPECT_EQ(std::count(nearPrint.begin(), nearPrint.end(), "PRINT"), 0);  // the word itself is no change
}

// Each fix, applied, gives the text expected, which compiles without the message it fixed.
TEST(CodeActions, EachFixAppliedCompiles) {
  struct Case {
    std::string script;
    std::string title;
    std::string fixed;
  };
  // An added line takes the line end of the script's first ended line and, for a declaration, the
  // indent of the last declaration: INTEGER B gets the two blanks of STRING S. With no declaration
  // it goes before the first statement, hence below the greeting comment.
  const std::vector<Case> cases = {
      {"INTEGER A\r\n  STRING S\r\nA = B + 1\r\n", "Declare B as INTEGER",
       "INTEGER A\r\n  STRING S\r\n  INTEGER B\r\nA = B + 1\r\n"},
      {"' greeting\nPRINTLN X\n", "Declare X as STRING", "' greeting\nSTRING X\nPRINTLN X\n"},
      {"GOTO DONE\r\nEND", "Add the label :DONE at the end of the script", "GOTO DONE\r\nEND\r\n:DONE\r\n"},
      {"IF (1) GOTO Out\r\n", "Add the label :Out at the end of the script", "IF (1) GOTO Out\r\n:Out\r\n"},
      // The script ends at a Ctrl-Z: what follows it is not compiled.
      {"GOTO A\n\x1a:B\n", "Add the label :A at the end of the script", "GOTO A\n:A\n\x1a:B\n"},
      {"INTEGER I\r\nIF (I = 1) THEN\r\n  WHILE (I < 3) DO\r\n    INC I\r\n", "Close the IF block at the end of the script",
       "INTEGER I\r\nIF (I = 1) THEN\r\n  WHILE (I < 3) DO\r\n    INC I\r\n  ENDWHILE\r\nENDIF\r\n"},
      {"INTEGER I\r\nFOR I = 1 TO 3\r\n  PRINTLN I", "Close the FOR block at the end of the script",
       "INTEGER I\r\nFOR I = 1 TO 3\r\n  PRINTLN I\r\nNEXT\r\n"},
      {"STRING S\r\nPRNT S\r\n", "Change to PRINT", "STRING S\r\nPRINT S\r\n"},
      {"STRING S\r\nprintnl s\r\n", "Change to PRINTLN", "STRING S\r\nPRINTLN s\r\n"},
  };
  for (const Case& c : cases) {
    const Script script(c.script);
    // The range spans the whole script, so a diagnostic on any line can offer its fix.
    const json actions = codeActions(script.document, script.compiled(), Uri, 0,
                                     static_cast<std::uint32_t>(c.script.size()));
    const auto action = std::find_if(actions.begin(), actions.end(),
                                     [&](const json& entry) { return entry["title"] == c.title; });
    // Must stay an ASSERT: the lines below dereference action, which is not valid at the end.
    ASSERT_NE(action, actions.end()) << c.script << actions.dump(1);
    EXPECT_EQ((*action)["kind"], "quickfix");
    EXPECT_EQ((*action)["diagnostics"].size(), 1u);
    const std::string fixed = testing::applied(script.document, (*action)["edit"], Uri);
    EXPECT_EQ(fixed, c.fixed) << c.title;
    // Compiling the whole result also catches a fix that removes its own message but causes
    // another error.
    const BufferCompileResult result = compileBuffer("FIXED.ZOS", fixed);
    EXPECT_EQ(result.exitCode, 0) << fixed << (result.diagnostics.empty() ? "" : result.diagnostics[0].text());
  }
}

TEST(CodeActions, DeclareOffersEveryTypeAndOnlyForTheLinesAsked) {
  // B and C are both undeclared, but the request touches only the second line, so no title may
  // name C.
  const Script script("INTEGER A\r\nA = B\r\nA = C\r\n");
  // At the line's start, as Neovim asks with the cursor there.
  const json actions = codeActions(script.document, script.compiled(), Uri, script.offsetOf("A = B"), script.offsetOf("A = B"));
  std::vector<std::string> titles;
  for (const json& action : actions) titles.push_back(action["title"]);
  EXPECT_EQ(titles, (std::vector<std::string>{"Declare B as BOOLEAN", "Declare B as DATE", "Declare B as INTEGER",
                                              "Declare B as MONEY", "Declare B as STRING", "Declare B as TIME"}));
  // Bytes 0 to 3 lie on the first line, which has no diagnostic.
  EXPECT_TRUE(codeActions(script.document, script.compiled(), Uri, 0, 3).empty());
}

}  // namespace
}  // namespace zolc::lsp
