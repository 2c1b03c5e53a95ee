// The check of a program image that the compiler runs before every write:
// the verdict of the full checker at a small part of its cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zolc::zoxdump {

// The file offset of the first problem that checkProgram(readProgram(bytes))
// reports, or nullopt when it reports none. One walk over the bytes with a few
// flat arrays: no decoded structure, no text, nothing allocated per statement.
std::optional<std::size_t> firstProblemOffset(std::span<const std::uint8_t> bytes);

}  // namespace zolc::zoxdump
