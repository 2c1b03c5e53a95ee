// The zoxdump command: options, file reading, exit codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/common/command_options.h"
#include "tools/common/standard_streams.h"

namespace zolc::zoxdump {

inline constexpr int ExitValid = 0;
inline constexpr int ExitInvalid = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitUnreadable = 3;  // a file not readable
inline constexpr int ExitWriteError = tools::StatusWriteError;  // standard output or error not writable
static_assert(ExitWriteError == ExitUnreadable);

// Where a run's text goes: listings and check lines to standard output,
// usage and error messages to standard error.
using CommandStreams = tools::TextStreams;

// The options, usage and exit statuses, for --help and the man page.
const tools::ToolCommand& commandDescription();

// Runs zoxdump with the arguments after the program name. Returns the exit
// code; with several files (--check) the highest of theirs.
int runZoxdump(const std::vector<std::string>& arguments, CommandStreams& streams);

}  // namespace zolc::zoxdump
