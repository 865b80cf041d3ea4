#include "shell/app/QuitSignalWatcher.h"

#include <pthread.h>
#include <signal.h>


namespace shell {

namespace {

// Sent by the destructor to the watching thread alone, so that the thread
// sleeps until a signal comes instead of looking every so often whether it
// should stop.
int StopSignal() { return SIGRTMIN; }

sigset_t QuitSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

sigset_t WatchedSignals() {
  sigset_t set = QuitSignals();
  sigaddset(&set, StopSignal());
  return set;
}

}  // namespace

void BlockQuitSignals() {
  const sigset_t set = WatchedSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

QuitSignalWatcher::QuitSignalWatcher(std::function<void()> onQuit) : onQuit_(std::move(onQuit)) {
  BlockQuitSignals();
  thread_ = std::thread([this] { Watch(); });
}

QuitSignalWatcher::~QuitSignalWatcher() {
  stopping_ = true;
  pthread_kill(thread_.native_handle(), StopSignal());
  thread_.join();
}

void QuitSignalWatcher::Watch() {
  const sigset_t set = WatchedSignals();
  while (!stopping_) {
    const int signal = sigwaitinfo(&set, nullptr);
    if (signal > 0 && signal != StopSignal()) {
      onQuit_();
      return;
    }
  }
}

}  // namespace shell
