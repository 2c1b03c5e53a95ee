// Names and paths on this host.
//
// Both '\' and '/' separate directories. A component that does not exist with
// its exact spelling is matched case-insensitively (through the compiler's
// upper-case table) against the entries of its directory, the first in byte
// order winning, so upper-cased DOS-style names still open on a case-sensitive
// file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/country.h"

namespace zolc {

inline bool isDirectorySeparator(char c) { return c == '\\' || c == '/'; }

// Index of the first character of the file-name part (after the last separator).
std::size_t fileNamePartStart(std::string_view name);

// The name with every separator turned into '/', ready for the host.
std::string toHostPath(std::string_view name);

// The existing host path that name refers to, resolving each component exactly
// first and then case-insensitively (upper-cased by the country settings); nullopt when some component has no match.
std::optional<std::string> resolveExistingPath(std::string_view name, const Country& country);

// The existence test of a source name: true when an entry that is not a
// directory matches; a file-name part holding '*' or '?' is matched as a
// pattern, case-insensitively.
bool sourceExists(std::string_view name, const Country& country);

// The host path under which a program file named name is to be written: its
// directory resolved as above, and an entry of that directory whose name equals
// the file-name part case-insensitively reused with its own spelling; otherwise
// the file-name part as given.
std::string programFileHostPath(std::string_view name, const Country& country);

}  // namespace zolc
