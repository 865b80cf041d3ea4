#include "engine/core/PerformanceTimer.h"

#include "platform/MonotonicClock.h"

PerformanceTimer::PerformanceTimer()
    : PerformanceTimer(Source{platform::PerformanceCounter, platform::PerformanceFrequency(), platform::GetTickCount}) {
}

PerformanceTimer::PerformanceTimer(Source source) : source_(std::move(source)) {
  if (source_.frequency <= 0) source_.frequency = 1;
  Reset(0);
}

void PerformanceTimer::Reset(int64_t offsetMs) {
  startCounter_ = source_.counter() - offsetMs * source_.frequency / 1000;
  startTick_ = source_.tickCount() - static_cast<uint32_t>(offsetMs);
  previousMs_ = 0;
}

int64_t PerformanceTimer::ElapsedMs() {
  int64_t counts = source_.counter() - startCounter_;
  // Split so that a nanosecond counter cannot overflow the multiplication.
  int64_t frequency = source_.frequency;
  int64_t elapsed = counts / frequency * 1000 + counts % frequency * 1000 / frequency;
  if (elapsed >= previousMs_) {
    previousMs_ = elapsed;
    return elapsed;
  }
  // The counter went backwards: milliseconds since the start by the tick
  // count, which wraps modulo 2^32.
  uint32_t sinceStart = source_.tickCount() - startTick_;
  previousMs_ = sinceStart;
  return sinceStart;
}
