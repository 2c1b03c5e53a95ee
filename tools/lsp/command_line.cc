/*
 * Describes the command in constant tables and turns argv into a single CommandLine action. The
 * same Command is used for parsing and returned by commandDescription, so an option added to the
 * table reaches both. Parsing errors are settled first, then operands, and only then the options,
 * so a usage error outranks help and version.
 */
#include "tools/lsp/command_line.h"

namespace zolc::lsp {

namespace {

// An option with a short form uses its letter as its id. The stdio option has none, and 256 lies
// above every unsigned char value, so it cannot clash with a letter.
enum OptionId : int {
  HelpOption = 'h',
  VersionOption = 'V',
  StdioOption = 256,
};

constexpr tools::OptionSpec Options[] = {
    {StdioOption, 0, "stdio", {}, {},
     "talk over standard input and output (the default; accepted for clients that pass it)"},
    {HelpOption, 'h', "help", {}, {}, "display this help and exit"},
    {VersionOption, 'V', "version", {}, {}, "output version information and exit"},
};

constexpr std::string_view Usages[] = {"[--stdio]"};

constexpr tools::StatusSpec Statuses[] = {
    {"0", "`shutdown` then `exit`, or the input ended after `shutdown` (or `--help`, `--version`)"},
    {"1", "`exit` without `shutdown`, the input ended without `shutdown` or while no header could be found "
          "after a broken one, or the input could not be read"},
    {"2", "usage error: an unknown option or an operand"},
    {"3", tools::WriteErrorStatusText},
};

constexpr tools::ToolCommand Command{
    "zolc-lsp", Usages,
    "Serve the Language Server Protocol for Korvane scripts on standard input and output: the diagnostics "
    "of both passes of zolc as a script is written, hover, completion, definitions, references, symbols "
    "and rename.",
    Options,
    "A client that closes the server's output ends the server as the end of its input does.",
    Statuses,
};

CommandLine usageError(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::UsageError;
  line.error = std::move(error);
  return line;
}

}  // namespace

const tools::ToolCommand& commandDescription() { return Command; }

CommandLine parseCommandLine(int argc, char** argv) {
  const tools::ParsedCommandLine parsed = tools::parseCommandLine(Command, argc, argv);
  if (parsed.usageError) return usageError({});
  // An operand is wrong even beside --help or --version: there is none to take.
  if (!parsed.operands.empty()) return usageError("extra operand '" + parsed.operands.front() + "'");
  CommandLine line;
  // Help wins in either order: -V -h sets Version and then Help, while -h -V keeps Help. The stdio
  // option matches neither test and leaves the default, Serve.
  for (const auto& option : parsed.options) {
    if (option.first == HelpOption) line.action = CommandLine::Action::Help;
    if (option.first == VersionOption && line.action != CommandLine::Action::Help) {
      line.action = CommandLine::Action::Version;
    }
  }
  return line;
}

}  // namespace zolc::lsp
