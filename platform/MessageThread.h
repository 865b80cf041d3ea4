#pragma once
// A thread with its own message loop, for the program's user-interface
// threads besides the main one: its queue exists before CreateThread returns
// (so posting to it never races its start), InitInstance runs on it first,
// then the loop hands thread messages (posted with no window) to
// OnThreadMessage and dispatches the rest, until WM_QUIT; ExitInstance ends it.

#include "platform/MessageLoop.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

class MessageThread {
public:
    MessageThread() = default;
    MessageThread(const MessageThread&) = delete;
    MessageThread& operator=(const MessageThread&) = delete;
    // Ends the thread (EndThread). A subclass whose members the thread uses
    // must call EndThread in its own destructor, before those members go.
    virtual ~MessageThread();

    // Starts the thread and waits until InitInstance has answered; false
    // when it failed (the thread has then ended) or the thread runs already.
    bool CreateThread();
    DWORD ThreadId() const { return threadId_; }
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Waits at most timeoutMs for the thread to end; true when it has.
    bool WaitForEnd(std::uint32_t timeoutMs);
    // Posts WM_QUIT when the thread still runs and waits for its end.
    void EndThread();
    // ExitInstance's answer, once the thread has ended.
    int ExitCode() const { return exitCode_; }

protected:
    virtual bool InitInstance() { return true; }
    // Answers the thread's exit code; by default the WM_QUIT code.
    virtual int ExitInstance() { return quitCode_; }
    // A message posted to the thread with no window; answers whether it was
    // handled (an unhandled one is dropped).
    virtual bool OnThreadMessage(const MSG& msg);
    // The message loop; answers the WM_QUIT code.
    virtual int Run();

private:
    void Main();

    std::thread thread_;
    DWORD threadId_ = 0;
    int quitCode_ = 0;
    int exitCode_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
    bool ended_ = false;
    bool initialised_ = false;
};

} // namespace platform
