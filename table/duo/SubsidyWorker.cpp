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

void SubsidyWorker::Run() {
  try {
    std::unique_lock<std::mutex> guard(lock_);
    while (!wake_.wait_for(guard, PASS_INTERVAL, [this] { return stopping_.load(); })) {
      if (handedOver_ || shell::SubsidyAutoFlag().load() != 1) continue;
      handedOver_ = true;
      handOver_();
    }
  } catch (const std::exception&) {
    WriteRunLog("GetDiBaoThread.");
  }
}

}  // namespace table
