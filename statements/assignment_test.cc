/*
 * Checks assignment statements by compiling short source texts and comparing the exit code, the
 * emitted code words and the console text. One table-driven test covers accepted, warned and
 * rejected forms, and a second pins the order in which the two halves of an assignment are
 * compiled. Expected words number the program's own variables and constants from First, in order
 * of first appearance.
 */
#include "statements/assignment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/compile_harness.h"

namespace zolc {
namespace {

using testing::compileText;
using Words = std::vector<std::int16_t>;

// The 23 predeclared user variables take the numbers 1 to 23.
constexpr std::int16_t First = 24;

// One source text and what compiling it must give. Exit codes 0 and 1 leave a program whose words
// are compared with code; rows with 4 leave code empty because it is not looked at.
struct AssignmentCase {
  const char* name;
  const char* source;
  int exitCode;
  Words code;            // checked when a program is written
  const char* expected;  // a text the console must show ("" for none)
};

// In X = A = B the words are 8, then 24 0 for the target X, then 25 0 and 26 0 for A and B, -10
// for the comparison after its operands, and 0 to end the expression. A repeated constant keeps
// its number: both 5s in the first row are First + 1.
TEST(AssignmentTest, CompilesTargetAndExpression) {
  const std::vector<AssignmentCase> cases = {
      {"with and without LET", "INTEGER X\nLET X = 5\nX = 5\n", 0,
       {8, First, 0, First + 1, 0, 0, 8, First, 0, First + 1, 0, 0, 1}, ""},
      {"only the first = separates", "INTEGER X, A, B\nX = A = B\n", 0,
       {8, First, 0, First + 1, 0, First + 2, 0, -10, 0, 1}, ""},
      {"array element", "INTEGER X(3)\nX(2) = 1\n", 0,
       {8, First, 1, First + 1, 0, 0, First + 2, 0, 0, 1}, ""},
      {"two subscripts with blanks", "INTEGER G(2,3)\nLET G ( 1 , 2 ) = G(2,3)\n", 0,
       {8, First, 2, First + 1, 0, 0, First + 2, 0, 0,
        First, 2, First + 2, 0, 0, First + 3, 0, 0, 0, 1},
       ""},
      {"string with a comma and an equals sign", "STRING S\nS = \"A=B, C\"\n", 0,
       {8, First, 0, First + 1, 0, 0, 1}, ""},
      {"lower case source", "integer count\ncount = count + 1\n", 0,
       {8, First, 0, First, 0, First + 1, 0, -8, 0, 1}, ""},
      {"predeclared user variable", "U_EXPERT = TRUE\n", 0, {8, 1, 0, First, 0, 0, 1}, ""},
      {"a keyword-named variable needs LET", "INTEGER END\nLET END = 1\n", 0,
       {8, First, 0, First + 1, 0, 0, 1}, ""},
      {"without LET it is the END statement", "INTEGER END\nEND = 1\n", 1, {1, 1},
       "Warning in line number 2  \nToo many arguments passed (END:0:1)  "},
      {"surplus subscript", "INTEGER X\nX(1) = 2\n", 1, {8, First, 0, First + 1, 0, 0, 1},
       "Warning in line number 2  \nToo many arguments passed (ARRAY:0:1)  "},
      {"misspelt keyword", "INTEGER X\nPRNT X\n", 4, {},
       "Error in line number 2  \nVariable not found (PRNTX)  "},
      {"LET alone", "LET\n", 4, {}, "Error in line number 1  \nIllegal variable name ()  "},
      {"invalid target", "1X = 2\n", 4, {}, "Error in line number 1  \nIllegal variable name (1X)  "},
      {"constant as target", "LET TRUE = 2\n", 4, {},
       "Error in line number 1  \nIllegal variable name (TRUE)  "},
      {"nothing after =", "INTEGER X\nX =\n", 4, {},
       "Error in line number 2  \nNo expression to evaluate  "},
      {"no =", "INTEGER X\nLET X\n", 4, {}, "Error in line number 2  \nNo expression to evaluate  "},
      {"missing subscript", "INTEGER X(3)\nX = 1\n", 4, {},
       "Error in line number 2  \nNot enough arguments passed (ARRAY:1:0)  "},
      {"undeclared in the expression", "INTEGER X\nX = Y + 1\n", 4, {},
       "Error in line number 2  \nVariable not found (Y)  "},
  };
  for (const AssignmentCase& c : cases) {
    // The expectations below do not stop the loop, so the row's name has to accompany each
    // failure.
    SCOPED_TRACE(c.name);
    const testing::CompileOutcome outcome = compileText(c.source);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.console;
    // A warning gives exit code 1 and still writes a program, so its words are checked too.
    if (c.exitCode < 4) {
      EXPECT_EQ(outcome.codeWords(), c.code);
    } else {
      EXPECT_FALSE(outcome.program.has_value());
    }
    EXPECT_NE(outcome.console.find(c.expected), std::string::npos) << outcome.console;
  }
}

// Assignment compiles the target reference first and returns on failure, so the text after the
// equals sign never reaches the expression converter.
TEST(AssignmentTest, TargetFailureLeavesTheExpressionUncompiled) {
  // The expression holds an error of its own that must not be reported.
  const testing::CompileOutcome outcome = compileText("Q = A+*B\n");
  // The exit code cannot tell which half failed, since bad targets and bad expressions both give 4
  // in the table above; the two console checks decide it.
  EXPECT_EQ(outcome.exitCode, 4);
  EXPECT_NE(outcome.console.find("Variable not found (Q)"), std::string::npos) << outcome.console;
  EXPECT_EQ(outcome.console.find("Invalid/Missing"), std::string::npos) << outcome.console;
}

}  // namespace
}  // namespace zolc
