// zolc-fmt as a user, a hook or a build runs it: standard input, --check,
// --diff, --in-place, .editorconfig and the exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/compile_harness.h"

#if defined(ZOLC_FMT_BINARY) && defined(ZOLC_GNU_BINARY)

namespace zolc::fmt {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR and LF as they are on disk, which the comparisons with Tidy and Untidy rely
// on.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the file is complete before a
// command reads it.
void writeFile(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

struct ShellRun {
  int status;
  std::string out;
  std::string err;
};

// Runs `sh -c command` in directory with $FMT naming the binary; the
// outputs land beside the directory. $GNU names zolc-gnu.
ShellRun runIn(const fs::path& directory, const std::string& command) {
  // Outside the folder, so that a listing of it in a test shows just what the command left there.
  const std::string log = directory.string() + ".log";
  // The command stands inside single quotes and so may not contain one itself. LC_ALL=C fixes the
  // language of the error texts; a command can set another locale within.
  const std::string line = "cd '" + directory.string() + "' && FMT='" ZOLC_FMT_BINARY "' GNU='" ZOLC_GNU_BINARY
                           "' LC_ALL=C sh -c '" +
                           command + "' >'" + log + ".out' 2>'" + log + ".err'; echo $? >'" + log + ".rc'";
  // The line ends with echo, so system gives 0 even when the command fails; the command's own
  // status is read from the .rc file.
  EXPECT_EQ(std::system(line.c_str()), 0);
  return ShellRun{std::atoi(readFile(log + ".rc").c_str()), readFile(log + ".out"), readFile(log + ".err")};
}

constexpr std::string_view Untidy = "beep\r\nprintln  1,2\r\n";
constexpr std::string_view Tidy = "BEEP\r\nPRINTLN 1, 2\r\n";

class ZolcFmtBinary : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so a file rewritten by one test does not reach the
  // next.
  void SetUp() override {
    writeFile(folder() / "untidy.zos", Untidy);
    writeFile(folder() / "tidy.zos", Tidy);
  }
  fs::path folder() const { return directory_.path(); }
  ShellRun run(const std::string& command) const { return runIn(folder(), command); }

 private:
  testing::TemporaryDirectory directory_;
};

TEST_F(ZolcFmtBinary, StandardInputToStandardOutput) {
  for (const std::string command : {"$FMT < untidy.zos", "$FMT - < untidy.zos", "cat untidy.zos | $FMT"}) {
    const ShellRun result = run(command);
    EXPECT_EQ(result.status, 0) << command;
    EXPECT_EQ(result.out, Tidy) << command;
    EXPECT_EQ(result.err, "") << command;
  }
}

TEST_F(ZolcFmtBinary, CheckListsTheFilesThatWouldChangeAndWritesNothing) {
  // tidy.zos is given first and must not be listed; one file to change is enough for status 1.
  const ShellRun changes = run("$FMT --check tidy.zos untidy.zos");
  EXPECT_EQ(changes.status, 1);
  EXPECT_EQ(changes.out, "untidy.zos\n");
  EXPECT_EQ(readFile(folder() / "untidy.zos"), Untidy);
  const ShellRun clean = run("$FMT --check tidy.zos");
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "");
}

TEST_F(ZolcFmtBinary, DiffIsUnifiedAndAppliesWithPatch) {
  const ShellRun diff = run("$FMT --diff untidy.zos");
  EXPECT_EQ(diff.status, 0);
  // Both lines change, so the two removals stand before the two additions, and each CR stays in
  // front of its LF.
  EXPECT_EQ(diff.out,
            "--- untidy.zos\toriginal\n+++ untidy.zos\tformatted\n@@ -1,2 +1,2 @@\n-beep\r\n-println  1,2\r\n"
            "+BEEP\r\n+PRINTLN 1, 2\r\n");
  EXPECT_EQ(run("$FMT --diff tidy.zos").out, "");
  EXPECT_EQ(run("$FMT --check --diff untidy.zos").status, 1);
  if (std::system("command -v patch >/dev/null 2>&1") == 0) {
    EXPECT_EQ(run("$FMT --diff untidy.zos | patch -s untidy.zos").status, 0);
    EXPECT_EQ(readFile(folder() / "untidy.zos"), Tidy);
  }
}

TEST_F(ZolcFmtBinary, InPlaceKeepsTheModeAndLeavesAnUnchangedFileAlone) {
  // 0640 is unlike the mode new files usually get, so a rewrite that forgot the mode would show.
  ASSERT_EQ(::chmod((folder() / "untidy.zos").c_str(), 0640), 0);
  struct stat before {};
  ASSERT_EQ(::stat((folder() / "tidy.zos").c_str(), &before), 0);
  const ShellRun result = run("$FMT -i untidy.zos tidy.zos");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(folder() / "untidy.zos"), Tidy);
  struct stat rewritten {};
  ASSERT_EQ(::stat((folder() / "untidy.zos").c_str(), &rewritten), 0);
  // The mask takes off the file type bits that st_mode also holds.
  EXPECT_EQ(rewritten.st_mode & 07777, 0640u);
  struct stat after {};
  ASSERT_EQ(::stat((folder() / "tidy.zos").c_str(), &after), 0);
  // Not rewritten: the same inode, untouched since.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(run("ls -a").out, ".\n..\ntidy.zos\nuntidy.zos\n");
}

TEST_F(ZolcFmtBinary, EditorConfigAppliesAndTheCommandLineWins) {
  fs::create_directories(folder() / "scripts" / "deep");
  // root = true also keeps an .editorconfig above the temporary folder from changing the result.
  writeFile(folder() / ".editorconfig", "root = true\n[*.zos]\nend_of_line = lf\nindent_style = tab\n");
  writeFile(folder() / "scripts" / ".editorconfig", "[deep/*.{zos,ZOS}]\nend_of_line = crlf\n");
  writeFile(folder() / "scripts" / "deep" / "a.zos", "beep\nbeep\n");
  writeFile(folder() / "scripts" / "b.zos", "beep\r\nbeep\r\n");
  // The nearer file's crlf beats the lf from above; b.zos is outside deep/ and gets the lf, until
  // the option overrides it.
  EXPECT_EQ(run("$FMT scripts/deep/a.zos").out, "BEEP\r\nBEEP\r\n");
  EXPECT_EQ(run("$FMT scripts/b.zos").out, "BEEP\nBEEP\n");
  EXPECT_EQ(run("$FMT --line-ends=crlf scripts/b.zos").out, "BEEP\r\nBEEP\r\n");
  // Standard input has no path, so no .editorconfig.
  EXPECT_EQ(run("$FMT < scripts/b.zos").out, "BEEP\r\nBEEP\r\n");
}

TEST_F(ZolcFmtBinary, ExitStatuses) {
  // The open parenthesis keeps it from compiling: an error with --strict, status 0 and no message
  // without.
  writeFile(folder() / "broken.zos", "beep\nx = (1\n");
  struct Case {
    const char* command;
    int status;
    const char* err;
  };
  // In the last row missing.zos cannot be read and untidy.zos could at most give 1, so the higher
  // 3 is expected.
  const Case cases[] = {
      {"$FMT --strict broken.zos", 1, "zolc-fmt: broken.zos: not formatted: it does not compile\n"},
      {"$FMT broken.zos", 0, ""},
      {"$FMT missing.zos", 3, "zolc-fmt: cannot read missing.zos: No such file or directory\n"},
      {"$FMT .", 3, "zolc-fmt: cannot read .: Is a directory\n"},
      {"$FMT --indent=17 tidy.zos", 2,
       "zolc-fmt: invalid indentation width '17' (0 to 16)\nTry 'zolc-fmt --help' for more information.\n"},
      {"$FMT --check -i tidy.zos", 2,
       "zolc-fmt: --check and --in-place exclude each other\nTry 'zolc-fmt --help' for more information.\n"},
      {"$FMT -i < tidy.zos", 2,
       "zolc-fmt: --in-place rewrites files; standard input has none\nTry 'zolc-fmt --help' for more information.\n"},
      {"$FMT --line-ends=cr tidy.zos", 2,
       "zolc-fmt: unknown line end 'cr' (lf or crlf)\nTry 'zolc-fmt --help' for more information.\n"},
      {"$FMT missing.zos --check untidy.zos", 3, "zolc-fmt: cannot read missing.zos: No such file or directory\n"},
  };
  for (const Case& expected : cases) {
    const ShellRun result = run(expected.command);
    EXPECT_EQ(result.status, expected.status) << expected.command;
    EXPECT_EQ(result.err, expected.err) << expected.command;
  }
  // The source still goes to standard output unchanged, so a pipe does not lose the script.
  EXPECT_EQ(run("$FMT --strict broken.zos").out, "beep\nx = (1\n");
  EXPECT_EQ(run("$FMT --help").out.substr(0, 38), "Usage: zolc-fmt [OPTION]... [FILE]...\n");
}

// The proof compiles with the country of the locale, as zolc and zolc-gnu do:
// the formatted text gives their program in each.
TEST_F(ZolcFmtBinary, TheProofHoldsInTheLocaleItRunsIn) {
  // The byte E4 in front of a quote is not valid UTF-8, so the first locale meets a text it cannot
  // decode as its own; the date is written with dots.
  writeFile(folder() / "country.zos",
            "date  d\r\nd=\"31.12.1999\"\r\nstring  n\r\nn=\"\xE4\"+\"b\"\r\nprintln  d,n,\"\xE4x\"\r\n");
  for (const std::string locale : {"de_DE.UTF-8", "en_US.ISO-8859-1", "C"}) {
    const std::string in = "LC_ALL=" + locale + " ";
    // Compiles the script and its formatted text in the same locale; the status is that of cmp, 0
    // only for equal program files.
    const ShellRun result = run(in + "$FMT country.zos > tidy-" + locale + ".zos && " + in + "$GNU -o a.zox country.zos; " +
                                in + "$GNU -o b.zox tidy-" + locale + ".zos; cmp a.zox b.zox");
    EXPECT_EQ(result.status, 0) << locale << result.err;
    // Shows that the text was really reformatted, since equal programs alone would also come from
    // an unchanged copy.
    EXPECT_EQ(readFile(folder() / ("tidy-" + locale + ".zos")).substr(0, 10), "DATE d\r\nd ") << locale;
  }
}

TEST_F(ZolcFmtBinary, TheShippedExamplesAreFormatted) {
  // The inner shell expands the pattern; a failure prints the files listed by --check.
  const ShellRun result = run("$FMT --check " ZOLC_SOURCE_DIR "/examples/*.zos");
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.out, "");
}

TEST_F(ZolcFmtBinary, VerboseNamesTheLinesKeptAsWritten) {
  // Grows by two characters at a time from 9 to 2041; a blank after each of the 1016 commas would
  // make it 3057.
  std::string line = "PRINTLN 1";
  while (line.size() < 2040) line += ",1";
  writeFile(folder() / "long.zos", "beep\n" + line + "\n");
  const ShellRun result = run("$FMT -v long.zos");
  EXPECT_EQ(result.status, 0);
  // The line kept as written does not stop the rest: beep is still formatted.
  EXPECT_EQ(result.out, "BEEP\n" + line + "\n");
  EXPECT_EQ(result.err.substr(0, 34), "long.zos:2: kept as written: forma");
}

}  // namespace
}  // namespace zolc::fmt

#endif
