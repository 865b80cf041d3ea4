/*
 * Exercises the per-thread message queue: posting and filtering, the place of quit, idle handlers,
 * sends between threads and the fate of messages nobody takes. Tests on one thread post to a
 * RecordingWindow, drain the queue with Pump, PeekMessage or GetMessage and check what came out.
 * Tests across threads use LoopThread, or a bare thread stepped by promises where it has to hold
 * still at a chosen point. A window's messages run on the thread that created it, so the place of
 * creation decides where a handler runs.
 */
#include "WindowTestSupport.h"

#include "platform/Timer.h"

#include <atomic>
#include <future>
#include <thread>
#include <utility>

namespace platform::test {
namespace {

using MessageQueueTest = WindowFixture;

// A thread with its own queue and a message-only window, running GetMessage
// until WM_QUIT.
class LoopThread {
public:
    // Returns only once the new thread has created its window and stored its id, so a test can use
    // both members straight away.
    LoopThread()
    {
        std::promise<void> ready;
        auto started = ready.get_future();
        thread_ = std::thread([this, &ready] {
            window.Create(0, HWND_MESSAGE);
            threadId = GetCurrentThreadId();
            ready.set_value();
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0))
                DispatchMessage(&msg);
            // Destroyed on this thread because, in the Windows API, a window may only be destroyed
            // by the thread that created it.
            window.DestroyWindow();
        });
        started.wait();
    }
    // The quit makes GetMessage return false, which lets the thread destroy its window and finish.
    // Without it the join would wait forever.
    ~LoopThread()
    {
        PostThreadMessage(threadId, WM_QUIT, 0, 0);
        thread_.join();
    }

    RecordingWindow window;
    DWORD threadId = 0;

private:
    std::thread thread_;
};

TEST_F(MessageQueueTest, PostedMessagesComeInOrderWithPointerSizedParameters)
{
    RecordingWindow window;
    ASSERT_TRUE(window.Create(0, HWND_MESSAGE));
    // Drops whatever creating the window recorded, so that index 0 below is the first posted
    // message.
    window.Clear();
    int record = 0;
    const WPARAM pointer = reinterpret_cast<WPARAM>(&record);
    // Needs all 64 bits: cut to 32, it would arrive as 0x9ABCDEF0 or a sign-extended form of it
    // and fail the comparison.
    const LPARAM high = static_cast<LPARAM>(0x123456789ABCDEF0ll);
    ASSERT_TRUE(PostMessage(window.GetSafeHwnd(), WM_USER + 1, pointer, high));
    ASSERT_TRUE(PostMessage(window.GetSafeHwnd(), WM_USER + 2, 7, -1));
    EXPECT_EQ(Pump(), 2);
    auto seen = window.Messages();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, WM_USER + 1);
    EXPECT_EQ(seen[0].wParam, pointer);
    EXPECT_EQ(seen[0].lParam, high);
    EXPECT_EQ(seen[1].message, WM_USER + 2);
    EXPECT_EQ(seen[1].lParam, -1);
}

TEST_F(MessageQueueTest, FiltersAndPeekWithoutRemoving)
{
    RecordingWindow a, b;
    ASSERT_TRUE(a.Create(0, HWND_MESSAGE));
    ASSERT_TRUE(b.Create(0, HWND_MESSAGE));
    PostMessage(a.GetSafeHwnd(), WM_USER + 1, 0, 0);
    PostMessage(b.GetSafeHwnd(), WM_USER + 2, 0, 0);
    PostThreadMessage(GetCurrentThreadId(), WM_USER + 3, 0, 0);

    MSG msg;
    // The window filter passes over the older message for a, and PM_NOREMOVE leaves b's message
    // queued for the range filter further down.
    ASSERT_TRUE(PeekMessage(&msg, b.GetSafeHwnd(), 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2);
    // A window handle of -1 selects only messages posted to the thread itself, which is why both
    // window messages are passed over and hwnd comes back null.
    ASSERT_TRUE(PeekMessage(&msg, reinterpret_cast<HWND>(std::intptr_t{-1}), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 3);
    EXPECT_EQ(msg.hwnd, nullptr);
    // Equal bounds select a single message number, so b's message is taken although a's is older.
    // The last unfiltered peek then finds a's, and the queue is empty.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, b.GetSafeHwnd());
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, QuitComesAfterPostedMessagesAndEndsGetMessage)
{
    RecordingWindow window;
    ASSERT_TRUE(window.Create(0, HWND_MESSAGE));
    // Requested before the post below, yet delivered after it: quit waits until the posted
    // messages have been taken.
    PostQuitMessage(3);
    PostMessage(window.GetSafeHwnd(), WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    // GetMessage used up the quit, so it is not delivered a second time.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

// The quit a signal's thread posts at the worst moment, while the loop's
// thread runs its idle handlers between its look at the queue and its wait:
// it ends the wait at once, not when the next timer fires (a resting window
// has none).
TEST_F(MessageQueueTest, AQuitPostedWhileTheIdleHandlersRunEndsTheWait)
{
    // Taken here because inside the helper thread GetCurrentThreadId would name the helper.
    const DWORD self = GetCurrentThreadId();
    bool posted = false;
    auto queue = MessageQueue::Current();
    const std::uint64_t handler = queue->AddIdleHandler([&] {
        // The loop may run its idle handlers more than once, and only the first run may post, or a
        // second quit could stay behind in the queue.
        if (std::exchange(posted, true))
            return;
        // Joining inside the handler ensures the quit has been posted before the handler returns,
        // which places it after the loop's look at the queue and before its wait.
        std::thread([self] { PostThreadMessage(self, WM_QUIT, 0, 0); }).join();
    });
    // Only a stand-in for the timer the loop would otherwise wait for.
    const UINT_PTR backstop = SetTimer(nullptr, 0, 10000, nullptr);
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_TRUE(posted);
    // The quit ended the wait, not the timer.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    // The handler refers to a local of this test, so it has to be gone before the test returns.
    queue->RemoveIdleHandler(handler);
    KillTimer(nullptr, backstop);
}

TEST_F(MessageQueueTest, PostingFailsForMissingTargetsAndCopyData)
{
    RecordingWindow window;
    ASSERT_TRUE(window.Create(0, HWND_MESSAGE));
    HWND gone = window.GetSafeHwnd();
    // WM_COPYDATA carries a pointer to the sender's data. A post returns before the message is
    // handled, so the data could be gone by then; only a send can carry it.
    COPYDATASTRUCT data{1, 0, nullptr};
    EXPECT_FALSE(PostMessage(gone, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    EXPECT_FALSE(PostThreadMessage(GetCurrentThreadId(), WM_COPYDATA, 0, 0));
    window.DestroyWindow();
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_FALSE(PostMessage(gone, WM_USER, 0, 0));
    // A send has no separate failure result: a missing window gives 0, the same value a handler
    // may return.
    EXPECT_EQ(SendMessage(gone, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostThreadMessage(0x7FFFFFFF, WM_USER, 0, 0));
}

// Counts the drops of the int a message's wParam points at.
void CountDrop(WPARAM wParam, LPARAM) { ++*reinterpret_cast<int*>(wParam); }

// Each counter stands for one fate of an owning message, and its address travels in wParam so that
// CountDrop can raise it. Taken and refused messages must stay at 0, because the handler or the
// caller owns the words then. Destroying the window or ending the thread with the message still
// queued must give exactly 1; a 2 would mean a double free for real owned data.
TEST_F(MessageQueueTest, OwnedWordsAreDroppedOnceWhenTheirMessageIsNeverTaken)
{
    int taken = 0, windowGone = 0, refused = 0, threadEnded = 0;
    RecordingWindow window;
    ASSERT_TRUE(window.Create(0, HWND_MESSAGE));
    const HWND hwnd = window.GetSafeHwnd();
    ASSERT_TRUE(PostOwningMessage(hwnd, WM_USER, reinterpret_cast<WPARAM>(&taken), 0, CountDrop));
    EXPECT_EQ(Pump(), 1); // the handler owns what it took
    ASSERT_TRUE(PostOwningMessage(hwnd, WM_USER, reinterpret_cast<WPARAM>(&windowGone), 0, CountDrop));
    window.DestroyWindow();
    EXPECT_FALSE(PostOwningMessage(hwnd, WM_USER, reinterpret_cast<WPARAM>(&refused), 0, CountDrop));

    std::promise<DWORD> id;
    std::promise<void> posted;
    std::thread worker([&] {
        MSG msg;
        PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE); // makes the queue
        id.set_value(GetCurrentThreadId());
        posted.get_future().wait(); // ends without taking it
    });
    ASSERT_TRUE(PostOwningThreadMessage(id.get_future().get(), WM_USER, reinterpret_cast<WPARAM>(&threadEnded), 0,
                                        CountDrop));
    // Released only after the post succeeded, so the message is certain to be queued when the
    // worker ends.
    posted.set_value();
    // The join also orders the worker's drop before the plain int is read below.
    worker.join();

    EXPECT_EQ(taken, 0);
    EXPECT_EQ(windowGone, 1);
    EXPECT_EQ(refused, 0); // a refused post leaves them to the caller
    EXPECT_EQ(threadEnded, 1);
}

// The promises fix the order: the worker gives its id, the first post is refused, the worker makes
// its queue, the second post succeeds, and only then does the worker read. Without these steps the
// first post could meet a queue that already exists.
TEST_F(MessageQueueTest, ThreadWithoutQueueRefusesPostsUntilItHasOne)
{
    std::promise<DWORD> id;
    std::promise<void> tried, madeQueue, posted;
    std::atomic<UINT> received{0};
    std::thread worker([&] {
        id.set_value(GetCurrentThreadId());
        tried.get_future().wait();
        MSG msg;
        PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE); // the first message call makes the queue
        madeQueue.set_value();
        posted.get_future().wait();
        GetMessage(&msg, nullptr, 0, 0);
        received = msg.message;
    });
    const DWORD threadId = id.get_future().get();
    EXPECT_FALSE(PostThreadMessage(threadId, WM_USER + 5, 0, 0));
    tried.set_value();
    madeQueue.get_future().wait();
    EXPECT_TRUE(PostThreadMessage(threadId, WM_USER + 5, 0, 0));
    posted.set_value();
    worker.join();
    EXPECT_EQ(received.load(), WM_USER + 5);
    EXPECT_FALSE(PostThreadMessage(threadId, WM_USER, 0, 0)); // the thread ended
}

TEST_F(MessageQueueTest, CrossThreadSendRunsOnOwnerAndReturnsItsResult)
{
    LoopThread other;
    other.window.handler = [](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 1)
            return static_cast<LRESULT>(wParam * 2);
        return std::nullopt;
    };
    // The handler on the other thread doubles wParam, so 21 comes back as 42 through the blocked
    // send.
    EXPECT_EQ(SendMessage(other.window.GetSafeHwnd(), WM_USER + 1, 21, 0), 42);
    auto seen = other.window.Of(WM_USER + 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].thread, other.threadId);
    EXPECT_NE(seen[0].thread, GetCurrentThreadId());
}

// This thread sends to the other and blocks; the other's handler sends back to a window of this
// blocked thread. The wait has to run that handler, which returns 5, and the outer handler adds 1,
// giving 6.
TEST_F(MessageQueueTest, WaitingSenderHandlesMessagesSentBackToIt)
{
    RecordingWindow mine;
    ASSERT_TRUE(mine.Create(0, HWND_MESSAGE));
    mine.handler = [](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 2)
            return 5;
        return std::nullopt;
    };
    // Declared after mine, so it is destroyed first and its thread has ended before the window it
    // sends to goes away.
    LoopThread other;
    HWND back = mine.GetSafeHwnd();
    other.window.handler = [back](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 1)
            return SendMessage(back, WM_USER + 2, 0, 0) + 1; // would deadlock without nested handling
        return std::nullopt;
    };
    EXPECT_EQ(SendMessage(other.window.GetSafeHwnd(), WM_USER + 1, 0, 0), 6);
    auto seen = mine.Of(WM_USER + 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].thread, GetCurrentThreadId());
}

TEST_F(MessageQueueTest, CopyDataIsCopiedForAnotherThread)
{
    LoopThread other;
    std::vector<std::uint8_t> received;
    const void* receivedAddress = nullptr;
    ULONG_PTR kind = 0;
    other.window.handler = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_COPYDATA)
            return std::nullopt;
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const auto* bytes = static_cast<const std::uint8_t*>(data->lpData);
        // The bytes are copied out during the call, since the receiver may not rely on lpData
        // after its handler returns.
        received.assign(bytes, bytes + data->cbData);
        receivedAddress = data->lpData;
        kind = data->dwData;
        return TRUE;
    };
    std::uint8_t payload[5] = {1, 2, 3, 0xD6, 0xD0};
    COPYDATASTRUCT data{14, sizeof payload, payload};
    EXPECT_EQ(SendMessage(other.window.GetSafeHwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), TRUE);
    EXPECT_EQ(kind, 14u);
    EXPECT_EQ(received, std::vector<std::uint8_t>(payload, payload + 5));
    // Equal bytes at a different address show that the receiver was given a copy and not the
    // sender's own buffer.
    EXPECT_NE(receivedAddress, static_cast<const void*>(payload));
}

// The owner thread creates a window but never runs a message loop, so nothing can answer the send.
// Ending the thread has to wake the sender with 0 and take the window away.
TEST_F(MessageQueueTest, SenderIsReleasedWhenTheReceivingThreadEnds)
{
    std::promise<HWND> created;
    std::promise<void> release;
    std::thread owner([&] {
        RegisterClass(WNDCLASS{0, DefWindowProc, nullptr, kTestClass});
        HWND hwnd = CreateWindowEx(0, kTestClass, "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr);
        created.set_value(hwnd);
        release.get_future().wait(); // ends without handling the sent message
    });
    HWND hwnd = created.get_future().get();
    // The async policy forces a separate thread; a send made here would block before the owner
    // could be released.
    auto result = std::async(std::launch::async, [hwnd] { return SendMessage(hwnd, WM_USER, 0, 0); });
    // The send is queued or about to be; either way ending the thread frees it.
    release.set_value();
    owner.join();
    EXPECT_EQ(result.get(), 0);
    EXPECT_FALSE(IsWindow(hwnd));
}

// Pump dispatches WM_USER + 1, whose handler posts + 2 and loops inside itself. That inner loop
// takes + 4, which was queued earlier, then + 2 at depth 1, which posts + 3, which sets the flag.
// The recorded order is therefore 1, 4, 2, 3, with 1 first although its handler returns last.
TEST_F(MessageQueueTest, NestedModalLoopKeepsDispatchingAndEndsOnItsFlag)
{
    RecordingWindow window;
    ASSERT_TRUE(window.Create(0, HWND_MESSAGE));
    HWND hwnd = window.GetSafeHwnd();
    bool modalDone = false;
    int depthAtInner = 0;
    int depth = 0;
    window.handler = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 1) { // opens a modal loop, like a message box
            ++depth;
            PostMessage(hwnd, WM_USER + 2, 0, 0);
            MSG msg;
            // The flag is tested before GetMessage; the other way round, the loop would wait for
            // one more message after the modal part had ended.
            while (!modalDone && GetMessage(&msg, nullptr, 0, 0))
                DispatchMessage(&msg);
            --depth;
            return 0;
        }
        if (message == WM_USER + 2) {
            depthAtInner = depth;
            PostMessage(hwnd, WM_USER + 3, 0, 0);
        }
        if (message == WM_USER + 3)
            modalDone = true;
        return std::nullopt;
    };
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    PostMessage(hwnd, WM_USER + 4, 0, 0);
    Pump();
    EXPECT_EQ(depthAtInner, 1);
    EXPECT_EQ(window.Ids({WM_CREATE, WM_SIZE, WM_MOVE}),
              (std::vector<UINT>{WM_USER + 1, WM_USER + 4, WM_USER + 2, WM_USER + 3}));
}

TEST_F(MessageQueueTest, ManyThreadsPostToOneQueueWithoutLoss)
{
    RecordingWindow window;
    ASSERT_TRUE(window.Create(0, HWND_MESSAGE));
    HWND hwnd = window.GetSafeHwnd();
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([=] {
            for (int i = 0; i < kEach; ++i)
                PostMessage(hwnd, WM_USER, static_cast<WPARAM>(t), i);
        });
    // With the posters finished, all 2000 messages are queued before Pump starts, so it cannot run
    // dry too early.
    for (auto& p : posters)
        p.join();
    Pump();
    auto seen = window.Of(WM_USER);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kEach));
    // Holds the next lParam expected from each poster, indexed by the wParam it sends. Posters may
    // interleave freely; only the order within one poster is checked.
    std::vector<LPARAM> next(kThreads, 0);
    for (const Seen& s : seen) // each poster's messages keep their order
        EXPECT_EQ(s.lParam, next[s.wParam]++);
}

} // namespace
} // namespace platform::test
