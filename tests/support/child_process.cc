#include "tests/support/child_process.h"

#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace zolc::testing {

namespace {

struct Child {
  pid_t pid = -1;
  int output = -1;  // read end of the child's standard output
  int errors = -1;  // read end of its standard error, when asked for
};

// Forks and execs binary in directory with standard output into a pipe.
Child startChild(const std::string& binary, const std::string& directory, const std::vector<std::string>& args,
                 const std::function<bool()>& prepare, bool traced, bool captureErrors = false) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> words{binary};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  Child started;
  int ends[2];
  if (::pipe(ends) != 0) return started;
  int errorEnds[2] = {-1, -1};
  if (captureErrors && ::pipe(errorEnds) != 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return started;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    for (int fd : {ends[0], ends[1], errorEnds[0], errorEnds[1]}) {
      if (fd >= 0) ::close(fd);
    }
    return started;
  }
  if (child == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    if (captureErrors) {
      ::dup2(errorEnds[1], STDERR_FILENO);
      ::close(errorEnds[0]);
      ::close(errorEnds[1]);
    }
    // The program sets its own signal handling; it starts from the defaults.
    for (int signal : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(signal, SIG_DFL);
    // A signal that ends a child leaves no core file in the test's directory.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    if (prepare && !prepare()) ::_exit(127);
    if (traced && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(ends[1]);
  if (captureErrors) ::close(errorEnds[1]);
  started.pid = child;
  started.output = ends[0];
  started.errors = errorEnds[0];
  return started;
}

void readAll(int fd, std::string& output) {
  char chunk[8192];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got > 0) {
      output.append(chunk, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fd);
}

int waitFor(pid_t pid, ChildRun& run) {
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.exitedNormally = WIFEXITED(status);
  if (run.exitedNormally) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.terminatingSignal = WTERMSIG(status);
  run.peakResidentKiB = usage.ru_maxrss;
  return status;
}

}  // namespace

ChildRun runProgram(const std::string& binary, const std::string& directory, const std::vector<std::string>& args,
                    const std::function<bool()>& prepare) {
  ChildRun run;
  const Child child = startChild(binary, directory, args, prepare, false, true);
  if (child.pid < 0) return run;
  readAll(child.output, run.output);
  readAll(child.errors, run.errorOutput);
  waitFor(child.pid, run);
  return run;
}

ChildRun runZolcProgram(const std::string& directory, const std::vector<std::string>& args,
                        const std::function<bool()>& prepare) {
  return runProgram(ZOLC_BINARY, directory, args, prepare);
}

std::optional<ChildRun> runZolcHeldAt(const std::string& directory, const std::vector<std::string>& args,
                                      const HoldPoint& hold, const std::function<void(pid_t)>& atStop,
                                      const std::function<bool()>& prepare) {
  const Child child = startChild(ZOLC_BINARY, directory, args, prepare, true, true);
  bool pastAfter = hold.afterSystemCall < 0;
  int seen = 0;
  if (child.pid < 0) return std::nullopt;
  bool held = false;
  int status = 0;
  // The first stop is the exec; then every system call entry and exit stops
  // until the one wanted begins. The output pipe holds far more than a compile prints.
  if (::waitpid(child.pid, &status, 0) == child.pid && WIFSTOPPED(status) &&
      ::ptrace(PTRACE_SETOPTIONS, child.pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) == 0) {
    int deliver = 0;
    while (::ptrace(PTRACE_SYSCALL, child.pid, nullptr, deliver) == 0) {
      deliver = 0;
      if (::waitpid(child.pid, &status, 0) != child.pid || !WIFSTOPPED(status)) break;
      if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
        deliver = WSTOPSIG(status);  // a signal of its own: passed on
        continue;
      }
      __ptrace_syscall_info info{};
      if (::ptrace(PTRACE_GET_SYSCALL_INFO, child.pid, sizeof info, &info) <= 0) break;
      if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
      const auto call = static_cast<long>(info.entry.nr);
      if (!pastAfter) {
        pastAfter = call == hold.afterSystemCall;
        continue;
      }
      if (call == hold.systemCall && ++seen == hold.occurrence) {
        held = true;
        atStop(child.pid);
        ::ptrace(PTRACE_DETACH, child.pid, nullptr, 0);
        break;
      }
    }
  }
  if (!held) ::kill(child.pid, SIGKILL);
  ChildRun run;
  readAll(child.output, run.output);
  readAll(child.errors, run.errorOutput);
  waitFor(child.pid, run);
  if (!held) return std::nullopt;
  return run;
}

}  // namespace zolc::testing
