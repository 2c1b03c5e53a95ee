#include "zoxdump/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "driver/buffer_compile.h"
#include "zoxdump/program_decompiler.h"
#include "zoxdump/test_programs.h"

namespace zolc::zoxdump {
namespace {

using testing::Bytes;
using testing::sampleProgram;

class ZoxdumpCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    directory_ = std::filesystem::temp_directory_path() /
                 ("zoxdump-test-" + std::to_string(seed()) + "-" + std::to_string(seed()));
    std::filesystem::create_directory(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string write(const std::string& name, const Bytes& bytes) {
    const std::string path = (directory_ / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  int run(const std::vector<std::string>& arguments) {
    output_.clear();
    return runZoxdump(arguments, output_);
  }

  std::filesystem::path directory_;
  std::string output_;
};

TEST_F(ZoxdumpCommand, CheckPrintsOneLineAndTellsTheResultByExitCode) {
  const std::string good = write("GOOD.ZOX", sampleProgram().bytes());
  EXPECT_EQ(run({"--check", good}), ExitValid);
  EXPECT_EQ(output_, good + ": valid\n");

  testing::ProgramParts parts = sampleProgram();
  parts.code[16] = 57;
  const std::string bad = write("BAD.ZOX", parts.bytes());
  EXPECT_EQ(run({"--check", bad}), ExitInvalid);
  EXPECT_EQ(output_, bad + ": offset 171: jump target 57 is odd\n");
}

TEST_F(ZoxdumpCommand, ListingModes) {
  const std::string good = write("GOOD.ZOX", sampleProgram().bytes());
  EXPECT_EQ(run({good}), ExitValid);
  EXPECT_TRUE(output_.starts_with("header: ")) << output_;
  EXPECT_EQ(output_.find("; 8 1 0 4 0 0"), std::string::npos);

  EXPECT_EQ(run({"--words", good}), ExitValid);
  EXPECT_NE(output_.find("LET V1 = 1  ; 8 1 0 4 0 0\n"), std::string::npos);

  EXPECT_EQ(run({"--json", good}), ExitValid);
  EXPECT_TRUE(output_.starts_with("{\n")) << output_;
  EXPECT_EQ(run({"--words", "--json", "--", good}), ExitValid);
  EXPECT_TRUE(output_.starts_with("{\n"));

  Bytes cut = sampleProgram().bytes();
  cut.resize(30);
  EXPECT_EQ(run({write("CUT.ZOX", cut)}), ExitInvalid);
  EXPECT_NE(output_.find("  ! offset 30: file ends inside the header (48 bytes)\n"),
            std::string::npos);
}

TEST_F(ZoxdumpCommand, UsageErrorsAndUnreadableFiles) {
  const std::string good = write("GOOD.ZOX", sampleProgram().bytes());
  const std::vector<std::vector<std::string>> usageErrors = {
      {}, {"--check"}, {"--bogus", good}, {"-x", good}, {good, good}, {"--check", "--json", good},
      {"--check", "--words", good}, {"--source", "--check", good}, {"--source", "--json", good},
  };
  for (const auto& arguments : usageErrors) {
    EXPECT_EQ(run(arguments), ExitUsage) << ::testing::PrintToString(arguments);
    EXPECT_NE(output_.find("Usage: zoxdump"), std::string::npos);
  }
  EXPECT_EQ(run({"--check", (directory_ / "MISSING.ZOX").string()}), ExitUnreadable);
  EXPECT_NE(output_.find("cannot read"), std::string::npos);
  EXPECT_EQ(run({directory_.string()}), ExitUnreadable);
  EXPECT_EQ(output_, "zoxdump: cannot read " + directory_.string() + ": is a directory\n");

  EXPECT_EQ(run({"--help"}), ExitValid);
  EXPECT_TRUE(output_.starts_with("Usage: zoxdump")) << output_;
  EXPECT_EQ(run({"--version"}), ExitValid);
  EXPECT_TRUE(output_.starts_with("zoxdump ")) << output_;
}

TEST_F(ZoxdumpCommand, SourcePrintsTheScriptAndReportsOnStandardError) {
  const std::vector<std::uint8_t> program = *compileBuffer("T.ZOS", "PRINT 1\n").program;
  const std::string compiled = write("T.ZOX", Bytes(program.begin(), program.end()));
  std::string errors;
  output_.clear();
  EXPECT_EQ(runZoxdump({"--source", compiled}, output_, &errors), ExitValid);
  EXPECT_EQ(output_, "PRINT 1\r\n");
  EXPECT_EQ(errors, "");

  // Hand-written: no source gives it.
  const std::string sample = write("SAMPLE.ZOX", sampleProgram().bytes());
  output_.clear();
  EXPECT_EQ(runZoxdump({"--source", sample}, output_, &errors), ExitNotReproduced);
  EXPECT_FALSE(output_.empty());
  EXPECT_TRUE(errors.starts_with(sample + ": the source does not reproduce the file")) << errors;

  testing::ProgramParts parts = sampleProgram();
  parts.code[16] = 57;
  const std::string bad = write("BAD.ZOX", parts.bytes());
  output_.clear();
  errors.clear();
  EXPECT_EQ(runZoxdump({"--source", bad}, output_, &errors), ExitInvalid);
  EXPECT_EQ(output_, "");
  EXPECT_EQ(errors, bad + ": offset 171: jump target 57 is odd\n");
}

// The installed command: its exit codes, and a closed pipe not killing it.
TEST_F(ZoxdumpCommand, ExecutableExitCodes) {
  const std::string good = write("GOOD.ZOX", sampleProgram().bytes());
  testing::ProgramParts parts = sampleProgram();
  parts.records[1][11] = 0;
  const std::string bad = write("BAD.ZOX", parts.bytes());
  const std::string binary = ZOXDUMP_BINARY;
  const auto status = [&](const std::string& arguments) {
    const int result = std::system(("'" + binary + "' " + arguments + " >/dev/null").c_str());
    return WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  };
  EXPECT_EQ(status("--check '" + good + "'"), 0);
  EXPECT_EQ(status("--check '" + bad + "'"), 1);
  EXPECT_EQ(status("--source '" + bad + "' 2>/dev/null"), 1);
  EXPECT_EQ(status("--source '" + good + "' 2>/dev/null"), 4);  // hand-written
  EXPECT_EQ(status("--frobnicate"), 2);
  EXPECT_EQ(status("'" + (directory_ / "NONE.ZOX").string() + "'"), 3);
}

TEST_F(ZoxdumpCommand, ClosedOutputPipeKeepsTheExitCode) {
  // A listing far larger than a pipe holds, read only in part.
  testing::ProgramParts parts = sampleProgram();
  parts.code.assign(16382, 42);  // RETURN
  parts.code.push_back(1);
  const std::string big = write("BIG.ZOX", parts.bytes());
  const std::string command = "'" + std::string(ZOXDUMP_BINARY) + "' --words '" + big + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char start[16] = {};
  ASSERT_EQ(std::fread(start, 1, 7, pipe), 7u);
  EXPECT_EQ(std::string(start), "header:");
  const int result = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(result)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(result), 0);
}

}  // namespace
}  // namespace zolc::zoxdump
