#pragma once
// Runs the calling thread's message loop for tests of a real window: until a
// condition holds, or for a while.

#include <chrono>
#include <functional>

#include "platform/MessageLoop.h"
#include "platform/Timer.h"

namespace platform::test {

// Handles messages until the condition holds; false after `seconds`. A 10 ms
// timer wakes the wait now and then, so the condition is looked at even
// while no message comes.
inline bool PumpUntil(const std::function<bool()>& done, int seconds = 20) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  const UINT_PTR tick = SetTimer(nullptr, 0, 10, nullptr);
  bool reached = done();
  MSG msg;
  while (!reached && std::chrono::steady_clock::now() < giveUp && GetMessage(&msg, nullptr, 0, 0)) {
    DispatchMessage(&msg);
    reached = done();
  }
  KillTimer(nullptr, tick);
  return reached;
}

inline void PumpFor(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  PumpUntil([&] { return std::chrono::steady_clock::now() >= until; });
}

}  // namespace platform::test
