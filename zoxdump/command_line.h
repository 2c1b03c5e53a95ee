// The zoxdump command: options, file reading, exit codes.
#pragma once

#include <string>
#include <vector>

namespace zolc::zoxdump {

inline constexpr int ExitValid = 0;
inline constexpr int ExitInvalid = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitUnreadable = 3;

// Runs zoxdump with the arguments after the program name; everything it
// prints is appended to output, except what --source reports on standard
// error, which goes to errors (to output when errors is null). Returns the
// exit code.
int runZoxdump(const std::vector<std::string>& arguments, std::string& output,
               std::string* errors = nullptr);

}  // namespace zolc::zoxdump
