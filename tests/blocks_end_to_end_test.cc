// Block statements end to end, for the sources that are better generated
// than written out: deep nesting on one line, a FOR line near the line limit,
// and a long script whose every jump is followed. The cases that fit in a
// few lines are tests/cases/block_*.zos.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/code_walker.h"
#include "tests/support/compile_harness.h"

namespace zolc::testing {
namespace {

using Words = std::vector<std::int16_t>;

// A is 24 (the predeclared user variables take 1..23), I 26.
constexpr std::string_view Declarations = "INTEGER A, B, I, X\n";

const std::string Banner = "\nZOLC Version 1.00 - Korvane Programming Language Compiler";

// The heading and spinner marks of one pass over a source of lineCount lines.
std::string passHeading(int pass, int lineCount) {
  std::string text = "\n\nPass " + std::to_string(pass) + " ...  ";
  const std::string marks = "/-\\|";
  for (int line = 0; line < lineCount; line += 16) {
    text += '\b';
    text += marks[static_cast<std::size_t>(line / 16) % 4];
  }
  return text;
}

std::string cleanConsole(int lineCount) {
  return Banner + passHeading(1, lineCount) + "\b " + passHeading(2, lineCount) + "\b " +
         "\n\nSource compilation complete...\n";
}

int lineCountOf(std::string_view source) {
  int lines = 0;
  for (char c : source) lines += c == '\n';
  return lines;
}

Words concat(std::initializer_list<Words> parts) {
  Words all;
  for (const Words& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The words of PRINT c for one hidden constant c.
Words print(std::int16_t constant) { return {9, 1, constant, 0, 0}; }

// More than 255 single-line IFs nested on one line all jump to the one label
// that starts the next line, and pass 2 numbers the next line's label as pass 1 did.
TEST(BlockLabels, ThreeHundredNestedIfsOnOneLine) {
  std::string nested;
  for (int i = 0; i < 300; ++i) nested += "IF (A)";
  const std::string source = "INTEGER A\n" + nested + "PRINT 1\nIF (A) PRINT 2\n";
  ASSERT_LT(nested.size() + 8, 2048u);

  const CompileOutcome outcome = compileText(source);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.console, cleanConsole(3));
  // A is 24, ~I~1~ 25, ~I~2~ 26; line 3 starts at 3010, line 4 ends at 3030.
  Words expected;
  for (int i = 0; i < 300; ++i) expected.insert(expected.end(), {11, 24, 0, 0, 3010});
  expected = concat({expected, print(25), {11, 24, 0, 0, 3030}, print(26), {1}});
  EXPECT_EQ(outcome.codeWords(), expected);
}

// The generated loop test holds the limit twice, so it is twice as long as
// the FOR line; its words are those of the short form.
TEST(BlockLabels, ForLineNearTheLineLimit) {
  const std::string limit = std::string(1000, '(') + "A" + std::string(1000, ')');
  const std::string longFor = "FOR I = 1 TO " + limit + "\n";
  ASSERT_GT(longFor.size(), 2000u);
  ASSERT_LT(longFor.size(), 2048u);

  const std::string body = "PRINTLN I\nNEXT\n";
  const CompileOutcome shortForm = compileText(std::string(Declarations) + "FOR I = 1 TO A\n" + body);
  const CompileOutcome longForm = compileText(std::string(Declarations) + longFor + body);
  EXPECT_EQ(longForm.exitCode, 0);
  EXPECT_EQ(longForm.console, cleanConsole(4));
  ASSERT_EQ(shortForm.exitCode, 0);
  EXPECT_EQ(longForm.codeWords(), shortForm.codeWords());
}

// A menu script of a few hundred lines with every block form nested three
// deep: every jump of its code leads to the start of a statement.
//
// Its statements give 70 conditional jumps (IF, ELSEIF, ELSE IF and WHILE
// conditions, nested single-line ones included, and one loop test per FOR),
// 97 jumps (one per block IF, ELSE, single-line WHILE and GOTO; two per
// ELSEIF, block WHILE and FOR) and 8 GOSUBs.
constexpr int ScriptConditions = 70;
constexpr int ScriptJumps = 97;
constexpr int ScriptCalls = 8;

TEST(BlockScript, EveryJumpLeadsToAStatement) {
  std::ifstream in(std::string(ZOLC_SOURCE_DIR) + "/tests/data/blocks_menu.zos", std::ios::binary);
  ASSERT_TRUE(in) << "tests/data/blocks_menu.zos is missing";
  const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(lineCountOf(source), 200);

  const CompileOutcome outcome = compileText(source);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.console;
  EXPECT_EQ(outcome.console, cleanConsole(lineCountOf(source)));

  const Words words = outcome.codeWords();
  const CodeWalk walk = walkCode(words);
  ASSERT_FALSE(walk.error) << *walk.error;
  ASSERT_FALSE(walk.statements.empty());
  EXPECT_EQ(walk.statements.back().opcode, 1);
  EXPECT_EQ(walk.statements.back().position, 2 * (words.size() - 1));

  int conditionalJumps = 0, jumps = 0, calls = 0;
  for (const WalkedJump& jump : walk.jumps) {
    EXPECT_TRUE(jump.target >= 0 && walk.isStatementStart(static_cast<std::size_t>(jump.target)))
        << "opcode " << jump.opcode << " at " << jump.position << " leads to " << jump.target;
    // Every jump of a structured statement leads away from itself.
    EXPECT_NE(static_cast<std::size_t>(jump.target), jump.position);
    conditionalJumps += jump.opcode == 11;
    jumps += jump.opcode == 7;
    calls += jump.opcode == 41;
  }
  EXPECT_EQ(conditionalJumps, ScriptConditions);
  EXPECT_EQ(jumps, ScriptJumps);
  EXPECT_EQ(calls, ScriptCalls);
}

}  // namespace
}  // namespace zolc::testing
