// The example scripts shipped in examples/ compile cleanly (exit 0, no
// warning) into program files that pass the program file check, both in
// process and through the installed commands (zolc, then zoxdump --check).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/compile_harness.h"
#include "program/program_checker.h"

namespace zolc {
namespace {

namespace fs = std::filesystem;

// Builds one sorted list of example scripts from the source tree, and each test walks it. One test
// pins the names that have to be present, one compiles in process, and one drives the built
// binaries through a shell. The last exists only when the build defines both binary paths.
const fs::path ExamplesDirectory = fs::path(ZOLC_SOURCE_DIR) / "examples";

std::vector<fs::path> exampleScripts() {
  std::vector<fs::path> scripts;
  for (const auto& entry : fs::directory_iterator(ExamplesDirectory)) {
    if (entry.path().extension() == ".zos") scripts.push_back(entry.path());
  }
  // Directory iteration has no specified order, so sorting keeps the order of failures the same
  // from run to run.
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

std::string readFile(const fs::path& path) {
  // Binary mode hands the compiler the line ends exactly as stored.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string upperCased(std::string text) {
  for (char& c : text) {
    // Only ASCII letters change, whatever the locale: "hello.zos" gives "HELLO.ZOS".
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The other tests loop over whatever is found and would pass on an empty folder, so this one
// requires the known names. Extra scripts are allowed.
TEST(Examples, TheOperatorsScriptsAreAllThere) {
  std::vector<std::string> names;
  for (const fs::path& script : exampleScripts()) names.push_back(script.filename().string());
  for (const char* expected : {"countdown.zos", "hello.zos", "menu.zos", "questionnaire.zos"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  }
}

TEST(Examples, CompileCleanlyIntoValidProgramFiles) {
  for (const fs::path& script : exampleScripts()) {
    const std::string name = script.filename().string();
    const testing::CompileOutcome outcome = testing::compileText(readFile(script), upperCased(name));
    EXPECT_EQ(outcome.exitCode, 0) << name << "\n" << outcome.console;
    EXPECT_EQ(outcome.console.find("Warning"), std::string::npos) << name;
    // Stops the test here, since the next line dereferences the program.
    ASSERT_TRUE(outcome.program.has_value()) << name;
    EXPECT_EQ(program::checkProgramBytes(*outcome.program), std::nullopt) << name;
  }
}

#if defined(ZOLC_BINARY) && defined(ZOXDUMP_BINARY)

// The shell command's exit status and standard output.
struct CommandResult {
  // The exit code, or -1 if the pipe could not be opened or the shell did not exit normally.
  int status;
  std::string output;
};

CommandResult run(const std::string& command) {
  CommandResult result{-1, {}};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[256];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  // Waits for the shell, so the output is read to its end first.
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(Examples, CompileWithZolcAndPassZoxdumpCheck) {
  for (const fs::path& script : exampleScripts()) {
    // A fresh directory for each script keeps the compiler's output out of the examples folder.
    testing::TemporaryDirectory directory;
    const std::string name = script.filename().string();
    fs::copy_file(script, directory.file(name));
    // As an operator types it: the name without its extension.
    const std::string stem = script.stem().string();
    const CommandResult compiled =
        run("cd '" + directory.path() + "' && '" ZOLC_BINARY "' '" + stem + "'");
    EXPECT_EQ(compiled.status, 0) << name << "\n" << compiled.output;
    // The compiler is given "hello" but the file expected is "HELLO.ZOX".
    const std::string program = upperCased(stem) + ".ZOX";
    ASSERT_TRUE(fs::exists(directory.file(program))) << name;
    const CommandResult checked =
        run("cd '" + directory.path() + "' && '" ZOXDUMP_BINARY "' --check '" + program + "'");
    EXPECT_EQ(checked.status, 0) << name;
    EXPECT_EQ(checked.output, program + ": valid\n") << name;
  }
}

#endif

}  // namespace
}  // namespace zolc
