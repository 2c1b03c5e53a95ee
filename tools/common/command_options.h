// A tool's command line as one table: the parser (getopt_long), --help and
// the man page's OPTIONS and EXIT STATUS are all made from it, so they cannot
// drift apart.
//
// Texts are plain, with two marks: *WORD* is a name the user chooses (italic
// in the man page) and `WORD` is typed as it stands (bold). A blank line
// separates paragraphs: --help shows an option's first paragraph, the man
// page all of them. {tool} stands for the tool's name.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zolc::tools {

struct OptionSpec {
  int id;                     // what the parser hands back: the short letter, or a value above 255
  char shortName;             // 'o' for -o; 0 for none
  std::string_view longName;  // "output" for --output; empty for none
  std::string_view argument;  // "FILE" when the option takes one
  std::string_view gccName;   // gcc's spelling, "-fsyntax-only" or "-fdiagnostics-format", read as -f or -W
  std::string_view text;
  std::string_view values = {};  // the words the argument may be, "text json sarif", for shell completion
  // The argument follows gccName directly, as -WNAME does; such a row is tried
  // after every other of its family.
  bool gccJoined = false;
};

struct StatusSpec {
  std::string_view status;  // "0", or "1 to 3"
  std::string_view text;
};

struct ToolCommand {
  std::string_view name;                       // "zolc-gnu"
  std::span<const std::string_view> usages;    // what follows the name in each usage line
  std::string_view summary;                    // what the tool does, after the usage lines
  std::span<const OptionSpec> options;
  std::string_view notes;                      // after the options, in --help and the man page
  std::span<const StatusSpec> statuses;
  std::string_view operandSuffix = {};  // the operands' file name ending, "zos" (either case); empty: no operands
};

// What every tool's EXIT STATUS says about standard output and error, beside
// its own statuses. The status is StatusWriteError.
inline constexpr std::string_view WriteErrorStatusText =
    "standard output or standard error could not be written (a full disk, say), reported as "
    "`{tool}: write error:` *REASON*";
inline constexpr std::string_view ClosedPipeText =
    "A reader that stops reading early, as `head`(1) does, is no error: the run ends quietly with the "
    "status it has.";

struct ParsedCommandLine {
  bool usageError = false;                          // getopt or the parser has said why on standard error
  std::vector<std::pair<int, std::string>> options;  // id and argument, in the order given
  std::vector<std::string> operands;                 // in order; "--" ends the options
};

// Parses argv with the table (getopt_long, long options abbreviated while
// unambiguous). getopt's own diagnoses go to standard error, under the tool's
// name; so does an unknown word of a gcc family (-Wall).
ParsedCommandLine parseCommandLine(const ToolCommand& command, int argc, char** argv);

// "NAME: MESSAGE\nTry 'NAME --help' for more information.\n"; without a
// message only the second line (getopt has said the first).
std::string usageErrorText(std::string_view name, std::string_view message = {});

std::string helpText(const ToolCommand& command);
// The version line, then the copyright and licence of LICENSE, as the GNU standards ask.
std::string versionText(std::string_view name);

// The man page's sections in roff: the body of OPTIONS (the notes after the
// options), the body of EXIT STATUS.
std::string manOptions(const ToolCommand& command);
std::string manExitStatus(const ToolCommand& command);

}  // namespace zolc::tools
