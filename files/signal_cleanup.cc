#include "files/signal_cleanup.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>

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

// While a SignalWatcher lives: the files every guard names, and the lock that
// the watcher's thread, the guards and SignalBlock share (recursive: a guard
// is made and named inside a SignalBlock).
std::atomic<bool> watching{false};
std::recursive_mutex watchedLock;
std::set<const std::string*> watchedPaths;
// Sent by the watcher to its own thread to end it; never to be taken for a stop.
constexpr int WakeSignal = SIGUSR2;
std::atomic<bool> watcherEnding{false};

}  // namespace

TemporaryFileGuard::TemporaryFileGuard() {
  static_assert(std::size(GuardedSignals) == GuardedSignalCount);
  if (watching.load()) return;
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
  if (watching.load()) {
    const std::lock_guard lock(watchedLock);
    watchedPaths.erase(named_);
    return;
  }
  guardedPath.store(nullptr);
  for (int i = 0; i < GuardedSignalCount; ++i) {
    if (installed_[i]) ::sigaction(GuardedSignals[i], &saved_[i], nullptr);
  }
}

void TemporaryFileGuard::guard(const std::string* path) {
  if (watching.load()) {
    const std::lock_guard lock(watchedLock);
    watchedPaths.erase(named_);
    named_ = path != nullptr && !path->empty() ? path : nullptr;
    if (named_ != nullptr) watchedPaths.insert(named_);
    return;
  }
  guardedPath.store(path != nullptr && !path->empty() ? path->c_str() : nullptr);
}

SignalBlock::SignalBlock() {
  if (watching.load()) {
    watchedLock.lock();
    return;
  }
  const sigset_t set = guardedSignalSet();
  ::sigprocmask(SIG_BLOCK, &set, &saved_);
}

SignalBlock::~SignalBlock() {
  if (watching.load()) {
    watchedLock.unlock();
    return;
  }
  ::sigprocmask(SIG_SETMASK, &saved_, nullptr);
}

SignalWatcher::SignalWatcher() {
  sigset_t set = guardedSignalSet();
  sigaddset(&set, WakeSignal);
  // Held back here, and so in every thread started from now on.
  ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
  watcherEnding.store(false);
  watching.store(true);
  taker_ = std::thread([set] {
    for (;;) {
      int signal = 0;
      if (::sigwait(&set, &signal) != 0) continue;
      if (signal == WakeSignal) {
        if (watcherEnding.load()) return;
        continue;
      }
      // A signal the process ignores never arrives here: it is discarded when sent.
      watchedLock.lock();  // held to the end: no file is made or renamed any more
      for (const std::string* path : watchedPaths) ::unlink(path->c_str());
      ::signal(signal, SIG_DFL);
      sigset_t only;
      sigemptyset(&only);
      sigaddset(&only, signal);
      ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
      ::raise(signal);
    }
  });
}

SignalWatcher::~SignalWatcher() {
  watcherEnding.store(true);
  ::pthread_kill(taker_.native_handle(), WakeSignal);
  taker_.join();
  watching.store(false);
  // A guarded signal that came meanwhile acts now, by its default action.
  ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace zolc
