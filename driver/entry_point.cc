#include "driver/entry_point.h"

#include <sys/resource.h>

#include <clocale>
#include <csignal>
#include <cstddef>
#include <new>

#include "base/environment.h"
#include "driver/compile_driver.h"
#include "files/host_path.h"

namespace zolc {

namespace {

constexpr std::string_view Banner = "ZOLC Version 1.00 - Korvane Programming Language Compiler";
constexpr std::string_view UsageLine = "USAGE:  ZOLC SRCNAME[.EXT]";
constexpr std::string_view DefaultExtension = ".ZOS";

// A closed output pipe must not kill the process, and a write past the file
// size limit must fail instead: both reach the code as error results. The
// previous dispositions come back when the run ends.
class IgnoredSignals {
 public:
  IgnoredSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &savedPipe_);
    sigaction(SIGXFSZ, &ignore, &savedFileSize_);
  }
  ~IgnoredSignals() {
    sigaction(SIGPIPE, &savedPipe_, nullptr);
    sigaction(SIGXFSZ, &savedFileSize_, nullptr);
  }
  IgnoredSignals(const IgnoredSignals&) = delete;
  IgnoredSignals& operator=(const IgnoredSignals&) = delete;

 private:
  struct sigaction savedPipe_ {};
  struct sigaction savedFileSize_ {};
};

// The deepest nesting that one line can hold takes up to about 240 KiB of
// stack (a Debug build, calls and subscripts nested as deep as 2048
// characters allow). Stack pages are mapped when first touched, and under a
// limit on the address space the heap may have taken the room by then: the
// stack is grown to this depth at start, so that running out of memory later
// shows as message 1 instead of a crash.
constexpr std::size_t StackReserve = 320 * 1024;
constexpr std::size_t PageBytes = 4096;

// One byte of every page, from the top down; returns the last one touched.
[[gnu::noinline]] unsigned char touchStackReserve() {
  volatile unsigned char pages[StackReserve];
  for (std::size_t at = StackReserve; at >= PageBytes; at -= PageBytes) pages[at - 1] = 0;
  return pages[PageBytes - 1];
}

void growStack() {
  struct rlimit limit {};
  // A stack limit below the reserve would end the process here: left alone.
  if (::getrlimit(RLIMIT_STACK, &limit) != 0) return;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < 2 * StackReserve) return;
  static_cast<void>(touchStackReserve());
}

int runSteps(int argc, char** argv, Environment& environment, CompileSteps steps) {
  Console& console = environment.console;
  console.newLine();
  console.printText(Banner);

  if (argc < 2 || argv[1] == nullptr) {
    console.newLine();
    console.newLine();
    console.printLine(UsageLine);
    return ExitUsage;
  }

  // The completed name is also the one reported: a missing "prog" is shown as "prog.ZOS".
  std::string sourceName = completeSourceName(argv[1]);
  if (!sourceExists(sourceName, environment.country)) {
    console.newLine();
    console.newLine();
    console.printText("Error:  ");
    console.printText(sourceName);
    console.printLine(" not found on disk, aborting...");
    return ExitNotFound;
  }

  CompileDriver driver(environment, std::move(steps));
  const bool compiled = driver.runCompile(sourceName) == 0;
  if (compiled) {
    console.newLine();
    console.newLine();
    console.printText("Source compilation complete...");
  }
  console.newLine();
  // Failure is decided before warnings: a failed compile gives 4 even if it also warned.
  if (!compiled) return ExitFailed;
  return environment.diagnostics.warningsIssued() ? ExitSuccessWithWarnings : ExitSuccess;
}

}  // namespace

std::string completeSourceName(std::string name) {
  // The search starts at the file-name part, so a dot in a directory does not count: "a.b/prog"
  // becomes "a.b/prog.ZOS", while "prog." stays as it is.
  if (name.find('.', fileNamePartStart(name)) == std::string::npos) name.append(DefaultExtension);
  return name;
}

int runMain(int argc, char** argv) {
  growStack();
  std::setlocale(LC_ALL, "");
  Environment environment(Country::fromLocale());
  return runMain(argc, argv, environment);
}

int runMain(int argc, char** argv, Environment& environment, CompileSteps steps) {
  IgnoredSignals signals;
  int exitCode = ExitFailed;
  try {
    exitCode = runSteps(argc, argv, environment, std::move(steps));
  } catch (const std::bad_alloc&) {
    // Before or after the compile: the source name is what it was building.
    reportOutOfMemory(environment, {"SOURCE NAME", NoLineNumber});
    environment.console.newLine();
  }
  environment.console.flush();
  return exitCode;
}

int runMain(const std::vector<std::string>& args, Environment& environment, CompileSteps steps) {
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.emplace_back("zolc");
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into words, which must not grow or change from here on.
  for (std::string& word : words) argv.push_back(word.data());
  // The closing null is not counted in argc: one argument gives argc 2 and three entries.
  argv.push_back(nullptr);
  return runMain(static_cast<int>(words.size()), argv.data(), environment, std::move(steps));
}

RunResult runCaptured(const std::vector<std::string>& args, CompileSteps steps) {
  RunResult result{0, {}};
  std::setlocale(LC_ALL, "");
  Environment environment(Country::fromLocale());
  // Set before the run so that the banner is captured too.
  environment.console.captureInto(&result.console);
  result.exitCode = runMain(args, environment, std::move(steps));
  return result;
}

}  // namespace zolc
