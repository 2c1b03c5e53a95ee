// zolc-lsp: the language server of zolc scripts, over standard input and output.
#include <unistd.h>

#include <clocale>

#include "base/country.h"
#include "tools/common/standard_streams.h"
#include "tools/lsp/command_line.h"
#include "tools/lsp/stdio_loop.h"

namespace {

int run(int argc, char** argv, zolc::tools::StandardStreams& streams) {
  const zolc::lsp::CommandLine line = zolc::lsp::parseCommandLine(argc, argv);
  switch (line.action) {
    case zolc::lsp::CommandLine::Action::Help:
      streams.out(zolc::tools::helpText(zolc::lsp::commandDescription()));
      return 0;
    case zolc::lsp::CommandLine::Action::Version:
      streams.out(zolc::tools::versionText("zolc-lsp"));
      return 0;
    case zolc::lsp::CommandLine::Action::UsageError:
      streams.err(zolc::tools::usageErrorText("zolc-lsp", line.error));
      return 2;
    case zolc::lsp::CommandLine::Action::Serve:
      break;
  }
  // Letters are upper-cased with the country settings, as zolc does.
  std::setlocale(LC_ALL, "");
  int writeError = 0;
  const int status = zolc::lsp::serve(STDIN_FILENO, STDOUT_FILENO, zolc::Country::fromLocale(), &writeError);
  // A client that closed its end is gone, as at the end of the input; any
  // other failed write is a write error.
  if (writeError != 0) streams.noteOutError(writeError);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // The streams ignore SIGPIPE: a client that goes away must not kill the
  // server before it ends on its own.
  zolc::tools::StandardStreams streams("zolc-lsp");
  return streams.finish(run(argc, argv, streams));
}
