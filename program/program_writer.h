// The compiled program file (.ZOX): header, variable records, code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zolc {

class CompileContext;

// "Korvane Programming Language Executable  1.00" CR LF Ctrl-Z.
inline constexpr std::string_view ProgramFileHeader =
    "Korvane Programming Language Executable  1.00\r\n\x1a";

// The program file's name: the source name with the extension of its file-name
// part replaced by ".ZOX" (appended when it has none).
std::string programFileName(std::string_view sourceName);

// The bytes of the program file for a compiled context.
std::vector<std::uint8_t> programFileImage(CompileContext& context);

// Writes the program file next to the source. Returns 0, or non-zero when it
// could not be written completely (nothing partial is left behind).
[[nodiscard]] int writeProgramFile(const std::string& sourceName, CompileContext& context);

}  // namespace zolc
