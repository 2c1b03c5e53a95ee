// zoxdump: lists and verifies compiled program files.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "tools/common/standard_streams.h"
#include "zoxdump/command_line.h"

int main(int argc, char** argv) {
  zolc::tools::StandardStreams streams("zoxdump");
  // With argc 0 there is no program name to skip; both ends are then argv and the list is empty.
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  int exitCode;
  try {
    exitCode = zolc::zoxdump::runZoxdump(arguments, streams);
  } catch (const std::bad_alloc&) {
    streams.err("zoxdump: out of memory\n");
    exitCode = zolc::zoxdump::ExitUnreadable;
  }
  // The out-of-memory path ends here too, so finish gets either exit code.
  return streams.finish(exitCode);
}
