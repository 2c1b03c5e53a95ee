// Test support: the zolc program run as a child process, for what an
// in-process compile cannot show (limits, privileges, other processes, memory).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zolc::testing {

struct ChildRun {
  bool exitedNormally = false;  // false when a signal ended it
  int exitCode = -1;
  std::string output;           // everything it wrote to standard output
  long peakResidentKiB = 0;     // the child's maximum resident set size
};

// Runs the zolc binary with args in directory. prepare, when given, runs in the
// child just before the program starts (set a limit, drop privileges); it must
// only make system calls, and the child gives up with exit code 127 when it
// returns false.
ChildRun runZolcProgram(const std::string& directory, const std::vector<std::string>& args,
                        const std::function<bool()>& prepare = {});

}  // namespace zolc::testing
