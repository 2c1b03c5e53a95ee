/*
 * Runs ProgramOutput against real files in a scratch directory, through successful commits,
 * refused targets, abandoned output and a write that fails midway. Each test ends by comparing
 * file contents and the directory's full list of names, so a leftover temporary file shows up as
 * an extra entry whatever it is called. GoogleTest builds a new fixture for each test, so no files
 * carry over between them. The umask, the file size limit and signal dispositions belong to the
 * whole process, so code that changes them has to put them back.
 */
#include "files/program_output.h"

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/support/compile_harness.h"

namespace zolc {
namespace {

class ProgramOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target = directory + "/HELLO.ZOX";
  }

  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order; sorting lets callers compare against a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }
  static mode_t permissions(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky
    // bits.
    return status.st_mode & 07777;
  }
  static mode_t currentUmask() {
    // umask can only be read by setting it, so the mask is briefly 0 for the whole process until
    // the second call restores it.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
  }

  // Must stay declared before directory, whose initializer calls scratch.path(); members are
  // initialized in declaration order.
  testing::TemporaryDirectory scratch;
  const std::string directory = scratch.path();
  std::string target;
};

TEST_F(ProgramOutputTest, CommitPutsEveryByteInPlace) {
  ProgramOutput output;
  ASSERT_TRUE(output.create(target));
  EXPECT_TRUE(output.write("KPL", 3));
  // -2 is 0xFFFE and is expected low byte first, as FE FF; 0x1234 likewise becomes 34 12. With the
  // three letters that makes 7 bytes.
  EXPECT_TRUE(output.writeWord(-2));
  EXPECT_TRUE(output.writeWord(0x1234));
  EXPECT_TRUE(output.write("", 0));
  EXPECT_FALSE(std::filesystem::exists(target));  // nothing shows before the commit
  ASSERT_TRUE(output.commit());
  EXPECT_EQ(contents(target), std::string("KPL\xFE\xFF\x34\x12", 7));
  // A new target gets ordinary creation permissions: with a umask of 022, 0666 becomes 0644.
  EXPECT_EQ(permissions(target), 0666 & ~currentUmask());
  EXPECT_EQ(entries(), std::vector<std::string>{"HELLO.ZOX"});
}

TEST_F(ProgramOutputTest, ReplacesAWritableProgram) {
  writeFile(target, "OLD PROGRAM");
  ProgramOutput output;
  ASSERT_TRUE(output.create(target));
  output.write("NEW", 3);
  ASSERT_TRUE(output.commit());
  EXPECT_EQ(contents(target), "NEW");
  EXPECT_EQ(entries(), std::vector<std::string>{"HELLO.ZOX"});
}

TEST_F(ProgramOutputTest, RefusesADirectoryAndAReadOnlyFile) {
  std::filesystem::create_directory(directory + "/DIR.ZOX");
  writeFile(directory + "/RO.ZOX", "GOOD OLD");
  ::chmod((directory + "/RO.ZOX").c_str(), 0444);
  // One object takes all three refusals, so each errorNumber check also shows that the latest
  // failure replaces the one before.
  ProgramOutput output;
  EXPECT_FALSE(output.create(directory + "/DIR.ZOX"));
  EXPECT_EQ(output.errorNumber(), EISDIR);
  EXPECT_FALSE(output.create(directory + "/RO.ZOX"));
  EXPECT_EQ(output.errorNumber(), EACCES);
  EXPECT_FALSE(output.create(directory + "/NODIR/X.ZOX"));
  EXPECT_EQ(output.errorNumber(), ENOENT);
  EXPECT_FALSE(output.write("X", 1));
  EXPECT_FALSE(output.commit());
  EXPECT_TRUE(std::filesystem::is_directory(directory + "/DIR.ZOX"));
  EXPECT_EQ(contents(directory + "/RO.ZOX"), "GOOD OLD");
  EXPECT_EQ(permissions(directory + "/RO.ZOX"), 0444u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"DIR.ZOX", "RO.ZOX"}));
}

TEST_F(ProgramOutputTest, UncommittedOutputLeavesNothing) {
  writeFile(target, "GOOD OLD");
  {
    ProgramOutput output;
    ASSERT_TRUE(output.create(target));
    // No commit follows; the closing brace runs the destructor, which has to discard the file.
    output.write("PARTIAL", 7);
  }
  {
    ProgramOutput output;
    ASSERT_TRUE(output.create(directory + "/NEW.ZOX"));
    output.write("PARTIAL", 7);
    output.discard();
    EXPECT_FALSE(output.commit());
  }
  EXPECT_EQ(contents(target), "GOOD OLD");
  EXPECT_EQ(entries(), std::vector<std::string>{"HELLO.ZOX"});
}

// A write past the file size limit fails (the signal is ignored, as the entry
// point does); the previous program stays and no temporary file is left.
TEST_F(ProgramOutputTest, FailedWriteKeepsThePreviousProgram) {
  writeFile(target, "GOOD OLD");
  struct sigaction ignore {};
  struct sigaction saved {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &saved);
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit small = previous;
  // Only the soft limit drops, so an unprivileged process can raise it again afterwards.
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

  ProgramOutput output;
  // Results are kept in variables and checked only after the limit is restored: a failing ASSERT
  // here would return early and leave the process limited.
  const bool created = output.create(target);
  const std::string big(4096, 'B');
  const bool written = created && output.write(big.data(), big.size());
  const bool later = output.write("X", 1);
  const bool committed = output.commit();

  ::setrlimit(RLIMIT_FSIZE, &previous);
  sigaction(SIGXFSZ, &saved, nullptr);
  EXPECT_TRUE(created);
  EXPECT_FALSE(written);
  // Read after the later write and the commit, so the original cause must survive both refused
  // calls.
  EXPECT_EQ(output.errorNumber(), EFBIG);
  EXPECT_FALSE(later);
  EXPECT_FALSE(committed);
  EXPECT_EQ(contents(target), "GOOD OLD");
  EXPECT_EQ(entries(), std::vector<std::string>{"HELLO.ZOX"});
}

}  // namespace
}  // namespace zolc
