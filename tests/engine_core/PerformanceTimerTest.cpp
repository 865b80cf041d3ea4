/*
 * Drives PerformanceTimer with a counter and a tick count moved by hand, so every expected time is
 * exact. The timer normally scales the counter to milliseconds, and turns to the tick count when
 * the counter falls below an earlier reading. The last test alone uses the platform's clock.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/PerformanceTimer.h"

namespace {

// A counter and tick count the test moves by hand.
struct FakeTime {
  int64_t counter = 5'000'000;
  uint32_t tick = 1000;

  // The lambdas capture this, so the FakeTime must outlive the timer and stay where it is.
  PerformanceTimer::Source Source(int64_t frequency) {
    return {[this] { return counter; }, frequency, [this] { return tick; }};
  }
};

TEST(PerformanceTimer, CountsMillisecondsFromTheStart) {
  FakeTime time;
  PerformanceTimer timer(time.Source(1'000'000));  // 1 MHz
  EXPECT_EQ(timer.ElapsedMs(), 0);
  time.counter += 1'500;
  // 1500 counts at 1 MHz are 1.5 ms, cut to 1.
  EXPECT_EQ(timer.ElapsedMs(), 1);
  time.counter += 2'000'000;
  EXPECT_EQ(timer.ElapsedMs(), 2001);
}

TEST(PerformanceTimer, ResetStartsAtTheOffset) {
  FakeTime time;
  PerformanceTimer timer(time.Source(1000));
  timer.Reset(250);
  EXPECT_EQ(timer.ElapsedMs(), 250);
  time.counter += 10;
  EXPECT_EQ(timer.ElapsedMs(), 260);
}

TEST(PerformanceTimer, NanosecondCounterDoesNotOverflowAfterMonths) {
  FakeTime time;
  time.counter = 0;
  PerformanceTimer timer(time.Source(1'000'000'000));
  // 200 days are 1.728e16 ns; multiplying that by 1000 before dividing by the frequency would pass
  // the int64_t limit of about 9.22e18.
  const int64_t days200 = 200LL * 24 * 3600 * 1000;
  time.counter = days200 * 1'000'000;
  EXPECT_EQ(timer.ElapsedMs(), days200);
}

TEST(PerformanceTimer, CounterGoingBackwardsFallsBackToTheTickCount) {
  FakeTime time;
  PerformanceTimer timer(time.Source(1000));
  time.counter += 500;
  time.tick += 480;
  EXPECT_EQ(timer.ElapsedMs(), 500);
  // The counter now stands 200 ms after the start, below the 500 already reported.
  time.counter -= 300;  // jumps back
  time.tick += 20;
  EXPECT_EQ(timer.ElapsedMs(), 500);  // 1500 - 1000 by the tick count
  time.counter += 400;                // forward again: 600 >= 500
  EXPECT_EQ(timer.ElapsedMs(), 600);
}

TEST(PerformanceTimer, FallbackAcrossTheTickCountWrap) {
  FakeTime time;
  time.tick = 0xFFFFFF00u;
  PerformanceTimer timer(time.Source(1000));
  time.counter += 1000;
  EXPECT_EQ(timer.ElapsedMs(), 1000);
  time.counter -= 1;
  // 0x100 ticks up to the wrap and 0xF0 after it; unsigned subtraction gives the sum.
  time.tick = 0x000000F0u;  // 0x1F0 ms after the start, across the wrap
  EXPECT_EQ(timer.ElapsedMs(), 0x1F0);
}

TEST(PerformanceTimer, PlatformClockMovesForward) {
  PerformanceTimer timer;
  int64_t previous = timer.ElapsedMs();
  for (int i = 0; i < 1000; ++i) {
    int64_t now = timer.ElapsedMs();
    ASSERT_GE(now, previous);
    previous = now;
  }
}

}  // namespace
