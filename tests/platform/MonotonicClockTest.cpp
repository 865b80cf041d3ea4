#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/MonotonicClock.h"

namespace {

TEST(MonotonicClock, NeverGoesBackwards) {
  uint64_t previousMs = platform::MonotonicMs();
  int64_t previousCount = platform::PerformanceCounter();
  for (int i = 0; i < 1000; ++i) {
    uint64_t ms = platform::MonotonicMs();
    int64_t count = platform::PerformanceCounter();
    EXPECT_GE(ms, previousMs);
    EXPECT_GE(count, previousCount);
    previousMs = ms;
    previousCount = count;
  }
}

TEST(MonotonicClock, TickCountIsTheLow32BitsOfTheMilliseconds) {
  uint64_t before = platform::MonotonicMs();
  uint32_t tick = platform::GetTickCount();
  uint64_t after = platform::MonotonicMs();
  // The tick lies between the two readings, modulo 2^32.
  EXPECT_LE(static_cast<uint32_t>(tick - static_cast<uint32_t>(before)), static_cast<uint32_t>(after - before));
}

TEST(MonotonicClock, FrequencyMatchesTheCounter) {
  ASSERT_GT(platform::PerformanceFrequency(), 0);
  int64_t countMs = platform::PerformanceCounter() / (platform::PerformanceFrequency() / 1000);
  int64_t ms = static_cast<int64_t>(platform::MonotonicMs());
  EXPECT_LE(std::llabs(countMs - ms), 1000);
}

}  // namespace
