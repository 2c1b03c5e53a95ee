/*
 * Checks signature help by placing a cursor in short scripts and reading the answer there. The
 * first test compares the form, the active signature and the active parameter; the second reads
 * the parameter ranges and texts of one statement. The last holds the places where the answer must
 * be null.
 */
#include "tools/lsp/signature_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lsp/model_test_script.h"

namespace zolc::lsp {
namespace {

using nlohmann::json;
using testing::Script;

constexpr std::string_view Declarations = "STRING S\r\nINTEGER I, N\r\n";

TEST(SignatureHelp, NamesTheFormAndTheArgumentTheCursorStandsIn) {
  struct Case {
    std::string line;  // after the declarations; | marks the cursor
    std::string label;
    int activeSignature;
    int activeParameter;
  };
  // The calls before the cursor are tried from the nearest back. In INSTR(LEFT(S, 1), |"A") LEFT
  // is already closed, so INSTR answers; the comma inside LEFT's parentheses is not counted, which
  // leaves one comma and argument 1. In LET N = LEN(S)| no call is open, so the statement answers.
  const std::vector<Case> cases = {
      {"INPUTSTR \"Your choice\", S, @X0E, 1, \"ABQ\", UP|CASE", "INPUTSTR expr, var, expr, expr, expr, expr", 0, 5},
      {"INPUTSTR \"Your choice\", |S, @X0E, 1, \"ABQ\", UPCASE", "INPUTSTR expr, var, expr, expr, expr, expr", 0, 1},
      {"INPUTSTR \"Your choice\", S, |", "INPUTSTR expr, var, expr, expr, expr, expr", 0, 2},
      {"MESSAGE 1, \"SYSOP\", 0, \"Hi\", 0, 0, 0, \"x\", |0",
       "MESSAGE expr, expr, expr, expr, expr, expr, expr, expr, expr", 0, 8},
      {"DOINTR 33, 1, |2, 3, 4, 5, 6, 7, 8, 9", "DOINTR expr, expr, expr, expr, expr, expr, expr, expr, expr, expr", 0, 2},
      // The last placeholder of a list of any length stands for every further argument.
      {"PRINTLN S, \"x\", |I", "PRINTLN [expr [, expr ...]]", 0, 1},
      {"N = LEN(S) + INSTR(S, |\"A\")", "INSTR(expr, expr)", 0, 1},
      {"N = INSTR(LEFT(S, |1), \"A\")", "LEFT(expr, expr)", 0, 1},
      {"N = INSTR(LEFT(S, 1), |\"A\")", "INSTR(expr, expr)", 0, 1},
      {"LET N = LEN(S)| + 1", "LET var = expr", 0, 1},
      {"FOR I = 1 TO |10", "FOR var = expr TO expr [STEP expr]", 0, 2},
      {"IF (I > 1) |THEN\r\nENDIF", "IF (condition) THEN [statement]", 1, 1},
      {"IF (I| > 1) PRINTLN S", "IF (condition) statement", 0, 0},
  };
  for (const Case& c : cases) {
    const Script script(std::string(Declarations) + c.line + "\r\n");
    const json help = signatureHelpAt(script.document, script.compiled(), script.cursor);
    ASSERT_TRUE(help.is_object()) << c.line;
    // IF has two signatures, the one-line form at 0 and the block form at 1; the IF that ENDIF
    // closes selects 1.
    const json& signature = help["signatures"][help["activeSignature"].get<std::size_t>()];
    EXPECT_EQ(signature["label"], c.label) << c.line;
    EXPECT_EQ(help["activeSignature"], c.activeSignature) << c.line;
    EXPECT_EQ(help["activeParameter"], c.activeParameter) << c.line;
  }
}

TEST(SignatureHelp, ParametersSayWhichAreVariablesAndTheStatementItsForm) {
  const Script script("STRING S\r\nINPUTSTR \"Q\", S, @X0E, 1, |\"AB\", 0\r\n");
  const json help = signatureHelpAt(script.document, script.compiled(), script.cursor);
  const json& signature = help["signatures"][0];
  ASSERT_EQ(signature["parameters"].size(), 6u);
  const std::string label = signature["label"];
  const json& variable = signature["parameters"][1];
  // A parameter's label is a pair of offsets into the signature's label, the end excluded: var
  // stands at [15, 18) after "INPUTSTR expr, ", so three characters are cut from 15.
  EXPECT_EQ(label.substr(variable["label"][0], variable["label"][1].get<std::size_t>() - variable["label"][0].get<std::size_t>()), "var");
  EXPECT_EQ(variable["documentation"], "a variable the statement sets");
  EXPECT_EQ(signature["parameters"][0]["documentation"], "an expression");
  EXPECT_EQ(signature["documentation"]["value"],
            "`INPUTSTR expr, var, expr, expr, expr, expr` — 6 arguments, the second a variable it sets, the others "
            "expressions; statement code 34");
}

TEST(SignatureHelp, NoneOutsideAStatementOrInAnAssignmentWithoutLet) {
  // The second cursor shares its line with a statement but stands past the start of the comment.
  // The last one is inside a statement, yet has no open call to fall back on.
  for (const std::string_view text : {"|' a comment\r\n", "PRINTLN 1 ' a |comment\r\n", "|\r\n", ":LA|BEL\r\n",
                                      "INTEGER N\r\nN = N +| 1\r\n"}) {
    const Script script(text);
    EXPECT_TRUE(signatureHelpAt(script.document, script.compiled(), script.cursor).is_null()) << text;
  }
}

}  // namespace
}  // namespace zolc::lsp
