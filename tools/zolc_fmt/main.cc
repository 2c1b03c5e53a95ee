// zolc-fmt: formats scripts, proving by compiling that the program stays the same. See zolc-fmt(1).
#include <clocale>
#include <csignal>
#include <new>
#include <string>
#include <vector>

#include "tools/common/standard_streams.h"
#include "tools/zolc_fmt/command_line.h"

int main(int argc, char** argv) {
  // The file size limit must end in an error result, not in a signal.
  std::signal(SIGXFSZ, SIG_IGN);
  std::setlocale(LC_ALL, "");
  zolc::tools::StandardStreams streams("zolc-fmt");
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  int exitCode;
  try {
    exitCode = zolc::fmt::runZolcFmt(arguments, streams);
  } catch (const std::bad_alloc&) {
    streams.err("zolc-fmt: out of memory\n");
    exitCode = zolc::fmt::ExitInputOutput;
  }
  return streams.finish(exitCode);
}
