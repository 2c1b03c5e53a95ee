/*
 * Runs ProgramOutput on real files in a scratch directory and judges it mostly by what is left on
 * disk. The fixture supplies the target path and helpers that read back a file's bytes, its mode
 * and the directory's listing. Comparing the whole listing exposes a leftover temporary file
 * whatever its name. The umask, the file size limit and the SIGXFSZ disposition belong to the
 * whole process, so code that changes them puts them back before it goes on.
 */
#include "files/program_output.h"

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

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
    // A file that cannot be opened reads as an empty string, so a missing file and an empty one
    // look alike here.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void writeFile(const std::string& path, const std::string& bytes) {
    // The unnamed stream closes at the end of the statement, so the bytes are in the file before
    // the caller goes on.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order; sorting lets the tests compare with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }
  static mode_t permissions(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
  }
  static mode_t currentUmask() {
    // The umask can be read only by setting it, hence the change to 0 and back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
  }

  testing::TemporaryDirectory scratch;
  // Must stay declared after scratch: members are initialized in order, and this one calls
  // scratch.path().
  const std::string directory = scratch.path();
  std::string target;
};

TEST_F(ProgramOutputTest, CommitPutsEveryByteInPlace) {
  ProgramOutput output;
  ASSERT_TRUE(output.create(target));
  EXPECT_TRUE(output.write("KPL", 3));
  EXPECT_TRUE(output.writeWord(-2));
  EXPECT_TRUE(output.writeWord(0x1234));
  EXPECT_TRUE(output.write("", 0));
  EXPECT_FALSE(std::filesystem::exists(target));  // nothing shows before the commit
  ASSERT_TRUE(output.commit());
  // Words go out low byte first: -2 is 0xFFFE, so FE FF, and 0x1234 gives 34 12. With the three
  // letters and the empty write that makes 7 bytes.
  EXPECT_EQ(contents(target), std::string("KPL\xFE\xFF\x34\x12", 7));
  // A new program gets the mode of an ordinarily created file: under a umask of 022 that is 0644.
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
  ProgramOutput output;
  EXPECT_FALSE(output.create(directory + "/DIR.ZOX"));
  EXPECT_EQ(output.errorNumber(), EISDIR);
  // A rename needs write permission on the directory, not on the file it replaces, so only an
  // explicit check in create can protect a read-only program.
  EXPECT_FALSE(output.create(directory + "/RO.ZOX"));
  EXPECT_EQ(output.errorNumber(), EACCES);
  EXPECT_FALSE(output.create(directory + "/NODIR/X.ZOX"));
  EXPECT_EQ(output.errorNumber(), ENOENT);
  EXPECT_FALSE(output.write("X", 1));
  EXPECT_FALSE(output.commit());
  EXPECT_TRUE(std::filesystem::is_directory(directory + "/DIR.ZOX"));
  EXPECT_EQ(contents(directory + "/RO.ZOX"), "GOOD OLD");
  EXPECT_EQ(permissions(directory + "/RO.ZOX"), 0444u);
  // The extra parentheses keep the macro from taking the comma inside the braces as an argument
  // separator.
  EXPECT_EQ(entries(), (std::vector<std::string>{"DIR.ZOX", "RO.ZOX"}));
}

TEST_F(ProgramOutputTest, UncommittedOutputLeavesNothing) {
  writeFile(target, "GOOD OLD");
  {
    // No commit or discard follows, so the destructor at the end of this scope has to clean up.
    ProgramOutput output;
    ASSERT_TRUE(output.create(target));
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
  // By default SIGXFSZ ends the process; once it is ignored, the write reports EFBIG instead.
  sigaction(SIGXFSZ, &ignore, &saved);
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit small = previous;
  // Only the soft limit drops, so an unprivileged process can raise it again afterwards.
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

  ProgramOutput output;
  // Results are stored and checked later, because a failing ASSERT here would return with the
  // small limit still in force.
  const bool created = output.create(target);
  const std::string big(4096, 'B');
  const bool written = created && output.write(big.data(), big.size());
  const bool later = output.write("X", 1);
  const bool committed = output.commit();

  ::setrlimit(RLIMIT_FSIZE, &previous);
  sigaction(SIGXFSZ, &saved, nullptr);
  EXPECT_TRUE(created);
  EXPECT_FALSE(written);
  // Read after the second write and the commit have failed too, so the first cause must survive
  // them.
  EXPECT_EQ(output.errorNumber(), EFBIG);
  EXPECT_FALSE(later);
  EXPECT_FALSE(committed);
  EXPECT_EQ(contents(target), "GOOD OLD");
  EXPECT_EQ(entries(), std::vector<std::string>{"HELLO.ZOX"});
}

// The source, under any name that reaches it, and an existing file that is
// not a regular one are never replaced: each stays as it was, and no
// temporary file is left. Another regular file is still replaced.
TEST_F(ProgramOutputTest, RefusesTheSourceAndFilesThatAreNotRegular) {
  const std::string source = directory + "/SRC.ZOS";
  writeFile(source, "THE ONLY COPY");
  struct stat sourceStatus {};
  ASSERT_EQ(::stat(source.c_str(), &sourceStatus), 0);
  const FileIdentity sourceFile = identityOf(sourceStatus);
  ASSERT_EQ(::symlink("SRC.ZOS", (directory + "/LINK.ZOX").c_str()), 0);
  // A hard link has no link to follow and its own name; only the file's identity shows that it is
  // the source.
  ASSERT_EQ(::link(source.c_str(), (directory + "/HARD.ZOX").c_str()), 0);
  ASSERT_EQ(::mkfifo((directory + "/FIFO.ZOX").c_str(), 0666), 0);
  ASSERT_EQ(::symlink("FIFO.ZOX", (directory + "/TOFIFO.ZOX").c_str()), 0);
  {
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = directory + "/SOCK.ZOX";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    // copy adds no terminator; the zeroed address and the strict size check above leave at least
    // one zero byte after the path.
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(socketFd);
  }
  struct Case {
    std::string name;
    std::string reason;
  };
  std::vector<Case> cases = {
      {"SRC.ZOS", "it is the source file"},  {"LINK.ZOX", "it is the source file"},
      {"HARD.ZOX", "it is the source file"}, {"FIFO.ZOX", "not a regular file"},
      {"TOFIFO.ZOX", "not a regular file"},  {"SOCK.ZOX", "not a regular file"},
  };
  // Only a privileged process makes device nodes.
  if (::mknod((directory + "/NULL.ZOX").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    cases.push_back({"NULL.ZOX", "not a regular file"});
  }
  // Uses lstat so that a symbolic link is reported as itself, which would reveal a link replaced
  // by a regular file.
  const auto typeOf = [](const std::string& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode & S_IFMT;
  };
  const std::vector<std::string> before = entries();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = directory + "/" + c.name;
    const mode_t type = typeOf(path);
    ProgramOutput output;
    EXPECT_FALSE(output.create(path, sourceFile));
    EXPECT_TRUE(output.refused());
    EXPECT_EQ(output.failureReason(), c.reason);
    EXPECT_FALSE(output.write("X", 1));
    EXPECT_FALSE(output.commit());
    EXPECT_EQ(typeOf(path), type);
    // Only the source is read back: opening a FIFO that has no writer would block the test.
    EXPECT_EQ(contents(source), "THE ONLY COPY");
    EXPECT_EQ(entries(), before);
  }

  writeFile(target, "GOOD OLD");
  ProgramOutput output;
  // The same source identity is passed, which shows that it turns down only the source and not
  // other regular files.
  ASSERT_TRUE(output.create(target, sourceFile));
  EXPECT_FALSE(output.refused());
  output.write("NEW", 3);
  ASSERT_TRUE(output.commit());
  EXPECT_EQ(contents(target), "NEW");
}

}  // namespace
}  // namespace zolc
