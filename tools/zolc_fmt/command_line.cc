/*
 * Runs the zolc-fmt command: it parses the arguments, formats each file in turn and gives back the
 * exit status. One static table of options serves parsing, the help text and, through
 * commandDescription, the man page and shell completions. For each file the whole source is read,
 * the formatting choices are merged from defaults, .editorconfig and the command line, and the
 * result is printed, compared or written back as the mode says. Text goes out through the caller's
 * streams, and a file that fails does not stop the ones after it.
 */
#include "tools/zolc_fmt/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "base/country.h"
#include "files/program_output.h"
#include "format/script_formatter.h"
#include "tools/zolc_fmt/editorconfig.h"
#include "tools/zolc_fmt/unified_diff.h"

namespace zolc::fmt {

namespace {

// Sources beyond this size are refused rather than held in memory (with
// their formatted text and the texts the proof compiles).
constexpr std::size_t MaxSourceBytes = std::size_t{8} << 20;

// Print also covers --diff without --check; the diff is a separate flag, as it changes what is
// shown and not what happens to the file.
enum class Mode { Print, InPlace, Check };

// An option with a short letter uses that letter as its id. Those with only a long name start at
// 256, above the value of any one-byte letter, so the two groups cannot meet.
enum OptionId : int {
  InPlaceOption = 'i',
  VerboseOption = 'v',
  HelpOption = 'h',
  VersionOption = 'V',
  CheckOption = 256,
  DiffOption,
  IndentOption,
  TabsOption,
  KeepCaseOption,
  CaseOption,
  NamesOption,
  LineEndsOption,
  BlankLinesOption,
  StrictOption,
};

// The last field of some rows lists the words an argument may be, separated by blanks, and the
// completions offer them. parseOptions compares against its own literals, so a new word needs a
// change in both places. The ranges in the help texts are written out too, while the checks use
// the limits from format.
constexpr tools::OptionSpec OptionTable[] = {
    {InPlaceOption, 'i', "in-place", {}, {},
     "rewrite each *FILE* that changes (nothing is written to a file that does not)\n\n"
     "The new text goes to a temporary file beside the old one, which replaces it only when every byte is on "
     "disk; the file keeps its permission bits, and its owner and group where the process may set them."},
    {CheckOption, 0, "check", {}, {},
     "write nothing; list on standard output each *FILE* that would change, and end with status 1 if any would"},
    {DiffOption, 0, "diff", {}, {},
     "print a unified diff of each change instead of the formatted text (with `--check`, beside the list)"},
    {IndentOption, 0, "indent", "N", {}, "indent each block level by *N* blanks (0 to 16; default 2)"},
    {TabsOption, 0, "tabs", {}, {}, "indent each block level by one TAB"},
    {KeepCaseOption, 0, "keep-case", {}, {},
     "keep keywords, functions and predefined constants in the case they are written in (the same as "
     "`--case=keep`)"},
    {CaseOption, 0, "case", "CASE", {},
     "write keywords, functions and predefined constants in `upper` case (the default), `lower` case, or "
     "`keep` them as written\n\n"
     "Only the letters A to Z change: a byte above 127 is never rewritten.",
     "upper lower keep"},
    {NamesOption, 0, "names", "SPELLING", {},
     "write variable and label names `as-written` (the default) or `as-declared`, in the letter case and "
     "blanks of their declaration or label line",
     "as-written as-declared"},
    {LineEndsOption, 0, "line-ends", "END", {},
     "end every line with `lf` or `crlf`; by default each line keeps the end it has", "lf crlf"},
    {BlankLinesOption, 0, "max-blank-lines", "N", {},
     "shorten runs of blank lines to at most *N* (default 1); a run between a comment and the statement after "
     "it is kept"},
    {StrictOption, 0, "strict", {}, {},
     "leave a source that does not compile as it is (by default it is formatted within its lines, so that "
     "every message keeps its line number)"},
    {VerboseOption, 'v', "verbose", {}, {},
     "name on standard error each line kept as written because formatting it would change the program, and why"},
    {HelpOption, 'h', "help", {}, {}, "display this help and exit"},
    {VersionOption, 'V', "version", {}, {}, "output version information and exit"},
};

constexpr std::string_view Usages[] = {
    "[OPTION]... [FILE]...",
};

// These numbers are text for the help and the man page; the code returns the Exit constants, which
// must stay in step. Their order carries meaning, because the highest status of several files
// wins.
constexpr tools::StatusSpec Statuses[] = {
    {"0", "every file was formatted (or is formatted already, under `--check`)"},
    {"1", "under `--check`, a file would change; or a file could not be formatted (a source that does not "
          "compile under `--strict`, a compile that ran out of memory), which is then printed or left as it is"},
    {"2", "usage error: an unknown option, a wrong value, `--in-place` without a file or with `-`, or options "
          "that exclude each other"},
    {"3", "a file cannot be read or rewritten, or standard output or standard error cannot be written"},
};

constexpr tools::ToolCommand Command{
    "zolc-fmt", Usages,
    "Format scripts: indent the bodies of blocks, write keywords in one case, space operators and commas "
    "evenly, remove trailing blanks and surplus blank lines. Every change is proven: the formatted text is "
    "compiled in memory beside the original, and only when both give the same program bytes and the same "
    "messages is it used; a line whose change would alter them is kept as written. Text inside quotes and "
    "comments is never changed. With no *FILE*, or when *FILE* is `-`, standard input is formatted to "
    "standard output.",
    OptionTable,
    "Long options may be abbreviated while they stay unambiguous; `--` ends the options. A *FILE* named on "
    "the command line takes `indent_style`, `indent_size`, `end_of_line` and `trim_trailing_whitespace` from "
    "the `.editorconfig` files above it; an option given on the command line wins. The country settings of "
    "the proof come from the locale, as for zolc. With several files the exit status is the highest of "
    "theirs.",
    Statuses,
    "zos",
};

// An empty optional means the option was not given, which lets formatOptionsFor tell a default
// from an explicit choice and leave the .editorconfig value in force.
struct Options {
  Mode mode = Mode::Print;
  bool diff = false;
  bool verbose = false;
  bool help = false;
  bool version = false;
  // Given on the command line; the rest come from .editorconfig or the defaults.
  std::optional<int> indentWidth;
  // Set to true by --tabs and to false by --indent, so that a width on the command line also
  // overrides tabs asked for by .editorconfig.
  std::optional<bool> tabs;
  std::optional<format::KeywordCase> keywordCase;
  std::optional<format::NameSpelling> names;
  std::optional<format::LineEnds> lineEnds;
  std::optional<int> maxBlankLines;
  bool strict = false;
  std::vector<std::string> files;
};

// Takes plain decimal digits only, so a sign or a blank is refused. The limit of three digits
// keeps std::stoi from overflowing: "007" gives 7, while "0016" is refused for its length even
// though its value is small.
std::optional<int> number(const std::string& text, int highest) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int value = std::stoi(text);
  if (value > highest) return std::nullopt;
  return value;
}

// Gives nothing on a usage error. The error text is filled for the checks made here, but stays
// empty when parseCommandLine itself reports the usage error.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
  std::vector<std::string> words{"zolc-fmt"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, so words must not grow or change once this loop
  // has begun. The null pointer added after it ends the array as for main.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const tools::ParsedCommandLine parsed = tools::parseCommandLine(Command, static_cast<int>(words.size()), argv.data());
  if (parsed.usageError) return std::nullopt;
  Options options;
  bool check = false;
  bool inPlace = false;
  // Options are applied in the order parsed, so the later of two that set the same field wins:
  // --keep-case followed by --case=upper gives upper case.
  for (const auto& [id, argument] : parsed.options) {
    switch (id) {
      case InPlaceOption: inPlace = true; break;
      case CheckOption: check = true; break;
      case DiffOption: options.diff = true; break;
      case VerboseOption: options.verbose = true; break;
      case HelpOption: options.help = true; break;
      case VersionOption: options.version = true; break;
      case StrictOption: options.strict = true; break;
      case TabsOption: options.tabs = true; break;
      case KeepCaseOption: options.keywordCase = format::KeywordCase::AsWritten; break;
      case IndentOption:
        options.indentWidth = number(argument, format::MaxIndentWidth);
        if (!options.indentWidth) {
          error = "invalid indentation width '" + argument + "' (0 to " + std::to_string(format::MaxIndentWidth) + ")";
          return std::nullopt;
        }
        // A later --tabs turns this back to true but leaves the width stored; --tabs followed by
        // --indent=4 ends with spaces and a width of 4.
        options.tabs = false;
        break;
      case BlankLinesOption:
        // Zero is a valid count and is not mistaken for a refusal, since the test below asks
        // whether the optional holds a value, not what the value is.
        options.maxBlankLines = number(argument, format::MaxBlankLinesLimit);
        if (!options.maxBlankLines) {
          error = "invalid number of blank lines '" + argument + "' (0 to " +
                  std::to_string(format::MaxBlankLinesLimit) + ")";
          return std::nullopt;
        }
        break;
      case CaseOption:
        if (argument == "upper") {
          options.keywordCase = format::KeywordCase::Upper;
        } else if (argument == "lower") {
          options.keywordCase = format::KeywordCase::Lower;
        } else if (argument == "keep") {
          options.keywordCase = format::KeywordCase::AsWritten;
        } else {
          error = "unknown case '" + argument + "' (upper, lower or keep)";
          return std::nullopt;
        }
        break;
      case NamesOption:
        if (argument == "as-written" || argument == "as-declared") {
          options.names = argument == "as-written" ? format::NameSpelling::AsWritten : format::NameSpelling::AsDeclared;
        } else {
          error = "unknown name spelling '" + argument + "' (as-written or as-declared)";
          return std::nullopt;
        }
        break;
      case LineEndsOption:
        if (argument == "lf" || argument == "crlf") {
          options.lineEnds = argument == "lf" ? format::LineEnds::Lf : format::LineEnds::CrLf;
        } else {
          error = "unknown line end '" + argument + "' (lf or crlf)";
          return std::nullopt;
        }
        break;
    }
  }
  options.files = parsed.operands;
  // Help and version win over the checks below, so --help with --check and --in-place still shows
  // the help. Wrong option values have already been refused by then.
  if (options.help || options.version) return options;
  if (check && inPlace) {
    error = "--check and --in-place exclude each other";
    return std::nullopt;
  }
  if (inPlace && options.diff) {
    error = "--diff and --in-place exclude each other";
    return std::nullopt;
  }
  // This must come before the checks on "-": --in-place without a file then gets the same refusal
  // as --in-place with an explicit "-".
  if (options.files.empty()) options.files.push_back("-");
  // Standard input is read to its end the first time, so a second "-" would find nothing left.
  if (std::count(options.files.begin(), options.files.end(), "-") > 1) {
    error = "'-' (standard input) may be given only once";
    return std::nullopt;
  }
  if (inPlace && std::count(options.files.begin(), options.files.end(), "-") > 0) {
    error = "--in-place rewrites files; standard input has none";
    return std::nullopt;
  }
  // At most one of the two flags is set here, so the order of the tests does not matter.
  options.mode = check ? Mode::Check : inPlace ? Mode::InPlace : Mode::Print;
  return options;
}

// The whole of a regular file (or of standard input), or why not.
struct ReadFile {
  // May hold a part of the source when a read fails midway, so error has to be looked at first.
  std::string bytes;
  std::string error;  // empty when read
};

// Reads from the descriptor's current position to the end and leaves closing to the caller.
// Standard input may be a pipe, so unlike readNamed this accepts anything but a directory.
ReadFile readAll(int descriptor) {
  ReadFile file;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    file.error = std::strerror(errno);
    return file;
  }
  if (S_ISDIR(status.st_mode)) {
    file.error = std::strerror(EISDIR);
    return file;
  }
  // Refuses a large regular file before a byte is read. Other kinds have no useful size here, so
  // the loop below checks again as it goes. Exactly 8 MiB, 8388608 bytes, is still accepted.
  if (S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) > MaxSourceBytes) {
    file.error = "larger than " + std::to_string(MaxSourceBytes >> 20) + " MiB";
    return file;
  }
  std::string chunk(65536, '\0');
  for (;;) {
    const ssize_t count = ::read(descriptor, chunk.data(), chunk.size());
    if (count < 0) {
      // A signal that interrupts the read before any data arrived is no failure, and the read is
      // tried again.
      if (errno == EINTR) continue;
      file.error = std::strerror(errno);
      return file;
    }
    if (count == 0) break;
    file.bytes.append(chunk.data(), static_cast<std::size_t>(count));
    // Catches pipes, and files that grow while they are read. The check follows each append, so
    // the text held goes past the limit by at most one chunk of 65536 bytes.
    if (file.bytes.size() > MaxSourceBytes) {
      file.error = "larger than " + std::to_string(MaxSourceBytes >> 20) + " MiB";
      file.bytes.clear();
      return file;
    }
  }
  return file;
}

ReadFile readNamed(const std::string& name) {
  // Only a regular file is read: a named pipe or a device could block or never end.
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return ReadFile{{}, std::strerror(errno)};
  struct stat status {};
  ReadFile file;
  // The type is taken from the open descriptor and not from the name, so it belongs to the very
  // file that is read, even if the name is changed meanwhile.
  if (::fstat(descriptor, &status) != 0) {
    file.error = std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    file.error = std::strerror(EISDIR);
  } else if (!S_ISREG(status.st_mode)) {
    file.error = "not a regular file";
  } else {
    const int flags = ::fcntl(descriptor, F_GETFL);
    // O_NONBLOCK was wanted only so that opening a named pipe returns at once. It is cleared
    // before reading, so that the reads are ordinary blocking ones.
    if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    file = readAll(descriptor);
  }
  ::close(descriptor);
  return file;
}

// Three layers are laid over each other, the later winning: the defaults of FormatOptions, the
// .editorconfig values for a named file, then the command line. Standard input has no path to look
// up, so it skips the middle layer.
format::FormatOptions formatOptionsFor(const Options& options, const std::string& file) {
  format::FormatOptions chosen;
  if (file != "-") {
    const EditorConfig config = editorConfigFor(file);
    if (config.tabs) chosen.indentStyle = *config.tabs ? format::IndentStyle::Tabs : format::IndentStyle::Spaces;
    // A width above the limit is passed over without a message and the default stays, whereas the
    // same number given to --indent is a usage error.
    if (config.indentSize && *config.indentSize <= format::MaxIndentWidth) chosen.indentWidth = *config.indentSize;
    if (config.crlf) chosen.lineEnds = *config.crlf ? format::LineEnds::CrLf : format::LineEnds::Lf;
    if (config.trimTrailingWhitespace) chosen.trimTrailingBlanks = *config.trimTrailingWhitespace;
  }
  // With tabs in .editorconfig and --indent=4 given, tabs holds false here, so the style becomes
  // Spaces and the next line sets the width to 4.
  if (options.tabs) chosen.indentStyle = *options.tabs ? format::IndentStyle::Tabs : format::IndentStyle::Spaces;
  if (options.indentWidth) chosen.indentWidth = *options.indentWidth;
  if (options.keywordCase) chosen.keywordCase = *options.keywordCase;
  if (options.names) chosen.names = *options.names;
  if (options.lineEnds) chosen.lineEnds = *options.lineEnds;
  if (options.maxBlankLines) chosen.maxBlankLines = *options.maxBlankLines;
  chosen.strict = options.strict;
  return chosen;
}

// The chain stops at the first step that fails, so commit is reached only after the whole text was
// written. The reason is set only when the result is false.
bool writeInPlace(const std::string& name, const std::string& text, std::string& reason) {
  ProgramOutput output;
  if (!output.create(name) || !output.write(text.data(), text.size()) || !output.commit()) {
    reason = output.failureReason();
    return false;
  }
  return true;
}

// Handles one file from reading to output and returns its exit status. A read error ends it before
// anything is formatted.
int formatOne(const Options& options, const std::string& file, const Country& country, tools::TextStreams& streams,
              int stdinFileDescriptor) {
  const std::string shown = file == "-" ? "<stdin>" : file;
  const ReadFile read = file == "-" ? readAll(stdinFileDescriptor) : readNamed(file);
  if (!read.error.empty()) {
    streams.err("zolc-fmt: cannot read " + shown + ": " + read.error + "\n");
    return ExitInputOutput;
  }
  const format::FormatResult result = format::formatScript(read.bytes, formatOptionsFor(options, file), country);
  if (options.verbose) {
    for (const format::KeptLine& kept : result.keptLines) {
      streams.err(shown + ":" + std::to_string(kept.line) + ": kept as written: " + kept.reason + "\n");
    }
  }
  int status = ExitDone;
  // A failure sets the status but does not return: result.text still goes through the switch
  // below, so Print puts out text for a file that could not be formatted.
  if (!result.failure.empty()) {
    streams.err("zolc-fmt: " + shown + ": not formatted: " + result.failure + "\n");
    status = ExitWouldChange;
  }
  switch (options.mode) {
    case Mode::Print:
      // Does not look at result.changed: a file that needs no change is still printed in full, as
      // a filter must do.
      streams.out(options.diff ? unifiedDiff(read.bytes, result.text, shown) : result.text);
      break;
    case Mode::Check:
      // An unchanged file adds nothing to the list and keeps the status set above, which is
      // already raised if formatting failed.
      if (result.changed) {
        streams.out(options.diff ? unifiedDiff(read.bytes, result.text, shown) : shown + "\n");
        status = ExitWouldChange;
      }
      break;
    case Mode::InPlace:
      // A file that does not change is not written at all, so its modification time stays as it
      // was.
      if (result.changed) {
        std::string reason;
        if (!writeInPlace(file, result.text, reason)) {
          streams.err("zolc-fmt: cannot write " + file + ": " + reason + "\n");
          // Replaces a status set for a failed formatting, since an input or output error ranks
          // higher.
          return ExitInputOutput;
        }
      }
      break;
  }
  return status;
}

}  // namespace

const tools::ToolCommand& commandDescription() { return Command; }

// Options are parsed in full before any file is opened, so a usage error leaves every file
// untouched.
int runZolcFmt(const std::vector<std::string>& arguments, tools::TextStreams& streams, int stdinFileDescriptor) {
  std::string error;
  const std::optional<Options> options = parseOptions(arguments, error);
  if (!options) {
    streams.err(tools::usageErrorText("zolc-fmt", error));
    return ExitUsage;
  }
  if (options->help) {
    streams.out(tools::helpText(Command));
    return ExitDone;
  }
  if (options->version) {
    streams.out(tools::versionText("zolc-fmt"));
    return ExitDone;
  }
  // Read once, so all files of a run are formatted under the same country settings.
  const Country country = Country::fromLocale();
  int status = ExitDone;
  for (const std::string& file : options->files) {
    // Later files are still handled after an error, and the worst status is kept: 0, 3 and 1
    // together give 3.
    status = std::max(status, formatOne(*options, file, country, streams, stdinFileDescriptor));
  }
  return status;
}

}  // namespace zolc::fmt
