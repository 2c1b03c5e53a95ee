// zoxdump: lists and verifies compiled program files.
#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "zoxdump/command_line.h"

int main(int argc, char** argv) {
  // A closed output pipe must not kill the process: the exit code still tells the result.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string output;
  int exitCode;
  try {
    exitCode = zolc::zoxdump::runZoxdump(arguments, output);
  } catch (const std::bad_alloc&) {
    std::fputs("zoxdump: out of memory\n", stderr);
    return zolc::zoxdump::ExitUnreadable;
  }
  std::fwrite(output.data(), 1, output.size(), stdout);
  std::fflush(stdout);
  return exitCode;
}
