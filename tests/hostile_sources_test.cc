// Sources an operator may be handed that no one would write: stray NUL and
// control bytes, bytes above 127, a line of a mebibyte, a hundred thousand
// lines, nesting as deep as a line allows, and every variable number in use.
// Each has one specified outcome; none may crash, hang or grow without bound.
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/compile_harness.h"
#include "tests/support/sanitizers.h"
#include "program/program_checker.h"
#include "program/program_reader.h"

namespace zolc::testing {
namespace {

using Words = std::vector<std::int16_t>;
using namespace std::string_literals;

const std::string Banner = "\nZOLC Version 1.00 - Korvane Programming Language Compiler";
const std::string Aborted = "\n\nError(s) encountered, compile aborted...  \n";

// The spinner mark shown before a line, if any ("" for most lines).
std::string spinnerBefore(int line) {
  if ((line - 1) % 16 != 0) return "";
  const std::string marks = "/-\\|";
  return std::string("\b") + marks[static_cast<std::size_t>((line - 1) / 16 % 4)];
}

std::string spinnerOf(int lineCount) {
  std::string text;
  for (int line = 1; line <= lineCount; ++line) text += spinnerBefore(line);
  return text;
}

std::string cleanConsole(int lineCount) {
  return Banner + "\n\nPass 1 ...  " + spinnerOf(lineCount) + "\b \n\nPass 2 ...  " +
         spinnerOf(lineCount) + "\b \n\nSource compilation complete...\n";
}

std::string errorAt(int line, const std::string& message) {
  return "\n\nError in line number " + std::to_string(line) + "  \n" + message + "  ";
}

Words concat(std::initializer_list<Words> parts) {
  Words all;
  for (const Words& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Words repeat(const Words& part, int count) {
  Words all;
  for (int i = 0; i < count; ++i) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Sets an environment variable while it lives, then puts the old state back.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnvironmentVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(HostileSources, StrayBytesHaveTheirSpecifiedMeaning) {
  // The compile takes its country settings from the locale: bytes above 127
  // are upper-cased by the C locale's table, whatever the caller's LANG.
  const ScopedEnvironmentVariable locale("LC_ALL", "C");
  struct Case {
    std::string name;
    std::string source;
    int exitCode;
    std::string sameCodeAs;  // a plain source that compiles to the same program; or
    std::string console;     // the whole console, for a failing source
  };
  const std::vector<Case> cases = {
      // A NUL ends the line as a text: the rest of that line is ignored.
      {"NUL after a statement", "PRINT \"A\"\0 junk \"\r\nBEEP\r\n"s, 0,
       "PRINT \"A\"\r\nBEEP\r\n", ""},
      {"a line of NULs", "\0\0\0\r\nBEEP\r\n"s, 0, "\r\nBEEP\r\n", ""},
      {"NUL inside a string literal cuts it open", "PRINT \"A\0B\"\r\n"s, 4, "",
       Banner + "\n\nPass 1 ...  \b/" + errorAt(1, "Closing quote not found (PRINT \"A)") + "\b " +
           Aborted},
      // Control bytes other than TAB are neither blanks nor name characters.
      {"a control byte after a keyword", "BEEP\x01\r\n", 4, "",
       Banner + "\n\nPass 1 ...  \b/" + errorAt(1, "Illegal variable name (BEEP\x01)") + "\b " +
           Aborted},
      {"TAB is a blank", "\tPRINT\t\"A\"\t\r\n", 0, "PRINT \"A\"\r\n", ""},
      // Above 127 outside strings: upper-cased by the built-in accent table
      // (the C locale's), and never a letter of a name.
      {"an accented name", "INTEGER \x82t\xe9\r\n", 4, "",
       Banner + "\n\nPass 1 ...  \b/" + errorAt(1, "Illegal variable name (\x90T\xe9)") + "\b " +
           Aborted},
      {"high bytes in comments", "' \x80\xff\xfe\r\nBEEP ; \x82\x9a\r\n", 0, "\r\nBEEP\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CompileOutcome outcome = compileText(c.source);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.console;
    if (c.exitCode == 0) {
      const CompileOutcome plain = compileText(c.sameCodeAs);
      ASSERT_EQ(plain.exitCode, 0) << plain.console;
      EXPECT_EQ(outcome.program, plain.program);
    } else {
      EXPECT_EQ(outcome.console, c.console);
      EXPECT_FALSE(outcome.program.has_value());
    }
  }
}

// Inside a string literal every byte stays as written, case and control bytes
// included, and reaches the program file unchanged.
TEST(HostileSources, StringLiteralsKeepEveryByte) {
  const std::string text = "a\x01\x7f\x80\x82\xe9\xff\x1b[0m";
  const CompileOutcome outcome = compileText("PRINT \"" + text + "\"\r\n");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.console;
  ASSERT_TRUE(outcome.program.has_value());
  EXPECT_EQ(program::checkProgramBytes(*outcome.program), std::nullopt);
  const program::ProgramImage image = program::readProgram(*outcome.program);
  ASSERT_FALSE(image.variables.empty());
  // The newest record is the pooled literal.
  EXPECT_EQ(image.variables.front().text(), text);
}

// A line longer than 2048 characters is read in pieces of 2048, and each piece
// is a line of its own with its own number: a mebibyte of blanks is 512 empty
// lines, and a comment ends with its piece.
TEST(HostileSources, OneMebibyteLineIsReadInPieces) {
  constexpr int Pieces = 512;  // 1 MiB / 2048
  {
    SCOPED_TRACE("blanks before a statement");
    const CompileOutcome outcome = compileText(std::string(Pieces * 2048, ' ') + "BEEP\r\n");
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.console, cleanConsole(Pieces + 1));
    EXPECT_EQ(outcome.codeWords(), (Words{60, 1}));
  }
  {
    SCOPED_TRACE("a comment of a mebibyte");
    const std::string source = "'" + std::string(Pieces * 2048 - 1, 'x') + "\r\n";
    const CompileOutcome outcome = compileText(source);
    EXPECT_EQ(outcome.exitCode, 4);
    EXPECT_FALSE(outcome.program.has_value());
    // Pieces 2 to 512 are assignments to an undeclared X...X (the name cut at
    // 32 characters); the line end after the last full piece ends an empty line 513.
    std::string expected = Banner + "\n\nPass 1 ...  ";
    for (int line = 1; line <= Pieces + 1; ++line) {
      expected += spinnerBefore(line);
      if (line >= 2 && line <= Pieces) {
        expected += errorAt(line, "Variable not found (" + std::string(32, 'X') + ")");
      }
    }
    expected += "\b " + Aborted;
    EXPECT_EQ(outcome.console, expected);
  }
}

// A hundred thousand lines keep true line numbers in both passes and make the
// same program as no lines at all.
TEST(HostileSources, HundredThousandCommentLines) {
  std::string comments;
  for (int i = 0; i < 100000; ++i) comments += "' a comment\r\n";

  const CompileOutcome empty = compileText("");
  const CompileOutcome outcome = compileText(comments);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.console, cleanConsole(100000));
  ASSERT_TRUE(outcome.program.has_value());
  EXPECT_EQ(outcome.program, empty.program);

  // "Label not found" belongs to pass 2.
  const CompileOutcome late = compileText(comments + "GOTO NOWHERE\r\n");
  EXPECT_EQ(late.exitCode, 4);
  EXPECT_FALSE(late.program.has_value());
  EXPECT_EQ(late.console, Banner + "\n\nPass 1 ...  " + spinnerOf(100001) + "\b \n\nPass 2 ...  " +
                              spinnerOf(100001) + errorAt(100001, "Label not found (NOWHERE)") +
                              "\b " + Aborted);
}

// Nesting as deep as one line of 2048 characters allows: parentheses,
// function calls and right-nested sums compile to the words of their plain
// forms, and an unclosed run is reported once.
TEST(HostileSources, DeepNestingWithinOneLine) {
  const std::string declare = "INTEGER A\r\n";
  const auto wordsOf = [&](const std::string& expression) {
    const std::string line = "A = " + expression + "\r\n";
    EXPECT_LE(line.size(), 2050u);
    const CompileOutcome outcome = compileText(declare + line);
    EXPECT_EQ(outcome.exitCode, 0) << expression.substr(0, 40) << outcome.console;
    if (outcome.program) {
      EXPECT_EQ(program::checkProgramBytes(*outcome.program), std::nullopt);
    }
    return outcome.codeWords();
  };
  const auto nested = [](const std::string& open, const std::string& inner, const std::string& close,
                         int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  // A is 24, the pooled literal 1 is 25: A = 1 is 8 24 0, 25 0, the end 0; then END.
  const Words plain = wordsOf("1");
  ASSERT_EQ(plain, (Words{8, 24, 0, 25, 0, 0, 1}));

  EXPECT_EQ(wordsOf(nested("(", "1", ")", 1000)), plain);

  const Words absOnce = wordsOf("ABS(1)");
  ASSERT_EQ(absOnce.size(), 8u);
  const std::int16_t absOpcode = absOnce[5];
  EXPECT_EQ(wordsOf(nested("ABS(", "1", ")", 400)),
            concat({{8, 24, 0, 25, 0}, Words(400, absOpcode), {0, 1}}));

  const Words sumOnce = wordsOf("1+1");
  ASSERT_EQ(sumOnce.size(), 10u);
  const std::int16_t plusOpcode = sumOnce[7];
  EXPECT_EQ(wordsOf(nested("1+(", "1", ")", 500)),
            concat({{8, 24, 0}, repeat({25, 0}, 501), Words(500, plusOpcode), {0, 1}}));

  const CompileOutcome unclosed = compileText(declare + "A = " + std::string(2040, '(') + "\r\n");
  EXPECT_EQ(unclosed.exitCode, 4);
  EXPECT_EQ(unclosed.console,
            Banner + "\n\nPass 1 ...  \b/" +
                errorAt(2, "Closing parenthesis not found (A = " + std::string(33, '(') + "...)") +
                "\b " + Aborted);
}

// Declaration lines of at most 2000 characters that declare count variables
// named prefix1, prefix2, ... with the given suffix (a shape, or nothing).
std::string declarations(const std::string& keyword, const std::string& prefix,
                         const std::string& suffix, int count, int* lines) {
  std::string source;
  std::string line;
  *lines = 0;
  for (int i = 1; i <= count; ++i) {
    const std::string item = prefix + std::to_string(i) + suffix;
    if (!line.empty() && line.size() + 1 + item.size() > 2000) {
      source += line + "\r\n";
      ++*lines;
      line.clear();
    }
    line += line.empty() ? keyword + " " + item : "," + item;
  }
  if (!line.empty()) {
    source += line + "\r\n";
    ++*lines;
  }
  return source;
}

// The 23 predeclared user variables and 32744 declared ones use every number up
// to 32767: the program holds them all; one more variable, declared or pooled
// for a literal, is refused as out of memory.
TEST(HostileSources, EveryVariableNumberInUse) {
  int lines = 0;
  const std::string all = declarations("INTEGER", "V", "", 32767 - 23, &lines);

  const CompileOutcome full = compileText(all);
  EXPECT_EQ(full.exitCode, 0) << full.console.substr(0, 300);
  ASSERT_TRUE(full.program.has_value());
  EXPECT_EQ(program::checkProgramBytes(*full.program), std::nullopt);
  const program::ProgramImage image = program::readProgram(*full.program);
  EXPECT_EQ(image.variableCount, 32767);
  ASSERT_FALSE(image.variables.empty());
  EXPECT_EQ(image.variables.front().number, 32767);

  const CompileOutcome more = compileText(all + "INTEGER ONEMORE\r\nPRINT 1\r\n");
  EXPECT_EQ(more.exitCode, 4);
  EXPECT_FALSE(more.program.has_value());
  const std::string refused = "Unable to allocate memory (VARIABLE DECLARATION).";
  EXPECT_EQ(more.console, Banner + "\n\nPass 1 ...  " + spinnerOf(lines + 1) +
                              errorAt(lines + 1, refused) + spinnerBefore(lines + 2) +
                              errorAt(lines + 2, refused) + "\b " + Aborted);
}

// 32744 STRING arrays of 32767 elements each (with the 23 predeclared
// variables, every number in use): about a thousand million elements, which the
// compiler must never materialise. The compile succeeds within a few hundred MiB.
TEST(HostileSources, ArraysOfEveryNumberStayWithinBoundedMemory) {
  int lines = 0;
  const std::string source = declarations("STRING", "A", "(32766)", 32767 - 23, &lines);
  TemporaryDirectory directory;
  std::ofstream(directory.file("ARRAYS.ZOS"), std::ios::binary) << source;

  // A compiler that materialised the elements should fail with out of memory,
  // not exhaust the machine: the child gets 2 GiB of address space (except
  // under AddressSanitizer, which reserves far more for itself).
  const auto limitAddressSpace = [] {
    if (AddressSanitizer) return true;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t{2} << 30;
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
  };
  const ChildRun run = runZolcProgram(directory.path(), {"ARRAYS"}, limitAddressSpace);
  EXPECT_TRUE(run.exitedNormally);
  EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 300);
  EXPECT_EQ(run.output, cleanConsole(lines));
  constexpr long BoundKiB = 300 * 1024;
  EXPECT_LT(run.peakResidentKiB, BoundKiB);

  std::ifstream in(directory.file("ARRAYS.ZOX"), std::ios::binary);
  const std::vector<std::uint8_t> program{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
  EXPECT_EQ(program::checkProgramBytes(program), std::nullopt);
  const program::ProgramImage image = program::readProgram(program);
  ASSERT_EQ(image.variables.size(), 32767u);
  // Only element 0 reaches the file: 13 + 1 bytes for each empty STRING.
  EXPECT_EQ(image.variables.front().number, 32767);
  EXPECT_EQ(image.variables.front().dimensionCount, 1);
  EXPECT_EQ(image.variables.front().bounds[0], 32766);
  EXPECT_EQ(image.variables.front().size, 14u);
}

}  // namespace
}  // namespace zolc::testing
