#pragma once
// The command codes the table view and the sign-in panel hand to the sign-in
// worker thread (1 query, 2 claim). One queue for the process, shared between
// the UI thread and the worker under its own lock.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace table {

class SoapCommandQueue {
 public:
  static constexpr int32_t COMMAND_QUERY = 1;
  static constexpr int32_t COMMAND_CLAIM = 2;
  // A worker that stopped running must not let the queue grow without end.
  static constexpr size_t MAX_PENDING = 64;

  // False (nothing queued) when the queue is full.
  bool Push(int32_t command);
  // The oldest command, none when empty.
  std::optional<int32_t> Pop();
  // The oldest command, waited for while `stop` is not set: none once it is
  // and WakeWaiters was called. A worker sleeps here until there is work.
  std::optional<int32_t> WaitPop(const std::atomic<bool>& stop);
  // The waiting WaitPop calls look at their stop flags again.
  void WakeWaiters();
  size_t Size() const;

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<int32_t> commands_;
};

// The process's queue.
SoapCommandQueue& GetSoapCommandQueue();

}  // namespace table
