/*
 * Wraps the calling thread's MessageQueue in Win32-style functions: retrieval goes through its
 * Get, with the flags for removing and waiting set per function, and posting looks up the target
 * thread's queue by id. A message taken by GetMessage is handed to DispatchMessage, which calls a
 * timer procedure or forwards to the window through SendMessage.
 */
#include "platform/MessageLoop.h"

#include "platform/MessageQueue.h"
#include "platform/TimerClock.h"
#include "platform/WindowApi.h"

namespace platform {

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last)
{
    MessageQueue::Current()->Get(*msg, {hwnd, first, last}, true, true);
    return msg->message != WM_QUIT ? TRUE : FALSE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT removeFlags)
{
    // Messages sent from other threads are handled inside this call, even with PM_NOREMOVE.
    return MessageQueue::Current()->Get(*msg, {hwnd, first, last}, (removeFlags & PM_REMOVE) != 0, false) ? TRUE
                                                                                                            : FALSE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (msg == nullptr)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(TimerClock::Now()));
        return 0;
    }
    if (msg->hwnd == nullptr)
        return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG* msg) { return msg != nullptr ? TRUE : FALSE; }

BOOL WaitMessage()
{
    MSG msg;
    // Taking nothing leaves the message for the GetMessage that follows; msg is only scratch
    // space.
    MessageQueue::Current()->Get(msg, {}, false, true);
    return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostOwningThreadMessage(threadId, message, wParam, lParam, nullptr);
}

BOOL PostOwningThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam, DROPPROC drop)
{
    // WM_COPYDATA's lParam points into the sender's memory, which a post does not wait on; Send
    // copies the bytes instead.
    if (message == WM_COPYDATA)
        return FALSE;
    auto queue = MessageQueue::ForThread(threadId);
    return queue && queue->Post(MSG{nullptr, message, wParam, lParam, 0, {}}, drop) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) { MessageQueue::Current()->PostQuit(exitCode); }

} // namespace platform
