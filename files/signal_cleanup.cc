#include "files/signal_cleanup.h"

#include <unistd.h>

#include <atomic>

namespace zolc {

namespace {

constexpr int GuardedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The path the handler unlinks; one guarded file per process at a time.
std::atomic<const char*> guardedPath{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

extern "C" void removeGuardedFileAndDie(int signal) {
  if (const char* path = guardedPath.load()) ::unlink(path);
  // SA_RESETHAND has put the default action back; it acts once the handler returns.
  ::raise(signal);
}

sigset_t guardedSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : GuardedSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

TemporaryFileGuard::TemporaryFileGuard() {
  static_assert(std::size(GuardedSignals) == GuardedSignalCount);
  struct sigaction action {};
  action.sa_handler = removeGuardedFileAndDie;
  action.sa_flags = SA_RESETHAND;
  action.sa_mask = guardedSignalSet();
  // Set and read back in one call: an ignored signal gets its disposition
  // back at once, and with the signals blocked none can reach the handler
  // meanwhile (a pending one is dropped when SIG_IGN returns).
  for (int i = 0; i < GuardedSignalCount; ++i) {
    if (::sigaction(GuardedSignals[i], &action, &saved_[i]) != 0) continue;
    if (saved_[i].sa_handler == SIG_IGN) {
      ::sigaction(GuardedSignals[i], &saved_[i], nullptr);
    } else {
      installed_[i] = true;
    }
  }
}

TemporaryFileGuard::~TemporaryFileGuard() {
  guardedPath.store(nullptr);
  for (int i = 0; i < GuardedSignalCount; ++i) {
    if (installed_[i]) ::sigaction(GuardedSignals[i], &saved_[i], nullptr);
  }
}

void TemporaryFileGuard::guard(const std::string* path) {
  guardedPath.store(path != nullptr && !path->empty() ? path->c_str() : nullptr);
}

SignalBlock::SignalBlock() {
  const sigset_t set = guardedSignalSet();
  ::sigprocmask(SIG_BLOCK, &set, &saved_);
}

SignalBlock::~SignalBlock() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace zolc
