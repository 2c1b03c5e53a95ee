// A busy system and a hostile user, met by the real programs: a source
// rewritten while it compiles, a program name that reaches the source or a
// special file, sources that do not read, names in two spellings, long and UTF-8 names,
// signals while the program file is written, replaced program files, and
// zoxdump on files that are no program files.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "program/program_checker.h"
#include "tests/support/child_process.h"
#include "tests/support/compile_harness.h"
#include "tests/support/sanitizers.h"
#include "tests/support/test_files.h"

namespace zolc::testing {
namespace {

const std::string Banner = "\nZOLC Version 1.00 - Korvane Programming Language Compiler";
const std::string OldProgram = "GOOD OLD PROGRAM";
constexpr uid_t Nobody = 65534;

// Rewrites the file in place as cp does: truncated, then written.
void rewriteInPlace(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t written = ::write(fd, bytes.data(), bytes.size());
  ::close(fd);
}

std::vector<std::string> entriesOf(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct stat statusOf(const std::string& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status;
}

// Versions of one source whose labels stand at different code positions, so
// that jumps resolved by the labels of another version leave the code.
const std::vector<std::string> SourceVersions = {
    "GOTO L3\r\nBEEP\r\nBEEP\r\n:L1\r\nBEEP\r\n:L2\r\nGOTO L1\r\n:L3\r\nGOTO L2\r\n",
    "GOTO L3\r\n:L1\r\nGOTO L2\r\n:L2\r\nGOTO L1\r\n" + std::string(40, ' ') + "\r\n:L3\r\nBEEP\r\n",
    "PRINTLN \"" + std::string(300, 'x') + "\"\r\nGOTO L3\r\n:L1\r\n:L2\r\n:L3\r\nGOTO L1\r\nGOTO L2\r\n",
};

// The program text compiles to, or an empty text when it does not compile.
std::string programOf(const std::string& text) {
  const CompileOutcome outcome = compileText(text, "HELLO.ZOS");
  return outcome.program ? std::string(outcome.program->begin(), outcome.program->end()) : std::string();
}

// The program each version compiles to.
std::vector<std::string> programsOfVersions() {
  std::vector<std::string> programs;
  for (const std::string& version : SourceVersions) programs.push_back(programOf(version));
  return programs;
}

const std::string Aborted = "\n\nError(s) encountered, compile aborted...  \n";

// The source changes while zolc rewinds it for pass 2: pass 2 reads other
// bytes than pass 1, the compile fails as a read error does, no program is
// written and the previous one stays.
TEST(Reliability, SourceRewrittenDuringTheRewindFailsTheCompile) {
  struct Case {
    std::string name;
    std::string rewrittenTo;
    std::string console;
  };
  const std::string pass1 = Banner + "\n\nPass 1 ...  \b/\b ";
  const std::vector<Case> cases = {
      {"truncated", "", pass1 + "\n\nPass 2 ...  \b " + Aborted},
      {"another version", SourceVersions[1], pass1 + "\n\nPass 2 ...  \b/\b " + Aborted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory directory;
    writeFile(directory.file("hello.zos"), SourceVersions[0]);
    writeFile(directory.file("HELLO.ZOX"), OldProgram);
    const std::optional<ChildRun> run = runZolcHeldAt(directory.path(), {"hello"}, SYS_lseek, [&](pid_t) {
      rewriteInPlace(directory.file("hello.zos"), c.rewrittenTo);
    });
    if (!run) GTEST_SKIP() << "this host does not let a test trace its child";
    EXPECT_TRUE(run->exitedNormally);
    EXPECT_EQ(run->exitCode, 4);
    EXPECT_EQ(run->output, c.console);
    EXPECT_EQ(run->errorOutput, "zolc: hello.ZOS changed while it was compiled\n");
    EXPECT_EQ(contents(directory.file("HELLO.ZOX")), OldProgram);
    EXPECT_EQ(entriesOf(directory.path()), (std::vector<std::string>{"HELLO.ZOX", "hello.zos"}));
  }
}

// The source changes after its open in ways the digests of the two passes
// cannot see, since both read the same bytes: rewritten with the bytes it had,
// its mode changed, or completed by a writer after both passes had read the
// same prefix (a torn read). Each fails the compile as a changed source does,
// with a line on standard error; no program is written and the previous one
// stays.
TEST(Reliability, SourceChangedAfterItsOpenFailsTheCompile) {
  std::string whole;
  for (int i = 0; i < 2000; ++i) whole += "BEEP\r\n";
  const std::string prefix = whole.substr(0, 1500 * 6);  // past the first read of 8 KiB
  ASSERT_NE(programOf(prefix), programOf(whole));
  struct Case {
    std::string name;
    std::string source;
    HoldPoint hold;
    std::function<void(const std::string&)> change;
    int passTwoMarks;  // spinner marks of pass 2 shown
  };
  const auto spinner = [](int lines) {
    std::string marks;
    for (int line = 0; line < lines; line += 16) marks += std::string("\b") + "/-\\|"[(line / 16) % 4];
    return marks;
  };
  const std::vector<Case> cases = {
      {"rewritten with its own bytes between the passes", SourceVersions[0], SYS_lseek,
       [](const std::string& path) { rewriteInPlace(path, SourceVersions[0]); }, 9},
      {"its mode changed between the passes", SourceVersions[0], SYS_lseek,
       [](const std::string& path) { ::chmod(path.c_str(), 0600); }, 9},
      {"rewritten with its own bytes during pass 2", whole, HoldPoint(SYS_read, SYS_lseek, 2),
       [&](const std::string& path) { rewriteInPlace(path, whole); }, 2000},
      {"completed after both passes read the same prefix", prefix, HoldPoint(SYS_newfstatat, SYS_lseek, 1),
       [&](const std::string& path) { rewriteInPlace(path, whole); }, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory directory;
    const std::string source = directory.file("hello.zos");
    writeFile(source, c.source);
    ::chmod(source.c_str(), 0644);
    writeFile(directory.file("HELLO.ZOX"), OldProgram);
    const std::optional<ChildRun> run = runZolcHeldAt(directory.path(), {"hello"}, c.hold, [&](pid_t) {
      // Past the clock tick of the open, for file systems whose times are that coarse.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      c.change(source);
    });
    if (!run) GTEST_SKIP() << "this host does not let a test trace its child";
    const int lines = static_cast<int>(std::count(c.source.begin(), c.source.end(), '\n'));
    EXPECT_TRUE(run->exitedNormally);
    EXPECT_EQ(run->exitCode, 4);
    EXPECT_EQ(run->output, Banner + "\n\nPass 1 ...  " + spinner(lines) + "\b \n\nPass 2 ...  " +
                               spinner(c.passTwoMarks) + "\b " + Aborted);
    EXPECT_EQ(run->errorOutput, "zolc: hello.ZOS changed while it was compiled\n");
    EXPECT_EQ(contents(directory.file("HELLO.ZOX")), OldProgram);
    EXPECT_EQ(entriesOf(directory.path()), (std::vector<std::string>{"HELLO.ZOX", "hello.zos"}));
  }
}

// Compiles run while another thread rewrites the source in place and a third
// reads every program file that appears: no program seen is invalid, and every
// compile that succeeds leaves the program of one of the source's versions.
// Each version is written with one write of less than a page, which a reader
// sees whole or not at all. The empty file between the truncation and the
// write is no version: a compile that opened it fails when the write comes
// before the end of its pass 2. Only a writer held up between the two for a
// whole compile leaves an empty file that no check can tell from an empty
// source; those programs are counted apart.
TEST(Reliability, CompilesOfASourceRewrittenMeanwhileGiveOnlyItsVersionsPrograms) {
  const std::vector<std::string> programs = programsOfVersions();
  const std::set<std::string> known(programs.begin(), programs.end());
  ASSERT_EQ(known.size(), SourceVersions.size());
  const std::string emptyProgram = programOf("");

  TemporaryDirectory directory;
  const std::string source = directory.file("hello.zos");
  const std::string program = directory.file("HELLO.ZOX");
  writeFile(source, SourceVersions[0]);

  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (std::size_t turn = 0; !stop; ++turn) {
      rewriteInPlace(source, SourceVersions[turn % SourceVersions.size()]);
      std::this_thread::yield();
    }
  });
  std::atomic<int> programsSeen{0};
  std::atomic<int> invalidSeen{0};
  std::atomic<int> unknownSeen{0};
  std::thread reader([&] {
    while (!stop) {
      const std::string bytes = contents(program);
      if (bytes.empty()) continue;
      ++programsSeen;
      if (program::checkProgramBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))) ++invalidSeen;
      if (!known.contains(bytes) && bytes != emptyProgram) ++unknownSeen;
    }
  });

  // Enough compiles that some meet the writer in each part of a rewrite.
  constexpr int Compiles = 500;
  int compiles = 0;
  int written = 0;
  int mismatched = 0;
  int ofAStalledWriter = 0;
  while (compiles < Compiles) {
    std::filesystem::remove(program);
    const ChildRun run = runZolcProgram(directory.path(), {"hello"});
    ++compiles;
    ASSERT_TRUE(run.exitedNormally);
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 4) << run.output;
    if (run.exitCode == 0) {
      ++written;
      const std::string bytes = contents(program);
      if (bytes == emptyProgram) {
        ++ofAStalledWriter;
      } else if (!known.contains(bytes)) {
        ++mismatched;
      }
    } else {
      EXPECT_FALSE(std::filesystem::exists(program)) << run.output;
    }
  }
  stop = true;
  writer.join();
  reader.join();

  EXPECT_EQ(mismatched, 0) << "of " << written << " programs written in " << compiles << " compiles ("
                           << ofAStalledWriter << " of the empty file a stalled writer left)";
  EXPECT_EQ(invalidSeen, 0) << "of " << programsSeen << " programs read";
  EXPECT_EQ(unknownSeen, 0) << "of " << programsSeen << " programs read";
}

// What a directory holds: each entry's type, and a regular file's bytes or a
// link's target.
std::map<std::string, std::pair<mode_t, std::string>> snapshotOf(const std::string& directory) {
  std::map<std::string, std::pair<mode_t, std::string>> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    const std::string path = entry.path().string();
    const mode_t type = statusOf(path).st_mode & S_IFMT;
    std::string held;
    if (S_ISREG(type)) held = contents(path);
    if (S_ISLNK(type)) held = std::filesystem::read_symlink(path).string();
    entries[std::filesystem::relative(path, directory).string()] = {type, held};
  }
  return entries;
}

void makeSocket(const std::string& path) {
  const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(socketFd);
}

// The program's name reaches the source itself (its own name, a symbolic or
// a hard link), or a device, a named pipe or a socket (there or behind a
// link): zolc fails as a failed save does, says why on standard error, and
// every file stays as it was, the special file included.
TEST(Reliability, TheProgramNeverReplacesItsSourceOrASpecialFile) {
  const bool root = ::geteuid() == 0;
  struct Case {
    std::string name;
    std::string argument;
    std::function<void(TemporaryDirectory&)> prepare;
    std::string errorOutput;
    std::string source = "hello.zos";
    std::string shownName = "HELLO.ZOS";  // in message 24
  };
  const auto linkTo = [](const std::string& target) {
    return [target](TemporaryDirectory& directory) {
      std::filesystem::create_symlink(target, directory.file("HELLO.ZOX"));
    };
  };
  std::vector<Case> cases = {
      {"a source named like its program", "menu.zox", [](TemporaryDirectory&) {},
       "zolc: cannot write menu.zox: it is the source file\n", "menu.zox", "MENU.ZOX"},
      {"a symbolic link to the source", "hello", linkTo("hello.zos"),
       "zolc: cannot write HELLO.ZOX: it is the source file\n"},
      {"a hard link to the source", "hello",
       [](TemporaryDirectory& directory) {
         std::filesystem::create_hard_link(directory.file("hello.zos"), directory.file("HELLO.ZOX"));
       },
       "zolc: cannot write HELLO.ZOX: it is the source file\n"},
      {"a named pipe", "hello",
       [](TemporaryDirectory& directory) { ASSERT_EQ(::mkfifo(directory.file("HELLO.ZOX").c_str(), 0666), 0); },
       "zolc: cannot write HELLO.ZOX: not a regular file\n"},
      {"a link to a named pipe", "hello",
       [&](TemporaryDirectory& directory) {
         std::filesystem::create_directory(directory.file("kept"));
         ASSERT_EQ(::mkfifo(directory.file("kept/pipe").c_str(), 0666), 0);
         linkTo("kept/pipe")(directory);
       },
       "zolc: cannot write HELLO.ZOX: not a regular file\n"},
      {"a socket", "hello", [](TemporaryDirectory& directory) { makeSocket(directory.file("HELLO.ZOX")); },
       "zolc: cannot write HELLO.ZOX: not a regular file\n"},
  };
  // As root, the link could as well lead to /dev/null: a node of the same
  // device stands in for it.
  if (root) {
    cases.push_back({"a link to a character device", "hello",
                     [&](TemporaryDirectory& directory) {
                       std::filesystem::create_directory(directory.file("kept"));
                       ASSERT_EQ(::mknod(directory.file("kept/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
                       linkTo("kept/null")(directory);
                     },
                     "zolc: cannot write HELLO.ZOX: not a regular file\n"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory directory;
    writeFile(directory.file(c.source), "BEEP\r\n");
    c.prepare(directory);
    const auto before = snapshotOf(directory.path());
    const ChildRun run = runZolcProgram(directory.path(), {c.argument}, [] {
      ::alarm(20);  // a zolc that blocked on the pipe would be ended, and the test fail
      return true;
    });
    EXPECT_TRUE(run.exitedNormally);
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.output, Banner + "\n\nPass 1 ...  \b/\b \n\nPass 2 ...  \b/\b \n\nError saving compiled ZOX (" +
                              c.shownName + ") to disk  \n\n\n");
    EXPECT_EQ(run.errorOutput, c.errorOutput);
    EXPECT_EQ(snapshotOf(directory.path()), before);
  }
}

// A source that does not read (a named pipe, a device, a file locked by a
// writer) keeps the console the banner alone; standard error says why.
TEST(Reliability, ASourceThatCannotBeReadIsNamedOnStandardError) {
  TemporaryDirectory directory;
  ASSERT_EQ(::mkfifo(directory.file("pipe.zos").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", directory.file("zero.zos"));
  writeFile(directory.file("locked.zos"), "BEEP\r\n");
  const int holder = ::open(directory.file("locked.zos").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  struct Case {
    std::string argument;
    std::string errorOutput;
  };
  const std::vector<Case> cases = {
      {"pipe", "zolc: cannot read pipe.ZOS: not a regular file\n"},
      {"zero.zos", "zolc: cannot read zero.zos: not a regular file\n"},
      {"locked.zos", "zolc: cannot read locked.zos: locked by another process\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const ChildRun run = runZolcProgram(directory.path(), {c.argument}, [] {
      ::alarm(20);  // a zolc that blocked on the pipe would be ended, and the test fail
      return true;
    });
    EXPECT_TRUE(run.exitedNormally);
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.output, Banner + "\n");
    EXPECT_EQ(run.errorOutput, c.errorOutput);
  }
  ::close(holder);
  EXPECT_EQ(entriesOf(directory.path()), (std::vector<std::string>{"locked.zos", "pipe.zos", "zero.zos"}));
}

// The source opened is the one the existence test found for the name as
// typed: an exact spelling wins over another letter case.
TEST(Reliability, TheNameAsTypedIsTheFileCompiled) {
  struct Case {
    std::string name;
    bool upperCaseIsDirectory;
  };
  for (const Case& c : {Case{"both spellings are files", false}, Case{"the upper-cased name is a directory", true}}) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory directory;
    writeFile(directory.file("p.zos"), "BEEP\r\n");
    if (c.upperCaseIsDirectory) {
      std::filesystem::create_directory(directory.file("P.ZOS"));
    } else {
      writeFile(directory.file("P.ZOS"), "NOT A STATEMENT\r\n");
    }
    const ChildRun run = runZolcProgram(directory.path(), {"p.zos"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const CompileOutcome expected = compileText("BEEP\r\n", "P.ZOS");
    ASSERT_TRUE(expected.program);
    EXPECT_EQ(contents(directory.file("P.ZOX")), std::string(expected.program->begin(), expected.program->end()));
  }
}

// The temporary file's name is short: a program whose name fits is written,
// up to the longest name the file system takes.
TEST(Reliability, LongNamesCompile) {
  for (const std::size_t baseLength : {243u, 244u, 251u}) {
    SCOPED_TRACE(baseLength);
    TemporaryDirectory directory;
    const std::string base(baseLength, 'a');
    writeFile(directory.file(base + ".zos"), "BEEP\r\n");
    const ChildRun run = runZolcProgram(directory.path(), {base + ".zos"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(entriesOf(directory.path()), (std::vector<std::string>{std::string(baseLength, 'A') + ".ZOX",
                                                                     base + ".zos"}));
  }
}

// A UTF-8 name keeps its characters: only its ASCII letters are upper-cased,
// for the new program file and when an existing one is looked up.
TEST(Reliability, Utf8NamesKeepTheirCharacters) {
  TemporaryDirectory directory;
  writeFile(directory.file("b\xC3\xA4r.zos"), "BEEP\r\n");
  ChildRun run = runZolcProgram(directory.path(), {"b\xC3\xA4r"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(entriesOf(directory.path()), (std::vector<std::string>{"B\xC3\xA4R.ZOX", "b\xC3\xA4r.zos"}));

  std::filesystem::rename(directory.file("B\xC3\xA4R.ZOX"), directory.file("b\xC3\xA4r.zox"));
  run = runZolcProgram(directory.path(), {"b\xC3\xA4r"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(entriesOf(directory.path()), (std::vector<std::string>{"b\xC3\xA4r.zos", "b\xC3\xA4r.zox"}));
}

// A terminating signal while the program file is flushed removes the temporary
// file and ends zolc by that signal; a previous program stays.
TEST(Reliability, SignalsDuringTheWriteLeaveNoTemporaryFile) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    for (const bool previous : {false, true}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + (previous ? ", over a previous program" : ""));
      TemporaryDirectory directory;
      writeFile(directory.file("hello.zos"), "BEEP\r\n");
      if (previous) writeFile(directory.file("HELLO.ZOX"), OldProgram);
      const std::optional<ChildRun> run =
          runZolcHeldAt(directory.path(), {"hello"}, SYS_fsync, [signal](pid_t child) { ::kill(child, signal); });
      if (!run) GTEST_SKIP() << "this host does not let a test trace its child";
      EXPECT_FALSE(run->exitedNormally);
      EXPECT_EQ(run->terminatingSignal, signal);
      if (previous) {
        EXPECT_EQ(entriesOf(directory.path()), (std::vector<std::string>{"HELLO.ZOX", "hello.zos"}));
        EXPECT_EQ(contents(directory.file("HELLO.ZOX")), OldProgram);
      } else {
        EXPECT_EQ(entriesOf(directory.path()), std::vector<std::string>{"hello.zos"});
      }
    }
  }
}

// A signal ignored when zolc starts stays ignored while the program file is
// written: it neither removes the file nor ends zolc.
TEST(Reliability, IgnoredSignalsStayIgnoredDuringTheWrite) {
  for (const int signal : {SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TemporaryDirectory directory;
    writeFile(directory.file("hello.zos"), "BEEP\r\n");
    // zolc inherits the ignored disposition through exec.
    const std::optional<ChildRun> run = runZolcHeldAt(
        directory.path(), {"hello"}, SYS_fsync, [signal](pid_t child) { ::kill(child, signal); },
        [signal] { return ::signal(signal, SIG_IGN) != SIG_ERR; });
    if (!run) GTEST_SKIP() << "this host does not let a test trace its child";
    EXPECT_TRUE(run->exitedNormally);
    EXPECT_EQ(run->exitCode, 0) << run->output;
    EXPECT_EQ(entriesOf(directory.path()), (std::vector<std::string>{"HELLO.ZOX", "hello.zos"}));
  }
}

// The new program file takes the replaced one's permission bits (and owner,
// where the process may set it); a program file that is a symbolic link is
// written through to the file it points to.
TEST(Reliability, ReplacedProgramKeepsItsModeOwnerAndLink) {
  const bool root = ::geteuid() == 0;
  {
    TemporaryDirectory directory;
    writeFile(directory.file("hello.zos"), "BEEP\r\n");
    writeFile(directory.file("HELLO.ZOX"), OldProgram);
    ::chmod(directory.file("HELLO.ZOX").c_str(), 0600);
    if (root) {
      ASSERT_EQ(::chown(directory.file("HELLO.ZOX").c_str(), Nobody, Nobody), 0);
    }
    const ChildRun run = runZolcProgram(directory.path(), {"hello"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const struct stat status = statusOf(directory.file("HELLO.ZOX"));
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    if (root) {
      EXPECT_EQ(status.st_uid, Nobody);
      EXPECT_EQ(status.st_gid, Nobody);
    }
    EXPECT_NE(contents(directory.file("HELLO.ZOX")), OldProgram);
  }
  {
    TemporaryDirectory directory;
    writeFile(directory.file("hello.zos"), "BEEP\r\n");
    std::filesystem::create_directory(directory.file("kept"));
    writeFile(directory.file("kept/REAL.ZOX"), OldProgram);
    ::chmod(directory.file("kept/REAL.ZOX").c_str(), 0640);
    std::filesystem::create_symlink("kept/REAL.ZOX", directory.file("HELLO.ZOX"));
    const ChildRun run = runZolcProgram(directory.path(), {"hello"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(S_ISLNK(statusOf(directory.file("HELLO.ZOX")).st_mode));
    EXPECT_EQ(statusOf(directory.file("kept/REAL.ZOX")).st_mode & 07777, 0640u);
    const CompileOutcome expected = compileText("BEEP\r\n", "HELLO.ZOS");
    ASSERT_TRUE(expected.program);
    EXPECT_EQ(contents(directory.file("kept/REAL.ZOX")), std::string(expected.program->begin(), expected.program->end()));
    EXPECT_EQ(entriesOf(directory.path()), (std::vector<std::string>{"HELLO.ZOX", "hello.zos", "kept"}));
    EXPECT_EQ(entriesOf(directory.file("kept")), std::vector<std::string>{"REAL.ZOX"});
  }
}

// zoxdump reads regular files only, refuses a file too large for any program
// from its size, and reports a read error or a lack of memory instead of
// aborting or blocking.
TEST(Reliability, ZoxdumpOnFilesThatAreNoProgramFiles) {
  TemporaryDirectory directory;
  ASSERT_EQ(::mkfifo(directory.file("fifo").c_str(), 0600), 0);
  {
    std::ofstream(directory.file("huge.zox"));
    std::filesystem::resize_file(directory.file("huge.zox"), 1074135079);  // one byte above the largest
    std::ofstream(directory.file("big.zox"));
    std::filesystem::resize_file(directory.file("big.zox"), 300 << 20);
  }
  const auto limitMemory = [] {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t{128} << 20;
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
  };
  struct Case {
    std::string file;
    std::function<bool()> prepare;
    int exitCode;
    std::string output;       // the verdict, on standard output
    std::string errorOutput;  // why a file was not read, on standard error
  };
  std::vector<Case> cases = {
      {"/proc/self/mem", {}, 3, "", "zoxdump: cannot read /proc/self/mem: Input/output error\n"},
      {"fifo", {}, 3, "", "zoxdump: cannot read fifo: not a regular file\n"},
      {"/dev/zero", {}, 3, "", "zoxdump: cannot read /dev/zero: not a regular file\n"},
      {"huge.zox", {}, 1,
       "huge.zox: offset 1074135078: the file's 1074135079 bytes are more than a program file can hold "
       "(1074135078)\n",
       ""},
  };
  if (std::filesystem::exists("/dev/ptmx")) {
    cases.push_back({"/dev/ptmx", {}, 3, "", "zoxdump: cannot read /dev/ptmx: not a regular file\n"});
  }
  // AddressSanitizer reserves far more address space for itself than the limit.
  if (!AddressSanitizer) {
    cases.push_back(
        {"big.zox", limitMemory, 3, "", "zoxdump: cannot read big.zox: out of memory for its 314572800 bytes\n"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A zoxdump that blocked would be ended by the alarm, and the test fail.
    const auto prepare = [&c] {
      ::alarm(20);
      return !c.prepare || c.prepare();
    };
    const ChildRun run = runProgram(ZOXDUMP_BINARY, directory.path(), {"--check", c.file}, prepare);
    EXPECT_TRUE(run.exitedNormally);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errorOutput, c.errorOutput);
  }
}

}  // namespace
}  // namespace zolc::testing
