// Where zolc-gnu writes a compiled program, and the writing itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/country.h"
#include "files/file_identity.h"

namespace zolc::gnu {

// The program file zolc writes for the source named completedName: beside it,
// under the upper-cased name with ".ZOX", reusing an existing entry that
// differs only in letter case.
std::string besideSourcePath(std::string completedName, const Country& country);

// The same name (as zolc forms it, no existing entry reused) inside directory.
std::string inDirectoryPath(std::string_view directory, std::string completedName, const Country& country);

// How the path to write was chosen: named by -o, or formed beside the source
// or in --output-dir.
enum class TargetChoice { Named, Formed };

// Writes program to path safely (a new file is put in place only when
// complete). The source file is never replaced, whatever name or link
// reaches it, and neither is a file that is not a regular one; a character
// device or FIFO that -o names (/dev/null) is written into, as it is. An error
// text "cannot write PATH: reason" on failure.
std::optional<std::string> writeProgram(const std::string& path, const std::vector<std::uint8_t>& program,
                                        const std::optional<FileIdentity>& source, TargetChoice choice);

// An error text when standard output is the source file (appended to, say),
// which the program must not be written to.
std::optional<std::string> standardOutputRefusal(const std::optional<FileIdentity>& source);

}  // namespace zolc::gnu
