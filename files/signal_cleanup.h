// Removing a half-written temporary file when the process is told to stop.
//
// While a TemporaryFileGuard lives, SIGINT, SIGTERM, SIGHUP and SIGQUIT first
// unlink the file it names (all the handler does is async-signal-safe) and
// then end the process by the same signal, as the default action would. A
// signal the process was ignoring stays ignored. The previous dispositions
// come back when the guard goes.
#pragma once

#include <csignal>
#include <string>

namespace zolc {

class TemporaryFileGuard {
 public:
  // Call with the guarded signals blocked (SignalBlock).
  TemporaryFileGuard();
  ~TemporaryFileGuard();
  TemporaryFileGuard(const TemporaryFileGuard&) = delete;
  TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

  // Names the file a signal removes (empty: none). The text must stay
  // unchanged while it is named; call with the guarded signals blocked
  // (SignalBlock) when the file appears or disappears at the same time.
  void guard(const std::string* path);

 private:
  static constexpr int GuardedSignalCount = 4;
  struct sigaction saved_[GuardedSignalCount] {};
  bool installed_[GuardedSignalCount] {};
};

// Holds the guarded signals back for its lifetime, so that creating or
// renaming the file and naming it to the guard happen as one step.
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t saved_{};
};

}  // namespace zolc
