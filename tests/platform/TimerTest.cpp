#include "WindowTestSupport.h"

#include "platform/MessageQueue.h"
#include "platform/Timer.h"

#include <thread>

namespace platform::test {
namespace {

class TimerTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        TimerClock::UseManual(1000);
        ASSERT_TRUE(window.Create(0, HWND_MESSAGE));
        window.Clear();
    }
    void TearDown() override
    {
        window.DestroyWindow();
        WindowFixture::TearDown();
    }
    std::vector<WPARAM> TimerIds() const
    {
        std::vector<WPARAM> ids;
        for (const Seen& s : window.Of(WM_TIMER))
            ids.push_back(s.wParam);
        return ids;
    }

    RecordingWindow window;
};

TEST_F(TimerTest, FiveMillisecondTimerFiresOncePerPeriodOnTheManualClock)
{
    HWND hwnd = window.GetSafeHwnd();
    ASSERT_EQ(SetTimer(hwnd, 19840323, 5, nullptr), 19840323u);
    Pump();
    EXPECT_TRUE(TimerIds().empty());
    TimerClock::Advance(4);
    Pump();
    EXPECT_TRUE(TimerIds().empty());
    for (int i = 0; i < 3; ++i) {
        TimerClock::Advance(i == 0 ? 1 : 5);
        Pump();
    }
    EXPECT_EQ(TimerIds(), (std::vector<WPARAM>{19840323, 19840323, 19840323}));
    auto timers = window.Of(WM_TIMER);
    EXPECT_EQ(timers[0].lParam, 0); // no timer procedure
}

TEST_F(TimerTest, LateTimerFiresOnceNotInABurst)
{
    HWND hwnd = window.GetSafeHwnd();
    SetTimer(hwnd, 1, 10, nullptr);
    TimerClock::Advance(35); // three periods missed
    Pump();
    EXPECT_EQ(TimerIds().size(), 1u);
    TimerClock::Advance(9);
    Pump();
    EXPECT_EQ(TimerIds().size(), 1u);
    TimerClock::Advance(1);
    Pump();
    EXPECT_EQ(TimerIds().size(), 2u);
}

TEST_F(TimerTest, PostedMessagesComeBeforeDueTimers)
{
    HWND hwnd = window.GetSafeHwnd();
    SetTimer(hwnd, 1, 5, nullptr);
    TimerClock::Advance(5);
    PostMessage(hwnd, WM_USER, 0, 0);
    Pump();
    EXPECT_EQ(window.Ids(), (std::vector<UINT>{WM_USER, WM_TIMER}));
}

// A stream of posted messages that never runs dry (each one handled posts the next, as a peer
// thread posting faster than they are handled does) still lets the quit, a paint and a due timer
// through, one after each turn of posted messages; the stream keeps its order. A turn lasts
// kPostedTurn messages, or fewer when they take kPostedTurnMs (here 3 ms each: four).
class PostedStreamTest : public TimerTest, public testing::WithParamInterface<std::pair<std::uint64_t, size_t>> {};

TEST_P(PostedStreamTest, GivesQuitPaintAndTimersTheirTurns)
{
    const auto [msEach, kTurn] = GetParam();
    HWND hwnd = window.GetSafeHwnd();
    RecordingWindow shown;  // only a shown window paints
    ASSERT_TRUE(shown.Create(WS_VISIBLE));
    Pump();
    WPARAM next = 0;
    window.handler = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER) {
            PostMessage(hwnd, WM_USER, ++next, 0);
            TimerClock::Advance(msEach);
        }
        return std::nullopt;
    };
    PostMessage(hwnd, WM_USER, next, 0);
    SetTimer(hwnd, 1, 1000, nullptr);
    TimerClock::Advance(1000);
    InvalidateRect(shown.GetSafeHwnd(), nullptr, FALSE);
    PostQuitMessage(3);
    std::vector<UINT> taken;
    MSG msg;
    while (taken.size() < 4 * (kTurn + 1) && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        taken.push_back(msg.message);
        if (msg.message != WM_QUIT)
            DispatchMessage(&msg);
    }
    std::vector<UINT> expected;
    for (UINT other : {UINT(WM_QUIT), UINT(WM_PAINT), UINT(WM_TIMER), UINT(WM_USER)}) {
        expected.insert(expected.end(), kTurn, WM_USER);
        expected.push_back(other);
    }
    EXPECT_EQ(taken, expected);
    const std::vector<Seen> stream = window.Of(WM_USER);
    for (size_t i = 0; i < stream.size(); ++i)
        EXPECT_EQ(stream[i].wParam, i);
    window.handler = nullptr;
    KillTimer(hwnd, 1);
}

INSTANTIATE_TEST_SUITE_P(TimerTest, PostedStreamTest,
                         testing::Values(std::pair<std::uint64_t, size_t>{0, MessageQueue::kPostedTurn},
                                         std::pair<std::uint64_t, size_t>{3, 4}));

TEST_F(TimerTest, KillTimerStopsItAndReplacingResetsThePeriod)
{
    HWND hwnd = window.GetSafeHwnd();
    SetTimer(hwnd, 1, 5, nullptr);
    SetTimer(hwnd, 2, 5, nullptr);
    TimerClock::Advance(3);
    SetTimer(hwnd, 2, 5, nullptr); // replaced: due 5 ms from now
    EXPECT_TRUE(KillTimer(hwnd, 1));
    EXPECT_FALSE(KillTimer(hwnd, 1));
    TimerClock::Advance(2);
    Pump();
    EXPECT_TRUE(TimerIds().empty());
    TimerClock::Advance(3);
    Pump();
    EXPECT_EQ(TimerIds(), (std::vector<WPARAM>{2}));
}

TEST_F(TimerTest, TimerProcedureIsCalledInsteadOfTheWindow)
{
    static HWND calledWith;
    static UINT_PTR calledId;
    calledWith = nullptr;
    calledId = 0;
    HWND hwnd = window.GetSafeHwnd();
    SetTimer(hwnd, 7, 5, [](HWND h, UINT message, UINT_PTR id, DWORD) {
        EXPECT_EQ(message, WM_TIMER);
        calledWith = h;
        calledId = id;
    });
    TimerClock::Advance(5);
    Pump();
    EXPECT_EQ(calledWith, hwnd);
    EXPECT_EQ(calledId, 7u);
    EXPECT_TRUE(TimerIds().empty());
    KillTimer(hwnd, 7);
}

TEST_F(TimerTest, ThreadTimersGetTheirOwnIdsAndComeWithoutWindow)
{
    const UINT_PTR first = SetTimer(nullptr, 0, 5, nullptr);
    const UINT_PTR second = SetTimer(nullptr, 0, 5, nullptr);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    TimerClock::Advance(5);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_TRUE(KillTimer(nullptr, first));
    EXPECT_TRUE(KillTimer(nullptr, second));
}

TEST_F(TimerTest, DestroyingTheWindowKillsItsTimers)
{
    HWND hwnd = window.GetSafeHwnd();
    SetTimer(hwnd, 1, 5, nullptr);
    window.DestroyWindow();
    TimerClock::Advance(5);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(SetTimer(hwnd, 1, 5, nullptr), 0u);
}

TEST_F(TimerTest, AdvancingTheClockWakesAWaitingLoop)
{
    std::atomic<bool> fired{false};
    std::thread waiter([&] {
        UINT_PTR id = SetTimer(nullptr, 0, 5, nullptr);
        MSG msg;
        GetMessage(&msg, nullptr, 0, 0); // blocks until the clock moves
        fired = msg.message == WM_TIMER;
        KillTimer(nullptr, id);
    });
    // Moving the clock until the waiter has its timer and sees it due.
    while (!fired) {
        TimerClock::Advance(5);
        std::this_thread::yield();
    }
    waiter.join();
    EXPECT_TRUE(fired);
}

// A window whose work comes and goes sets its timer from an idle handler:
// the handler runs when nothing is posted and no timer is due, before the
// timers are looked at again. A due timer is taken without it (a resting
// window's wake-up asks it once, before the wait, not twice).
TEST_F(TimerTest, IdleHandlersRunWhenNothingIsPostedOrDueAndTheTimersTheySetAreTaken)
{
    HWND hwnd = window.GetSafeHwnd();
    auto queue = MessageQueue::Current();
    int looks = 0;
    const std::uint64_t handler = queue->AddIdleHandler([&] {
        if (++looks == 1)
            SetTimer(hwnd, 7, 5, nullptr);
    });
    PostMessage(hwnd, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(looks, 0);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(looks, 1);
    TimerClock::Advance(5);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(looks, 1);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(looks, 2);
    queue->RemoveIdleHandler(handler);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(looks, 2);
    KillTimer(hwnd, 7);
}

// A coalescable timer is never early and, once due, is taken by whatever
// wakes the thread; alone, it lets the thread's wait last up to its
// tolerance past its time, where a plain timer's period ends the wait.
TEST_F(TimerTest, ACoalescableTimerIsNeverEarlyAndLetsTheWaitLastItsTolerance)
{
    HWND hwnd = window.GetSafeHwnd();
    SetCoalescableTimer(hwnd, 1, 100, nullptr, 500);
    TimerClock::Advance(99);
    Pump();
    EXPECT_TRUE(TimerIds().empty());
    TimerClock::Advance(1);
    Pump();
    EXPECT_EQ(TimerIds(), (std::vector<WPARAM>{1}));
    KillTimer(hwnd, 1);

    TimerClock::UseSteady();
    auto queue = MessageQueue::Current();
    std::vector<int> timeouts;
    // The display's wait stands in: it notes its time-out and ends at once with a message.
    queue->SetEventSource({[] {}, [&](int timeoutMs) {
                               timeouts.push_back(timeoutMs);
                               PostMessage(hwnd, WM_USER, 0, 0);
                           },
                           [] {}});
    MSG msg;
    SetCoalescableTimer(hwnd, 1, 200, nullptr, 600);
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    KillTimer(hwnd, 1);
    SetTimer(hwnd, 2, 200, nullptr);
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    KillTimer(hwnd, 2);
    queue->SetEventSource({});
    ASSERT_EQ(timeouts.size(), 2u);
    // Up to 800 ms less what the thread took since the timer was set.
    EXPECT_GT(timeouts[0], 200);
    EXPECT_LE(timeouts[0], 800);
    EXPECT_LE(timeouts[1], 200);
}

TEST_F(TimerTest, SteadyClockTimerOfFiveMillisecondsRunsWithoutFiringEarly)
{
    TimerClock::UseSteady();
    HWND hwnd = window.GetSafeHwnd();
    const std::uint64_t start = TimerClock::Now();
    SetTimer(hwnd, 1, 5, nullptr);
    std::vector<std::uint64_t> times;
    MSG msg;
    while (times.size() < 5 && GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_TIMER)
            times.push_back(TimerClock::Now());
        DispatchMessage(&msg);
    }
    KillTimer(hwnd, 1);
    ASSERT_EQ(times.size(), 5u);
    // Never early: the n-th tick comes at least n periods after the start.
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_GE(times[i] - start, 5 * (i + 1));
}

} // namespace
} // namespace platform::test
