// Test support: the zolc program run as a child process, for what an
// in-process compile cannot show (limits, privileges, other processes, memory).
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zolc::testing {

struct ChildRun {
  bool exitedNormally = false;  // false when a signal ended it
  int exitCode = -1;
  int terminatingSignal = 0;    // the signal that ended it, if one did
  std::string output;           // everything it wrote to standard output
  std::string errorOutput;      // and to standard error (up to a pipe's capacity)
  long peakResidentKiB = 0;     // the child's maximum resident set size
};

// Runs the zolc binary with args in directory. prepare, when given, runs in the
// child just before the program starts (set a limit, drop privileges); it must
// only make system calls, and the child gives up with exit code 127 when it
// returns false.
ChildRun runZolcProgram(const std::string& directory, const std::vector<std::string>& args,
                        const std::function<bool()>& prepare = {});

// The same for any program binary.
ChildRun runProgram(const std::string& binary, const std::string& directory,
                    const std::vector<std::string>& args, const std::function<bool()>& prepare = {});

// Where a traced child is held: at its entry into the system call numbered
// systemCall, the occurrence-th time (from 1) after it first entered
// afterSystemCall (from the start when that is -1).
struct HoldPoint {
  HoldPoint(long call) : systemCall(call) {}  // implicit: a plain call number is the usual point
  HoldPoint(long call, long after, int count) : systemCall(call), afterSystemCall(after), occurrence(count) {}
  long systemCall;
  long afterSystemCall = -1;
  int occurrence = 1;
};

// Runs the zolc binary under ptrace and holds it at hold; atStop then runs
// in this process with the child's pid (rewrite a file, send a signal), and
// the child goes on untraced. nullopt when this host does not let a test
// trace its child, or the call never came. prepare runs in the child as for
// runZolcProgram.
std::optional<ChildRun> runZolcHeldAt(const std::string& directory, const std::vector<std::string>& args,
                                      const HoldPoint& hold, const std::function<void(pid_t)>& atStop,
                                      const std::function<bool()>& prepare = {});

}  // namespace zolc::testing
