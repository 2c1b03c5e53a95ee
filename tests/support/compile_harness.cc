#include "tests/support/compile_harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include <unistd.h>

#include <gtest/gtest.h>

#include "base/country.h"
#include "driver/entry_point.h"
#include "program/program_checker.h"
#include "program/program_reader.h"
#include "program/program_writer.h"
#include "zoxdump/program_decompiler.h"

namespace zolc::testing {

namespace {

std::uint16_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

std::optional<std::vector<std::uint8_t>> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

}  // namespace

std::vector<std::int16_t> CompileOutcome::codeWords() const {
  return program ? codeWordsOfProgram(*program) : std::vector<std::int16_t>{};
}

CompileOutcome compileText(std::string_view source, std::string_view fileName) {
  TemporaryDirectory directory;
  const std::string sourcePath = directory.file(fileName);
  {
    std::ofstream out(sourcePath, std::ios::binary);
    out.write(source.data(), static_cast<std::streamsize>(source.size()));
    if (!out) throw std::runtime_error("cannot write " + sourcePath);
  }
  RunResult run = runCaptured({sourcePath});

  CompileOutcome outcome;
  outcome.exitCode = run.exitCode;
  outcome.console = std::move(run.console);
  // The directory holds only the source, so the program file gets the
  // upper-cased name (TEST.ZOX).
  std::string programName = program::programFileName(fileName);
  Country().upperCase(programName);
  outcome.program = readFile(directory.file(programName));
  // Every program a test makes the compiler write must pass the independent
  // checker: the full one, not the lean check the compiler itself ran.
  if (outcome.program) {
    const std::vector<program::ProgramProblem> problems =
        program::checkProgram(program::readProgram(*outcome.program));
    if (!problems.empty()) {
      ADD_FAILURE() << fileName << ": the written program fails the check: " << problems.front().line();
    }
    // ... and decompile into a source that compiles back to the same bytes.
    const zoxdump::DecompiledSource decompiled =
        zoxdump::decompileProgram(program::readProgram(*outcome.program), *outcome.program);
    if (!decompiled.reproduced) {
      ADD_FAILURE() << fileName << ": the decompiled source does not reproduce the program ("
                    << decompiled.problem << ")\n--- source\n" << source << "\n--- decompiled\n"
                    << decompiled.text;
    }
  }
  return outcome;
}

std::vector<std::int16_t> codeWordsOfProgram(const std::vector<std::uint8_t>& program) {
  std::size_t offset = 48;
  const int records = static_cast<std::int16_t>(wordAt(program, offset));
  offset += 2;
  for (int r = 0; r < records; ++r) {
    const std::uint16_t type = wordAt(program, offset + 9);
    offset += 11;
    offset += type == 7 ? 2 + wordAt(program, offset) : 8;
  }
  const std::size_t codeBytes = wordAt(program, offset);
  offset += 2;
  std::vector<std::int16_t> words;
  for (std::size_t i = 0; i + 1 < codeBytes; i += 2) {
    words.push_back(static_cast<std::int16_t>(wordAt(program, offset + i)));
  }
  return words;
}

// The name holds only upper-case letters and digits: the compiler upper-cases
// the source name, and a directory whose name differs from another only in
// letter case could otherwise be taken for it.
TemporaryDirectory::TemporaryDirectory() {
  static std::mt19937_64 generator{std::random_device{}()};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "ZOLC-TEST-" + std::to_string(::getpid()) + "-" +
                             std::to_string(generator() % 1000000000u);
    const std::filesystem::path candidate = base / name;
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace zolc::testing
