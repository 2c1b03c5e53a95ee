// Where zolc-gnu writes a compiled program, and the writing itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/country.h"

namespace zolc::gnu {

// The program file zolc writes for the source named completedName: beside it,
// under the upper-cased name with ".ZOX", reusing an existing entry that
// differs only in letter case.
std::string besideSourcePath(std::string completedName, const Country& country);

// The same name (as zolc forms it, no existing entry reused) inside directory.
std::string inDirectoryPath(std::string_view directory, std::string completedName, const Country& country);

// Writes program to path safely (a new file is put in place only when
// complete; an existing device or FIFO such as /dev/null is written as it
// is). sourcePath, when given, is the source file, which is never
// overwritten. An error text "cannot write PATH: reason" on failure.
std::optional<std::string> writeProgram(const std::string& path, const std::vector<std::uint8_t>& program,
                                        const std::string& sourcePath);

}  // namespace zolc::gnu
