// The command line of the compiler, run as a program and in-process.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "driver/compile_driver.h"
#include "driver/entry_point.h"
#include "tests/support/compile_harness.h"

namespace zolc {
namespace {

// Runs command lines through the zolc binary and checks the exit code and, where standard output
// is still read, the whole console text. CommandLineOutcomes also gives each line to runCaptured
// in the test process and expects the same result there. SetUp fills a scratch directory for both
// ways: the forked child changes into it before exec, while the in-process run moves the test's
// own current directory and then restores it.
const std::string Banner = "\nZOLC Version 1.00 - Korvane Programming Language Compiler";

struct ProgramRun {
  bool exitedNormally = false;
  int exitCode = -1;
  std::string output;
};

// Runs the zolc binary in directory with args; with closedOutput its standard
// output is a pipe nobody reads, with the default action for SIGPIPE.
ProgramRun runProgram(const std::string& directory, const std::vector<std::string>& args,
                      bool closedOutput = false) {
  ProgramRun run;
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return run;
  // Closed before the fork, so the child inherits no read end either: with no reader left, its
  // first write to the pipe raises SIGPIPE or fails with EPIPE.
  if (closedOutput) ::close(pipeEnds[0]);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    if (!closedOutput) ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    // 127 is none of the codes the tests expect (0, 2, 3, 4), so a failed chdir or exec cannot
    // pass for an outcome of the compiler.
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    std::vector<std::string> words{ZOLC_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    // argv points into the strings of words, so it is built only once words is complete; a later
    // insertion could move them.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(ZOLC_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  // Reading to the end comes before waitpid, since a child blocked on a full pipe would never
  // exit. The end is seen only because the parent has closed its own write end.
  if (!closedOutput) {
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0) run.output.append(chunk, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  run.exitedNormally = WIFEXITED(status);
  // A child killed by a signal keeps exitCode at -1.
  if (run.exitedNormally) run.exitCode = WEXITSTATUS(status);
  return run;
}

class DriverEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path root(directory);
    std::ofstream(root / "hello.zos") << "PRINT \"HI\"\r\n";
    // The dot matters: "sub.v1" alone counts as a name with an extension, yet "sub.v1/menu" must
    // still find menu.zos.
    std::filesystem::create_directories(root / "sub.v1");
    std::ofstream(root / "sub.v1" / "menu.zos") << "END\r\n";
    std::filesystem::create_directory(root / "prog.zos");
  }

  // The in-process run of the same command line, from the same directory.
  RunResult runInProcess(const std::vector<std::string>& args) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    RunResult result = runCaptured(args);
    std::filesystem::current_path(previous);
    return result;
  }

  // Must stay declared before directory, whose initializer calls scratch.path(); members are
  // initialized in declaration order.
  testing::TemporaryDirectory scratch;
  const std::string directory = scratch.path();
};

TEST_F(DriverEndToEnd, CommandLineOutcomes) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string afterBanner;
  };
  const std::string usage = "\n\nUSAGE:  ZOLC SRCNAME[.EXT]\n";
  const std::string compiled =
      "\n\nPass 1 ...  \b/\b \n\nPass 2 ...  \b/\b \n\nSource compilation complete...\n";
  // Takes the name as the message shows it: "nope" is reported as nope.ZOS, while "Nope.Txt" keeps
  // its own extension.
  const auto notFound = [](const std::string& name) {
    return "\n\nError:  " + name + " not found on disk, aborting...\n";
  };
  const std::vector<Case> cases = {
      {{}, 2, usage},
      {{"nope"}, 3, notFound("nope.ZOS")},
      {{"Nope.Txt"}, 3, notFound("Nope.Txt")},
      {{"nope", "hello"}, 3, notFound("nope.ZOS")},
      {{"prog"}, 3, notFound("prog.ZOS")},  // a directory is no source
      {{"sub.v1"}, 3, notFound("sub.v1")},
      {{"..\\NOWHERE\\x"}, 3, notFound("..\\NOWHERE\\x.ZOS")},
      // One-line sources: each pass shows the spinner mark "/" once.
      {{"hello"}, 0, compiled},
      {{"HELLO"}, 0, compiled},
      {{"hello", "extra", "args"}, 0, compiled},
      {{"sub.v1/menu"}, 0, compiled},
      {{"SUB.V1\\MENU"}, 0, compiled},
      // The wildcard name passes the existence test but never opens.
      {{"*"}, 4, "\n"},
  };
  // The cases share one directory, so a later compile of hello meets the HELLO.ZOX of an earlier
  // one and must still succeed.
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " [" + arg + "]";
    const ProgramRun program = runProgram(directory, c.args);
    EXPECT_TRUE(program.exitedNormally) << shown;
    EXPECT_EQ(program.exitCode, c.exitCode) << shown;
    EXPECT_EQ(program.output, Banner + c.afterBanner) << shown;

    const RunResult inProcess = runInProcess(c.args);
    EXPECT_EQ(inProcess.exitCode, c.exitCode) << shown;
    EXPECT_EQ(inProcess.console, Banner + c.afterBanner) << shown;
  }
  // The program files are created under the upper-cased names, next to their sources.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(directory) / "HELLO.ZOX"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(directory) / "hello.zox"));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(directory) / "sub.v1" / "MENU.ZOX"));
}

TEST_F(DriverEndToEnd, ClosedOutputDoesNotKillTheProcess) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"nope"}, {"hello"}}) {
    const ProgramRun program = runProgram(directory, args, true);
    EXPECT_TRUE(program.exitedNormally);
    // The codes are those of the same commands with an open output; args.empty() is tested first
    // because args[0] needs an element.
    EXPECT_EQ(program.exitCode, args.empty() ? 2 : args[0] == "nope" ? 3 : 0);
  }
}

}  // namespace
}  // namespace zolc
