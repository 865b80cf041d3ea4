#pragma once
// The engine clock over the high-resolution counter. Should the counter ever
// run backwards, the 32-bit tick count since the start is used instead.

#include <cstdint>
#include <functional>

#include "engine/core/EngineTimer.h"

class PerformanceTimer : public EngineTimer {
 public:
  // Where the timer reads its time; tests replace it to make the counter jump.
  struct Source {
    std::function<int64_t()> counter;
    int64_t frequency = 1;  // counts per second
    std::function<uint32_t()> tickCount;
  };

  PerformanceTimer();  // the platform's counter and tick count
  explicit PerformanceTimer(Source source);

  // Starts the clock so that it reads offsetMs now.
  void Reset(int64_t offsetMs);
  int64_t ElapsedMs() override;

 private:
  Source source_;
  int64_t startCounter_ = 0;
  int64_t previousMs_ = 0;
  uint32_t startTick_ = 0;
};
