#include "tests/support/child_process.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace zolc::testing {

ChildRun runZolcProgram(const std::string& directory, const std::vector<std::string>& args,
                        const std::function<bool()>& prepare) {
  ChildRun run;
  // Everything the child needs is made before the fork.
  std::vector<std::string> words{ZOLC_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int ends[2];
  if (::pipe(ends) != 0) return run;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return run;
  }
  if (child == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    // The program sets its own signal handling; it starts from the defaults.
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    if (prepare && !prepare()) ::_exit(127);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(ends[1]);
  char chunk[8192];
  for (;;) {
    const ssize_t got = ::read(ends[0], chunk, sizeof chunk);
    if (got > 0) {
      run.output.append(chunk, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(ends[0]);
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.exitedNormally = WIFEXITED(status);
  if (run.exitedNormally) run.exitCode = WEXITSTATUS(status);
  run.peakResidentKiB = usage.ru_maxrss;
  return run;
}

}  // namespace zolc::testing
