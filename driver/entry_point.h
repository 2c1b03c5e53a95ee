// The compiler's entry point: start-up, the one argument, the exit code.
#pragma once

#include <string>
#include <vector>

#include "driver/compile_driver.h"

namespace zolc {

struct Environment;

// Exit codes of a run.
enum ExitCode : int {
  ExitSuccess = 0,
  ExitSuccessWithWarnings = 1,
  ExitUsage = 2,
  ExitNotFound = 3,
  ExitFailed = 4,
};

// Runs the compiler on argv[1] (further arguments are ignored) and returns the
// exit code: the environment is made here, from the locale, and its output is
// flushed before it returns.
int runMain(int argc, char** argv);
// The same in an environment the caller made (a tool that observes the
// diagnostics, a test that captures the console), with the compile steps given.
int runMain(int argc, char** argv, Environment& environment, CompileSteps steps = {});
// The same as `zolc args...` (args are the arguments after the program name).
int runMain(const std::vector<std::string>& args, Environment& environment, CompileSteps steps = {});

// The name with ".ZOS" appended when its file-name part holds no dot.
std::string completeSourceName(std::string name);

struct RunResult {
  int exitCode;
  std::string console;
};

// Runs the compiler in this process as `zolc args...` (args are the arguments
// after the program name) in an environment of its own (the country settings
// of the locale, the console captured), and returns the exit code and
// everything it printed.
RunResult runCaptured(const std::vector<std::string>& args, CompileSteps steps = {});

}  // namespace zolc
