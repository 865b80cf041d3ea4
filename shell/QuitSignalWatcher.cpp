/*
 * Turns SIGTERM, SIGINT and SIGHUP into one callback on a watching thread, where ordinary code may
 * run, unlike in a signal handler. BlockQuitSignals has to run before other threads start, because
 * threads inherit the mask and an unblocked one could take the signal instead.
 */
#include "shell/QuitSignalWatcher.h"

#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace shell {

namespace {

// How often the watching thread looks whether it should stop.
constexpr long STOP_CHECK_NS = 100'000'000;

sigset_t QuitSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void BlockQuitSignals() {
  const sigset_t set = QuitSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

QuitSignalWatcher::QuitSignalWatcher(std::function<void()> onQuit) : onQuit_(std::move(onQuit)) {
  BlockQuitSignals();
  thread_ = std::thread([this] { Watch(); });
}

QuitSignalWatcher::~QuitSignalWatcher() {
  // The join waits up to one 0.1 s slice, or until a running callback returns, so the callback
  // must not destroy the watcher.
  stopping_ = true;
  thread_.join();
}

void QuitSignalWatcher::Watch() {
  const sigset_t set = QuitSignals();
  const timespec slice{0, STOP_CHECK_NS};
  while (!stopping_) {
    // A timeout or an interruption returns -1 and just leads to the next check of stopping_.
    if (sigtimedwait(&set, nullptr, &slice) > 0) {
      onQuit_();
      return;
    }
  }
}

}  // namespace shell
