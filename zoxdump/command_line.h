// The zoxdump command: options, file reading, exit codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zolc::zoxdump {

inline constexpr int ExitValid = 0;
inline constexpr int ExitInvalid = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitUnreadable = 3;  // a file not readable
inline constexpr int ExitWriteError = 3;  // standard output not writable

// Where a run's text goes: listings and check lines to standard output,
// usage and error messages to standard error.
class CommandStreams {
 public:
  virtual ~CommandStreams() = default;
  virtual void out(std::string_view text) = 0;
  virtual void err(std::string_view text) = 0;
};

// Runs zoxdump with the arguments after the program name. Returns the exit
// code; with several files (--check) the highest of theirs.
int runZoxdump(const std::vector<std::string>& arguments, CommandStreams& streams);

}  // namespace zolc::zoxdump
