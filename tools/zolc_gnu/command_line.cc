#include "tools/zolc_gnu/command_line.h"

#include <algorithm>

namespace zolc::gnu {

namespace {

enum OptionId : int {
  OutputOption = 'o',
  QuietOption = 'q',
  HelpOption = 'h',
  VersionOption = 'V',
  OutputDirectoryOption = 256,
  CheckOption,
  StdinFilenameOption,
  WarningsAreErrorsOption,
  DiagnosticsFormatOption,
};

constexpr tools::OptionSpec Options[] = {
    {OutputOption, 'o', "output", "FILE", {},
     "write the program to exactly *FILE* (one source; `-` writes it to standard output)\n\n"
     "No upper-casing, no other file of a similar name reused. An existing character device or FIFO such "
     "as */dev/null* is written into, never replaced. The program never replaces its source, however "
     "reached (its own name, a symbolic or hard link, the file standard input reads), and `-o -` is "
     "refused when standard output is the source (`>> menu.zos`): \"cannot write *TARGET*: it is the "
     "source file\". With `--check` nothing is written, as gcc does with `-fsyntax-only`."},
    {OutputDirectoryOption, 0, "output-dir", "DIR", {},
     "write each program into *DIR*, named as zolc names it\n\n"
     "`hello.zos` gives `HELLO.ZOX`. *DIR* must exist. A name zolc-gnu forms itself, here or beside the "
     "source, never replaces a device, a named pipe or a socket: \"cannot write *TARGET*: not a regular "
     "file\"."},
    {CheckOption, 0, "check", {}, "-fsyntax-only", "compile only, write nothing"},
    {StdinFilenameOption, 0, "stdin-filename", "NAME", {},
     "the name of the source read from `-` in diagnostics (default `<stdin>`)"},
    {WarningsAreErrorsOption, 0, "warnings-are-errors", {}, "-Werror",
     "a warning fails its source; no program is written\n\n"
     "The warning is reported as an error."},
    {QuietOption, 'q', "quiet", {}, {}, "no console text, only the diagnostics"},
    {DiagnosticsFormatOption, 0, "diagnostics-format", "FORMAT", "-fdiagnostics-format",
     "`text` (the default, on standard error), `json` or `sarif` (SARIF 2.1.0): one log for all sources on "
     "standard output, without console text\n\n"
     "The JSON log is described by *zolc-gnu-diagnostics.schema.json*; the SARIF log counts columns in "
     "Unicode code points (`columnKind` `unicodeCodePoints`) as SARIF requires, gives relative paths as "
     "relative URIs and the notes as related locations.",
     "text json sarif"},
    {HelpOption, 'h', "help", {}, {}, "display this help and exit"},
    {VersionOption, 'V', "version", {}, {}, "output version information and exit"},
};

constexpr std::string_view Usages[] = {"[OPTION]... FILE..."};

constexpr tools::StatusSpec Statuses[] = {
    {"0", "every source compiled and its program was written (with `--check`: every source compiled), "
          "warnings included"},
    {"1", "a source could not be read or compiled, or its program not written"},
    {"2", "usage error"},
    {"3", tools::WriteErrorStatusText},
};

constexpr tools::ToolCommand Command{
    "zolc-gnu", Usages,
    "Compile Korvane scripts as zolc does (the same program files), with diagnostics in the form of gcc "
    "and clang: *FILE*:*LINE*:*COLUMN*: error: *MESSAGE* [Z16]",
    Options,
    "A *FILE* without an extension gets `.ZOS`, as with zolc; each program is written beside its source "
    "under the upper-cased name with `.ZOX` unless `-o` or `--output-dir` says otherwise. `-` reads the "
    "source from standard input (into memory, at most 8 MiB) and needs `--check` or `-o` *FILE*. Options "
    "and sources may be given in any order; `--` ends the options.",
    Statuses,
    "zos",
};

bool setFormat(std::string_view name, GnuOptions& options) {
  if (name == "text") {
    options.format = DiagnosticsFormat::Text;
  } else if (name == "json") {
    options.format = DiagnosticsFormat::Json;
  } else if (name == "sarif") {
    options.format = DiagnosticsFormat::Sarif;
  } else {
    return false;
  }
  return true;
}

CommandLine usageError(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::UsageError;
  line.error = std::move(error);
  return line;
}

// Rules between the options and the sources, once all are read.
std::string inconsistency(const GnuOptions& options) {
  if (options.sources.empty()) return "no input files";
  if (options.output && options.output->empty()) return "-o needs a file name";
  if (options.outputDirectory && options.outputDirectory->empty()) return "--output-dir needs a folder name";
  const auto stdinCount = std::count(options.sources.begin(), options.sources.end(), "-");
  if (stdinCount > 1) return "'-' (standard input) may be given only once";
  if (options.output && options.sources.size() > 1) return "-o names one file, but several sources were given";
  if (options.output && options.outputDirectory) return "-o and --output-dir cannot be used together";
  if (stdinCount == 1 && !options.checkOnly && (!options.output)) {
    return "'-' (standard input) needs --check or -o FILE";
  }
  if (options.output == "-" && options.format != DiagnosticsFormat::Text) {
    return "-o - and --diagnostics-format=" + std::string(options.format == DiagnosticsFormat::Json ? "json" : "sarif") +
           " would both write to standard output";
  }
  return {};
}

}  // namespace

const tools::ToolCommand& commandDescription() { return Command; }

CommandLine parseCommandLine(int argc, char** argv) {
  const tools::ParsedCommandLine parsed = tools::parseCommandLine(Command, argc, argv);
  if (parsed.usageError) return usageError({});
  CommandLine line;
  GnuOptions& options = line.options;
  options.sources = parsed.operands;
  bool help = false;
  bool version = false;
  for (const auto& [id, argument] : parsed.options) {
    switch (id) {
      case OutputOption:
        options.output = argument;
        break;
      case OutputDirectoryOption:
        options.outputDirectory = argument;
        break;
      case CheckOption:
        options.checkOnly = true;
        break;
      case StdinFilenameOption:
        options.stdinName = argument;
        break;
      case WarningsAreErrorsOption:
        options.warningsAreErrors = true;
        break;
      case DiagnosticsFormatOption:
        if (!setFormat(argument, options)) return usageError("unknown diagnostics format '" + argument + "' (text, json or sarif)");
        break;
      case QuietOption:
        options.quiet = true;
        break;
      case HelpOption:
        help = true;
        break;
      case VersionOption:
        version = true;
        break;
    }
  }
  if (help) {
    line.action = CommandLine::Action::Help;
    return line;
  }
  if (version) {
    line.action = CommandLine::Action::Version;
    return line;
  }
  // As gcc takes -fsyntax-only -o FILE: a compile that writes nothing has no output file.
  if (options.checkOnly) options.output.reset();
  if (std::string error = inconsistency(options); !error.empty()) return usageError(std::move(error));
  return line;
}

}  // namespace zolc::gnu
