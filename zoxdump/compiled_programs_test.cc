// Every program the compiler writes for the shipped examples and the case
// files passes the check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/compile_harness.h"
#include "tests/support/test_files.h"
#include "program/program_checker.h"

namespace zolc::zoxdump {

using namespace program;
namespace {

std::vector<std::filesystem::path> sources() { return zolc::testing::sourcesIn({"examples", "tests/cases"}); }

TEST(ZoxdumpCompiledPrograms, EveryWrittenProgramPassesTheCheck) {
  int written = 0;
  for (const std::filesystem::path& path : sources()) {
    // Binary mode hands the compiler the file's bytes unchanged, line endings included.
    std::ifstream file(path, std::ios::binary);
    // Braces matter: with parentheses this would declare a function.
    const std::string source{std::istreambuf_iterator<char>(file),
                             std::istreambuf_iterator<char>()};
    const ::zolc::testing::CompileOutcome outcome = ::zolc::testing::compileText(source);
    // A source that yields no program is skipped, not failed.
    if (!outcome.program) continue;
    ++written;
    // EXPECT lets the remaining files run after a mismatch.
    EXPECT_EQ(checkProgramBytes(*outcome.program), std::nullopt) << path.filename();
  }
  // Otherwise the test would pass with no sources found or none compiled.
  EXPECT_GT(written, 0);
}

}  // namespace
}  // namespace zolc::zoxdump
