// The zolc-fmt command: options, the files it reads and rewrites, exit codes.
#pragma once

#include <string>
#include <vector>

#include "tools/common/command_options.h"
#include "tools/common/standard_streams.h"

namespace zolc::fmt {

inline constexpr int ExitDone = 0;
inline constexpr int ExitWouldChange = 1;  // --check found a file to change, or a file could not be formatted
inline constexpr int ExitUsage = 2;
inline constexpr int ExitInputOutput = 3;  // a file could not be read or written
static_assert(ExitInputOutput == tools::StatusWriteError);

const tools::ToolCommand& commandDescription();

// Runs zolc-fmt with the arguments after the program name; standard input
// is read through stdinFileDescriptor. Returns the exit code, the highest
// of the files'.
int runZolcFmt(const std::vector<std::string>& arguments, tools::TextStreams& streams, int stdinFileDescriptor = 0);

}  // namespace zolc::fmt
