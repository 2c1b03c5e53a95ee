// zolc-gnu: compiles like zolc (same console on standard output, same program
// file, same exit code) and then repeats each diagnostic on standard error as
// "FILE:LINE: error: MESSAGE", the form editors jump to.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "base/environment.h"
#include "driver/entry_point.h"
#include "tools/zolc_gnu/gnu_diagnostics.h"

int main(int argc, char** argv) {
  // A closed pipe must not kill the process before it returns its exit code.
  std::signal(SIGPIPE, SIG_IGN);
  std::optional<std::string> argument;
  if (argc >= 2 && argv[1] != nullptr) argument = argv[1];
  std::setlocale(LC_ALL, "");
  zolc::Environment environment(zolc::Country::fromLocale());
  zolc::gnu::GnuDiagnostics diagnostics(environment, argument);
  const int exitCode = zolc::runMain(argc, argv, environment);
  diagnostics.finish(exitCode);
  for (const std::string& line : diagnostics.lines()) {
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
  }
  std::fflush(stderr);
  return exitCode;
}
