// Reading a source for zolc-gnu: a file found as zolc finds it, or standard
// input, into memory (the compiler reads the source twice).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/country.h"
#include "files/file_identity.h"

namespace zolc::gnu {

// Sources beyond this size are refused rather than held in memory.
inline constexpr std::size_t MaxSourceBytes = std::size_t{8} << 20;

struct SourceInput {
  std::string displayName;  // how the diagnostics name the source
  std::string completedName;  // the name as zolc completes it, which the program's name is formed from
  // The file read, when it is a regular file (standard input too), which no
  // program may replace.
  std::optional<FileIdentity> file;
  std::string bytes;
  // Why the source could not be read, as "NAME: reason"; the other fields are
  // then empty except displayName.
  std::optional<std::string> error;
};

// Where a source named by argument (not "-") is found, as readSource finds it.
struct SourceLocation {
  std::string completedName;  // as zolc completes it
  std::string hostPath;       // the file found
};
std::optional<SourceLocation> findSource(std::string_view argument, const Country& country);

// argument as typed: "-" reads standard input (named stdinName). A name is
// completed with ".ZOS" and found in any letter case as zolc finds it; a name
// that exists only as typed (/dev/stdin) is read as typed. Only regular files
// (and standard input) are read, as zolc opens only regular files.
SourceInput readSource(std::string_view argument, std::string_view stdinName, const Country& country);

}  // namespace zolc::gnu
