/*
 * Checks splitting and separator conversion as plain string work, then resolution against a real
 * directory tree. The fixture builds the tree and makes it the current directory, so the tables
 * can use short relative names; absolute names are checked beside them. The tree holds names that
 * differ only in case, so it needs a case-sensitive file system.
 */
#include "files/host_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/compile_harness.h"

namespace zolc {
namespace {

// Neither a colon nor a dot separates: "C:HELLO" starts at 0, and "SRC.V1\HELLO" at 7, just after
// the backslash.
TEST(HostPath, FileNamePartStartsAfterEitherSeparator) {
  struct Case {
    std::string_view name;
    std::size_t start;
  };
  const Case cases[] = {
      {"HELLO", 0},       {"SRC\\HELLO", 4},        {"a/b\\c", 4},  {"C:HELLO", 0},
      {"..\\SRC\\HELLO", 7}, {"SRC.V1\\HELLO", 7}, {"dir/", 4},    {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(fileNamePartStart(c.name), c.start) << c.name;
  EXPECT_EQ(toHostPath("..\\SRC\\HELLO.ZOS"), "../SRC/HELLO.ZOS");
  EXPECT_EQ(toHostPath("C:HELLO/x"), "C:HELLO/x");
}

// A scratch directory that is also the current directory while a test runs.
class HostPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the change, since TearDown has to restore this process-wide setting.
    previous = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    for (const char* name : {"hello.zos", "Sub/Menu.zos", "twin/hello.zos", "twin/Hello.zos", "C:DRIVE.ZOS",
                             "ro.zos", "out/hello.zox", "out/Twin.zox", "out/twin.zox", "sub.v1/menu.zos"}) {
      const std::filesystem::path path(name);
      // A top-level name has an empty parent path, which cannot be created.
      if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
      // The temporary stream closes at the end of the statement, so the file is complete before a
      // test looks at it.
      std::ofstream(path) << "X\r\n";
    }
    // Directories named like files show which functions accept a directory as a match.
    std::filesystem::create_directory("prog.zos");
    std::filesystem::create_directory("out/DIR.ZOX");
    ::chmod("ro.zos", 0444);
  }
  void TearDown() override {
    std::filesystem::current_path(previous);
  }
  testing::TemporaryDirectory scratch;
  // Initialized from scratch, so it must stay declared after it.
  const std::string directory = scratch.path();
  std::filesystem::path previous;
};

TEST_F(HostPathTest, ResolvesExactlyFirstThenIgnoringCase) {
  struct Case {
    std::string_view name;
    std::optional<std::string> path;
  };
  // "./HELLO.ZOS" keeps its "./" because "." is itself an exact entry, while "hello.zos/X" fails
  // because a file has no entries to search.
  const Case cases[] = {
      {"hello.zos", "hello.zos"},
      {"HELLO.ZOS", "hello.zos"},
      {"SUB/MENU.ZOS", "Sub/Menu.zos"},
      {"SUB\\MENU.ZOS", "Sub/Menu.zos"},
      {"sub//Menu.zos", "Sub/Menu.zos"},
      {"./HELLO.ZOS", "./hello.zos"},
      {"TWIN/HELLO.ZOS", "twin/Hello.zos"},  // the first of several in byte order
      {"twin/hello.zos", "twin/hello.zos"},  // an exact name wins
      {"c:drive.zos", "C:DRIVE.ZOS"},
      {"SUB.V1\\MENU.ZOS", "sub.v1/menu.zos"},
      {"PROG.ZOS", "prog.zos"},
      {"MISSING.ZOS", std::nullopt},
      {"SUB/NOPE.ZOS", std::nullopt},
      {"NODIR/HELLO.ZOS", std::nullopt},
      {"hello.zos/X", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(resolveExistingPath(c.name, Country()), c.path) << c.name;
  EXPECT_EQ(resolveExistingPath(directory + "/SUB/MENU.ZOS", Country()), directory + "/Sub/Menu.zos");
  // The root has no components, so the starting "/" is returned as it is.
  EXPECT_EQ(resolveExistingPath("/", Country()), "/");
}

TEST_F(HostPathTest, SourceExistsForFilesAndPatternsButNotDirectories) {
  struct Case {
    std::string_view name;
    bool exists;
  };
  const Case cases[] = {
      {"HELLO.ZOS", true},    {"hello.zos", true},     {"RO.ZOS", true},        {"SUB\\MENU.ZOS", true},
      {"PROG.ZOS", false},    {"MISSING.ZOS", false},  {"Sub", false},          {"*.ZOS", true},
      {"?ELLO.ZOS", true},    {"h*.z?s", true},        {"SUB/*", true},         {"PROG*", false},
      {"*.NONE", false},      {"NODIR/*.ZOS", false},  {"OUT/D*", false},       {"TWIN\\H?LLO.ZOS", true},
  };
  for (const Case& c : cases) EXPECT_EQ(sourceExists(c.name, Country()), c.exists) << c.name;
  EXPECT_TRUE(sourceExists(directory + "/HELLO.ZOS", Country()));
}

TEST_F(HostPathTest, ProgramFileReusesTheSpellingOfAnExistingEntry) {
  struct Case {
    std::string_view name;
    std::string path;
  };
  // "OUT/TWIN.ZOX" has no exact entry, and of the two candidates "Twin.zox" sorts first, as 'T' is
  // 0x54 and 't' 0x74. "SUB/MENU.ZOX" takes only the directory's spelling, since Menu.zos has
  // another extension.
  const Case cases[] = {
      {"OUT/HELLO.ZOX", "out/hello.zox"},
      {"OUT/TWIN.ZOX", "out/Twin.zox"},
      {"out\\twin.zox", "out/twin.zox"},
      {"OUT/NEW.ZOX", "out/NEW.ZOX"},
      {"SUB/MENU.ZOX", "Sub/MENU.ZOX"},
      {"NEW.ZOX", "NEW.ZOX"},
      {"OUT/DIR.ZOX", "out/DIR.ZOX"},
      {"NODIR/X.ZOX", "NODIR/X.ZOX"},
  };
  for (const Case& c : cases) EXPECT_EQ(programFileHostPath(c.name, Country()), c.path) << c.name;
  EXPECT_EQ(programFileHostPath(directory + "/OUT/HELLO.ZOX", Country()), directory + "/out/hello.zox");
}

}  // namespace
}  // namespace zolc
