/*
 * A bounded first-in, first-out queue under one mutex, where Push and WakeWaiters signal the
 * condition variable that WaitPop sleeps on.
 */
#include "table/duo/SoapCommandQueue.h"

namespace table {

bool SoapCommandQueue::Push(int32_t command) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (commands_.size() >= MAX_PENDING) return false;
    commands_.push_back(command);
  }
  // Signalled after the lock is released, so a woken waiter need not block on it.
  changed_.notify_all();
  return true;
}

std::optional<int32_t> SoapCommandQueue::Pop() {
  std::lock_guard<std::mutex> guard(lock_);
  if (commands_.empty()) return std::nullopt;
  const int32_t command = commands_.front();
  commands_.pop_front();
  return command;
}

std::optional<int32_t> SoapCommandQueue::WaitPop(const std::atomic<bool>& stop) {
  std::unique_lock<std::mutex> guard(lock_);
  changed_.wait(guard, [&] { return stop.load() || !commands_.empty(); });
  // Stop wins over pending work: commands still queued stay there.
  if (stop) return std::nullopt;
  const int32_t command = commands_.front();
  commands_.pop_front();
  return command;
}

// Set the stop flag before calling; a waiter finding it clear and the queue empty sleeps again.
void SoapCommandQueue::WakeWaiters() {
  // Taken so that a waiter between its look at the flag and its sleep is not missed.
  { std::lock_guard<std::mutex> guard(lock_); }
  changed_.notify_all();
}

size_t SoapCommandQueue::Size() const {
  std::lock_guard<std::mutex> guard(lock_);
  return commands_.size();
}

SoapCommandQueue& GetSoapCommandQueue() {
  // Built on the first call, which the language makes thread-safe.
  static SoapCommandQueue queue;
  return queue;
}

}  // namespace table
