// A thread can wait for its messages and for descriptors at once by giving
// its queue an event source, as a network thread does with its socket.

#include "WindowTestSupport.h"

#include <future>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace platform::test {
namespace {

using EventSourceTest = WindowFixture;

// The network-thread shape: a loop whose waits also watch a pipe; a readable
// pipe becomes a posted WM_USER + 1 carrying the byte read.
class PipeThread {
public:
    PipeThread()
    {
        EXPECT_EQ(pipe(data_), 0);
        EXPECT_EQ(pipe(wake_), 0);
        std::promise<DWORD> started;
        auto id = started.get_future();
        thread_ = std::thread([this, &started] {
            auto queue = MessageQueue::Current();
            queue->SetEventSource(MessageQueue::EventSource{[this] { Pump(); }, [this](int ms) { Wait(ms); },
                                                            [this] { Wake(); }});
            started.set_value(queue->ThreadId());
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0)) {
                std::lock_guard lock(mutex_);
                received_.push_back(msg.message == WM_USER + 1 ? static_cast<char>(msg.wParam) : '+');
                changed_.notify_all();
            }
        });
        threadId = id.get();
    }
    ~PipeThread()
    {
        PostThreadMessage(threadId, WM_QUIT, 0, 0);
        thread_.join();
        for (int fd : {data_[0], data_[1], wake_[0], wake_[1]})
            close(fd);
    }
    void Send(char byte) { EXPECT_EQ(write(data_[1], &byte, 1), 1); }
    // What the loop received (bytes, '+' for a post) once it has that much;
    // empty after a generous time without.
    std::string WaitFor(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(60), [&] { return received_.size() >= count; });
        return received_.size() >= count ? received_ : std::string{};
    }

    DWORD threadId = 0;

private:
    void Pump()
    {
        pollfd p{data_[0], POLLIN, 0};
        char byte;
        while (poll(&p, 1, 0) == 1 && read(data_[0], &byte, 1) == 1)
            PostThreadMessage(threadId, WM_USER + 1, static_cast<unsigned char>(byte), 0);
    }
    void Wait(int timeoutMs)
    {
        pollfd p[2] = {{data_[0], POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(p, 2, timeoutMs) > 0 && (p[1].revents & POLLIN) != 0) {
            char drained[64];
            (void)!read(wake_[0], drained, sizeof drained);
        }
    }
    void Wake()
    {
        const char one = 1;
        (void)!write(wake_[1], &one, 1);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string received_;
    int data_[2] = {-1, -1};
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

TEST_F(EventSourceTest, DescriptorEventsAndPostsBothReachTheLoop)
{
    PipeThread worker;
    worker.Send('a');
    EXPECT_EQ(worker.WaitFor(1), "a");
    // The thread now blocks in its poll: a post must wake it, and so must data.
    EXPECT_TRUE(PostThreadMessage(worker.threadId, WM_USER + 2, 0, 0));
    EXPECT_EQ(worker.WaitFor(2), "a+");
    worker.Send('b');
    EXPECT_EQ(worker.WaitFor(3), "a+b");
}

// Waking is for a thread that waits: the loop's own thread, which posts to
// itself or sets its timers, is not waiting, and a wake would only send it
// round its event source once more (at rest, a needless read of the display
// for each timer it sets).
TEST_F(EventSourceTest, OnlyAnotherThreadWakesTheLoop)
{
    auto queue = MessageQueue::Current();
    int wakes = 0;
    queue->SetEventSource(MessageQueue::EventSource{[] {}, [](int) {}, [&wakes] { ++wakes; }});
    const DWORD self = GetCurrentThreadId();
    EXPECT_TRUE(PostThreadMessage(self, WM_USER, 0, 0));
    const UINT_PTR timer = queue->SetTimer(nullptr, 0, 1000, nullptr);
    EXPECT_EQ(wakes, 0);
    std::thread([self] { PostThreadMessage(self, WM_USER, 0, 0); }).join();
    EXPECT_EQ(wakes, 1);
    queue->KillTimer(nullptr, timer);
    queue->SetEventSource({});
}

} // namespace
} // namespace platform::test
