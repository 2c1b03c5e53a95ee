/*
 * Checks the parser and the text builders against one small table, Fixture. Parsing tests go
 * through parse, which builds an argv as main would receive it and returns the ParsedCommandLine.
 * The help and man page tests compare whole outputs, so a change to spacing, wrapping or escaping
 * shows up as a failure, and a change to the fixture's rows means changing the expected texts with
 * it.
 */
#include "tools/common/command_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolc::tools {
namespace {

// A small tool with each kind of row: short and long, long only with an
// argument, gcc spellings with and without one.
enum : int { OutOption = 'o', QuietOption = 'q', FolderOption = 256, CheckOption, FormatOption };
// The texts are picked for their edge cases: a second paragraph that --help leaves out, a line
// long enough to wrap in both outputs, headings too wide for the help column, a text that opens
// with a mark, and one with a leading dot and a backslash, which roff would otherwise interpret.
constexpr OptionSpec FixtureOptions[] = {
    {OutOption, 'o', "out", "FILE", {}, "write to *FILE* (`-` is standard output)\n\nNever over the source."},
    {FolderOption, 0, "folder", "DIR", {}, "write into *DIR*, a folder that must exist before the run begins, as zolc does it"},
    {CheckOption, 0, "check", {}, "-fsyntax-only", "compile only"},
    {FormatOption, 0, "format", "FORMAT", "-fdiagnostics-format", "`text` or `json`"},
    {QuietOption, 'q', "quiet", {}, {}, ".dots and \\ stay text"},
};
// Two entries, so that both the "Usage:" and the "or:" prefix appear.
constexpr std::string_view FixtureUsages[] = {"[OPTION]... FILE...", "--check FILE"};
constexpr StatusSpec FixtureStatuses[] = {{"0", "done"}, {"3", WriteErrorStatusText}};
// The notes begin with a lone `--`, which --help has to put in quotes.
constexpr ToolCommand Fixture{"fixture", FixtureUsages, "Does *things*.", FixtureOptions, "`--` ends the options.",
                              FixtureStatuses};

// The name is inserted before any pointer is taken, since inserting moves the strings. The path
// differs from the table's name, so messages that begin with "fixture:" show that argv[0] was
// replaced. The result owns its strings and may outlive words.
ParsedCommandLine parse(std::vector<std::string> words) {
  words.insert(words.begin(), "/some/path/fixture");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return parseCommandLine(Fixture, static_cast<int>(words.size()), argv.data());
}

// "--ou" is accepted as the one long name that begins so, and "-c.zos" is an operand because it
// follows "--".
TEST(CommandOptions, ParsesEverySpellingInOrderWithOperandsAnywhere) {
  const ParsedCommandLine line =
      parse({"a.zos", "--ou=x", "-q", "-fsyntax-only", "-fdiagnostics-format=json", "--format", "text", "b.zos",
             "--", "-c.zos"});
  EXPECT_FALSE(line.usageError);
  // An option without an argument yields an empty string, and a repeated one is kept twice instead
  // of the later replacing the earlier.
  const std::vector<std::pair<int, std::string>> options = {
      {OutOption, "x"}, {QuietOption, ""}, {CheckOption, ""}, {FormatOption, "json"}, {FormatOption, "text"}};
  EXPECT_EQ(line.options, options);
  EXPECT_EQ(line.operands, (std::vector<std::string>{"a.zos", "b.zos", "-c.zos"}));
}

// The first two words reach familyOption and find no row, the second because its row wants "=" and
// a value. The third is turned down by getopt itself, hence the different wording.
TEST(CommandOptions, SaysWhichWordOfAGccFamilyIsUnknown) {
  for (const auto& [word, message] : std::vector<std::pair<std::string, std::string>>{
           {"-fnothing", "fixture: unrecognized option '-fnothing'\n"},
           {"-fdiagnostics-format", "fixture: unrecognized option '-fdiagnostics-format'\n"},
           {"-Werror", "fixture: invalid option -- 'W'\n"},  // no -W row: -W is no option at all
       }) {
    ::testing::internal::CaptureStderr();
    const ParsedCommandLine line = parse({word, "a.zos"});
    // Reading the captured text also ends the capture, which has to happen before the next round
    // starts a new one.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), message) << word;
    EXPECT_TRUE(line.usageError) << word;
  }
}

// In the last status, the first line is 76 wide; "say)," would bring it to 82, over the limit of
// 79, and so opens the next line at the indent of 8.
TEST(CommandOptions, HelpLaysTheTableOutInColumns) {
  EXPECT_EQ(helpText(Fixture),
            "Usage: fixture [OPTION]... FILE...\n"
            "  or:  fixture --check FILE\n"
            "Does things.\n"
            "\n"
            "  -o, --out=FILE             write to FILE ('-' is standard output)\n"
            "      --folder=DIR           write into DIR, a folder that must exist before\n"
            "                             the run begins, as zolc does it\n"
            "      --check, -fsyntax-only\n"
            "                             compile only\n"
            "      --format=FORMAT, -fdiagnostics-format=FORMAT\n"
            "                             text or json\n"
            "  -q, --quiet                .dots and \\ stay text\n"
            "\n"
            "'--' ends the options.\n"
            "\n"
            "Exit status:\n"
            "  0     done\n"
            "  3     standard output or standard error could not be written (a full disk,\n"
            "        say), reported as fixture: write error: REASON\n"
            "\n"
            "A reader that stops reading early, as head(1) does, is no error: the run ends\n"
            "quietly with the status it has.\n");
}

// The folder text breaks after "zolc" at 77 bytes, escapes included, as " does" would make 82.
// "text" keeps its small letter because its paragraph starts with a backtick, and the dot of
// ".dots" is shielded by "\&".
TEST(CommandOptions, ManPageSectionsAreRoffInShortLines) {
  EXPECT_EQ(manOptions(Fixture),
            ".TP\n\\fB\\-o\\fR, \\fB\\-\\-out\\fR=\\fIFILE\\fR\n"
            "Write to \\fIFILE\\fR (\\fB\\-\\fR is standard output).\n.IP\nNever over the source.\n"
            ".TP\n\\fB\\-\\-folder\\fR=\\fIDIR\\fR\n"
            "Write into \\fIDIR\\fR, a folder that must exist before the run begins, as zolc\ndoes it.\n"
            ".TP\n\\fB\\-\\-check\\fR, \\fB\\-fsyntax\\-only\\fR\nCompile only.\n"
            ".TP\n\\fB\\-\\-format\\fR=\\fIFORMAT\\fR, \\fB\\-fdiagnostics\\-format\\fR=\\fIFORMAT\\fR\n"
            "\\fBtext\\fR or \\fBjson\\fR.\n"
            ".TP\n\\fB\\-q\\fR, \\fB\\-\\-quiet\\fR\n\\&.dots and \\e stay text.\n"
            ".PP\n\\fB\\-\\-\\fR ends the options.\n");
  EXPECT_EQ(manExitStatus(Fixture),
            ".TP\n.B 0\nDone.\n"
            ".TP\n.B 3\nStandard output or standard error could not be written (a full disk, say),\n"
            "reported as \\fBfixture: write error:\\fR \\fIREASON\\fR.\n"
            ".PP\nA reader that stops reading early, as \\fBhead\\fR(1) does, is no error: the run\n"
            "ends quietly with the status it has.\n");
}

}  // namespace
}  // namespace zolc::tools
