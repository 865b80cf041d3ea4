#pragma once
// A clock that only moves when told to: tests drive engine ticks, tasks and
// animations deterministically with it.

#include <atomic>
#include <cstdint>

#include "engine/core/EngineTimer.h"

class ManualTimer : public EngineTimer {
 public:
  explicit ManualTimer(int64_t startMs = 0) : now_(startMs) {}

  int64_t ElapsedMs() override { return now_.load(); }
  void Set(int64_t ms) { now_.store(ms); }
  void Advance(int64_t ms) { now_.fetch_add(ms); }

 private:
  std::atomic<int64_t> now_;
};
