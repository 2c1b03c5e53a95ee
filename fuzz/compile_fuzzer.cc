// Compiles arbitrary bytes as a source file, in-process, and checks what every
// compile promises beyond not crashing:
//  - the exit code is 0, 1 or 4 (the source exists, so never 2 or 3);
//  - exit 0 and 1 leave a program file that passes the program checker, and
//    no compile fails for want of saving (message 24): nothing here keeps the
//    file from being written, so message 24 would mean the compiler built a
//    program its own checker rejects;
//  - exit 4 leaves no program file, and nothing else is left in the directory;
//  - the source is never changed;
//  - compiling the same bytes again, now over an existing program file, gives
//    the same exit code, console and program; a failure leaves the existing
//    file as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/entry_point.h"
#include "program/program_checker.h"
#include "program/program_reader.h"

namespace {

// One scratch directory per process, reused by every input. Its name holds only
// upper-case letters, digits and '-', because the compiler upper-cases the
// source name before it looks the path up.
class Workspace {
 public:
  Workspace() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 1000 && directory_.empty(); ++attempt) {
      const std::filesystem::path candidate =
          base / ("ZOLC-FUZZ-" + std::to_string(::getpid()) + "-" + std::to_string(attempt));
      if (::mkdir(candidate.c_str(), 0700) == 0) directory_ = candidate.string();
    }
    if (directory_.empty()) {
      std::fprintf(stderr, "compile_fuzzer: cannot create a scratch directory\n");
      std::abort();
    }
    source_ = directory_ + "/F.ZOS";
    program_ = directory_ + "/F.ZOX";
  }
  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const std::string& directory() const { return directory_; }
  const std::string& source() const { return source_; }
  const std::string& program() const { return program_; }

 private:
  std::string directory_;
  std::string source_;
  std::string program_;
};

Workspace& workspace() {
  static Workspace instance;
  return instance;
}

struct Compile {
  int exitCode = -1;
  std::string console;
  std::optional<std::vector<std::uint8_t>> program;
  std::vector<std::string> strayEntries;  // anything but the source and the program
};

[[noreturn]] void fail(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "compile_fuzzer: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(detail.size()), detail.data());
  }
  std::abort();
}

// Stands in the program file's place before the second compile.
constexpr std::string_view PreviousProgram = "A PREVIOUS PROGRAM";

std::optional<std::vector<std::uint8_t>> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Compile compile(const std::uint8_t* data, std::size_t size, bool overPreviousProgram) {
  const Workspace& space = workspace();
  std::filesystem::remove(space.program());
  if (overPreviousProgram) {
    std::ofstream(space.program(), std::ios::binary) << PreviousProgram;
  }
  {
    std::ofstream out(space.source(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) fail("cannot write the source file");
  }
  zolc::RunResult run = zolc::runCaptured({space.source()});

  Compile result;
  result.exitCode = run.exitCode;
  result.console = std::move(run.console);
  result.program = readFile(space.program());
  if (readFile(space.source()) != std::vector<std::uint8_t>(data, data + size)) {
    fail("the compile changed its source");
  }
  for (const auto& entry : std::filesystem::directory_iterator(space.directory())) {
    const std::string name = entry.path().filename().string();
    if (name != "F.ZOS" && name != "F.ZOX") result.strayEntries.push_back(name);
  }
  return result;
}

void checkOutcome(const Compile& outcome) {
  if (!outcome.strayEntries.empty()) fail("a file was left behind", outcome.strayEntries.front());
  constexpr std::string_view complete = "\n\nSource compilation complete...\n";
  switch (outcome.exitCode) {
    case zolc::ExitSuccess:
    case zolc::ExitSuccessWithWarnings: {
      if (!outcome.program) fail("a successful compile wrote no program file", outcome.console);
      if (!outcome.console.ends_with(complete)) fail("success without its final line", outcome.console);
      const bool warned = outcome.console.find("\n\nWarning in line number ") != std::string::npos;
      if (warned != (outcome.exitCode == zolc::ExitSuccessWithWarnings)) {
        fail("the exit code does not match the warnings shown", outcome.console);
      }
      // The full checker, not the lean check the compiler itself ran.
      const std::vector<zolc::program::ProgramProblem> problems =
          zolc::program::checkProgram(zolc::program::readProgram(*outcome.program));
      if (!problems.empty()) fail("the program file fails the check", problems.front().line());
      break;
    }
    case zolc::ExitFailed:
      if (outcome.program) fail("a failed compile left a program file", outcome.console);
      // Message 24 starts a line of its own; a source may quote its text inside
      // another message's excerpt, which never holds a line end.
      if (outcome.console.find("\nError saving compiled ZOX (") != std::string::npos) {
        fail("the compiler built a program its checker rejects", outcome.console);
      }
      if (outcome.console.find(complete) != std::string::npos) {
        fail("a failed compile claims success", outcome.console);
      }
      break;
    default:
      fail("unexpected exit code " + std::to_string(outcome.exitCode), outcome.console);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Upper-casing and dates follow the locale: keep every run the same.
  ::setenv("LC_ALL", "C", 1);
  workspace();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Compile first = compile(data, size, false);
  checkOutcome(first);
  const Compile second = compile(data, size, true);
  if (second.exitCode != first.exitCode) fail("the second compile gave another exit code");
  if (second.console != first.console) fail("the second compile printed something else", second.console);
  if (first.program) {
    if (second.program != first.program) fail("the second compile wrote another program");
  } else if (second.program != std::vector<std::uint8_t>(PreviousProgram.begin(), PreviousProgram.end())) {
    fail("a failed compile changed the existing program file");
  }
  if (!second.strayEntries.empty()) fail("a file was left behind", second.strayEntries.front());
  return 0;
}
