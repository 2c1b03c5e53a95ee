// Every program the compiler writes for the shipped examples and the case
// files passes the check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/compile_harness.h"
#include "program/program_checker.h"

namespace zolc::zoxdump {
namespace {

std::vector<std::filesystem::path> sources() {
  std::vector<std::filesystem::path> paths;
  for (const char* folder : {"examples", "tests/cases"}) {
    const std::filesystem::path directory = std::filesystem::path(ZOLC_SOURCE_DIR) / folder;
    if (!std::filesystem::is_directory(directory)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (entry.path().extension() == ".zos") paths.push_back(entry.path());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(ZoxdumpCompiledPrograms, EveryWrittenProgramPassesTheCheck) {
  int written = 0;
  for (const std::filesystem::path& path : sources()) {
    std::ifstream file(path, std::ios::binary);
    const std::string source{std::istreambuf_iterator<char>(file),
                             std::istreambuf_iterator<char>()};
    const ::zolc::testing::CompileOutcome outcome = ::zolc::testing::compileText(source);
    if (!outcome.program) continue;
    ++written;
    EXPECT_EQ(checkProgramBytes(*outcome.program), std::nullopt) << path.filename();
  }
  EXPECT_GT(written, 0);
}

}  // namespace
}  // namespace zolc::zoxdump
