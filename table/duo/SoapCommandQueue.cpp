#include "table/duo/SoapCommandQueue.h"

namespace table {

bool SoapCommandQueue::Push(int32_t command) {
  std::lock_guard<std::mutex> guard(lock_);
  if (commands_.size() >= MAX_PENDING) return false;
  commands_.push_back(command);
  return true;
}

std::optional<int32_t> SoapCommandQueue::Pop() {
  std::lock_guard<std::mutex> guard(lock_);
  if (commands_.empty()) return std::nullopt;
  const int32_t command = commands_.front();
  commands_.pop_front();
  return command;
}

size_t SoapCommandQueue::Size() const {
  std::lock_guard<std::mutex> guard(lock_);
  return commands_.size();
}

SoapCommandQueue& GetSoapCommandQueue() {
  static SoapCommandQueue queue;
  return queue;
}

}  // namespace table
