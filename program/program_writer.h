// The compiled program file (.ZOX): header, variable records, code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_identity.h"

namespace zolc {
class CompileContext;
}  // namespace zolc

namespace zolc::program {

// "Korvane Programming Language Executable  1.00" CR LF Ctrl-Z.
inline constexpr std::string_view ProgramFileHeader =
    "Korvane Programming Language Executable  1.00\r\n\x1a";

// The program file's name: the source name with the extension of its file-name
// part replaced by ".ZOX" (appended when it has none).
std::string programFileName(std::string_view sourceName);

// The bytes of the program file for a compiled context.
std::vector<std::uint8_t> programFileImage(CompileContext& context);

// Checks the image and writes the program file next to the source. Returns 0,
// or non-zero when it was not written completely (nothing partial is left
// behind, an existing program stays). Out of memory reports message 1 with
// "PROGRAM FILE"; an image that fails the check is named on standard error
// with the offset and the problem. The program never replaces sourceFile
// (reached by the program's name, a symbolic or a hard link) nor a file that
// is not a regular one (a device, a named pipe, a socket): standard error
// says which, and the result is non-zero.
[[nodiscard]] int writeProgramFile(const std::string& sourceName, CompileContext& context,
                                   const std::optional<FileIdentity>& sourceFile = std::nullopt);

}  // namespace zolc::program
