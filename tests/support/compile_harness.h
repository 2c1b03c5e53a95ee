// Test support: whole compiles run in-process, with everything captured.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolc::testing {

struct CompileOutcome {
  int exitCode = -1;
  std::string console;                              // everything zolc printed
  std::optional<std::vector<std::uint8_t>> program; // the program file, when one was written
  // The code words of the program (empty when there is none).
  std::vector<std::int16_t> codeWords() const;
  // The variable records' part of the program as (number, type code) pairs, newest first.
};

// Writes source (bytes as given) to NAME in a fresh temporary directory, runs
// `zolc NAME` in-process and collects the result. The directory is removed afterwards.
CompileOutcome compileText(std::string_view source, std::string_view fileName = "TEST.ZOS");

// Offsets into a program file: the code words after the header and the records.
std::vector<std::int16_t> codeWordsOfProgram(const std::vector<std::uint8_t>& program);

// A fresh temporary directory, removed when the object goes.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

}  // namespace zolc::testing
