// The check of a program image that the compiler runs before every write:
// the verdict of the full checker at a small part of its cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zolc::program {

// The file offset of the first problem that checkProgram(readProgram(bytes))
// reports, or nullopt when it reports none. One walk over the bytes with a few
// flat arrays: no decoded structure, no text, nothing allocated per statement.
std::optional<std::size_t> firstProblemOffset(std::span<const std::uint8_t> bytes);

// The same for the file whose bytes are head followed by tail. When head ends
// with the code size word, as the compiler's head does, the code is checked
// where it lies, without joining the parts.
std::optional<std::size_t> firstProblemOffset(std::span<const std::uint8_t> head,
                                              std::span<const std::uint8_t> tail);

}  // namespace zolc::program
