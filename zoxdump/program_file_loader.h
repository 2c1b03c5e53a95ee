// Loading a program file into memory for zoxdump.
//
// Only a regular file is read by name: a device, a FIFO or a terminal could
// block or never end. "-" is standard input, read to its end, whatever it is. A file larger than any program file can be is refused from its
// size before a byte is read, and the bytes take exactly the file's size in
// memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zolc::zoxdump {

// The largest program file: the header, the variable count, 32767 variable
// records of at most 13 + 32767 bytes, the code size and 32766 code bytes.
inline constexpr std::uint64_t MaximumProgramFileSize = 48 + 2 + 32767ull * (13 + 32767) + 2 + 32766;

struct LoadedProgramFile {
  std::optional<std::vector<std::uint8_t>> bytes;  // nullopt when not loaded
  int exitCode = 0;    // when not loaded: ExitUnreadable, or ExitInvalid for a file too large
  std::string reason;  // when not loaded: why, for the message
};

LoadedProgramFile loadProgramFile(const std::string& name);

}  // namespace zolc::zoxdump
