#pragma once
// Shared pieces of the window layer tests: a window object that records its
// messages, a fixture that starts each test with an empty queue and the
// headless display, and a message pump.

#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "platform/TimerClock.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessDisplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

namespace platform::test {

inline constexpr const char* kTestClass = "PlatformTestWindow";
inline constexpr const char* kDoubleClickClass = "PlatformTestDblClkWindow";

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD thread;
};

class RecordingWindow : public Window {
public:
    // Runs for each message before it is recorded; answers the result, or
    // nothing to go on to Default().
    std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)> handler;

    std::vector<Seen> Messages() const
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    // The ids seen, without the ones a test does not care about.
    std::vector<UINT> Ids(std::initializer_list<UINT> ignore = {}) const
    {
        std::vector<UINT> ids;
        for (const Seen& s : Messages())
            if (std::find(ignore.begin(), ignore.end(), s.message) == ignore.end())
                ids.push_back(s.message);
        return ids;
    }
    std::vector<Seen> Of(UINT message) const
    {
        std::vector<Seen> found;
        for (const Seen& s : Messages())
            if (s.message == message)
                found.push_back(s);
        return found;
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        seen_.clear();
    }
    BOOL Create(LONG style = 0, HWND parent = nullptr, const char* className = kTestClass, int width = 200,
                int height = 100)
    {
        return CreateEx(0, className, "test", style, 10, 20, width, height, parent);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        {
            std::lock_guard lock(mutex_);
            seen_.push_back(Seen{message, wParam, lParam, GetCurrentThreadId()});
        }
        if (handler)
            if (auto result = handler(message, wParam, lParam))
                return *result;
        return Default();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

// Handles everything the calling thread's queue has now; answers how many.
inline int Pump()
{
    int count = 0;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            continue;
        DispatchMessage(&msg);
        ++count;
    }
    return count;
}

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterClass(WNDCLASS{0, DefWindowProc, nullptr, kTestClass});
        RegisterClass(WNDCLASS{CS_DBLCLKS, DefWindowProc, nullptr, kDoubleClickClass});
        display_ = &HeadlessDisplay::Install();
        TimerClock::UseSteady();
        Drain();
    }
    void TearDown() override
    {
        Drain();
        TimerClock::UseSteady();
    }
    static void Drain()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    HeadlessDisplay& display() { return *display_; }

private:
    HeadlessDisplay* display_ = nullptr;
};

} // namespace platform::test
