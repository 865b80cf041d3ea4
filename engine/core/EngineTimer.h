#pragma once
// The engine clock: milliseconds since the clock started.

#include <cstdint>

class EngineTimer {
 public:
  virtual ~EngineTimer() = default;
  virtual int64_t ElapsedMs() = 0;
};
