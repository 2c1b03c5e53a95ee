// zolc-gnu: compiles sources as zolc does, for builds, editors and linters,
// with diagnostics in the form of gcc and clang. See zolc-gnu(1).
#include <clocale>
#include <csignal>
#include <cstdio>
#include <string>

#include "base/country.h"
#include "tools/zolc_gnu/command_line.h"
#include "tools/zolc_gnu/gnu_diagnostics.h"
#include "tools/zolc_gnu/gnu_run.h"

int main(int argc, char** argv) {
  // A closed pipe or the file size limit must end in an error result, not in a signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::setlocale(LC_ALL, "");
  const zolc::Country country = zolc::Country::fromLocale();

  const zolc::gnu::CommandLine line = zolc::gnu::parseCommandLine(argc, argv);
  switch (line.action) {
    case zolc::gnu::CommandLine::Action::Help:
      std::fputs(zolc::gnu::helpText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? zolc::gnu::StatusSuccess : zolc::gnu::StatusFailure;
    case zolc::gnu::CommandLine::Action::Version:
      std::fputs(zolc::gnu::versionText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? zolc::gnu::StatusSuccess : zolc::gnu::StatusFailure;
    case zolc::gnu::CommandLine::Action::UsageError:
      std::fprintf(stderr, "zolc-gnu: %s\nTry 'zolc-gnu --help' for more information.\n", zolc::gnu::escapedText(line.error).c_str());
      return zolc::gnu::StatusUsage;
    case zolc::gnu::CommandLine::Action::Compile:
      break;
  }
  return zolc::gnu::runSources(line.options, country);
}
