#pragma once
// The subsidy worker: once a second it looks whether an automatic subsidy
// attempt is due (the process-wide flag the table sets after a round) and
// hands it to the UI thread, which alone talks to the game server and shows
// the outcome. It hands over no further attempt until the UI thread says the
// one handed over has run. Its owner stops and joins it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace table {

class SubsidyWorker {
 public:
  static constexpr std::chrono::milliseconds PASS_INTERVAL{1000};

  // Runs on the worker: posts the attempt to the UI thread.
  using HandOver = std::function<void()>;

  // Starts at once.
  explicit SubsidyWorker(HandOver handOver);
  // Stops the worker within a pass and joins it.
  ~SubsidyWorker();
  SubsidyWorker(const SubsidyWorker&) = delete;
  SubsidyWorker& operator=(const SubsidyWorker&) = delete;

  // Called on the UI thread once the attempt handed over has run.
  void AttemptDone() { handedOver_ = false; }

 private:
  void Run();

  HandOver handOver_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> handedOver_{false};
  std::mutex lock_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace table
