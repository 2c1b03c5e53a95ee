// zolc-gnu: compiles sources as zolc does, for builds, editors and linters,
// with diagnostics in the form of gcc and clang. See zolc-gnu(1).
#include <clocale>
#include <csignal>

#include "base/country.h"
#include "tools/common/command_options.h"
#include "tools/common/standard_streams.h"
#include "tools/zolc_gnu/command_line.h"
#include "tools/zolc_gnu/gnu_diagnostics.h"
#include "tools/zolc_gnu/gnu_run.h"

namespace {

int run(int argc, char** argv, zolc::tools::TextStreams& streams) {
  std::setlocale(LC_ALL, "");
  const zolc::Country country = zolc::Country::fromLocale();
  const zolc::gnu::CommandLine line = zolc::gnu::parseCommandLine(argc, argv);
  switch (line.action) {
    case zolc::gnu::CommandLine::Action::Help:
      streams.out(zolc::tools::helpText(zolc::gnu::commandDescription()));
      return zolc::gnu::StatusSuccess;
    case zolc::gnu::CommandLine::Action::Version:
      streams.out(zolc::tools::versionText("zolc-gnu"));
      return zolc::gnu::StatusSuccess;
    case zolc::gnu::CommandLine::Action::UsageError:
      streams.err(zolc::tools::usageErrorText("zolc-gnu", zolc::gnu::escapedText(line.error)));
      return zolc::gnu::StatusUsage;
    case zolc::gnu::CommandLine::Action::Compile:
      break;
  }
  return zolc::gnu::runSources(line.options, country, streams);
}

}  // namespace

int main(int argc, char** argv) {
  // The file size limit must end in an error result, not in a signal (the
  // streams do the same for a closed pipe).
  std::signal(SIGXFSZ, SIG_IGN);
  zolc::tools::StandardStreams streams("zolc-gnu");
  return streams.finish(run(argc, argv, streams));
}
