#pragma once
// The events a worker thread posts the view, taken on the test's thread,
// as the program's window queue hands them over.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace activities {

class PostedEvents {
 public:
  void Post(uint32_t eventId) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      events_.push_back(eventId);
    }
    arrived_.notify_all();
  }
  // Those posted so far, waiting up to `limit` for the first.
  std::vector<uint32_t> Take(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(lock_);
    arrived_.wait_for(guard, limit, [this] { return !events_.empty(); });
    return std::exchange(events_, {});
  }

 private:
  std::mutex lock_;
  std::condition_variable arrived_;
  std::vector<uint32_t> events_;
};

}  // namespace activities
