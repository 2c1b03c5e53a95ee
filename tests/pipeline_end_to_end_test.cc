// Whole compiles of sources that are awkward to write as case files: the empty
// source, the code size limit, very long sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/compile_harness.h"
#include "tests/support/console_capture.h"

namespace zolc::testing {
namespace {

const std::string Banner = "\nZOLC Version 1.00 - Korvane Programming Language Compiler";
const std::string Aborted = "\n\nError(s) encountered, compile aborted...  \n";

void putWord(std::vector<std::uint8_t>& out, int word) {
  out.push_back(static_cast<std::uint8_t>(word & 0xFF));
  out.push_back(static_cast<std::uint8_t>((word >> 8) & 0xFF));
}

// The program of a source without statements, byte by byte: the header, the 23
// predeclared user variables from number 23 down to 1, the code size 2 and the
// END word.
std::vector<std::uint8_t> emptyProgram() {
  struct Predeclared {
    int type;
    int bound1;
  };
  // Numbers 1 to 23, in declaration order.
  const std::vector<Predeclared> variables = {
      {0, 0}, {0, 0}, {0, 0}, {0, 0},                               // U_EXPERT .. U_CLS
      {2, 0},                                                       // U_EXPDATE
      {4, 0}, {4, 0}, {4, 0},                                       // U_SEC .. U_EXPSEC
      {7, 0}, {7, 0}, {7, 0}, {7, 0}, {7, 0}, {7, 0}, {7, 0},       // U_CITY .. U_PWD
      {0, 0}, {0, 0}, {0, 0},                                       // U_SCROLL .. U_DEF79
      {7, 0}, {7, 0}, {7, 5}, {7, 4},                               // U_ALIAS .. U_NOTES(4)
      {2, 0},                                                       // U_PWDEXP
  };
  const std::string header = "Korvane Programming Language Executable  1.00\r\n\x1a";
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  putWord(bytes, 23);
  for (int number = 23; number >= 1; --number) {
    const Predeclared& v = variables[static_cast<std::size_t>(number - 1)];
    putWord(bytes, number);
    bytes.push_back(v.bound1 > 0 ? 1 : 0);
    putWord(bytes, v.bound1);
    putWord(bytes, 0);
    putWord(bytes, 0);
    putWord(bytes, v.type);
    switch (v.type) {
      case 7:  // no text: L = 1 and the NUL
        putWord(bytes, 1);
        bytes.push_back(0);
        break;
      case 0:
        putWord(bytes, 0x2566);
        putWord(bytes, 0);
        putWord(bytes, 0);
        putWord(bytes, 0);
        break;
      case 2:  // 1 January 2000
        putWord(bytes, 0x2562);
        putWord(bytes, 2);
        putWord(bytes, 36525);
        putWord(bytes, 0);
        break;
      case 4:
        putWord(bytes, 0x255E);
        putWord(bytes, 4);
        putWord(bytes, 0);
        putWord(bytes, 0);
        break;
    }
  }
  putWord(bytes, 2);
  putWord(bytes, 1);
  return bytes;
}

TEST(PipelineEndToEnd, EmptySourceGivesTheSmallestProgram) {
  const CompileOutcome outcome = compileText("");
  EXPECT_EQ(outcome.exitCode, 0);
  // No line is read, so no spinner mark is shown: only its erasure.
  EXPECT_EQ(outcome.console, Banner + "\n\nPass 1 ...  \b \n\nPass 2 ...  \b \n\nSource compilation complete...\n");
  ASSERT_TRUE(outcome.program.has_value());
  EXPECT_EQ(outcome.program->size(), 436u);
  EXPECT_EQ(*outcome.program, emptyProgram());
}

TEST(PipelineEndToEnd, SameSourceTwiceGivesIdenticalBytes) {
  const std::string source =
      "BOOLEAN B\r\nDATE D(3)\r\nINTEGER I(2,2)\r\nMONEY M\r\nSTRING S(1,2,3)\r\nTIME T\r\n"
      "PRINT \"HELLO\", I(1,2), 42\r\nS(0,0,0) = \"X\"\r\nINPUT \"NAME\", S(1,1,1)\r\n";
  const CompileOutcome first = compileText(source);
  const CompileOutcome second = compileText(source, "OTHER.ZOS");
  EXPECT_EQ(first.exitCode, 0) << first.console;
  ASSERT_TRUE(first.program && second.program);
  EXPECT_EQ(*first.program, *second.program);
}

std::string repeated(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}


TEST(PipelineEndToEnd, CodeFillsTheBufferExactlyWithTheEndWord) {
  const CompileOutcome outcome = compileText(repeated("BEEP\n", 16382));
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.console, Banner + "\n\nPass 1 ...  " + spinnerOf(16382) + "\b \n\nPass 2 ...  " +
                                 spinnerOf(16382) + "\b \n\nSource compilation complete...\n");
  const std::vector<std::int16_t> words = outcome.codeWords();
  ASSERT_EQ(words.size(), 16383u);
  EXPECT_EQ(words.front(), 60);
  EXPECT_EQ(words[16381], 60);
  EXPECT_EQ(words.back(), 1);
}

TEST(PipelineEndToEnd, CodeWithoutRoomForTheEndWordFails) {
  struct Case {
    std::string name;
    std::string source;
    int linesRead;
    std::string afterSpinner;
  };
  const std::vector<Case> cases = {
      // The last statement fills the buffer exactly: no line is read after it,
      // the END word does not fit, and only message 0 follows.
      {"one word too many", repeated("BEEP\n", 16383) + "BEEP\n", 16383, ""},
      // A statement that overflows reports message 14 once, without a line
      // number, and no line is read after it.
      {"overflowing statement", repeated("BEEP\n", 16382) + "PRINTLN\nPRINTLN\nBEEP\n", 16383,
       "\n\nZOX buffer overflow, ZOX too large  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CompileOutcome outcome = compileText(c.source);
    EXPECT_EQ(outcome.exitCode, 4);
    EXPECT_FALSE(outcome.program.has_value());
    EXPECT_EQ(outcome.console,
              Banner + "\n\nPass 1 ...  " + spinnerOf(c.linesRead) + c.afterSpinner + "\b " + Aborted);
  }
}

// The buffer's end moved across every word of a last statement: a routine
// whose append fails stops there, so a row that fails after an operand leaves
// the expression ending in that operand and only message 14 follows. A
// function whose argument fails stood where an operand was expected: its
// expression reports message 29 first.
TEST(PipelineEndToEnd, FullBufferInsideAnExpressionReportsWhatStoppedIt) {
  struct Case {
    std::string statement;
    int words;                            // the statement's code words
    std::vector<int> endsWithOperatorAt;  // words that fit when message 29 comes first
    std::string expression;               // the text message 29 shows
  };
  const std::vector<Case> cases = {
      // 8 I 0 | I 0 I 0 -8 I 0 -8 0
      {"I = I+I+I", 12, {}, ""},
      // 8 I 0 | I 0 I 0 -8 I 0 -5 0
      {"I = (I+I)*I", 12, {}, ""},
      // 8 I 0 | I 0 I 0 -8 [0 taken back] -20 0
      {"I = LEN(I+I)", 10, {3, 4, 5, 6, 7, 8}, "LEN(I+I)"},
      // 8 I 0 | I 0 I 0 -8 I 0 -8 [0 taken back] -20 0
      {"I = LEN(I+I+I)", 13, {3, 4, 5, 6, 7, 8, 9, 10, 11}, "LEN(I+I+I)"},
  };
  const int bufferWords = 16383;
  for (const Case& c : cases) {
    // At least one word fits: a full buffer before the statement stops the pass before its line.
    for (int fitting = 1; fitting <= c.words; ++fitting) {
      SCOPED_TRACE(c.statement + ", words that fit: " + std::to_string(fitting));
      const int fillers = bufferWords - fitting;  // one word each
      const std::string source = "INTEGER I\n" + repeated("BEEP\n", fillers) + c.statement + "\n";
      const int lastLine = fillers + 2;
      std::string messages;
      if (fitting < c.words) {
        const bool endsWithOperator =
            std::find(c.endsWithOperatorAt.begin(), c.endsWithOperatorAt.end(), fitting) != c.endsWithOperatorAt.end();
        if (endsWithOperator) {
          messages += "\n\nError in line number " + std::to_string(lastLine) +
                      "  \nExpression may not end with an operator (" + c.expression + ")  ";
        }
        messages += "\n\nZOX buffer overflow, ZOX too large  ";
      }  // else the statement fits exactly and the END word does not: no message
      const CompileOutcome outcome = compileText(source);
      EXPECT_EQ(outcome.exitCode, 4);
      const std::string pass = Banner + "\n\nPass 1 ...  " + spinnerOf(lastLine);
      ASSERT_TRUE(outcome.console.starts_with(pass));
      EXPECT_EQ(outcome.console.substr(pass.size()), messages + "\b " + Aborted);
    }
  }
}

TEST(PipelineEndToEnd, LineNumbersAreNeverSixteenBit) {
  const CompileOutcome outcome = compileText(repeated("\r\n", 39999) + "PRINT\r\n");
  EXPECT_EQ(outcome.exitCode, 4);
  const std::string message = "\n\nError in line number 40000  \nNot enough arguments passed (PRINT:1:0)  ";
  EXPECT_NE(outcome.console.find(message), std::string::npos) << outcome.console.substr(0, 200);
}

TEST(PipelineEndToEnd, WarningsComeFromPassOneOnly) {
  const CompileOutcome outcome = compileText("INTEGER A(1,2,3,4)\nBEEP 1,2\nINC A(1,1,1,1)\n");
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.console,
            Banner + "\n\nPass 1 ...  \b/" +
                "\n\nWarning in line number 1  \nToo many arguments passed (ARRAY:3:4)  " +
                "\n\nWarning in line number 2  \nToo many arguments passed (BEEP:0:2)  " +
                "\n\nWarning in line number 3  \nToo many arguments passed (ARRAY:3:4)  " +
                "\b \n\nPass 2 ...  \b/\b \n\nSource compilation complete...\n");
}

}  // namespace
}  // namespace zolc::testing
