// Verifying a compiled program file against the rules of its format. The
// compiler checks every program with it before writing it, and zoxdump --check
// reports what it finds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "program/program_reader.h"

namespace zolc::program {

// Every problem of a decoded program, ordered by file offset; the reader's
// failure, when decoding stopped, is among them. Empty for a valid program.
std::vector<ProgramProblem> checkProgram(const ProgramImage& image);

// nullopt for a valid program file, otherwise the line of its first problem
// ("offset 530: jump target 13 is odd"), as checkProgram finds it. The verdict
// comes from the lean check (program/lean_program_check.h), so a valid program
// costs one pass over its bytes.
std::optional<std::string> checkProgramBytes(const std::vector<std::uint8_t>& bytes);
// The same for the program file whose bytes are head followed by tail.
std::optional<std::string> checkProgramBytes(std::span<const std::uint8_t> head,
                                             std::span<const std::uint8_t> tail);

}  // namespace zolc::program
