#include "tools/zolc_gnu/gnu_diagnostics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/country.h"
#include "driver/entry_point.h"
#include "tests/support/compile_harness.h"
#include "tests/support/console_capture.h"

namespace zolc::gnu {
namespace {

using ::zolc::testing::TemporaryDirectory;

void writeFile(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ZolcGnuMessageText, ShowsTheMessageAsTheConsoleDoes) {
  struct Case {
    int code;
    std::string substitution;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {16, "CHOICE", "Variable not found (CHOICE)"},
      {15, "BROADCAST:3:1", "Not enough arguments passed (BROADCAST:3:1)"},
      {31, "X", "Error appending X to answer file."},
      // Messages without the marker ignore their substitution text.
      {0, "ignored", "Error(s) encountered, compile aborted..."},
      // Codes and markers inside the substitution are text, as on the console.
      {16, "@X0C@OPTEXT@", "Variable not found (@X0C@OPTEXT@)"},
      // The substitution is cut where opText cuts it.
      {16, std::string(100, 'A'), "Variable not found (" + std::string(OpTextCapacity, 'A') + ")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(renderedMessage(c.code, c.substitution), c.expected) << c.code;
  }
}

TEST(ZolcGnuLine, HasTheFormEditorsParse) {
  EXPECT_EQ(gnuLine("menu.zos", {12, 16, false, "CHOICE"}), "menu.zos:12: error: Variable not found (CHOICE)");
  EXPECT_EQ(gnuLine("menu.zos", {3, 26, true, "BEEP:0:1"}),
            "menu.zos:3: warning: Too many arguments passed (BEEP:0:1)");
  EXPECT_EQ(gnuLine("menu.zos", {NoLineNumber, 0, false, ""}),
            "menu.zos: error: Error(s) encountered, compile aborted...");
}

TEST(ZolcGnuFileName, IsTheArgumentCompletedAndSpeltAsOnDisk) {
  TemporaryDirectory directory;
  writeFile(directory.file("hello.zos"), "");
  std::filesystem::create_directory(directory.file("v1.2"));
  writeFile(directory.file("v1.2/menu.zos"), "");
  struct Case {
    std::string argument;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {directory.file("hello.zos"), directory.file("hello.zos")},
      // Completed with .ZOS, then found in another letter case.
      {directory.file("hello"), directory.file("hello.zos")},
      {directory.file("HELLO"), directory.file("hello.zos")},
      {directory.file("v1.2/menu"), directory.file("v1.2/menu.zos")},
      // Missing: the completed name as typed.
      {directory.file("missing"), directory.file("missing.ZOS")},
      {directory.file("notes.txt"), directory.file("notes.txt")},
  };
  for (const Case& c : cases) EXPECT_EQ(reportedFileName(c.argument, Country()), c.expected) << c.argument;
}

// A compile run in-process with and without the collector: the console is the
// same, and the collector has one line per diagnostic.
TEST(ZolcGnuDiagnostics, RepeatEveryDiagnosticAndLeaveTheConsoleAlone) {
  TemporaryDirectory directory;
  const std::string source = directory.file("T.ZOS");
  writeFile(source, "BEEP 5\nINTEGER A\nPRNT A\nGOTO NOWHERE\n");

  const RunResult plain = runCaptured({source});
  testing::CapturedEnvironment collected;
  GnuDiagnostics diagnostics(collected.environment, source);
  const int exitCode = runMain({source}, collected.environment);
  diagnostics.finish(exitCode);
  const std::vector<std::string>& lines = diagnostics.lines();
  EXPECT_EQ(collected.output, plain.console);
  EXPECT_EQ(exitCode, ExitFailed);
  const std::vector<std::string> expected = {
      source + ":1: warning: Too many arguments passed (BEEP:0:1)",
      source + ":3: error: Variable not found (PRNTA)",
      source + ": error: Error(s) encountered, compile aborted...",
  };
  EXPECT_EQ(lines, expected);
}

TEST(ZolcGnuDiagnostics, NameTheOutcomesZolcReportsWithoutAMessage) {
  TemporaryDirectory directory;
  writeFile(directory.file("T.ZOS"), "PRINTLN \"x\"\n");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {{}, ExitUsage, {"usage: zolc-gnu SRCNAME[.EXT]"}},
      {{directory.file("none")}, ExitNotFound, {directory.file("none.ZOS") + ": error: source file not found"}},
      // A wildcard name passes the existence test but never opens.
      {{directory.file("T*.ZOS")}, ExitFailed,
       {directory.file("T*.ZOS") + ": error: source file could not be opened"}},
      {{directory.file("T")}, ExitSuccess, {}},
  };
  for (const Case& c : cases) {
    testing::CapturedEnvironment run;
    GnuDiagnostics diagnostics(run.environment,
                               c.args.empty() ? std::nullopt : std::optional<std::string>(c.args[0]));
    const int exitCode = runMain(c.args, run.environment);
    diagnostics.finish(exitCode);
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(diagnostics.lines(), c.lines);
  }
}

TEST(ZolcGnuDiagnostics, CollectOnlyTheirOwnEnvironmentsReports) {
  testing::CapturedEnvironment mine;
  testing::CapturedEnvironment other;
  GnuDiagnostics diagnostics(mine.environment, "X.ZOS");
  other.environment.diagnostics.report(1, VariableNotFound, "A");
  EXPECT_TRUE(diagnostics.lines().empty());
  mine.environment.diagnostics.report(2, VariableNotFound, "B");
  EXPECT_EQ(diagnostics.lines(), std::vector<std::string>{"X.ZOS:2: error: Variable not found (B)"});
}

#if defined(ZOLC_GNU_BINARY) && defined(ZOLC_BINARY)

struct BinaryRun {
  int exitCode;
  std::string out;
  std::string err;
  std::string program;  // the program file, empty when none was written
};

// Runs binary with argument in a fresh directory holding name with the given text.
BinaryRun runBinary(const char* binary, const std::string& name, const std::string& text,
                    const std::string& argument) {
  TemporaryDirectory directory;
  if (!name.empty()) writeFile(directory.file(name), text);
  const std::string command = "cd '" + directory.path() + "' && '" + binary + "' " + argument +
                              " >out 2>err; echo $? >rc";
  EXPECT_EQ(std::system(command.c_str()), 0);
  BinaryRun run{std::atoi(readFile(directory.file("rc")).c_str()), readFile(directory.file("out")),
                readFile(directory.file("err")), readFile(directory.file("HELLO.ZOX"))};
  return run;
}

TEST(ZolcGnuBinary, PrintsZolcsConsoleAndExitCodeAndTheGnuLinesOnStandardError) {
  struct Case {
    std::string label;
    std::string name;
    std::string text;
    std::string argument;
    int exitCode;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"clean", "hello.zos", "PRINTLN \"Hello\"\n", "hello", 0, ""},
      {"warning", "hello.zos", "PRINTLN \"Hello\"\nBEEP 1\n", "hello", 1,
       "hello.zos:2: warning: Too many arguments passed (BEEP:0:1)\n"},
      {"errors", "hello.zos", "INTEGER N\nN = (1\nIF N THEN\n", "hello.zos", 4,
       "hello.zos:2: error: Closing parenthesis not found (N = (1)\n"
       "hello.zos:3: error: IF/WHILE requires a conditional expression to evaluate\n"
       "hello.zos: error: Error(s) encountered, compile aborted...\n"},
      {"not found", "", "", "hello", 3, "hello.ZOS: error: source file not found\n"},
      {"usage", "", "", "", 2, "usage: zolc-gnu SRCNAME[.EXT]\n"},
  };
  for (const Case& c : cases) {
    const BinaryRun zolc = runBinary(ZOLC_BINARY, c.name, c.text, c.argument);
    const BinaryRun gnu = runBinary(ZOLC_GNU_BINARY, c.name, c.text, c.argument);
    EXPECT_EQ(gnu.exitCode, c.exitCode) << c.label;
    EXPECT_EQ(gnu.exitCode, zolc.exitCode) << c.label;
    EXPECT_EQ(gnu.out, zolc.out) << c.label;
    EXPECT_EQ(gnu.program, zolc.program) << c.label;
    EXPECT_EQ(zolc.err, "") << c.label;
    EXPECT_EQ(gnu.err, c.err) << c.label;
  }
}

#endif

}  // namespace
}  // namespace zolc::gnu
