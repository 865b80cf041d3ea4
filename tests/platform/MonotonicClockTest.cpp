#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/MonotonicClock.h"

namespace {

// Read while the test program's statics are built, moments after it started.
const int64_t ageAtLoadMs = platform::ProcessAgeMs();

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

TEST(MonotonicClock, ProcessAgeCountsFromTheProgramsStart) {
  // Loading the program takes a moment, never many seconds: a wrong field or
  // unit would give the machine's uptime or a multiple of the age.
  ASSERT_GE(ageAtLoadMs, 0);
  EXPECT_LT(ageAtLoadMs, 10000);
  const int64_t before = platform::ProcessAgeMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GE(platform::ProcessAgeMs() - before, 50);
}

TEST(MonotonicClock, ProcessAgeReadsPastAProgramNameWithBlanksAndParentheses) {
  char name[16] = {};
  ASSERT_EQ(prctl(PR_GET_NAME, name), 0);
  const int64_t plain = platform::ProcessAgeMs();
  ASSERT_EQ(prctl(PR_SET_NAME, "a) 1 2 3 (b"), 0);
  const int64_t renamed = platform::ProcessAgeMs();
  prctl(PR_SET_NAME, name);
  EXPECT_GE(renamed, plain);
  EXPECT_LT(renamed, plain + 1000);
}

}  // namespace
