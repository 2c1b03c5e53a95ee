/*
 * Tests the command in two ways. The first tests call runZoxdump inside the test process and look
 * at the text in captured streams; the later ones start the built program through a shell, to see
 * real redirections, pipes and exit statuses. The fixture gives each test its own folder of sample
 * files and removes it afterwards. The invalid sample is the valid one with a single code word
 * changed, and the expected problem texts all describe that change.
 */
#include "zoxdump/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "driver/buffer_compile.h"
#include "zoxdump/test_programs.h"

namespace zolc::zoxdump {
namespace {

using testing::Bytes;
using testing::sampleProgram;

// Both streams kept in strings.
class CapturedStreams final : public CommandStreams {
 public:
  // Text is appended, so a run that writes in several pieces is seen as one string; it stays until
  // clear is called.
  void out(std::string_view text) override { out_ += text; }
  void err(std::string_view text) override { err_ += text; }
  const std::string& outText() const { return out_; }
  const std::string& errText() const { return err_; }
  void clear() { out_.clear(), err_.clear(); }

 private:
  std::string out_;
  std::string err_;
};


// A folder with a valid program GOOD.ZOX, an invalid one BAD.ZOX (an odd jump
// target), a folder DIR, and no MISSING.ZOX.
class ZoxdumpCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two random numbers in the name keep test processes that run side by side out of each other's
    // folders.
    std::random_device seed;
    directory_ = std::filesystem::temp_directory_path() /
                 ("zoxdump-test-" + std::to_string(seed()) + "-" + std::to_string(seed()));
    std::filesystem::create_directory(directory_);
    write("GOOD.ZOX", sampleProgram().bytes());
    testing::ProgramParts parts = sampleProgram();
    // 57 is odd, which the checker refuses as a jump target. The offset 171 in the expected texts
    // depends on this index and on the layout of sampleProgram, so a change to either means new
    // expected texts.
    parts.code[16] = 57;
    write("BAD.ZOX", parts.bytes());
    std::filesystem::create_directory(directory_ / "DIR");
  }
  // Also takes away what the tests add themselves, such as COMPILED.ZOX, BIG.ZOX, out and err.
  void TearDown() override { std::filesystem::remove_all(directory_); }

  // The stream is a temporary that is flushed and closed at the end of its statement, so the bytes
  // are in the file before the path is returned and a run can open it. Binary mode keeps them
  // unchanged.
  std::string write(const std::string& name, const Bytes& bytes) {
    const std::string path = (directory_ / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // A file that does not exist reads as an empty string. The /dev/full cases rely on this, since
  // they leave no out file behind.
  std::string read(const std::string& name) const {
    std::ifstream file(directory_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  // Runs zoxdump in-process, in the folder.
  int run(const std::vector<std::string>& arguments) {
    // Without this the checks would also see the text of the run before, as a test calls run
    // several times.
    streams_.clear();
    std::vector<std::string> paths;
    for (const std::string& argument : arguments) {
      // Only arguments that end in .ZOX get the folder put in front; options pass as written. The
      // names in the output are therefore full paths, which the tests build in the same way.
      paths.push_back(argument.ends_with(".ZOX") ? (directory_ / argument).string() : argument);
    }
    return runZoxdump(paths, streams_);
  }

  std::filesystem::path directory_;
  CapturedStreams streams_;
};

// The verdict on a bad file is a result and not an error message, so it is expected on standard
// output together with exit code 1.
TEST_F(ZoxdumpCommand, CheckPrintsOneLineAndTellsTheResultByExitCode) {
  EXPECT_EQ(run({"--check", "GOOD.ZOX"}), ExitValid);
  EXPECT_EQ(streams_.outText(), (directory_ / "GOOD.ZOX").string() + ": valid\n");
  EXPECT_EQ(run({"--check", "BAD.ZOX"}), ExitInvalid);
  EXPECT_EQ(streams_.outText(), (directory_ / "BAD.ZOX").string() + ": offset 171: jump target 57 is odd\n");
  // Covers the BAD.ZOX run only, because run cleared the streams before it.
  EXPECT_EQ(streams_.errText(), "");
}

// Goes through the text listing, the listing with raw words, the spellings of the JSON mode and
// the listing of an invalid file.
TEST_F(ZoxdumpCommand, ListingModes) {
  EXPECT_EQ(run({"GOOD.ZOX"}), ExitValid);
  EXPECT_TRUE(streams_.outText().starts_with("header: ")) << streams_.outText();
  // These are the raw words of the first LET statement. They must be absent here and present in
  // the next run, so the pair shows that --words makes the difference.
  EXPECT_EQ(streams_.outText().find("; 8 1 0 4 0 0"), std::string::npos);

  EXPECT_EQ(run({"--words", "GOOD.ZOX"}), ExitValid);
  EXPECT_NE(streams_.outText().find("LET V1 = 1  ; 8 1 0 4 0 0\n"), std::string::npos);

  // Four spellings must give the same start of output. The last one bundles two short options,
  // which also shows that --words is accepted with JSON, and ends the options with "--".
  for (const std::vector<std::string>& json :
       {std::vector<std::string>{"--json", "GOOD.ZOX"}, {"--format=json", "GOOD.ZOX"},
        {"--format", "json", "GOOD.ZOX"}, {"-wj", "--", "GOOD.ZOX"}}) {
    EXPECT_EQ(run(json), ExitValid) << ::testing::PrintToString(json);
    EXPECT_TRUE(streams_.outText().starts_with("{\n  \"formatVersion\": 1,\n")) << streams_.outText();
  }
  // An invalid file is still listed, with its problem on a line of its own; only the exit code and
  // that line tell it from a good one.
  EXPECT_EQ(run({"--format=text", "BAD.ZOX"}), ExitInvalid);
  EXPECT_NE(streams_.outText().find("  ! offset 171: jump target 57 is odd\n"), std::string::npos);
}

// The installed program: what goes to which stream, and the exit codes.
TEST_F(ZoxdumpCommand, ExecutableStreamsAndExitCodes) {
  // Only a program the compiler wrote can be expected to come back as source with exit code 0. The
  // hand-made GOOD.ZOX is valid but no source reproduces it, so it serves for exit code 4.
  const std::vector<std::uint8_t> compiled = *compileBuffer("T.ZOS", "PRINT 1\n").program;
  write("COMPILED.ZOX", Bytes(compiled.begin(), compiled.end()));
  // Only the first line of the help text, so the help cases compare it as a prefix.
  const std::string usage = "Usage: zoxdump [--words] [--format=text|json] FILE\n";
  const std::string tryHelp = "Try 'zoxdump --help' for more information.\n";
  // The arguments are a piece of shell text, so a case can bring its own input redirection, as in
  // "--check - <GOOD.ZOX".
  struct Case {
    std::string arguments;   // as the shell reads them, in the folder
    std::string stdoutTo;    // "" for a file the test reads, or a device
    int exitCode;
    std::string out;         // standard output, or its start when outIsPrefix
    bool outIsPrefix;
    std::string err;         // standard error, or its start when errIsPrefix
    bool errIsPrefix;
  };
  // Names appear without a folder because each command changes into it first. An empty expected
  // text marked as a prefix matches any output: "-s GOOD.ZOX" checks the exit code and the start
  // of the message, not the source. In the case with four files the single codes are 0, 3, 1 and
  // 3, so the run ends with 3, and BAD.ZOX is still checked after the missing file.
  const std::vector<Case> cases = {
      {"--check GOOD.ZOX", "", 0, "GOOD.ZOX: valid\n", false, "", false},
      {"--check GOOD.ZOX BAD.ZOX", "", 1, "GOOD.ZOX: valid\nBAD.ZOX: offset 171: jump target 57 is odd\n",
       false, "", false},
      // Several files: one line each, messages on standard error, the highest exit code.
      {"--check GOOD.ZOX MISSING.ZOX BAD.ZOX DIR", "", 3,
       "GOOD.ZOX: valid\nBAD.ZOX: offset 171: jump target 57 is odd\n", false,
       "zoxdump: cannot read MISSING.ZOX: No such file or directory\n"
       "zoxdump: cannot read DIR: Is a directory\n",
       false},
      {"-c -- --json", "", 3, "", false, "zoxdump: cannot read --json: No such file or directory\n", false},
      {"GOOD.ZOX", "", 0, "header: ", true, "", false},
      {"BAD.ZOX", "", 1, "header: ", true, "", false},
      {"MISSING.ZOX", "", 3, "", false, "zoxdump: cannot read MISSING.ZOX: No such file or directory\n",
       false},
      {"--json GOOD.ZOX", "", 0, "{\n  \"formatVersion\": 1,\n", true, "", false},
      // A source on standard output; what it does not reproduce on standard error.
      {"--source COMPILED.ZOX", "", 0, "PRINT 1\r\n", false, "", false},
      {"-s GOOD.ZOX", "", 4, "", true, "GOOD.ZOX: the source does not reproduce the file", true},
      {"--source BAD.ZOX", "", 1, "", false, "BAD.ZOX: offset 171: jump target 57 is odd\n", false},
      {"-h", "", 0, usage, true, "", false},
      {"--help", "", 0, usage, true, "", false},
      {"-V", "", 0, "zoxdump (zolc) " ZOLC_VERSION "\nCopyright (c) 2026 The zolc developers\n", true, "", false},
      {"--version", "", 0, "zoxdump (zolc) " ZOLC_VERSION "\n", true, "", false},
      // Usage errors: nothing on standard output, the reason on standard error
      // (getopt's own for the options it reads), then where help is.
      {"", "", 2, "", false, "zoxdump: no file given\n" + tryHelp, false},
      {"--frobnicate GOOD.ZOX", "", 2, "", false, "zoxdump: unrecognized option '--frobnicate'\n" + tryHelp, false},
      {"-x GOOD.ZOX", "", 2, "", false, "zoxdump: invalid option -- 'x'\n" + tryHelp, false},
      {"--json=yes GOOD.ZOX", "", 2, "", false, "zoxdump: option '--json' doesn't allow an argument\n" + tryHelp,
       false},
      {"GOOD.ZOX --format", "", 2, "", false, "zoxdump: option '--format' requires an argument\n" + tryHelp, false},
      {"--format=xml GOOD.ZOX", "", 2, "", false, "zoxdump: unknown format 'xml' (text or json)\n" + tryHelp,
       false},
      {"GOOD.ZOX BAD.ZOX", "", 2, "", false, "zoxdump: a listing shows one file; --check takes several\n",
       true},
      {"--check --json GOOD.ZOX", "", 2, "", false, "zoxdump: --check and --json exclude each other\n", true},
      {"--check --words GOOD.ZOX", "", 2, "", false,
       "zoxdump: --check lists nothing; it cannot be combined with --words\n", true},
      {"--source --check GOOD.ZOX", "", 2, "", false, "zoxdump: --source and --check exclude each other\n",
       true},
      {"--source --words GOOD.ZOX", "", 2, "", false,
       "zoxdump: --source prints a source only; it cannot be combined with --words\n", true},
      {"--check - - <GOOD.ZOX", "", 2, "", false, "zoxdump: '-' (standard input) may be given only once\n", true},
      // Standard input, from a file or a pipe.
      {"--check - <GOOD.ZOX", "", 0, "-: valid\n", false, "", false},
      {"--check - GOOD.ZOX <BAD.ZOX", "", 1, "-: offset 171: jump target 57 is odd\nGOOD.ZOX: valid\n", false, "",
       false},
      {"- <DIR", "", 3, "", false, "zoxdump: cannot read -: Is a directory\n", false},
      // A full disk under standard output is a failure of its own.
      {"--json GOOD.ZOX", "/dev/full", 3, "", false,
       "zoxdump: write error: No space left on device\n", false},
      {"--check GOOD.ZOX", "/dev/full", 3, "", false,
       "zoxdump: write error: No space left on device\n", false},
      {"--help", "/dev/full", 3, "", false, "zoxdump: write error: No space left on device\n",
       false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE("zoxdump " + test.arguments + (test.stdoutTo.empty() ? "" : " >" + test.stdoutTo));
    // A case that writes to a device creates no out file, so one left by the case before would be
    // compared in its place. The err file needs no such step, as each command writes it anew.
    std::filesystem::remove(directory_ / "out");
    // The paths are quoted against spaces, but the arguments are not, so that the shell splits
    // them and carries out their redirections.
    const std::string command = "cd '" + directory_.string() + "' && '" + ZOXDUMP_BINARY + "' " +
                                test.arguments + " >" + (test.stdoutTo.empty() ? "out" : test.stdoutTo) +
                                " 2>err";
    const int status = std::system(command.c_str());
    // The value from system is a wait status, and WEXITSTATUS has a meaning only after a normal
    // exit. The shell passes on the exit code of zoxdump, its last command.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), test.exitCode);
    const std::string out = read("out");
    const std::string err = read("err");
    if (test.outIsPrefix) {
      EXPECT_TRUE(out.starts_with(test.out)) << out;
    } else {
      EXPECT_EQ(out, test.out);
    }
    if (test.errIsPrefix) {
      EXPECT_TRUE(err.starts_with(test.err)) << err;
    } else {
      EXPECT_EQ(err, test.err);
    }
  }
}

// A reader that leaves early is no failure of the listing: the program must neither die from the
// broken pipe nor report a write error, and must still return the verdict on the file.
TEST_F(ZoxdumpCommand, ClosedOutputPipeKeepsTheExitCode) {
  // A listing far larger than a pipe holds, read only in part.
  testing::ProgramParts parts = sampleProgram();
  // Together with the word added next this makes 16383 code words, and --words lengthens the
  // listing further, so the program is still writing when the pipe is closed.
  parts.code.assign(16382, 42);  // RETURN
  parts.code.push_back(1);
  const std::string big = write("BIG.ZOX", parts.bytes());
  const std::string command = std::string("'").append(ZOXDUMP_BINARY).append("' --words '").append(big) + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char start[16] = {};
  // Reading 7 bytes waits until the listing has begun, so the pipe is not closed before the first
  // output. The array is zeroed and longer than that, which leaves a null after "header:" for the
  // string made from it.
  ASSERT_EQ(std::fread(start, 1, 7, pipe), 7u);
  EXPECT_EQ(std::string(start), "header:");
  // Closes the reading end first and then waits for the program, whose next write meets a broken
  // pipe. By default that raises SIGPIPE and ends the process. If a shell stands between, it
  // reports such a death as an exit status above 128, which the last check catches.
  const int result = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(result)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(result), 0);
}

}  // namespace
}  // namespace zolc::zoxdump
