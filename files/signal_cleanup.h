// Removing a half-written temporary file when the process is told to stop.
//
// While a TemporaryFileGuard lives, SIGINT, SIGTERM, SIGHUP and SIGQUIT first
// unlink the file it names (all the handler does is async-signal-safe) and
// then end the process by the same signal, as the default action would. A
// signal the process was ignoring stays ignored. The previous dispositions
// come back when the guard goes.
//
// A process that writes from several threads at once makes a SignalWatcher
// first: the guarded signals are then held back in every thread and taken by
// a thread of the watcher's own, which removes every file named by any guard
// (not in a handler, so under a lock) before the process ends by the signal.
// SignalBlock then takes that lock, so that a file's creation or renaming and
// its naming to its guard still happen as one step.
#pragma once

#include <csignal>
#include <string>
#include <thread>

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
  const std::string* named_ = nullptr;  // while a SignalWatcher takes the signals
};

// Takes the guarded signals for the whole process while it lives (one at a
// time); make it before the threads that write, end it after they are joined.
class SignalWatcher {
 public:
  SignalWatcher();
  ~SignalWatcher();
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

 private:
  sigset_t saved_{};
  std::thread taker_;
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
