#pragma once
// The client ends in order when the desktop session or the hall asks it to
// end (SIGTERM, SIGINT, SIGHUP): a thread of its own takes these signals and
// runs the quit action once, on that thread; the action only posts to the
// UI thread, which then leaves its message loop and runs the whole exit.

#include <atomic>
#include <functional>
#include <thread>

namespace shell {

// Blocks the quit signals (and the watcher's own stop signal) in the calling
// thread: a quit signal that comes before the watcher runs stays pending for
// it instead of ending the program at once.
void BlockQuitSignals();

class QuitSignalWatcher {
 public:
  // Blocks the signals in the calling thread, and so in every thread it
  // starts afterwards: create it before any other thread exists.
  explicit QuitSignalWatcher(std::function<void()> onQuit);
  // Stops the watching thread (which sleeps until a signal comes); later
  // signals stay blocked and pending.
  ~QuitSignalWatcher();
  QuitSignalWatcher(const QuitSignalWatcher&) = delete;
  QuitSignalWatcher& operator=(const QuitSignalWatcher&) = delete;

 private:
  void Watch();

  std::function<void()> onQuit_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace shell
