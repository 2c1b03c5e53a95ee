// Faults of the disk, met by the zolc program: the program file cannot be
// created or fails part-way, the source is locked by another process or stops
// reading in the middle. Each fault is made so that it holds for root as well
// (a directory in the way, a read-only file, a file size limit, a lock), or the
// child gives up root first (a read-only directory).
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "driver/entry_point.h"
#include "tests/support/child_process.h"
#include "tests/support/compile_harness.h"
#include "tests/support/console_capture.h"
#include "tests/support/test_files.h"

namespace zolc::testing {
namespace {

const std::string Banner = "\nZOLC Version 1.00 - Korvane Programming Language Compiler";
// The console of a one-line source whose program file could not be saved.
const std::string SaveFailed = Banner + "\n\nPass 1 ...  \b/\b \n\nPass 2 ...  \b/\b " +
                               "\n\nError saving compiled ZOX (HELLO.ZOS) to disk  \n\n\n";
const std::string OldProgram = "GOOD OLD PROGRAM";
constexpr uid_t Nobody = 65534;

mode_t permissions(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}


class DiskFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program file is well above the 1 KiB file size limit below.
    writeFile(directory.file("hello.zos"), "PRINT \"" + std::string(1500, 'X') + "\"\r\n");
  }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TemporaryDirectory directory;
};

// Whether a user other than the owner can run the program at path: every
// directory on the way must let others through (a checkout inside a private
// temporary directory does not).
bool othersCanRun(const std::filesystem::path& path) {
  for (std::filesystem::path part = std::filesystem::absolute(path);; part = part.parent_path()) {
    struct stat status {};
    if (::stat(part.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) return false;
    if (part == part.root_path() || part.empty()) break;
  }
  return true;
}

TEST_F(DiskFaults, ProgramFileThatCannotBeWrittenLeavesTheDiskAsItWas) {
  struct Case {
    std::string name;
    std::function<void(const TemporaryDirectory&)> arrange;
    std::function<bool()> prepareChild;  // in the child, before zolc starts
    std::vector<std::string> entriesAfter;
    std::optional<std::string> programAfter;  // the file HELLO.ZOX (or hello.zox) keeps these bytes
    std::string programName = "HELLO.ZOX";
  };
  const auto fileSizeLimit = [] {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    limit.rlim_cur = 1024;
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
  // Root writes anywhere: give up root, so the directory's permissions apply.
  const bool root = ::geteuid() == 0;
  const auto notRoot = [root] {
    if (!root) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0;
  };
  const std::vector<Case> cases = {
      {"a directory of that name in the way",
       [](const TemporaryDirectory& d) { std::filesystem::create_directory(d.file("HELLO.ZOX")); },
       {}, {"HELLO.ZOX", "hello.zos"}, std::nullopt},
      {"a read-only program file",
       [](const TemporaryDirectory& d) {
         writeFile(d.file("HELLO.ZOX"), OldProgram);
         ::chmod(d.file("HELLO.ZOX").c_str(), 0444);
       },
       {}, {"HELLO.ZOX", "hello.zos"}, OldProgram},
      {"a read-only program file in other letters",
       [](const TemporaryDirectory& d) {
         writeFile(d.file("hello.zox"), OldProgram);
         ::chmod(d.file("hello.zox").c_str(), 0444);
       },
       {}, {"hello.zos", "hello.zox"}, OldProgram, "hello.zox"},
      {"a write past the file size limit", {}, fileSizeLimit, {"hello.zos"}, std::nullopt},
      {"a write past the file size limit over a previous program",
       [](const TemporaryDirectory& d) { writeFile(d.file("HELLO.ZOX"), OldProgram); },
       fileSizeLimit, {"HELLO.ZOX", "hello.zos"}, OldProgram},
      {"a read-only directory",
       [root](const TemporaryDirectory& d) {
         if (!root) ::chmod(d.path().c_str(), 0555);
       },
       notRoot, {"hello.zos"}, std::nullopt},
  };
  // As root the read-only directory is tried as nobody, who must reach zolc.
  const bool nobodyCanRunZolc = !root || othersCanRun(ZOLC_BINARY);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.name == std::string("a read-only directory") && !nobodyCanRunZolc) {
      std::printf("skipped \"%s\": other users cannot reach %s\n", c.name.c_str(), ZOLC_BINARY);
      continue;
    }
    for (const std::string& name : entries()) {
      if (name != "hello.zos") {
        ::chmod(directory.file(name).c_str(), 0755);
        std::filesystem::remove_all(directory.file(name));
      }
    }
    if (c.arrange) c.arrange(directory);
    const mode_t modeBefore = permissions(directory.file(c.programName));

    const ChildRun run = runZolcProgram(directory.path(), {"hello"}, c.prepareChild);
    ::chmod(directory.path().c_str(), 0755);

    EXPECT_TRUE(run.exitedNormally);
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.output, SaveFailed);
    EXPECT_EQ(entries(), c.entriesAfter);  // no temporary file, no partial program
    if (c.programAfter) {
      EXPECT_EQ(contents(directory.file(c.programName)), *c.programAfter);
      EXPECT_EQ(permissions(directory.file(c.programName)), modeBefore);
    }
  }
}

// Another process holds an exclusive lock on the source: it does not open,
// the console shows the banner alone, standard error says why, and no
// program file appears.
TEST_F(DiskFaults, ExclusivelyLockedSourceFailsWithTheBannerAlone) {
  const int holder = ::open(directory.file("hello.zos").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

  const ChildRun run = runZolcProgram(directory.path(), {"hello"});
  EXPECT_TRUE(run.exitedNormally);
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.output, Banner + "\n");
  EXPECT_EQ(run.errorOutput, "zolc: cannot read hello.ZOS: locked by another process\n");

  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(directory.path());
  const RunResult inProcess = runCaptured({"hello"});
  std::filesystem::current_path(previous);
  EXPECT_EQ(inProcess.exitCode, 4);
  EXPECT_EQ(inProcess.console, Banner + "\n");

  ::close(holder);
  EXPECT_EQ(entries(), std::vector<std::string>{"hello.zos"});
}

// Lets the first read of one file by another process through and refuses every
// later one, so the source stops reading in the middle as a failing disk
// would. Needs the fanotify permission events (root with CAP_SYS_ADMIN).
class ReadRefuser {
 public:
  explicit ReadRefuser(const std::string& path) {
    group_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
    if (group_ < 0) {
      why_ = std::string("fanotify_init: ") + std::strerror(errno);
      return;
    }
    if (::fanotify_mark(group_, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, path.c_str()) != 0) {
      why_ = std::string("fanotify_mark: ") + std::strerror(errno);
      ::close(group_);
      group_ = -1;
      return;
    }
    responder_ = std::thread([this] { respond(); });
  }
  ~ReadRefuser() {
    stop_ = true;
    if (responder_.joinable()) responder_.join();
    if (group_ >= 0) ::close(group_);  // answers whatever is still pending
  }
  ReadRefuser(const ReadRefuser&) = delete;
  ReadRefuser& operator=(const ReadRefuser&) = delete;

  bool active() const { return group_ >= 0; }
  const std::string& whyNot() const { return why_; }
  int refused() const { return refused_; }

 private:
  void respond() {
    const pid_t self = ::getpid();
    int othersReads = 0;
    while (!stop_) {
      pollfd ready{group_, POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      alignas(fanotify_event_metadata) char events[4096];
      const ssize_t length = ::read(group_, events, sizeof events);
      if (length <= 0) continue;
      auto* event = reinterpret_cast<fanotify_event_metadata*>(events);
      for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
        bool allow = true;
        if (event->pid != self && ++othersReads > 1) {
          allow = false;
          ++refused_;
        }
        const fanotify_response answer{event->fd, allow ? FAN_ALLOW : FAN_DENY + 0u};
        [[maybe_unused]] const ssize_t written = ::write(group_, &answer, sizeof answer);
        if (event->fd >= 0) ::close(event->fd);
      }
    }
  }

  int group_ = -1;
  std::string why_;
  std::thread responder_;
  std::atomic<bool> stop_{false};
  std::atomic<int> refused_{0};
};

// The first 2048 bytes are read, the next read fails: the lines read so far
// never become a program, message 0 follows, standard error names the
// failure, and a previous program stays.
TEST_F(DiskFaults, ReadErrorInTheMiddleOfTheSourceFailsTheCompile) {
  std::string source;
  for (int i = 0; i < 409; ++i) source += "BEEP\n";
  source += "\n\n\n";  // 2048 bytes: 412 whole lines
  for (int i = 0; i < 400; ++i) source += "BEEP\n";
  writeFile(directory.file("hello.zos"), source);
  writeFile(directory.file("HELLO.ZOX"), OldProgram);

  ReadRefuser refuser(directory.file("hello.zos"));
  if (!refuser.active()) GTEST_SKIP() << "no fanotify permission events here (" << refuser.whyNot() << ")";
  const ChildRun run = runZolcProgram(directory.path(), {"hello"});

  EXPECT_GT(refuser.refused(), 0);
  EXPECT_TRUE(run.exitedNormally);
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.output, Banner + "\n\nPass 1 ...  " + spinnerOf(412) + "\b " +
                            "\n\nError(s) encountered, compile aborted...  \n");
  EXPECT_EQ(run.errorOutput, "zolc: cannot read hello.ZOS: Operation not permitted\n");
  EXPECT_EQ(contents(directory.file("HELLO.ZOX")), OldProgram);
  EXPECT_EQ(entries(), (std::vector<std::string>{"HELLO.ZOX", "hello.zos"}));
}

}  // namespace
}  // namespace zolc::testing
