/*
 * Runs a message loop on its own std::thread and reports its start and end to other threads
 * through flags under one mutex and condition variable. CreateThread waits for the start flag;
 * EndThread posts WM_QUIT if the end flag is not set, then joins.
 */
#include "platform/MessageThread.h"

#include "platform/MessageQueue.h"

namespace platform {

MessageThread::~MessageThread() { EndThread(); }

void MessageThread::EndThread()
{
    if (!thread_.joinable())
        return;
    // A time-out of 0 only reads the flag.
    if (!WaitForEnd(0))
        PostThreadMessage(WM_QUIT, 0, 0);
    thread_.join();
}

bool MessageThread::CreateThread()
{
    if (thread_.joinable())
        return false;
    thread_ = std::thread([this] { Main(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return started_; });
    return initialised_;
}

BOOL MessageThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return threadId_ != 0 ? platform::PostThreadMessage(threadId_, message, wParam, lParam) : FALSE;
}

bool MessageThread::WaitForEnd(std::uint32_t timeoutMs)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return ended_; });
}

bool MessageThread::OnThreadMessage(const MSG& msg)
{
    (void)msg;
    return false;
}

int MessageThread::Run()
{
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        const bool timerProcedure = msg.message == WM_TIMER && msg.lParam != 0;
        // A timer procedure is called by DispatchMessage even without a window, so such a message
        // must not go to OnThreadMessage.
        if (msg.hwnd == nullptr && !timerProcedure)
            OnThreadMessage(msg);
        else
            DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

void MessageThread::Main()
{
    threadId_ = MessageQueue::Current()->ThreadId();
    const bool initialised = InitInstance();
    {
        // The queue and threadId_ exist before started_ is set, so CreateThread's caller can post
        // at once.
        std::lock_guard lock(mutex_);
        initialised_ = initialised;
        started_ = true;
    }
    changed_.notify_all();
    if (initialised)
        quitCode_ = Run();
    // Runs even when InitInstance failed, with quitCode_ still 0.
    exitCode_ = ExitInstance();
    MessageQueue::EndCurrentThread(); // posts fail from now on, not only once the thread is gone
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

} // namespace platform
