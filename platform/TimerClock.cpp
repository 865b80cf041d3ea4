#include "platform/TimerClock.h"

#include "platform/MessageQueue.h"

#include <atomic>

namespace platform {
namespace {

const std::chrono::steady_clock::time_point steadyStart = std::chrono::steady_clock::now();
std::atomic<bool> manual{false};
std::atomic<std::uint64_t> manualNow{0};

} // namespace

std::uint64_t TimerClock::Now()
{
    if (manual.load())
        return manualNow.load();
    auto elapsed = std::chrono::steady_clock::now() - steadyStart;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

bool TimerClock::IsManual() { return manual.load(); }

void TimerClock::UseManual(std::uint64_t startMs)
{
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
    if (manual.load() || dueMs == UINT64_MAX)
        condition.wait(lock);
    else
        condition.wait_until(lock, steadyStart + std::chrono::milliseconds(dueMs));
}

} // namespace platform
