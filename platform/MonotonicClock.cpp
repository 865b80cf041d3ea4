#include "platform/MonotonicClock.h"

#include <time.h>

namespace platform {

// CLOCK_MONOTONIC in nanoseconds: the clock std::chrono::steady_clock reads.
int64_t PerformanceCounter() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int64_t PerformanceFrequency() { return 1'000'000'000; }

uint64_t MonotonicMs() { return static_cast<uint64_t>(PerformanceCounter() / 1'000'000); }

uint32_t GetTickCount() { return static_cast<uint32_t>(MonotonicMs()); }

}  // namespace platform
