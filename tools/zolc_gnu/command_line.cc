/*
 * Turns the arguments of zolc-gnu into a CommandLine: an action, the options and, on misuse, an
 * error text. One constant table describes the command; tools::parseCommandLine reads the
 * arguments against it and returns option ids with their arguments, and the switch in
 * parseCommandLine stores each in GnuOptions. Checks on a single value are made there, checks
 * between options in inconsistency once all are known. Help and version are answered before that
 * second check, so they need no sources. Nothing here opens a file or starts a compile.
 */
#include "tools/zolc_gnu/command_line.h"

#include <algorithm>
#include <thread>

namespace zolc::gnu {

namespace {

// The ids join the table below to the switch in parseCommandLine. Short options use their letter;
// those without one start at 256, beyond the values of an 8-bit char, so the two groups cannot
// collide.
enum OptionId : int {
  OutputOption = 'o',
  QuietOption = 'q',
  ConsoleOption = 'v',
  NoWarningsOption = 'w',
  JobsOption = 'j',
  HelpOption = 'h',
  VersionOption = 'V',
  OutputDirectoryOption = 256,
  CheckOption,
  StdinFilenameOption,
  WarningsAreErrorsOption,
  DiagnosticsFormatOption,
  WarningErrorOption,
  NoWarningsAreErrorsOption,
  AllWarningsOption,
  ExtraWarningsOption,
  WarningOption,
  DiagnosticsColourOption,
  NoCaretOption,
};

// A new row needs an id above and a case in parseCommandLine, or the option would be accepted and
// do nothing. The lists of choices, such as auto always never, have to agree with the names tested
// in the code, and the texts with the rules in inconsistency.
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
    {ConsoleOption, 'v', "console", {}, {},
     "show each compile's console on standard output, as zolc prints it (banner, pass lines, framed "
     "messages; control bytes of the source escaped)\n\n"
     "Not with a log or the program on standard output."},
    {QuietOption, 'q', "quiet", {}, {},
     "no console, only the diagnostics (the default; undoes `-v`)"},
    {NoWarningsOption, 'w', {}, {}, {},
     "no warnings at all, the compiler's own included, whatever the other warning options say"},
    {WarningsAreErrorsOption, 0, "warnings-are-errors", {}, "-Werror",
     "every warning fails its source; no program is written\n\n"
     "The warning is reported as an error."},
    {WarningErrorOption, 0, {}, "NAME", "-Werror",
     "the warning *NAME* is enabled and fails its source\n\n"
     "`-Wno-error=`*NAME* makes it a warning again, even with `-Werror`."},
    {NoWarningsAreErrorsOption, 0, {}, {}, "-Wno-error", "undo `-Werror` (not `-Werror=`*NAME*)"},
    {AllWarningsOption, 0, {}, {}, "-Wall",
     "enable the lints of the `-Wall` group: every lint but those of `-Wextra` (no lint is on by default)"},
    {ExtraWarningsOption, 0, {}, {}, "-Wextra",
     "enable the lints of the `-Wextra` group, which give more false alarms: `read-before-set`"},
    {WarningOption, 0, {}, "NAME", "-W",
     "enable the warning *NAME*; `-Wno-`*NAME* disables it\n\n"
     "The warnings: `extra-arguments`, a statement or function given more arguments than it takes; "
     "`extra-subscripts`, an array declared with more than three dimensions or used with more subscripts "
     "than it has (both message 26, both on by default); and each lint by its name, such as `unreachable-code` "
     "(the lints of the language reference, all off by default). An unknown *NAME* is a usage error, except "
     "after `no-`, as gcc takes it. Later options override earlier ones.",
     {}, true},
    {DiagnosticsColourOption, 0, {}, "WHEN", "-fdiagnostics-color",
     "colour the diagnostics: `auto` (the default: when standard error is a terminal and `NO_COLOR` is not "
     "set), `always` or `never`",
     "auto always never"},
    {NoCaretOption, 0, {}, {}, "-fno-diagnostics-show-caret",
     "no source line and caret under each diagnostic"},
    {DiagnosticsFormatOption, 0, "diagnostics-format", "FORMAT", "-fdiagnostics-format",
     "`text` (the default, on standard error); `json` or `sarif` (SARIF 2.1.0): one log for all sources on "
     "standard output; `json-file` or `sarif-file`: one log per source in *SOURCE*`.json` or "
     "*SOURCE*`.sarif` beside its program\n\n"
     "The JSON log is described by *zolc-gnu-diagnostics.schema.json*; the SARIF log counts columns in "
     "Unicode code points (`columnKind` `unicodeCodePoints`) as SARIF requires, gives relative paths as "
     "relative URIs and the notes as related locations; its rules carry the language reference's "
     "descriptions, and a source that could not be read is a tool execution notification "
     "(`executionSuccessful` false).\n\n"
     "As with gcc 13, the log file of *SOURCE* (its file name, `menu.zos.sarif`) goes where its program goes "
     "(beside the source, into `--output-dir` or beside the `-o` file; into the current folder with `-o -` "
     "and for standard input) and takes the place of the text diagnostics. A log file is written even for "
     "a source that failed.",
     "text json sarif json-file sarif-file"},
    {JobsOption, 'j', "jobs", "N", {},
     "compile *N* sources at once (`0`: as many as the machine has processors)\n\n"
     "The diagnostics, the console and the logs still come in the order of the sources, the status is "
     "the same, and at most *N* compiles are held in memory at once. A signal that stops the run removes "
     "every half-written program."},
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

// The same description serves the parsing below and, through commandDescription, callers outside.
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

// An unknown name gives false and leaves options.format as it was; the caller forms the message.
bool setFormat(std::string_view name, GnuOptions& options) {
  if (name == "text") {
    options.format = DiagnosticsFormat::Text;
  } else if (name == "json") {
    options.format = DiagnosticsFormat::Json;
  } else if (name == "sarif") {
    options.format = DiagnosticsFormat::Sarif;
  } else if (name == "json-file") {
    options.format = DiagnosticsFormat::JsonFile;
  } else if (name == "sarif-file") {
    options.format = DiagnosticsFormat::SarifFile;
  } else {
    return false;
  }
  return true;
}

// More jobs than this are taken for a mistyped number: each holds a compile in memory.
constexpr unsigned MaxJobs = 1024;

// -j N; 0 is every processor.
std::optional<unsigned> jobCount(const std::string& text) {
  // Digits alone are let through, so a sign or a blank is refused, and at most four of them, so
  // stoul cannot overflow: 9999 gets past here and fails against MaxJobs.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const unsigned count = static_cast<unsigned>(std::stoul(text));
  if (count > MaxJobs) return std::nullopt;
  // hardware_concurrency may return 0 when the number is unknown; max makes that one job.
  if (count == 0) return std::max(1u, std::thread::hardware_concurrency());
  return count;
}

// The options of the result keep their defaults, since whatever was read before the error is
// dropped.
CommandLine usageError(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::UsageError;
  line.error = std::move(error);
  return line;
}

// Rules between the options and the sources, once all are read.
std::string inconsistency(const GnuOptions& options) {
  // The first rule broken gives the message, and an empty string means that none is. The order
  // matters where rules overlap: a missing source is named before anything about the output.
  if (options.sources.empty()) return "no input files";
  // The optional tells an option not given from one given an empty name; the latter is refused
  // here.
  if (options.output && options.output->empty()) return "-o needs a file name";
  if (options.outputDirectory && options.outputDirectory->empty()) return "--output-dir needs a folder name";
  // The first read takes standard input to its end and would leave a second '-' nothing.
  const auto stdinCount = std::count(options.sources.begin(), options.sources.end(), "-");
  if (stdinCount > 1) return "'-' (standard input) may be given only once";
  // With one output name, a second program would overwrite the first.
  if (options.output && options.sources.size() > 1) return "-o names one file, but several sources were given";
  if (options.output && options.outputDirectory) return "-o and --output-dir cannot be used together";
  // There is no source name from which to form a program name, and --output-dir alone does not
  // supply one either.
  if (stdinCount == 1 && !options.checkOnly && (!options.output)) {
    return "'-' (standard input) needs --check or -o FILE";
  }
  // The two file formats are left out, as their logs do not go to standard output.
  const bool logOnOutput = options.format == DiagnosticsFormat::Json || options.format == DiagnosticsFormat::Sarif;
  // Console, program and log each claim standard output; an output that is not set compares
  // unequal to '-'.
  if (options.console && (options.output == "-" || logOnOutput)) {
    return "-v (the console) needs standard output, which the program or the log takes";
  }
  // The program and the log would be mixed in one stream, and neither could be read back from it.
  if (options.output == "-" && logOnOutput) {
    return "-o - and --diagnostics-format=" + std::string(options.format == DiagnosticsFormat::Json ? "json" : "sarif") +
           " would both write to standard output";
  }
  return {};
}

}  // namespace

const tools::ToolCommand& commandDescription() { return Command; }

// Returns at the first error. GnuOptions starts with its defaults, and a repeated option
// overwrites the earlier value: -v -q leaves the console off, -q -v turns it on.
CommandLine parseCommandLine(int argc, char** argv) {
  const tools::ParsedCommandLine parsed = tools::parseCommandLine(Command, argc, argv);
  // The text stays empty here, so the caller learns of the misuse from the action alone.
  if (parsed.usageError) return usageError({});
  CommandLine line;
  GnuOptions& options = line.options;
  // The operands are taken as written; '-' stands for standard input and is counted in
  // inconsistency.
  options.sources = parsed.operands;
  // Both are only noted in the loop, so that --help -j x is still a usage error and --help beats
  // --version in either order.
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
      case WarningErrorOption:
      case NoWarningsAreErrorsOption:
      case AllWarningsOption:
      case ExtraWarningsOption:
      case WarningOption: {
        // Six options share one small language that warnings.apply reads: -Werror becomes error,
        // -Werror=NAME becomes error=NAME, -Wall becomes all. The word after a plain -W goes in as
        // it stands. They are applied one by one because a later word may undo an earlier one.
        const std::string word = id == WarningsAreErrorsOption     ? std::string("error")
                                 : id == WarningErrorOption        ? "error=" + argument
                                 : id == NoWarningsAreErrorsOption ? std::string("no-error")
                                 : id == AllWarningsOption         ? std::string("all")
                                 : id == ExtraWarningsOption       ? std::string("extra")
                                                                   : argument;
        if (auto error = options.warnings.apply(word)) return usageError(std::move(*error));
        break;
      }
      case NoWarningsOption:
        options.warnings.suppressAll();
        break;
      case ConsoleOption:
        options.console = true;
        break;
      case DiagnosticsColourOption:
        if (argument == "auto") {
          options.colour = ColourWhen::Auto;
        } else if (argument == "always") {
          options.colour = ColourWhen::Always;
        } else if (argument == "never") {
          options.colour = ColourWhen::Never;
        } else {
          return usageError("unknown colour choice '" + argument + "' (auto, always or never)");
        }
        break;
      case NoCaretOption:
        options.showCaret = false;
        break;
      case JobsOption: {
        // jobCount has already replaced 0 by the number of processors, so the value stored here is
        // at least 1.
        const std::optional<unsigned> jobs = jobCount(argument);
        if (!jobs) return usageError("-j needs a number of jobs, not '" + argument + "'");
        options.jobs = *jobs;
        break;
      }
      case DiagnosticsFormatOption:
        if (!setFormat(argument, options)) return usageError("unknown diagnostics format '" + argument + "' (text, json, sarif, json-file or sarif-file)");
        break;
      case QuietOption:
        options.console = false;
        break;
      case HelpOption:
        help = true;
        break;
      case VersionOption:
        version = true;
        break;
    }
  }
  // Returned before the rules between options, which would refuse --help for want of a source.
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
  // Has to follow the reset above: with --check, -o FILE and two sources are then accepted, and -o
  // - no longer clashes with -v.
  if (std::string error = inconsistency(options); !error.empty()) return usageError(std::move(error));
  return line;
}

}  // namespace zolc::gnu
