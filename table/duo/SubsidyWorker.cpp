#include "table/duo/SubsidyWorker.h"

#include <exception>
#include <utility>

#include "engine/core/EngineLog.h"
#include "shell/app/AppPrompts.h"

namespace table {

SubsidyWorker::SubsidyWorker(HandOver handOver)
    : handOver_(std::move(handOver)), thread_(&SubsidyWorker::Run, this) {}

SubsidyWorker::~SubsidyWorker() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SubsidyWorker::AttemptDone() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    handedOver_ = false;
  }
  wake_.notify_all();
}

void SubsidyWorker::FlagRaised() {
  // Taken so that the worker between its look and its sleep is not missed.
  { std::lock_guard<std::mutex> guard(lock_); }
  wake_.notify_all();
}

bool SubsidyWorker::Asleep() {
  std::lock_guard<std::mutex> guard(lock_);
  return asleep_;
}

bool SubsidyWorker::AttemptDue() const { return !handedOver_ && shell::SubsidyAutoFlag().load() == 1; }

void SubsidyWorker::Run() {
  try {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
      // Asleep while nothing is due, then a pass's rest before the attempt is handed over.
      wake_.wait(guard, [this] {
        asleep_ = !stopping_.load() && !AttemptDue();
        return !asleep_;
      });
      if (wake_.wait_for(guard, PASS_INTERVAL, [this] { return stopping_.load(); })) break;
      if (!AttemptDue()) continue;
      handedOver_ = true;
      handOver_();
    }
  } catch (const std::exception&) {
    WriteRunLog("GetDiBaoThread.");
  }
}

}  // namespace table
