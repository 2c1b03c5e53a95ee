#include "driver/entry_point.h"

#include <clocale>
#include <csignal>

#include "base/console.h"
#include "base/country.h"
#include "base/diagnostics.h"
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

int runSteps(int argc, char** argv) {
  newLine();
  printText(Banner);

  if (argc < 2 || argv[1] == nullptr) {
    newLine();
    newLine();
    printLine(UsageLine);
    return ExitUsage;
  }

  std::string sourceName = completeSourceName(argv[1]);
  if (!sourceExists(sourceName)) {
    newLine();
    newLine();
    printText("Error:  ");
    printText(sourceName);
    printLine(" not found on disk, aborting...");
    return ExitNotFound;
  }

  const bool compiled = runCompile(sourceName) == 0;
  if (compiled) {
    newLine();
    newLine();
    printText("Source compilation complete...");
  }
  newLine();
  if (!compiled) return ExitFailed;
  return diagnosticState().warningsIssued ? ExitSuccessWithWarnings : ExitSuccess;
}

}  // namespace

std::string completeSourceName(std::string name) {
  if (name.find('.', fileNamePartStart(name)) == std::string::npos) name.append(DefaultExtension);
  return name;
}

int runMain(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  initCountry(0, 0);
  IgnoredSignals signals;
  const int exitCode = runSteps(argc, argv);
  console().flush();
  return exitCode;
}

RunResult runCaptured(const std::vector<std::string>& args) {
  resetDiagnosticState();
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.emplace_back("zolc");
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  RunResult result{0, {}};
  const ScopedConsoleCapture capture(&result.console);
  result.exitCode = runMain(static_cast<int>(words.size()), argv.data());
  return result;
}

}  // namespace zolc
