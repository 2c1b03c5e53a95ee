// zoxdump: lists and verifies compiled program files.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "zoxdump/command_line.h"

int main(int argc, char** argv) {
  // A closed output pipe must not kill the process: the exit code still tells the result.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string output;
  std::string errors;
  const int exitCode = zolc::zoxdump::runZoxdump(arguments, output, &errors);
  std::fwrite(output.data(), 1, output.size(), stdout);
  std::fflush(stdout);
  std::fwrite(errors.data(), 1, errors.size(), stderr);
  return exitCode;
}
