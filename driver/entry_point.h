// The compiler's entry point: start-up, the one argument, the exit code.
#pragma once

#include <string>
#include <vector>

namespace zolc {

// Exit codes of a run.
enum ExitCode : int {
  ExitSuccess = 0,
  ExitSuccessWithWarnings = 1,
  ExitUsage = 2,
  ExitNotFound = 3,
  ExitFailed = 4,
};

// Runs the compiler on argv[1] (further arguments are ignored) and returns the
// exit code. Output is flushed before it returns.
int runMain(int argc, char** argv);

// The name with ".ZOS" appended when its file-name part holds no dot.
std::string completeSourceName(std::string name);

struct RunResult {
  int exitCode;
  std::string console;
};

// Runs the compiler in this process as `zolc args...` (args are the arguments
// after the program name) with fresh diagnostic state, and returns the exit
// code and everything it printed. The console goes back to standard output.
RunResult runCaptured(const std::vector<std::string>& args);

}  // namespace zolc
