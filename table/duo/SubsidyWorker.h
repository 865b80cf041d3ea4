#pragma once
// The subsidy worker: a second after an automatic subsidy attempt becomes
// due (the process-wide flag the table sets after a round) it hands it to
// the UI thread, which alone talks to the game server and shows the outcome.
// It hands over no further attempt until the UI thread says the one handed
// over has run, and sleeps while none is due: the UI thread tells it when
// the flag is raised. Its owner stops and joins it.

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
  void AttemptDone();
  // Called on the UI thread once it has raised the flag.
  void FlagRaised();
  // Whether it sleeps, having found nothing due (none, or the one handed
  // over not yet run), until told otherwise.
  bool Asleep();

 private:
  void Run();
  // Under the lock.
  bool AttemptDue() const;

  HandOver handOver_;
  std::atomic<bool> stopping_{false};
  bool handedOver_ = false;
  bool asleep_ = false;
  std::mutex lock_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace table
