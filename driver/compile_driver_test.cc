/*
 * Checks compiler runs by exit code and captured console text, then some helpers on their own. The
 * runs go through runMain or runCaptured with compile and save steps supplied by the test, so that
 * an outcome such as a failed save can be produced at will. The steps receive only a name, so they
 * reach the run's diagnostics, or hand back what they saw, through captured local variables. The
 * source lookup stays real, which is why the fixture makes a scratch directory current and puts a
 * source file there.
 */
#include "driver/compile_driver.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/console.h"
#include "base/diagnostics.h"
#include "driver/entry_point.h"
#include "tests/support/console_capture.h"
#include "tests/support/compile_harness.h"

namespace zolc {
namespace {

// A newline comes before the banner but none after it, so the expected texts that follow begin
// with the next newline printed.
const std::string BannerText = "\nZOLC Version 1.00 - Korvane Programming Language Compiler";

// Runs in a scratch directory holding hello.zos, with the compile steps put back afterwards.
class CompileDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    std::ofstream("hello.zos") << "PRINT A\r\n";
  }
  void TearDown() override {
    // TearDown runs before the members are destroyed, so the scratch directory is no longer the
    // current one when scratch goes away.
    std::filesystem::current_path(previous);
  }
  testing::TemporaryDirectory scratch;
  const std::string directory = scratch.path();
  std::filesystem::path previous;
};

TEST_F(CompileDriverTest, OutcomesOfTheCompileAndSaveSteps) {
  struct Case {
    std::string name;
    std::function<int(std::string&)> compile;
    std::function<int(const std::string&)> save;
    int exitCode;
    std::string afterBanner;
  };
  // The steps report into the environment of the run.
  testing::CapturedEnvironment* run = nullptr;
  // The generic parameter list lets one lambda fit both step signatures.
  const auto succeed = [](auto&&...) { return 0; };
  const auto fail = [](auto&&...) { return 1; };
  // The negated message number makes the report a warning: the step still returns 0, and the exit
  // code becomes 1 instead of 0.
  const auto warn = [&run](std::string&) {
    run->environment.diagnostics.report(1, -TooManyArguments, "PRINT A,B");
    return 0;
  };
  const auto warnThenFail = [&run](std::string&) {
    run->environment.diagnostics.report(1, -TooManyArguments, "PRINT A,B");
    run->environment.diagnostics.report(2, VariableNotFound, "B");
    run->environment.diagnostics.report(NoLineNumber, CompileAborted);
    return 1;
  };
  const std::string warning = "\n\nWarning in line number 1  \nToo many arguments passed (PRINT A,B)  ";
  const std::vector<Case> cases = {
      {"success", succeed, succeed, 0, "\n\nSource compilation complete...\n"},
      {"warnings", warn, succeed, 1, warning + "\n\nSource compilation complete...\n"},
      {"compile failed", fail, succeed, 4, "\n"},
      {"warnings then errors", warnThenFail, succeed, 4,
       warning + "\n\nError in line number 2  \nVariable not found (B)  \n\nError(s) encountered, compile aborted...  \n"},
      {"save failed", succeed, fail, 4, "\n\nError saving compiled ZOX (HELLO.ZOS) to disk  \n\n\n"},
      // The default steps are the real passes: A is not declared.
      {"default steps", nullptr, nullptr, 4,
       "\n\nPass 1 ...  \b/\n\nError in line number 1  \nVariable not found (A)  \b "
       "\n\nError(s) encountered, compile aborted...  \n"},
  };
  for (const Case& c : cases) {
    // A new environment per case keeps the warnings of one case out of the exit code of the next;
    // run must point at it before the steps are called.
    testing::CapturedEnvironment captured;
    run = &captured;
    const int exitCode = runMain({"hello"}, captured.environment, CompileSteps{c.compile, c.save});
    EXPECT_EQ(exitCode, c.exitCode) << c.name;
    EXPECT_EQ(captured.output, BannerText + c.afterBanner) << c.name;
  }
}

TEST_F(CompileDriverTest, StepsGetTheUpperCasedName) {
  std::string compiled;
  std::string saved;
  CompileSteps steps;
  steps.compile = [&](std::string& name) {
    compiled = name;
    return 0;
  };
  steps.save = [&](const std::string& name) {
    saved = name;
    return 0;
  };
  EXPECT_EQ(runCaptured({"Hello"}, steps).exitCode, 0);
  EXPECT_EQ(compiled, "HELLO.ZOS");
  EXPECT_EQ(saved, "HELLO.ZOS");
}

// The upper-cased path is too long for an excerpt: the message keeps its first 37 characters, here
// exactly the folder name, and adds three dots.
TEST_F(CompileDriverTest, SaveFailureShowsTheExcerptOfTheSourceName) {
  const std::string folder = "a_rather_long_folder_name_for_scripts";
  std::filesystem::create_directory(folder);
  std::ofstream(folder + "/menu.zos") << "END\r\n";
  const CompileSteps steps{[](std::string&) { return 0; }, [](const std::string&) { return 1; }};
  const RunResult result = runCaptured({folder + "/menu"}, steps);
  EXPECT_EQ(result.exitCode, 4);
  EXPECT_EQ(result.console,
            BannerText + "\n\nError saving compiled ZOX (A_RATHER_LONG_FOLDER_NAME_FOR_SCRIPTS...) to disk  \n\n\n");
}

TEST(InsufficientMemory, MessageNamesSizeAndFreeMemory) {
  EXPECT_EQ(insufficientMemoryText(1234, 5678), "SCRIPT (1234/5678)");
  EXPECT_EQ(insufficientMemoryText(8, 18446744073709551615ull), "SCRIPT (8/18446744073709551615)");
  EXPECT_GT(availableMemory(), 0u);

  testing::CapturedEnvironment run;
  reportInsufficientMemory(run.environment.console, 96);
  const std::string& output = run.output;
  const std::string prefix = "\nInsufficient Memory for Operation SCRIPT (96/";
  // The free amount can vary between runs, so only the text around it is compared. A mismatch here
  // ends the test, before size() - 4 could wrap on an output shorter than four characters.
  ASSERT_EQ(output.substr(0, prefix.size()), prefix);
  EXPECT_EQ(output.substr(output.size() - 4), ")\n\n\n");
}

// The search for a dot starts at the file-name part: the dot in SRC.V1\HELLO does not count, while
// the final dot of "HELLO." does and keeps the extension off.
TEST(CompleteSourceName, AppendsTheExtensionWhenTheFileNameHasNoDot) {
  struct Case {
    std::string_view typed;
    std::string_view completed;
  };
  const Case cases[] = {
      {"HELLO", "HELLO.ZOS"},
      {"hello", "hello.ZOS"},
      {"HELLO.TXT", "HELLO.TXT"},
      {"HELLO.", "HELLO."},
      {"C:HELLO", "C:HELLO.ZOS"},
      {"..\\SRC\\HELLO", "..\\SRC\\HELLO.ZOS"},
      {"SRC.V1\\HELLO", "SRC.V1\\HELLO.ZOS"},
      {"SRC/HELLO", "SRC/HELLO.ZOS"},
      {"~/.bbs/menu", "~/.bbs/menu.ZOS"},
      {"v1.2/menu.zos", "v1.2/menu.zos"},
      {"", ".ZOS"},
  };
  for (const Case& c : cases) EXPECT_EQ(completeSourceName(std::string(c.typed)), c.completed) << c.typed;
}

}  // namespace
}  // namespace zolc
