/*
 * Tells the time from the monotonic clock or a counter moved by hand, and wakes the message queues
 * whenever the clock is switched or advanced.
 */
#include "platform/TimerClock.h"

#include "platform/MessageQueue.h"
#include "platform/MonotonicClock.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> manual{false};
std::atomic<std::uint64_t> manualNow{0};

} // namespace

std::uint64_t TimerClock::Now()
{
    if (manual.load())
        return manualNow.load();
    return MonotonicMs();
}

bool TimerClock::IsManual() { return manual.load(); }

void TimerClock::UseManual(std::uint64_t startMs)
{
    // Stored before the flag, so a thread that sees the manual clock on does not read an older
    // time.
    manualNow.store(startMs);
    manual.store(true);
    MessageQueue::WakeAll();
}

void TimerClock::UseSteady()
{
    manual.store(false);
    MessageQueue::WakeAll();
}

void TimerClock::Advance(std::uint64_t ms)
{
    manualNow.fetch_add(ms);
    MessageQueue::WakeAll();
}

void TimerClock::WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                           std::uint64_t dueMs)
{
    // Manual time does not pass by itself, so this waits without a timeout until notified.
    if (manual.load() || dueMs == UINT64_MAX)
        condition.wait(lock);
    else if (const std::uint64_t now = MonotonicMs(); dueMs > now)
        condition.wait_for(lock, std::chrono::milliseconds(dueMs - now));
}

} // namespace platform
