// Decompiling a program file back into a source that compiles to the same bytes.
//
// The decompiler searches: it writes a source, compiles it in memory and
// compares the program with the original. The first source is the most
// readable one (block statements recovered from the jumps the compiler
// writes for them, literals and declarations where the numbering puts them);
// where the recompiled program differs, the block that the difference falls
// in is written flatter (a FOR as LET and WHILE, an IF or WHILE as
// conditional GOTOs to labels) and the search goes on, up to the flattest
// form. The closest source found is kept when none reproduces the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "program/program_reader.h"

namespace zolc::zoxdump {

inline constexpr int ExitNotReproduced = 4;

struct DecompiledSource {
  std::string text;  // lines ended by CR LF
  bool reproduced = false;
  // When not reproduced: the first byte offset where the recompiled program
  // differs from the original (the file's size when it is only shorter), and why.
  std::optional<std::size_t> firstDifference;
  std::string problem;
  int attempts = 0;  // sources compiled
};

DecompiledSource decompileProgram(const program::ProgramImage& image, std::span<const std::uint8_t> bytes);

// zoxdump --source: prints the source on out and, when it does not reproduce
// the file, where and why on err. Returns 0 (reproduced), 1 (the file is
// invalid: err gets the check's verdict) or 4 (not reproduced).
int printDecompiledSource(std::span<const std::uint8_t> bytes, const std::string& fileName,
                          std::ostream& out, std::ostream& err);

}  // namespace zolc::zoxdump
