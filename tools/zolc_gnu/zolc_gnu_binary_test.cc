// zolc-gnu as a build or an editor runs it: options, sources, files written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/compile_harness.h"

#if defined(ZOLC_GNU_BINARY) && defined(ZOLC_BINARY)

namespace zolc::gnu {
namespace {

namespace fs = std::filesystem;
using ::zolc::testing::TemporaryDirectory;

// Runs the zolc-gnu binary through a shell in scratch folders and compares its exit status, its
// output streams and the files it leaves with what is expected. Most tests are tables: a row gets
// a new folder with sources, a command run there, and often a snapshot of the folder before and
// after, so that new files stand out. Expected program bytes are not stored here but come from
// running zolc on the same source. The tests exist only when both binary paths are defined at
// build time.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the folders on the way and replaces an existing file. The stream is a temporary, closed
// at the end of its statement, so the bytes are in the file before a command is started on it.
void writeFile(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

struct ShellRun {
  int status;
  std::string out;
  std::string err;
};

// Runs `sh -c command` in directory with $GNU and $ZOLC naming the binaries;
// the outputs land beside the directory, not in it.
ShellRun runIn(const fs::path& directory, const std::string& command) {
  // For a directory .../w the files are .../w.log.out, .../w.log.err and .../w.log.rc. Inside the
  // directory they would show up in filesUnder as files the command had written.
  const fs::path log = directory.parent_path() / (directory.filename().string() + ".log");
  // The command is wrapped in single quotes, so $GNU and $ZOLC are expanded by the inner shell,
  // where they are set. A command therefore must not contain a single quote itself; double quotes
  // are fine.
  const std::string line = "cd '" + directory.string() + "' && GNU='" ZOLC_GNU_BINARY "' ZOLC='" ZOLC_BINARY
                           "' sh -c '" + command + "' >'" + log.string() + ".out' 2>'" + log.string() +
                           ".err'; echo $? >'" + log.string() + ".rc'";
  // The line ends in echo, so the outer shell reports 0 even when the command fails. The command's
  // own status travels through the .rc file instead.
  EXPECT_EQ(std::system(line.c_str()), 0);
  return ShellRun{std::atoi(readFile(log.string() + ".rc").c_str()), readFile(log.string() + ".out"),
             readFile(log.string() + ".err")};
}

// Every file under directory, relative to it, with its bytes.
std::map<std::string, std::string> filesUnder(const fs::path& directory) {
  // Keyed by relative path, so two snapshots compare with == on names and bytes at once, even when
  // they come from different folders.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    // Folders, pipes and devices are left out, also when reached through a symbolic link. Reading
    // a pipe without a writer would block the test, and a bare mkdir in a command does not count
    // as a written file.
    if (entry.is_regular_file()) files[fs::relative(entry.path(), directory).string()] = readFile(entry.path());
  }
  return files;
}

// One script for each result: good compiles without a diagnostic, warn gives one warning and still
// a program, bad gives two errors and no program. The escape byte in bad checks that source lines
// are shown with control bytes escaped.
const std::map<std::string, std::string> Scripts = {
    {"good.zos", "PRINTLN \"Hello\"\n"},
    {"warn.zos", "PRINTLN \"Hello\"\nBEEP 1\n"},
    {"bad.zos", "INTEGER N\n  N = (1\nPRINT \"\x1b[2J\", M\n"},
};

// The program zolc writes for a script of Scripts.
std::string zolcProgram(const std::string& script) {
  // The folder goes away on return, so the program is handed back as bytes rather than as a path.
  TemporaryDirectory scratch;
  writeFile(fs::path(scratch.path()) / "S" / script, Scripts.at(script));
  runIn(fs::path(scratch.path()) / "S", "$ZOLC " + script);
  const fs::path program = fs::path(scratch.path()) / "S" / (script.substr(0, script.find('.')) + ".zox");
  std::string name = program.filename().string();
  // Only the file name is put in capitals, not the folders above it: good.zos gives good.zox and
  // then GOOD.ZOX. If zolc wrote nothing, the read below gives an empty string.
  std::transform(name.begin(), name.end(), name.begin(), ::toupper);
  return readFile(program.parent_path() / name);
}

TEST(ZolcGnuBinary, CompilesBuildsAndChecksAsAsked) {
  const std::string good = zolcProgram("good.zos");
  const std::string warn = zolcProgram("warn.zos");
  // Empty bytes would mean that zolc made no program, and comparing against them would prove
  // nothing.
  ASSERT_FALSE(good.empty());
  // As gcc, each with its source line and a caret under the span, on a terminal or not.
  const std::string badSourceLines =
      "    2 |   N = (1\n"
      "      |   ^~~~~~\n";
  // The message gives column 15, counted in the source, but the caret stands under column 18: the
  // one escape byte before it is shown as the four characters \x1B, which moves the rest three to
  // the right.
  const std::string badMessageLines =
      "    3 | PRINT \"\\x1B[2J\", M\n"
      "      |                  ^\n";
  const std::string badLines = "bad.zos:2:3: error: Closing parenthesis not found (N = (1) [Z4]\n" + badSourceLines +
                               "bad.zos:3:15: error: Variable not found (M) [Z16]\n" + badMessageLines;
  // Separate from the message line, since -Werror changes the word "warning" there but leaves the
  // source line and marks as they are.
  const std::string warnCaret = "    2 | BEEP 1\n      | ^~~~\n";
  const std::string warnLine = "warn.zos:2:1: warning: Too many arguments passed (BEEP:0:1) [Z26]\n" + warnCaret;
  struct Case {
    std::string label;
    std::string command;
    int status;
    std::string err;
    std::map<std::string, std::string> written;  // files that are new afterwards
  };
  // A failing source does not stop the others: in the first row good and warn are written although
  // bad and nosuch fail, and the diagnostics follow the order of the arguments. Redirections in a
  // command belong to the inner shell, so a program sent to prog does not reach the captured
  // output.
  const std::vector<Case> cases = {
      {"mixed outcomes, in order", "$GNU -q good warn bad nosuch", 1,
       warnLine + badLines + "zolc-gnu: error: nosuch: No such file or directory\n",
       {{"GOOD.ZOX", good}, {"WARN.ZOX", warn}}},
      {"exact output name", "mkdir out && $GNU -q -o out/hello.zox good.zos", 0, "", {{"out/hello.zox", good}}},
      {"output folder", "mkdir out && $GNU -q --output-dir=out good.zos warn.zos", 0, warnLine,
       {{"out/GOOD.ZOX", good}, {"out/WARN.ZOX", warn}}},
      {"check writes nothing", "$GNU -q --check good warn bad", 1, warnLine + badLines, {}},
      {"check, gcc spelling", "$GNU -q -fsyntax-only good", 0, "", {}},
      {"check with an output file, as gcc takes it", "$GNU -q -fsyntax-only -o x.zox good", 0, "", {}},
      {"standard input to standard output", "$GNU -o - - <good.zos >prog", 0, "", {{"prog", good}}},
      {"standard input named", "$GNU --check --stdin-filename=menu.zos - <bad.zos", 1,
       "menu.zos:2:3: error: Closing parenthesis not found (N = (1) [Z4]\n" + badSourceLines +
           "menu.zos:3:15: error: Variable not found (M) [Z16]\n" + badMessageLines,
       {}},
      {"warnings as errors", "$GNU -q -Werror warn good", 1,
       "warn.zos:2:1: error: Too many arguments passed (BEEP:0:1) [Z26]\n" + warnCaret, {{"GOOD.ZOX", good}}},
      {"warnings as errors, long spelling", "$GNU -q --warnings-are-errors --check warn", 1,
       "warn.zos:2:1: error: Too many arguments passed (BEEP:0:1) [Z26]\n" + warnCaret, {}},
      {"missing folder", "$GNU -q --output-dir missing good", 1,
       "good.zos: error: cannot write missing/GOOD.ZOX: No such file or directory\n", {}},
      {"a folder in the way", "mkdir GOOD.ZOX && $GNU -q good", 1,
       "good.zos: error: cannot write GOOD.ZOX: Is a directory\n", {}},
      {"never over the source", "$GNU -q -o good.zos good.zos", 1,
       "good.zos: error: cannot write good.zos: it is the source file\n", {}},
      {"never over the source read from standard input", "$GNU -q -o good.zos - <good.zos", 1,
       "<stdin>: error: cannot write good.zos: it is the source file\n", {}},
      {"never appended to the source read from standard input", "$GNU -q -o - - <good.zos >>good.zos", 1,
       "<stdin>: error: cannot write standard output: it is the source file\n", {}},
      {"never appended to the source", "$GNU -q -o - good.zos >>good.zos", 1,
       "good.zos: error: cannot write standard output: it is the source file\n", {}},
      {"a device is written into", "$GNU -q -o /dev/null good.zos", 0, "", {}},
      {"a device beside the source stays", "ln -s /dev/null GOOD.ZOX && $GNU -q good", 1,
       "good.zos: error: cannot write GOOD.ZOX: not a regular file\n", {}},
      {"a pipe in the output folder stays", "mkdir out && mkfifo out/GOOD.ZOX && $GNU -q --output-dir=out good", 1,
       "good.zos: error: cannot write out/GOOD.ZOX: not a regular file\n", {}},
      {"a full disk", "$GNU -q -o /dev/full good.zos", 1,
       "good.zos: error: cannot write /dev/full: No space left on device\n", {}},
      {"a folder as source", "mkdir sub && $GNU -q sub", 1, "zolc-gnu: error: sub: Is a directory\n", {}},
  };
  for (const Case& c : cases) {
    TemporaryDirectory scratch;
    const fs::path directory = fs::path(scratch.path()) / "w";
    for (const auto& [name, text] : Scripts) writeFile(directory / name, text);
    // Taken after the sources are in place and before the command, so that what the command adds
    // can be told from what was there.
    const auto before = filesUnder(directory);
    const ShellRun run = runIn(directory, c.command);
    EXPECT_EQ(run.status, c.status) << c.label;
    EXPECT_EQ(run.err, c.err) << c.label;
    // As gcc: nothing on standard output, and only diagnostics on standard error.
    EXPECT_EQ(run.out, "") << c.label;
    std::map<std::string, std::string> written;
    for (const auto& [name, bytes] : filesUnder(directory)) {
      // Compares names only: a file that existed before and was changed does not appear here. The
      // check of the whole folder below covers that for rows that expect no new file.
      if (!before.contains(name)) written[name] = bytes;
    }
    EXPECT_EQ(written, c.written) << c.label;
    if (c.written.empty()) {
      // Compares bytes too, so a source that was overwritten or appended to fails the row even
      // though no new name appeared.
      EXPECT_EQ(filesUnder(directory), before) << c.label;
    }
  }
}

// gcc's warning flags over a source with one warning of each kind, and one
// finding of a lint of -Wall (off by default).
TEST(ZolcGnuBinary, TakesTheWarningFlagsAsGccDoes) {
  const std::string arguments = "two.zos:1:1: %s: Too many arguments passed (BEEP:0:1) [Z26]\n";
  const std::string subscripts = "two.zos:2:9: %s: Too many arguments passed (ARRAY:3:4) [Z26]\n";
  // Takes the line by value, so the template keeps its %s and can be filled once for each
  // severity. The 2 is the length of %s.
  const auto as = [](std::string line, std::string_view severity) { return line.replace(line.find("%s"), 2, severity); };
  const std::string warnArguments = as(arguments, "warning");
  const std::string failArguments = as(arguments, "error");
  const std::string warnSubscripts = as(subscripts, "warning");
  const std::string failSubscripts = as(subscripts, "error");
  // A lint finding ends with the flag that controls it, and that flag changes with the severity:
  // -Wunread-variable for a warning, -Werror=unread-variable for an error. The two compiler
  // warnings above carry no flag.
  const std::string warnLint = "two.zos:2:9: warning: variable 'A' is declared but never used [L106] [-Wunread-variable]\n";
  const std::string failLint =
      "two.zos:2:9: error: variable 'A' is declared but never used [L106] [-Werror=unread-variable]\n";
  struct Case {
    std::string flags;
    std::string err;  // the program is written exactly when it shows no error
  };
  // Between -Werror and -Wno-error the later one wins, but a form that names a warning holds
  // against the general one in either order: -Werror=extra-arguments -Wno-error still fails on the
  // arguments. The lint finding is expected last, after the compiler's own warnings.
  const std::vector<Case> cases = {
      {"", warnArguments + warnSubscripts},
      {"-w", ""},
      {"-w -Werror -Werror=extra-arguments", ""},
      {"-Werror", failArguments + failSubscripts},
      {"--warnings-are-errors", failArguments + failSubscripts},
      {"-Werror -Wno-error", warnArguments + warnSubscripts},
      {"-Wno-error -Werror", failArguments + failSubscripts},
      {"-Werror=extra-subscripts", warnArguments + failSubscripts},
      {"-Werror -Wno-error=extra-arguments", warnArguments + failSubscripts},
      {"-Werror=extra-arguments -Wno-error", failArguments + warnSubscripts},
      {"-Wno-extra-arguments", warnSubscripts},
      {"-Wno-extra-arguments -Wextra-arguments", warnArguments + warnSubscripts},
      {"-Wno-extra-subscripts -Werror=extra-subscripts", warnArguments + failSubscripts},
      {"-Wall -Wextra", warnArguments + warnSubscripts + warnLint},
      {"-Wno-all -Wno-extra", warnArguments + warnSubscripts},
      {"-Wno-frobnicate", warnArguments + warnSubscripts},
      {"-Wall", warnArguments + warnSubscripts + warnLint},
      {"-Wextra", warnArguments + warnSubscripts},
      {"-Wunread-variable", warnArguments + warnSubscripts + warnLint},
      {"-Wall -Wno-unread-variable", warnArguments + warnSubscripts},
      {"-Wall -Wno-all", warnArguments + warnSubscripts},
      {"-Wall -Werror", failArguments + failSubscripts + failLint},
      {"-Werror=unread-variable", warnArguments + warnSubscripts + failLint},
      {"-Wall -Werror -Wno-error=unread-variable", failArguments + failSubscripts + warnLint},
      {"-Wall -w", ""},
  };
  for (const Case& c : cases) {
    TemporaryDirectory scratch;
    const fs::path directory = fs::path(scratch.path()) / "w";
    writeFile(directory / "two.zos", "BEEP 1\nINTEGER A(1,2,3,4)\n");
    // Without source lines and carets each diagnostic is a single line, so the expected text is
    // just the lines above joined together.
    const ShellRun run = runIn(directory, "$GNU -fno-diagnostics-show-caret " + c.flags + " two.zos");
    // Status and program follow from the expected text. For -Werror=unread-variable only the lint
    // line says error, and that is enough for status 1 and no TWO.ZOX.
    const bool failed = c.err.find(": error: ") != std::string::npos;
    EXPECT_EQ(run.err, c.err) << c.flags;
    EXPECT_EQ(run.status, failed ? 1 : 0) << c.flags;
    EXPECT_EQ(fs::exists(directory / "TWO.ZOX"), !failed) << c.flags;
  }
}

// Two sources whose programs would be one file: the run is refused before
// anything is written, naming both, however the paths are spelt.
TEST(ZolcGnuBinary, RefusesSourcesThatWouldWriteOneProgram) {
  struct Case {
    std::string label;
    std::string command;
    std::string err;
  };
  const std::string clash = ": error: %s would also be written for %s; nothing was written\n";
  // Each replace fills the first %s still left, so the target must go in before the other source.
  // The first row starts with "menu.v1.zos: error: MENU.ZOX would also be written for menu.v2.zos;
  // nothing was written".
  const auto said = [&clash](const std::string& source, const std::string& target, const std::string& others) {
    std::string line = source + clash;
    line.replace(line.find("%s"), 2, target);
    return line.replace(line.find("%s"), 2, others);
  };
  // The program name is cut at the first dot, so menu.v1.zos and menu.v2.zos both lead to
  // MENU.ZOX. In the link row LINK.ZOX points to a file that does not exist yet, and the clash
  // must still be seen. In the last row the existing menu.zox is taken as the target in its own
  // spelling.
  const std::vector<Case> cases = {
      {"one name from two sources", "$GNU menu.v1.zos good.zos menu.v2.zos",
       said("menu.v1.zos", "MENU.ZOX", "menu.v2.zos") + said("menu.v2.zos", "MENU.ZOX", "menu.v1.zos")},
      {"in the output folder", "mkdir out && $GNU --output-dir out sub/good.zos good.zos",
       said("sub/good.zos", "out/GOOD.ZOX", "good.zos") + said("good.zos", "out/GOOD.ZOX", "sub/good.zos")},
      {"the same source twice", "$GNU good.zos ./good.zos",
       said("good.zos", "GOOD.ZOX", "./good.zos") + said("./good.zos", "./GOOD.ZOX", "good.zos")},
      {"through a symbolic link", "ln -s sub/GOOD.ZOX LINK.ZOX && $GNU link.zos sub/good.zos",
       said("link.zos", "LINK.ZOX", "sub/good.zos") + said("sub/good.zos", "sub/GOOD.ZOX", "link.zos")},
      {"an existing name in another letter case", "touch menu.zox && $GNU -fsyntax-only -w menu.v1.zos && $GNU menu.v1.zos menu.v2.zos",
       said("menu.v1.zos", "menu.zox", "menu.v2.zos") + said("menu.v2.zos", "menu.zox", "menu.v1.zos")},
  };
  for (const Case& c : cases) {
    TemporaryDirectory scratch;
    const fs::path directory = fs::path(scratch.path()) / "w";
    for (const std::string name : {"good.zos", "sub/good.zos", "link.zos", "menu.v1.zos", "menu.v2.zos"}) {
      // Every source holds the same valid script, so a refusal can only come from the clash of
      // names. This also creates the sub folder the commands use.
      writeFile(directory / name, Scripts.at("good.zos"));
    }
    const auto before = filesUnder(directory);
    const ShellRun run = runIn(directory, c.command);
    EXPECT_EQ(run.status, 1) << c.label;
    EXPECT_EQ(run.err, c.err) << c.label;
    for (const auto& [name, bytes] : filesUnder(directory)) {
      // An empty new file is allowed because one row creates menu.zox with touch; a new file with
      // bytes in it would be a written program.
      EXPECT_TRUE(before.contains(name) || bytes.empty()) << c.label << ": " << name << " written";
    }
  }
}

// gcc 13's log files: one per source, named after it, where its program goes.
TEST(ZolcGnuBinary, WritesALogFilePerSourceWhereItsProgramGoes) {
  struct Case {
    std::string command;
    int status;
    std::set<std::string> written;  // the new files
  };
  // A source that fails or does not exist still gets its log. The log keeps the name of the source
  // even when -o renames the program: -o out/x.zox with sub/warn.zos gives out/warn.zos.json. With
  // --check it goes where the program would have gone, here into sub.
  const std::vector<Case> cases = {
      {"$GNU -fdiagnostics-format=sarif-file good.zos bad.zos nosuch.zos", 1,
       {"GOOD.ZOX", "good.zos.sarif", "bad.zos.sarif", "nosuch.zos.sarif"}},
      {"mkdir out && $GNU -fdiagnostics-format=json-file --output-dir out good.zos sub/warn.zos", 0,
       {"out/GOOD.ZOX", "out/WARN.ZOX", "out/good.zos.json", "out/warn.zos.json"}},
      {"$GNU -fdiagnostics-format=json-file --check sub/warn.zos", 0, {"sub/warn.zos.json"}},
      {"mkdir out && $GNU -fdiagnostics-format=json-file -o out/x.zox sub/warn.zos", 0, {"out/x.zox", "out/warn.zos.json"}},
      // The program on standard output, the log in the current folder.
      {"cd sub && $GNU -fdiagnostics-format=sarif-file -o - warn.zos >prog && cd .. && cmp -s sub/prog WARN.ZOX.want", 0,
       {"sub/prog", "sub/warn.zos.sarif"}},
      {"$GNU -fdiagnostics-format=sarif-file --stdin-filename=menu.zos --check - <good.zos", 0, {"menu.zos.sarif"}},
  };
  const std::string warn = zolcProgram("warn.zos");
  for (const Case& c : cases) {
    TemporaryDirectory scratch;
    const fs::path directory = fs::path(scratch.path()) / "w";
    writeFile(directory / "good.zos", Scripts.at("good.zos"));
    writeFile(directory / "bad.zos", Scripts.at("bad.zos"));
    // In a subfolder, so that the place of the log shows whether it follows the program, the
    // source or the current folder.
    writeFile(directory / "sub/warn.zos", Scripts.at("warn.zos"));
    // The bytes zolc gives, for the row that runs cmp; a difference there makes the status
    // nonzero. Written before the snapshot, so it is not counted as new.
    writeFile(directory / "WARN.ZOX.want", warn);
    const auto before = filesUnder(directory);
    const ShellRun run = runIn(directory, c.command);
    EXPECT_EQ(run.status, c.status) << c.command;
    // The log takes the place of the text diagnostics.
    EXPECT_EQ(run.err, "") << c.command;
    std::set<std::string> written;
    for (const auto& [name, bytes] : filesUnder(directory)) {
      if (before.contains(name)) continue;
      written.insert(name);
      // Each JSON log names its own source.
      if (name.ends_with(".json")) {
        const std::string source = fs::path(name).filename().string();
        // The source name is the log name without its last extension: good.zos.json must mention
        // good.zos.
        EXPECT_NE(bytes.find(source.substr(0, source.rfind('.'))), std::string::npos) << name;
      }
    }
    EXPECT_EQ(written, c.written) << c.command;
  }
}

// -j compiles in parallel but says everything in the order of the sources,
// with the same status and the same programs as one after another.
TEST(ZolcGnuBinary, GivesTheSameRunWithJobs) {
  TemporaryDirectory scratch;
  const fs::path directory = fs::path(scratch.path()) / "w";
  std::string sources;
  // Gives 120 sources, and 121 with the missing one below. The number in front keeps the program
  // names apart; without it the run would be refused for writing one program twice.
  for (int i = 0; i < 40; ++i) {
    for (const auto& [name, text] : Scripts) {
      const std::string source = std::to_string(i) + name;
      writeFile(directory / "serial" / source, text);
      writeFile(directory / "parallel" / source, text);
      sources += " " + source;
    }
  }
  sources += " nosuch.zos";
  // With -v the consoles are part of the comparison as well. Both runs use names relative to their
  // own folder, so no path can make the texts differ.
  const ShellRun serial = runIn(directory / "serial", "$GNU -v" + sources);
  for (const std::string jobs : {"-j3", "-j0", "--jobs=64"}) {
    // Starts each run from sources alone; a program left by the run before could hide one that
    // this run failed to write.
    fs::remove_all(directory / "parallel");
    for (const auto& [name, bytes] : filesUnder(directory / "serial")) {
      // The serial folder holds programs by now. They end in .ZOX, so this test copies only the
      // sources.
      if (name.ends_with(".zos")) writeFile(directory / "parallel" / name, bytes);
    }
    const ShellRun parallel = runIn(directory / "parallel", "$GNU -v " + jobs + sources);
    EXPECT_EQ(parallel.status, serial.status) << jobs;
    // The bad scripts and the missing file make 1 the right status. Equality with the serial run
    // alone would also hold if both had been refused with 2.
    EXPECT_EQ(parallel.status, 1) << jobs;
    EXPECT_EQ(parallel.out, serial.out) << jobs;
    EXPECT_EQ(parallel.err, serial.err) << jobs;
    EXPECT_EQ(filesUnder(directory / "parallel"), filesUnder(directory / "serial")) << jobs;
  }
}

TEST(ZolcGnuBinary, RefusesWhatItCannotDo) {
  // The message is the part that differs; the program name before it and the hint after it are
  // added in the check.
  struct Case {
    std::string command;
    std::string message;
  };
  // The sources named here mostly exist and good compiles, so the refusal comes from the options.
  // An option that needs a value takes the next word even when it looks like an option: in -j -1
  // the -1 is the number of jobs.
  const std::vector<Case> cases = {
      {"$GNU", "no input files"},
      {"$GNU -o x.zox good bad", "-o names one file, but several sources were given"},
      {"$GNU - <good.zos", "'-' (standard input) needs --check or -o FILE"},
      {"$GNU --check - - <good.zos", "'-' (standard input) may be given only once"},
      {"$GNU --diagnostics-format=xml good", "unknown diagnostics format 'xml' (text, json, sarif, json-file or sarif-file)"},
      {"$GNU -fdiagnostics-format=sarif -o - good", "-o - and --diagnostics-format=sarif would both write to standard output"},
      {"$GNU -Wfrobnicate good", "unknown warning 'frobnicate' in '-Wfrobnicate'"},
      {"$GNU -Werror=frobnicate good", "unknown warning 'frobnicate' in '-Werror=frobnicate'"},
      // gcc's families take their word joined: this is no -Werror.
      {"$GNU -W error good", "unrecognized option '-W'"},
      {"$GNU -fdiagnostics-color=sometimes good", "unknown colour choice 'sometimes' (auto, always or never)"},
      {"$GNU -v -o - good", "-v (the console) needs standard output, which the program or the log takes"},
      {"$GNU --frobnicate good", "unrecognized option '--frobnicate'"},
      // getopt's own diagnoses, as it words them.
      {"$GNU good -o", "option requires an argument -- 'o'"},
      {"$GNU good --output", "option '--output' requires an argument"},
      {"$GNU --out=x good", "option '--out=x' is ambiguous; possibilities: '--output' '--output-dir'"},
      {"$GNU --quiet=1 good", "option '--quiet' doesn't allow an argument"},
      {"$GNU -fdiagnostics-format good", "unrecognized option '-fdiagnostics-format'"},
      {"$GNU -o \"\" good", "-o needs a file name"},
      {"$GNU -j x good", "-j needs a number of jobs, not 'x'"},
      {"$GNU -j -1 good", "-j needs a number of jobs, not '-1'"},
      {"$GNU good -j", "option requires an argument -- 'j'"},
      {"$GNU --output-dir= good", "--output-dir needs a folder name"},
  };
  for (const Case& c : cases) {
    TemporaryDirectory scratch;
    const fs::path directory = fs::path(scratch.path()) / "w";
    for (const auto& [name, text] : Scripts) writeFile(directory / name, text);
    const ShellRun run = runIn(directory, c.command);
    // Status 2 sets a refused command line apart from a failed compile, which gives 1.
    EXPECT_EQ(run.status, 2) << c.command;
    EXPECT_EQ(run.err, "zolc-gnu: " + c.message + "\nTry 'zolc-gnu --help' for more information.\n") << c.command;
    EXPECT_EQ(run.out, "") << c.command;
  }
}

TEST(ZolcGnuBinary, AnswersHelpAndVersionOnStandardOutput) {
  TemporaryDirectory scratch;
  const fs::path directory = fs::path(scratch.path()) / "w";
  // No source is written in this test, so the folder that runIn changes into has to be made here.
  fs::create_directories(directory);
  // Both spellings in one command: the second runs only if the first succeeded, and the text is
  // then expected twice.
  const ShellRun version = runIn(directory, "$GNU --version && $GNU -V");
  EXPECT_EQ(version.status, 0);
  const std::string text = "zolc-gnu (zolc) " ZOLC_VERSION
                           "\nCopyright (c) 2026 The zolc developers\n"
                           "License MIT: <https://opensource.org/licenses/MIT>.\n"
                           "This is free software: you are free to change and redistribute it.\n"
                           "There is NO WARRANTY, to the extent permitted by law.\n";
  EXPECT_EQ(version.out, text + text);
  // The missing source after -h must not matter: help is answered with status 0 and nothing on
  // standard error.
  const ShellRun help = runIn(directory, "$GNU --help && $GNU -h nosuch");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: zolc-gnu [OPTION]... FILE...\n")) << help.out;
  EXPECT_EQ(help.err, "");
}

// With -v each compile's console is shown, its control bytes escaped.
TEST(ZolcGnuBinary, ShowsTheConsoleWithControlBytesEscaped) {
  TemporaryDirectory scratch;
  const fs::path directory = fs::path(scratch.path()) / "w";
  // The missing closing quote makes the compiler quote the statement in its error, which brings
  // the escape byte into both the console and the diagnostic.
  writeFile(directory / "q.zos", "PRINT \"\x1b[2J\n");
  const ShellRun run = runIn(directory, "$GNU -v q.zos");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("Pass 1 ..."), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Closing quote not found (PRINT \"\\x1B[2J)"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  // The statement has 11 characters in the source and 14 once the escape byte is written out; the
  // marks cover the text as shown.
  EXPECT_EQ(run.err, "q.zos:1:1: error: Closing quote not found (PRINT \"\\x1B[2J) [Z3]\n"
                     "    1 | PRINT \"\\x1B[2J\n"
                     "      | ^~~~~~~~~~~~~~\n");
}

// Every case file and example compiled in one run gives zolc's program, byte
// for byte, or fails where zolc fails.
TEST(ZolcGnuBinary, WritesTheProgramsZolcWrites) {
  TemporaryDirectory scratch;
  const fs::path sources = fs::path(scratch.path()) / "src";
  std::vector<std::string> names;
  for (const char* folder : {"tests/cases", "examples", "tests/data"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(ZOLC_SOURCE_DIR) / folder)) {
      if (entry.path().extension() != ".zos") continue;
      // All sources end up in one folder, so the prefix keeps an example and a test of the same
      // name apart.
      const std::string name = std::string(folder == std::string("examples") ? "x_" : "t_") +
                               entry.path().filename().string();
      writeFile(sources / name, readFile(entry.path()));
      names.push_back(name);
    }
  }
  // Guards against a wrong source folder: with few or no names the loops below would pass without
  // comparing much.
  ASSERT_GT(names.size(), 40u);
  std::string zolcEach;
  // zolc compiles a copy in z, one source at a time, so its programs stay apart from those in g.
  // The semicolon lets the next source run after a failure, and the parentheses keep the cd from
  // lasting.
  for (const std::string& name : names) zolcEach += "mkdir -p z && cp " + name + " z/ && (cd z && $ZOLC " + name + " >/dev/null); ";
  runIn(sources, zolcEach + "true");
  std::string all;
  for (const std::string& name : names) all += " " + name;
  // --output-dir does not create its folder, so it must exist before the run.
  fs::create_directories(sources / "g");
  // The status is not checked, since some sources are meant to fail; which ones is compared below,
  // file by file.
  runIn(sources, "$GNU -q --output-dir g" + all);
  std::size_t programs = 0;
  for (const std::string& name : names) {
    std::string program = name.substr(0, name.find('.')) + ".ZOX";
    std::transform(program.begin(), program.end(), program.begin(), ::toupper);
    const bool byZolc = fs::exists(sources / "z" / program);
    EXPECT_EQ(fs::exists(sources / "g" / program), byZolc) << name;
    if (byZolc) {
      ++programs;
      EXPECT_EQ(readFile(sources / "g" / program), readFile(sources / "z" / program)) << name;
    }
  }
  // If both compilers failed on everything, each comparison above would still hold; this requires
  // that real programs were compared.
  EXPECT_GT(programs, 10u);
}

}  // namespace
}  // namespace zolc::gnu

#endif
