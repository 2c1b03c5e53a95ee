/*
 * Checks the path of a statement text from raw characters to code words. Normalising is tested by
 * itself first, in place and piece by piece from a reader, and both ways must agree on text, open
 * quote and parenthesis balance. The dispatch tests share a fixture whose context, code and
 * captured console output live for one test: its helper restarts the code, compiles one line and
 * returns the words written. Console output adds up over these calls, so tests that compare
 * messages line by line clear it first.
 */
#include "statements/statement_dispatch.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/diagnostics.h"
#include "base/environment.h"
#include "context/code_stream.h"
#include "context/compile_context.h"
#include "files/buffered_file.h"
#include "statements/declaration.h"
#include "tests/support/compile_position.h"

namespace zolc {
namespace {

// The balance is a net count, not a check of order: ")(" goes to -1 and back to 0 and passes.
// Parentheses in quotes do not count, so of the two in 'print "(" , (' only the second gives the
// 1. Blanks at the end go even when the quote is still open.
TEST(NormaliseLine, RewritesOutsideQuotesOnly) {
  struct Case {
    std::string text;
    std::string normalised;
    bool quoteOpen;
    int parenBalance;
  };
  // Texts with a NUL are built with an explicit length, since a string made from a bare literal
  // would stop there: the 15 characters with two NULs become 16 by the closing blank.
  const std::vector<Case> cases = {
      {"", " ", false, 0},
      {"   ", " ", false, 0},
      {"' only a comment", " ", false, 0},
      {"; only a comment", " ", false, 0},
      {"print x", "PRINT X ", false, 0},
      {"  PRINT   x  ", "PRINT X ", false, 0},
      {"a  \t b", "A B ", false, 0},
      {"\tEND\tIF", "END IF ", false, 0},
      {"PRINTLN;note", "PRINTLN ", false, 0},
      {"PRINT x 'note", "PRINT X ", false, 0},
      {"x = [1 + 2] * {3}", "X = (1 + 2) * (3) ", false, 0},
      {"print \"It's;  [x]\" ; note", "PRINT \"It's;  [x]\" ", false, 0},
      {"print \"abc", "PRINT \"abc ", true, 0},
      {"print \"abc   ", "PRINT \"abc ", true, 0},
      {"X = (1 + 2", "X = (1 + 2 ", false, 1},
      {"X = 1 + 2)", "X = 1 + 2) ", false, -1},
      {"X = )(", "X = )( ", false, 0},
      {"print \"(\" , (", "PRINT \"(\" , ( ", false, 1},
      {"print (\"(abc", "PRINT (\"(abc ", true, 1},
      {"x\x84y \"\x84\"", "X\x8EY \"\x84\" ", false, 0},  // the national upper-case table
      // A text's own NUL, CR and LF are characters, in quotes or not.
      {std::string("print \"a\0b\" x\0y", 15), std::string("PRINT \"a\0b\" X\0Y ", 16), false, 0},
      {std::string("x \"a\r\n\0", 7), std::string("X \"a\r\n\0 ", 8), true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    bool quoteOpen = false;
    // normaliseLine hands this on by reference without resetting it, so it must start at 0 for
    // each case; quoteOpen it overwrites.
    int parenBalance = 0;
    normaliseLine(text, Country(), quoteOpen, parenBalance);
    EXPECT_EQ(text, c.normalised);
    EXPECT_EQ(quoteOpen, c.quoteOpen);
    EXPECT_EQ(parenBalance, c.parenBalance);
  }
}

// Each line of bytes, read by readLine and normalised in place, and the
// same line normalised straight from the read buffer.
void expectSourceLinesNormaliseAsText(const std::string& bytes, const Country& country) {
  BufferedFile byText;
  BufferedFile bySource;
  ASSERT_EQ(byText.openSource(std::make_unique<MemoryByteSource>(bytes)), 0);
  ASSERT_EQ(bySource.openSource(std::make_unique<MemoryByteSource>(bytes)), 0);
  SourceLineNormaliser normaliser(country);
  for (int lineNumber = 1;; ++lineNumber) {
    SCOPED_TRACE(lineNumber);
    std::string text;
    const LineResult read = byText.readLine(text, 2049);
    // feed appends to what the line holds, so without this the line before would stay in front and
    // its quote and balance would carry over.
    normaliser.startLine();
    // The same size of 2049 goes to both readers, or they would cut overlong lines at different
    // places. The callback may run several times for a line, each piece going on where the last
    // one stopped.
    const LineResult readFromSource = bySource.readLineThrough(
        2049, [&normaliser](const char* first, const char* last) { return normaliser.feed(first, last); });
    // Compared before the end of file is acted on, so both readers must also end at the same line;
    // a mismatch leaves the function, as the lines would no longer correspond.
    ASSERT_EQ(readFromSource, read);
    if (read == LineResult::EndOfFile) break;
    bool quoteOpen = false;
    int parenBalance = 0;
    normaliseLine(text, country, quoteOpen, parenBalance);
    // Until this call the trailing blanks are still there and the closing one is not assured, so
    // the view must be taken afterwards.
    normaliser.finishLine();
    EXPECT_EQ(normaliser.text(), text);
    EXPECT_EQ(normaliser.quoteOpen(), quoteOpen);
    EXPECT_EQ(normaliser.parenBalance(), parenBalance);
  }
}

TEST(SourceLineNormaliser, NormalisesAsNormaliseLine) {
  // 2040 characters set the next ones astride character 2048: in the quote case the opening quote
  // is character 2041 and the closing one 2049.
  const std::string fill(2040, 'x');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain lines", "print x\n  PRINT   x  \r\na  \t b\r\tEND\tIF\n\n"},
      {"comments", "PRINTLN;note\nPRINT x 'note\r\n' only\n; only\r"},
      {"brackets", "x = [1 + 2] * {3}\nX = (1 + 2\nX = 1 + 2)\nX = )(\n"},
      {"quotes", "print \"It's;  [x]\" ; note\nprint \"abc   \nprint (\"(abc\r\n"},
      {"line ends in quotes", "print \"a\rb\" x\n\"\n\"\n"},
      {"NUL", std::string("pri\0nt x\nprint \"a\0b\"\n  x \0 ; y\r\n", 32)},
      {"upper half", "x\x84y \"\x84\"\n\x81\xa4 \x9a\n"},
      {"blanks across a fill", "x\n" + std::string(2044, ' ') + "  a  b\n"},
      {"quote across a fill", fill + "\"ab  c d\" e  \nnext\n"},
      {"comment across a fill", fill + "a ' cd\r" + std::string(3000, 'e') + "\rf\n"},
      {"NUL across a fill", fill + std::string("ab\0cdefghijk\nl\n", 15)},
      {"lines cut at the room", std::string(2100, 'q') + "\n" + std::string(2048, 'r') + "\r\n" + std::string(4100, '[')},
      // The reader's guard after a cut piece stands for a byte of the line.
      {"cuts at a blank, a quote and a comment", std::string(2048, 'x') + "  a\n" + std::string(2047, 'y') + " \"b\"\n" +
                                                     std::string(2048, 'z') + ";c\n"},
      {"cuts in quotes and blanks",
       std::string("\"").append(2050, 'q').append("\" r\n").append(3000, ' ').append("s\t\n")},
      {"Ctrl-Z", "a b\n c\x1a d\n"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    expectSourceLinesNormaliseAsText(bytes, Country());
  }
}

// A table may give the normaliser's own characters to other bytes: the byte
// is treated by what it is, its upper-case form only written.
TEST(SourceLineNormaliser, FollowsAnyUpperCaseTable) {
  std::array<unsigned char, 256> table = Country().upperCaseTable();
  table['a'] = ' ';
  table['b'] = '(';
  table['c'] = ')';
  table['d'] = '"';
  table['e'] = ';';
  table['f'] = '[';
  table['g'] = '\t';
  table[' '] = '_';
  table['('] = 'P';
  table['\r'] = 'R';
  table['\0'] = 'N';
  Country country;
  country.setUpperCaseTable(table);
  expectSourceLinesNormaliseAsText("xaay b c d e f g (h) \"abc\" ;z\nq\r\nr\n", country);

  std::string text("a\rb\0c\nd", 7);  // a text's own CR, LF and NUL go by the table
  bool quoteOpen = false;
  int parenBalance = 0;
  normaliseLine(text, country, quoteOpen, parenBalance);
  // Seven bytes in, seven out: the 'a', a blank by the table, is not kept at the front, the other
  // six are mapped, and the closing blank is added.
  EXPECT_EQ(text, std::string("R(N)\n\" ", 7));
  EXPECT_FALSE(quoteOpen);
  EXPECT_EQ(parenBalance, 0);
}

// A context after the reset for pass 1 with INTEGER X, PRINTX declared; the
// console is captured.
class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context.reset(1);
    // X is the only variable declared here; a test below needs PRINTX to stay undeclared.
    std::string list = "X";
    ASSERT_EQ(declareVariables(testing::at(context, NoLineNumber, 1), 4, list), 0);
    environment.console.captureInto(&output);
  }

  // Compiles text as line 1 of a fresh piece of code and returns its words.
  std::vector<std::int16_t> compile(const std::string& line, int pass, int* result = nullptr) {
    context.code().restart(false);
    std::string text = line;
    // Only failure is looked at: text that a statement leaves to be compiled next is not compiled
    // here.
    int r = compileLine(testing::at(context, 1, pass), text).failed ? 1 : 0;
    if (result != nullptr) *result = r;
    return words();
  }

  // Positions count bytes, two for each word: at position 6 the loop reads 0, 2 and 4.
  std::vector<std::int16_t> words() const {
    std::vector<std::int16_t> result;
    for (int i = 0; i + 1 < context.code().position(); i += 2) result.push_back(context.code().wordAt(i));
    return result;
  }

  Environment environment;

  // Built from environment, so it must be declared after it: members are initialised in the order
  // of their declaration.
  CompileContext context{environment};
  std::string output;
};

TEST_F(DispatchTest, KeywordsMatchAsWholeWordsInTableOrder) {
  // The literals 1 and 2 become hidden constants; compare the two spellings
  // instead of their numbers.
  EXPECT_EQ(compile("wait for 1,x,2", 1), compile("WAITFOR 1,X,2", 1));
  EXPECT_EQ(compile("wait for 1,x,2", 1).front(), 73);
  EXPECT_EQ(compile("WAIT", 1), (std::vector<std::int16_t>{5}));
  EXPECT_EQ(compile("x = [x + x] * {x}", 1), compile("X = (X + X) * (X)", 1));
  EXPECT_EQ(compile("x = [x + x] * {x}", 1).front(), 8);
  // These normalise to a single blank, for which kindOf finds nothing to compile: success without
  // a word.
  for (const std::string line : {"", "   ' a comment", "; a comment", "\t"}) {
    SCOPED_TRACE(line);
    int result = -1;
    EXPECT_TRUE(compile(line, 1, &result).empty());
    EXPECT_EQ(result, 0);
  }
  struct WordCase {
    std::string line;
    std::vector<std::int16_t> words;
  };
  // The row of PRINTLN has true in its fourth column and writes a 0 after its opcode; END and CLS
  // have false there and write the opcode alone.
  const std::vector<WordCase> wordCases = {
      {"print x", {9, 1, 1, 0, 0}},
      {"PRINT   X", {9, 1, 1, 0, 0}},
      {"PRINTLN", {10, 0}},
      {"PRINTLN;note", {10, 0}},
      {"println 'note", {10, 0}},
      {"END", {1}},
      {"end   ", {1}},
      {"CLS", {2}},
      {"INC X", {50, 1, 0}},
  };
  for (const WordCase& c : wordCases) {
    SCOPED_TRACE(c.line);
    int result = -1;
    EXPECT_EQ(compile(c.line, 1, &result), c.words);
    EXPECT_EQ(result, 0);
  }
  EXPECT_EQ(output, "");
}

TEST_F(DispatchTest, TwoWordBlockEndsAreFoundBeforeEnd) {
  // Without an open block each is refused by its block-end routine, so none of
  // them is taken for END (which would write the word 1).
  for (const std::string line : {"END IF", "end   if", "END\tIF", "ENDIF", "END WHILE", "ELSE"}) {
    SCOPED_TRACE(line);
    output.clear();
    int result = -1;
    std::vector<std::int16_t> code = compile(line, 1, &result);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(code.empty() || code.front() != 1);
    EXPECT_NE(output.find("Block start (IF/WHILE/FOR) must come before block end statement"),
              std::string::npos)
        << output;
  }
}

TEST_F(DispatchTest, TextWithoutKeywordIsAnAssignment) {
  int result = -1;
  // PRINTX=1 is no PRINT statement: the target PRINTX does not exist.
  compile("PRINTX=1", 1, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(output, "\n\nError in line number 1  \nVariable not found (PRINTX)  ");

  // IF(X) THEN has no blank after IF: an assignment, which fails.
  output.clear();
  std::vector<std::int16_t> code = compile("IF(X) THEN", 1, &result);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(code.empty() || code.front() != 11);
  EXPECT_NE(output, "");
}

TEST_F(DispatchTest, UnbalancedLinesAreNotCompiled) {
  struct Case {
    std::string line;
    std::string console;
  };
  // In the last case the excerpt keeps 37 characters, PRINT, the blank, the quote and 30 of the 60
  // letters, before the dots. With both a quote and a parenthesis open, the quote is reported
  // first.
  const std::vector<Case> cases = {
      {"PRINT \"abc", "\n\nError in line number 1  \nClosing quote not found (PRINT \"abc)  "},
      {"PRINT \"(abc", "\n\nError in line number 1  \nClosing quote not found (PRINT \"(abc)  "},
      {"x = (1 + 2", "\n\nError in line number 1  \nClosing parenthesis not found (X = (1 + 2)  "},
      {"X = 1 + 2)", "\n\nError in line number 1  \nToo many closing parenthesis (X = 1 + 2))  "},
      {"PRINT (\"abc",
       "\n\nError in line number 1  \nClosing quote not found (PRINT (\"abc)  "
       "\n\nError in line number 1  \nClosing parenthesis not found (PRINT (\"abc)  "},
      {"PRINT \"" + std::string(60, 'a') + "\"(",
       "\n\nError in line number 1  \nClosing parenthesis not found (PRINT \"" +
           std::string(30, 'a') + "...)  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    output.clear();
    int result = -1;
    EXPECT_TRUE(compile(c.line, 1, &result).empty());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(output, c.console);
  }
}

TEST_F(DispatchTest, LabelLinesAreEnteredInPassOneOnly) {
  int result = -1;
  // A label takes the position of the next word.
  for (int word = 0; word < 3; ++word) ASSERT_TRUE(context.code().append(0));
  // Normalising drops the leading blanks and makes the name START, as looked up below.
  std::string text = "  :start";
  EXPECT_FALSE(compileLine(testing::at(context, 4, 1), text).failed);
  ASSERT_NE(context.labelNamed("START"), nullptr);
  EXPECT_EQ(context.labelNamed("START")->codePosition, 6);

  // Pass 2 enters nothing and writes nothing: no "label already used".
  EXPECT_TRUE(compile(":START", 2, &result).empty());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(output, "");
  // A second definition in pass 1 is refused by the label routine.
  compile(":START", 1, &result);
  // compile restarts the code, but the label entered above stays in the context and makes this a
  // duplicate.
  EXPECT_EQ(result, 1);
}

TEST_F(DispatchTest, BufferOverflowIsReportedOnce) {
  while (context.code().position() < CodeBufferSize - 2) ASSERT_TRUE(context.code().append(2));
  std::string first = "PRINTLN";  // two words: only one fits
  EXPECT_TRUE(compileLine(testing::at(context, 9, 2), first).failed);
  EXPECT_EQ(output, "\n\nZOX buffer overflow, ZOX too large  ");
  EXPECT_TRUE(context.code().full());

  std::string second = "PRINTLN";
  EXPECT_TRUE(compileLine(testing::at(context, 10, 2), second).failed);
  // Not cleared since the first message: firstOverflowNotice holds only once, so the text must be
  // unchanged though this statement fails too.
  EXPECT_EQ(output, "\n\nZOX buffer overflow, ZOX too large  ");
  EXPECT_TRUE(context.code().full());
}

// compileRoutineOf returns ExpressionArguments after its switch, so a listed routine without a
// case of its own would compare equal to that one. The list is kept by hand: a new routine must be
// added here to be covered. Nine routines make 36 pairs.
TEST(CompileRoutineOf, EveryRoutineHasItsOwnCompiler) {
  const std::vector<StatementRoutine> routines = {
      StatementRoutine::ExpressionArguments, StatementRoutine::ResultVariableArguments,
      StatementRoutine::VariableArguments,   StatementRoutine::Assignment,
      StatementRoutine::JumpToLabel,         StatementRoutine::Conditional,
      StatementRoutine::BlockEnd,            StatementRoutine::CountedLoop,
      StatementRoutine::Declaration,
  };
  for (std::size_t i = 0; i < routines.size(); ++i) {
    for (std::size_t j = i + 1; j < routines.size(); ++j) {
      EXPECT_NE(compileRoutineOf(routines[i]), compileRoutineOf(routines[j]))
          << routineName(routines[i]) << " and " << routineName(routines[j]);
    }
  }
}

}  // namespace
}  // namespace zolc
