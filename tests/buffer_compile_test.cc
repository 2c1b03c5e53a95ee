// A source compiled from memory gives what `zolc NAME` gives for the same
// bytes in a file: the same exit code, program bytes, console text of the
// passes and one value per reported diagnostic.
#include "driver/buffer_compile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/compile_harness.h"
#include "tests/support/test_files.h"

namespace zolc {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> sampleSources() {
  std::vector<std::string> sources;
  for (const fs::path& path : testing::sourcesIn({"examples", "tests/cases", "tests/data"})) {
    sources.push_back(testing::contents(path.string()));
  }
  // Failures of both passes, a warning, and a long line.
  sources.emplace_back("PRINT CHOICE\r\nGOTO NOWHERE\r\n");
  sources.emplace_back("BEEP 5\r\n");
  sources.emplace_back("INTEGER A\r\nA = " + std::string(3000, '1') + "\r\nPRINT B\r\n");
  return sources;
}

TEST(BufferCompile, AgreesWithTheFileCompile) {
  for (const std::string& source : sampleSources()) {
    const testing::CompileOutcome file = testing::compileText(source);
    const BufferCompileResult buffer = compileBuffer("TEST.ZOS", source);
    const std::string excerpt = source.substr(0, 60);
    EXPECT_EQ(buffer.exitCode, file.exitCode) << excerpt;
    EXPECT_EQ(buffer.program, file.program) << excerpt;
    EXPECT_NE(file.console.find(buffer.console), std::string::npos) << excerpt;
    // Every diagnostic shows up in the console as its message text.
    std::size_t from = 0;
    for (const Diagnostic& diagnostic : buffer.diagnostics) {
      const std::size_t at = buffer.console.find(diagnostic.text(), from);
      ASSERT_NE(at, std::string::npos) << excerpt << "\n" << diagnostic.text();
      from = at;
    }
    // Without the console the compile is the same, and only its text is missing.
    const BufferCompileResult quiet = compileBuffer("TEST.ZOS", source, Country(), /*keepConsole=*/false);
    EXPECT_EQ(quiet.exitCode, buffer.exitCode) << excerpt;
    EXPECT_EQ(quiet.program, buffer.program) << excerpt;
    EXPECT_TRUE(quiet.console.empty()) << excerpt;
    ASSERT_EQ(quiet.diagnostics.size(), buffer.diagnostics.size()) << excerpt;
    for (std::size_t i = 0; i < quiet.diagnostics.size(); ++i) {
      EXPECT_EQ(quiet.diagnostics[i].line, buffer.diagnostics[i].line) << excerpt;
      EXPECT_EQ(quiet.diagnostics[i].text(), buffer.diagnostics[i].text()) << excerpt;
      EXPECT_EQ(quiet.diagnostics[i].warning, buffer.diagnostics[i].warning) << excerpt;
    }
  }
}

TEST(BufferCompile, ReportsDiagnosticsAsValues) {
  const BufferCompileResult result = compileBuffer("TEST.ZOS", "BEEP 5\r\nPRINT CHOICE\r\n");
  EXPECT_EQ(result.exitCode, 4);
  EXPECT_FALSE(result.program.has_value());
  ASSERT_EQ(result.diagnostics.size(), 3u);
  EXPECT_EQ(result.diagnostics[0].line, 1);
  EXPECT_TRUE(result.diagnostics[0].warning);
  EXPECT_EQ(result.diagnostics[0].text(), "Too many arguments passed (BEEP:0:1)");
  EXPECT_EQ(result.diagnostics[1].line, 2);
  EXPECT_FALSE(result.diagnostics[1].warning);
  EXPECT_EQ(result.diagnostics[1].code, VariableNotFound);
  EXPECT_EQ(result.diagnostics[1].substitution, "CHOICE");
  EXPECT_TRUE(result.diagnostics[2].isSummary());
  EXPECT_EQ(result.diagnostics[2].line, NoLineNumber);
}

// Each compile runs in an environment of its own: a warning of one compile
// does not reach the exit code of the next, and the country settings given
// upper-case the text.
TEST(BufferCompile, EveryCompileHasItsOwnEnvironment) {
  EXPECT_EQ(compileBuffer("TEST.ZOS", "BEEP 5\r\n").exitCode, 1);
  const BufferCompileResult clean = compileBuffer("TEST.ZOS", "BEEP\r\n");
  EXPECT_EQ(clean.exitCode, 0);
  EXPECT_TRUE(clean.diagnostics.empty());

  Country keepsUpperHalf;
  keepsUpperHalf.applyIdentityUpperHalf();
  const std::string source = "LET x\x84 = 1\r\n";
  const BufferCompileResult builtIn = compileBuffer("TEST.ZOS", source);
  const BufferCompileResult kept = compileBuffer("TEST.ZOS", source, keepsUpperHalf);
  ASSERT_EQ(builtIn.diagnostics.size(), 2u);
  ASSERT_EQ(kept.diagnostics.size(), 2u);
  EXPECT_EQ(builtIn.diagnostics[0].substitution, "X\x8E");
  EXPECT_EQ(kept.diagnostics[0].substitution, "X\x84");
}

}  // namespace
}  // namespace zolc
