/*
 * Turns a command line into one compile and an exit code. The overloads all end in the runMain
 * that takes an Environment, which ignores two signals, lets runSteps do the work and then flushes
 * the console. runSteps prints the banner, completes and checks the source name, and only then
 * builds the CompileDriver, so usage and not-found errors never reach the compile steps.
 */
#include "driver/entry_point.h"

#include <clocale>
#include <csignal>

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
  // Must come before Country::fromLocale: a C program starts in the "C" locale, not the user's.
  std::setlocale(LC_ALL, "");
  Environment environment(Country::fromLocale());
  return runMain(argc, argv, environment);
}

int runMain(int argc, char** argv, Environment& environment, CompileSteps steps) {
  // Lives until after the flush below, so a closed pipe met while flushing is still ignored.
  IgnoredSignals signals;
  const int exitCode = runSteps(argc, argv, environment, std::move(steps));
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
