/*
 * Turns argv into a CommandLine: getopt_long gathers options and sources, then inconsistency
 * checks how they combine. A malformed option returns a usage error at once, while help and
 * version are noted and answered after the loop, ahead of the combination checks, so they need no
 * source. The help and version texts are returned as strings for the caller to print. Parsing
 * relies on getopt's global state, so two calls must not overlap.
 */
#include "tools/zolc_gnu/command_line.h"

#include <getopt.h>

#include <algorithm>

namespace zolc::gnu {

namespace {

// Starts above the range of a character, so these values cannot collide with the option letters or
// with getopt's own results 1, ':' and '?'.
enum LongOnly : int {
  OutputDirectoryOption = 256,
  CheckOption,
  StdinFilenameOption,
  WarningsAreErrorsOption,
  DiagnosticsFormatOption,
};

// '-': sources come back in order among the options; ':': a missing argument
// is told apart. -W and -f take their word as an argument, as gcc's families
// do: -Werror, -fsyntax-only, -fdiagnostics-format=FORMAT.
constexpr const char* ShortOptions = "-:o:qhVW:f:";

// A long option with a short twin returns that letter and shares its case in the switch; the
// others return a LongOnly value. getopt_long needs the all-zero entry to find the end.
const option LongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"output-dir", required_argument, nullptr, OutputDirectoryOption},
    {"check", no_argument, nullptr, CheckOption},
    {"stdin-filename", required_argument, nullptr, StdinFilenameOption},
    {"warnings-are-errors", no_argument, nullptr, WarningsAreErrorsOption},
    {"diagnostics-format", required_argument, nullptr, DiagnosticsFormatOption},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// Matches the exact lower-case word and leaves options untouched when it is unknown.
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

// Starts from a fresh CommandLine, so the options read so far are not passed on.
CommandLine usageError(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::UsageError;
  line.error = std::move(error);
  return line;
}

// Rules between the options and the sources, once all are read.
std::string inconsistency(const GnuOptions& options) {
  // The first broken rule decides the message; an empty string means that the options fit
  // together.
  if (options.sources.empty()) return "no input files";
  // A present but empty name, as from --output=, differs from an absent option, which leaves the
  // optional unset.
  if (options.output && options.output->empty()) return "-o needs a file name";
  if (options.outputDirectory && options.outputDirectory->empty()) return "--output-dir needs a folder name";
  const auto stdinCount = std::count(options.sources.begin(), options.sources.end(), "-");
  if (stdinCount > 1) return "'-' (standard input) may be given only once";
  if (options.output && options.sources.size() > 1) return "-o names one file, but several sources were given";
  if (options.output && options.outputDirectory) return "-o and --output-dir cannot be used together";
  if (options.output && options.checkOnly) return "-o and --check cannot be used together";
  // --output-dir alone does not satisfy this rule, since it gives no name for the program.
  if (stdinCount == 1 && !options.checkOnly && (!options.output)) {
    return "'-' (standard input) needs --check or -o FILE";
  }
  // An unset output compares unequal to "-", so this applies just when standard output was asked
  // for by name.
  if (options.output == "-" && options.format != DiagnosticsFormat::Text) {
    return "-o - and --diagnostics-format=" + std::string(options.format == DiagnosticsFormat::Json ? "json" : "sarif") +
           " would both write to standard output";
  }
  return {};
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv) {
  CommandLine line;
  GnuOptions& options = line.options;
  bool help = false;
  bool version = false;
  ::optind = 1;
  ::opterr = 0;
  for (;;) {
    // optind may move past the option during the call, so its position is kept for the messages.
    // In a cluster such as -qX it stays on the same element, and the message names the whole
    // cluster.
    const int previous = ::optind;
    const int c = ::getopt_long(argc, argv, ShortOptions, LongOptions, nullptr);
    if (c == -1) break;
    // optarg is null for an option without an argument.
    const std::string argument = ::optarg != nullptr ? ::optarg : "";
    switch (c) {
      // The leading '-' in ShortOptions makes getopt report each plain argument as option 1. A
      // lone "-" arrives this way too.
      case 1:
        options.sources.push_back(argument);
        break;
      case 'o':
        // When repeated, the last value wins, whereas sources accumulate.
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
      case 'q':
        options.quiet = true;
        break;
      case 'h':
        help = true;
        break;
      case 'V':
        version = true;
        break;
      case 'W':
        // -Werror arrives as W with the argument "error"; -W error, written apart, gives the same.
        if (argument != "error") return usageError("unrecognized option '-W" + argument + "'");
        options.warningsAreErrors = true;
        break;
      case 'f':
        if (argument == "syntax-only") {
          options.checkOnly = true;
        } else if (argument.starts_with("diagnostics-format=")) {
          // Drops the 19 characters of the prefix, so diagnostics-format=json leaves json.
          const std::string name = argument.substr(std::string_view("diagnostics-format=").size());
          if (!setFormat(name, options)) return usageError("unknown diagnostics format '" + name + "' (text, json or sarif)");
        } else {
          return usageError("unrecognized option '-f" + argument + "'");
        }
        break;
      // Returned for a missing argument because ShortOptions has a ':' after its leading '-';
      // otherwise it would be '?', which the default case reports as unrecognized.
      case ':':
        return usageError("option '" + std::string(argv[previous]) + "' requires an argument");
      default:
        return usageError("unrecognized option '" + std::string(argv[previous]) + "'");
    }
  }
  // getopt stops at "--" and leaves the rest unread, so after it even a name that begins with a
  // dash is taken as a source.
  for (int i = ::optind; i < argc; ++i) options.sources.emplace_back(argv[i]);
  // Help wins when both it and version are given. An unknown option has returned its error before
  // this point, even beside --help.
  if (help) {
    line.action = CommandLine::Action::Help;
    return line;
  }
  if (version) {
    line.action = CommandLine::Action::Version;
    return line;
  }
  if (std::string error = inconsistency(options); !error.empty()) return usageError(std::move(error));
  return line;
}

// Written by hand: a change to ShortOptions, LongOptions or the rules in inconsistency has to be
// repeated here.
std::string helpText() {
  return "Usage: zolc-gnu [OPTION]... FILE...\n"
         "Compile Korvane scripts as zolc does (the same program files), with\n"
         "diagnostics in the form of gcc and clang:\n"
         "  FILE:LINE:COLUMN: error: MESSAGE [Z16]\n"
         "\n"
         "  -o, --output=FILE          write the program to exactly FILE (one source;\n"
         "                             '-' writes it to standard output)\n"
         "      --output-dir=DIR       write each program into DIR, named as zolc names it\n"
         "      --check, -fsyntax-only compile only, write nothing\n"
         "      --stdin-filename=NAME  the name of the source read from '-' in diagnostics\n"
         "  -Werror, --warnings-are-errors\n"
         "                             a warning fails its source; no program is written\n"
         "  -q, --quiet                no console text, only the diagnostics\n"
         "      --diagnostics-format=FORMAT, -fdiagnostics-format=FORMAT\n"
         "                             text (the default, on standard error), json or\n"
         "                             sarif (SARIF 2.1.0): one log for all sources on\n"
         "                             standard output, without console text\n"
         "  -h, --help                 display this help and exit\n"
         "  -V, --version              output version information and exit\n"
         "\n"
         "A FILE without an extension gets .ZOS, as with zolc; each program is written\n"
         "beside its source under the upper-cased name with .ZOX unless -o or\n"
         "--output-dir says otherwise. '-' reads the source from standard input and\n"
         "needs --check or -o FILE.\n"
         "\n"
         "Exit status: 0 when every source compiled and its program was written\n"
         "(warnings included), 1 when any failed, 2 for a usage error.\n";
}

// The version line, then the copyright and licence of LICENSE, as the GNU standards ask.
std::string versionText() {
  // ZOLC_VERSION must expand to a string literal, as it is joined to its neighbours at compile
  // time.
  return "zolc-gnu (zolc) " ZOLC_VERSION "\n"
         "Copyright (c) 2026 The zolc developers\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace zolc::gnu
