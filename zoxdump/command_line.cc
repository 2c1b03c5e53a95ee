/*
 * Turns the arguments into one mode, two flags for help and version, a flag for raw words and a
 * list of files, then runs the mode on the files in the order given. parseOptions hands the
 * arguments to the shared parser and refuses bad combinations; runZoxdump answers usage errors,
 * help and version before it opens a file; runMode loads a single file, sends its text to the two
 * streams and returns an exit code. The tables at the top feed both the parsing and the help text.
 */
#include "zoxdump/command_line.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>

#include "program/program_checker.h"
#include "zoxdump/program_decompiler.h"
#include "zoxdump/program_file_loader.h"
#include "zoxdump/program_listing.h"
#include "program/program_reader.h"
#include "tools/common/command_options.h"

namespace zolc::zoxdump {

using namespace program;

namespace {

// What a run does with its files. A new mode is one more value, one more
// row in OptionTable and one more case in runMode.
enum class Mode { Listing, Json, Check, Source };

// mode stays empty until an option chooses one, so setMode can tell an explicit --format=text from
// no choice at all. Where it is read for the checks and the run, an empty mode counts as Listing.
struct Options {
  std::optional<Mode> mode;
  std::string modeOption;  // the option that chose it, as written
  bool words = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> files;
};

// Each value is both the id and the short letter of its row in OptionTable, and comes back as the
// id in parsed.options. The switch in parseOptions has no default, so an id without a case there
// would be accepted and ignored.
enum OptionId : int {
  WordsOption = 'w',
  FormatOption = 'f',
  JsonOption = 'j',
  CheckOption = 'c',
  SourceOption = 's',
  HelpOption = 'h',
  VersionOption = 'V',
};

// The texts state rules that parseOptions enforces by hand, such as --check refusing --words, so a
// change to one needs the same change in the other.
constexpr tools::OptionSpec OptionTable[] = {
    {WordsOption, 'w', "words", {}, {}, "show the raw code words beside each statement"},
    {FormatOption, 'f', "format", "FORMAT", {},
     "the listing as `text` (the default) or `json`\n\n"
     "The JSON listing is one object with the same content and the raw words, written in ASCII (bytes above "
     "127 as the characters U+0080 to U+00FF). Its member `formatVersion` (now 1) goes up when a member is "
     "renamed, removed or changes its meaning.",
     "text json"},
    {JsonOption, 'j', "json", {}, {}, "the same as `--format=json`"},
    {CheckOption, 'c', "check", {}, {},
     "verify the files without listing them: one line each, \"valid\" or the byte offset and the problem\n\n"
     "Cannot be combined with `--words` or a format."},
    {SourceOption, 's', "source", {}, {},
     "print a source that compiles to the same bytes (checked by compiling it in memory)\n\n"
     "The source goes to standard output with CR LF line ends; nothing is written to disk. Block statements "
     "are recovered from the jumps the compiler writes for them, the predeclared user variables keep their "
     "names, other variables get short generated names, and labels appear only where a GOTO or GOSUB needs "
     "them. When no source reproduces the file, the closest one found is printed and standard error names "
     "the first byte offset that differs and why. Cannot be combined with the other modes or `--words`."},
    {HelpOption, 'h', "help", {}, {}, "display this help and exit"},
    {VersionOption, 'V', "version", {}, {}, "output version information and exit"},
};

constexpr std::string_view Usages[] = {
    "[--words] [--format=text|json] FILE",
    "--check FILE...",
    "--source FILE",
};

constexpr tools::StatusSpec Statuses[] = {
    {"0", "the file is a valid program file (or `--help`, `--version`)"},
    {"1", "the file has a problem; the listing modes still list what can be decoded\n\n"
          "A file larger than any program file can be is refused from its size. `--source` prints the first "
          "problem on standard error and no source."},
    {"2", "usage error: an unknown option, a missing or wrong value, no file, more than one file for a "
          "listing, or `--check` with a listing option"},
    {"3", "a file cannot be read (missing, not a regular file, a failed read, memory running out), or "
          "standard output or standard error cannot be written\n\n"
          "A directory, device or FIFO named as a file is never read. A write error is reported as "
          "`{tool}: write error:` *REASON*."},
    {"4", "(`--source`) no source compiles to the same bytes: the file was not written by zolc as it "
          "stands"},
};

constexpr tools::ToolCommand Command{
    "zoxdump", Usages,
    "List a compiled program file (.ZOX), verify program files, or print a source that compiles to a "
    "program file. A *FILE* of `-` is read from standard input.",
    OptionTable,
    "Long options may be abbreviated while they stay unambiguous; `--` ends the options. With several "
    "files the exit status is the highest of theirs.",
    Statuses,
    "zox",
};

// The options and files, or the usage error (empty when getopt has said it).
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
  // The parser expects the arguments as main gets them, with the program name in front.
  std::vector<std::string> words{"zoxdump"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // The pointers lead into the strings of words, so words must not grow or shrink from here until
  // the parse is over.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  // The closing null is not counted: one argument gives a count of 2 and three pointers.
  argv.push_back(nullptr);
  const tools::ParsedCommandLine parsed =
      tools::parseCommandLine(Command, static_cast<int>(words.size()), argv.data());
  if (parsed.usageError) return std::nullopt;

  Options options;
  // Accepts the same mode twice but not two different ones: --json with --format=json passes,
  // while --check followed by --json stops with "--check and --json exclude each other". The
  // earlier option is named first. An explicit --format=text counts as a choice too, so it
  // conflicts with --json.
  const auto setMode = [&](Mode mode, std::string written) {
    if (options.mode && *options.mode != mode) {
      error = options.modeOption + " and " + written + " exclude each other";
      return false;
    }
    options.mode = mode;
    options.modeOption = std::move(written);
    return true;
  };
  for (const auto& [id, argument] : parsed.options) {
    switch (id) {
      case WordsOption: options.words = true; break;
      case JsonOption:
        if (!setMode(Mode::Json, "--json")) return std::nullopt;
        break;
      case CheckOption:
        if (!setMode(Mode::Check, "--check")) return std::nullopt;
        break;
      case SourceOption:
        if (!setMode(Mode::Source, "--source")) return std::nullopt;
        break;
      case FormatOption:
        // The comparison is exact, so JSON in capitals is refused.
        if (argument != "text" && argument != "json") {
          error = "unknown format '" + argument + "' (text or json)";
          return std::nullopt;
        }
        if (!setMode(argument == "json" ? Mode::Json : Mode::Listing, "--format=" + argument)) {
          return std::nullopt;
        }
        break;
      case HelpOption: options.help = true; break;
      case VersionOption: options.version = true; break;
    }
  }
  options.files = parsed.operands;
  // Returning before the remaining checks lets --help work without a file. Conflicting modes and
  // unknown formats were already refused in the loop, so --help --check --json is still a usage
  // error.
  if (options.help || options.version) return options;
  const Mode mode = options.mode.value_or(Mode::Listing);
  if (mode == Mode::Check && options.words) {
    error = "--check lists nothing; it cannot be combined with --words";
    return std::nullopt;
  }
  if (mode == Mode::Source && options.words) {
    error = "--source prints a source only; it cannot be combined with --words";
    return std::nullopt;
  }
  if (options.files.empty()) {
    error = "no file given";
    return std::nullopt;
  }
  // The limit holds for Json and Source as well as for the plain listing.
  if (mode != Mode::Check && options.files.size() > 1) {
    error = "a listing shows one file; --check takes several";
    return std::nullopt;
  }
  // Standard input can be read to its end only once, so a second "-" would find nothing left. Only
  // --check gets here with more than one file.
  if (std::count(options.files.begin(), options.files.end(), "-") > 1) {
    error = "'-' (standard input) may be given only once";
    return std::nullopt;
  }
  return options;
}

// One file in the run's mode; returns its exit code.
int runMode(Mode mode, const Options& options, const std::string& name, CommandStreams& streams) {
  const LoadedProgramFile file = loadProgramFile(name);
  // The loader tells two failures apart by exit code. ExitInvalid is a verdict on the file, such
  // as a size no program file can have, and goes to standard output; other failures mean the file
  // could not be read and go to standard error.
  if (!file.bytes) {
    if (file.exitCode == ExitInvalid) {
      streams.out(name + ": " + file.reason + "\n");
    } else {
      streams.err("zoxdump: cannot read " + name + ": " + file.reason + "\n");
    }
    return file.exitCode;
  }
  if (mode == Mode::Source) {
    std::ostringstream source;
    std::ostringstream report;
    const int exitCode = printDecompiledSource(*file.bytes, name, source, report);
    streams.out(source.str());
    streams.err(report.str());
    return exitCode;
  }
  // A damaged file still gives an image, so the listing modes can show what was decoded; the
  // problems found in it decide the exit code at the end.
  const ProgramImage image = readProgram(*file.bytes);
  const std::vector<ProgramProblem> problems = checkProgram(image);
  switch (mode) {
    case Mode::Check:
      // Only the first problem is printed, which keeps the output at one line for each file.
      streams.out(name + ": " + (problems.empty() ? "valid" : problems.front().line()) + "\n");
      break;
    // The JSON is passed on piece by piece as it is produced, while the text listing is built
    // whole first.
    case Mode::Json: writeJson(image, problems, [&streams](std::string_view piece) { streams.out(piece); }); break;
    case Mode::Listing: streams.out(formatListing(image, problems, ListingOptions{options.words})); break;
    case Mode::Source: break;  // above
  }
  return problems.empty() ? ExitValid : ExitInvalid;
}

}  // namespace

const tools::ToolCommand& commandDescription() { return Command; }

int runZoxdump(const std::vector<std::string>& arguments, CommandStreams& streams) {
  std::string error;
  const std::optional<Options> options = parseOptions(arguments, error);
  // A reason is present in error only when parseOptions found the mistake itself; usageErrorText
  // gets it either way.
  if (!options) {
    streams.err(tools::usageErrorText("zoxdump", error));
    return ExitUsage;
  }
  // Help wins when --version is given as well.
  if (options->help) {
    streams.out(tools::helpText(Command));
    return ExitValid;
  }
  if (options->version) {
    streams.out(tools::versionText("zoxdump"));
    return ExitValid;
  }
  // A failure does not stop the loop, so later files still get their line. The codes rise with
  // severity: results of 0, 3, 1 and 3 give 3.
  int worst = ExitValid;
  for (const std::string& name : options->files) {
    worst = std::max(worst, runMode(options->mode.value_or(Mode::Listing), *options, name, streams));
  }
  return worst;
}

}  // namespace zolc::zoxdump
