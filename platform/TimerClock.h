#pragma once
// The clock that window timers, message times and message waits run on: the
// monotonic clock (the tick count's), or a manual clock that tests advance by hand. Advancing the
// manual clock wakes every waiting message loop so due timers fire.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class TimerClock {
public:
    // Milliseconds of the monotonic clock, or of the manual clock as set.
    static std::uint64_t Now();
    static bool IsManual();
    static void UseManual(std::uint64_t startMs = 0);
    static void UseSteady();
    // Manual clock only: moves it forward and wakes waiting message loops.
    static void Advance(std::uint64_t ms);
    // Waits on the condition until woken or, with the steady clock, until the
    // time dueMs of this clock (the manual clock wakes waiters as it moves).
    static void WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                          std::uint64_t dueMs);
};

} // namespace platform
