/*
 * Runs a MessageThread subclass through its life: creation, thread messages, timers, exit code and
 * destruction. Worker notes what its thread handled, and the tests read those notes after
 * WaitForEnd, so they need no lock. A thread ends through a quit, a failed initialisation or the
 * destructor.
 */
#include "WindowTestSupport.h"

#include "platform/MessageThread.h"
#include "platform/Timer.h"

namespace platform::test {
namespace {

using MessageThreadTest = WindowFixture;

class Worker : public MessageThread {
public:
    // Ends the thread while the members and overrides of Worker still exist; by the time a base
    // destructor runs, both are gone.
    ~Worker() override { EndThread(); }
    bool failInit = false;
    std::vector<UINT> handled; // read after the thread ended
    DWORD handledOn = 0;
    RecordingWindow window;
    std::atomic<int> timerCalls{0};

protected:
    bool InitInstance() override
    {
        if (failInit)
            return false;
        return window.Create(0, HWND_MESSAGE) != FALSE;
    }
    int ExitInstance() override
    {
        window.DestroyWindow();
        // The added 100 shows that this override ran: a quit with 7 ends as 107, and a failed
        // initialisation as 100.
        return MessageThread::ExitInstance() + 100;
    }
    bool OnThreadMessage(const MSG& msg) override
    {
        handled.push_back(msg.message);
        handledOn = GetCurrentThreadId();
        if (msg.message == WM_USER + 9)
            PostQuitMessage(static_cast<int>(msg.wParam));
        if (msg.message == WM_USER + 5)
            SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
                // Thread timers repeat until killed, so the procedure removes its own before
                // asking the loop to quit.
                KillTimer(nullptr, id);
                PostQuitMessage(0);
            });
        return true;
    }
};

TEST_F(MessageThreadTest, PostsRightAfterCreationArriveInOrderOnTheThread)
{
    Worker worker;
    ASSERT_TRUE(worker.CreateThread());
    EXPECT_NE(worker.ThreadId(), GetCurrentThreadId());
    EXPECT_TRUE(worker.PostThreadMessage(WM_USER + 1, 0, 0));
    EXPECT_TRUE(PostMessage(worker.window.GetSafeHwnd(), WM_USER + 2, 0, 0));
    EXPECT_TRUE(worker.PostThreadMessage(WM_USER + 3, 0, 0));
    EXPECT_TRUE(worker.PostThreadMessage(WM_USER + 9, 7, 0));
    ASSERT_TRUE(worker.WaitForEnd(60000));
    // WM_USER + 2 is absent because it was posted to the window, whose handler takes it instead of
    // OnThreadMessage.
    EXPECT_EQ(worker.handled, (std::vector<UINT>{WM_USER + 1, WM_USER + 3, WM_USER + 9}));
    EXPECT_EQ(worker.handledOn, worker.ThreadId());
    auto seen = worker.window.Of(WM_USER + 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].thread, worker.ThreadId());
    EXPECT_EQ(worker.ExitCode(), 107);
    EXPECT_FALSE(worker.PostThreadMessage(WM_USER, 0, 0)); // ended
}

TEST_F(MessageThreadTest, FailedInitialisationEndsTheThread)
{
    Worker worker;
    worker.failInit = true;
    // Creation reports the failure of InitInstance, yet ExitInstance still runs, as the exit code
    // of 100 below shows.
    EXPECT_FALSE(worker.CreateThread());
    EXPECT_TRUE(worker.WaitForEnd(60000));
    EXPECT_EQ(worker.ExitCode(), 100);
}

TEST_F(MessageThreadTest, ThreadTimerProceduresRunInTheLoop)
{
    Worker worker;
    ASSERT_TRUE(worker.CreateThread());
    worker.PostThreadMessage(WM_USER + 5, 0, 0); // sets a 1 ms timer whose procedure quits
    EXPECT_TRUE(worker.WaitForEnd(60000));
    EXPECT_EQ(worker.handled, (std::vector<UINT>{WM_USER + 5}));
}

TEST_F(MessageThreadTest, DestructionEndsARunningThread)
{
    auto worker = std::make_unique<Worker>();
    ASSERT_TRUE(worker->CreateThread());
    worker.reset(); // must not hang
    SUCCEED();
}

} // namespace
} // namespace platform::test
