/*
 * Finds the message queue of the thread a timer belongs to and passes the request on; no timer is
 * kept here.
 */
#include "platform/Timer.h"

#include "platform/MessageQueue.h"
#include "platform/WindowApi.h"

namespace platform {
namespace {

// The window's own thread decides the queue, so a timer set from another thread still goes to the
// window's queue.
std::shared_ptr<MessageQueue> QueueOf(HWND hwnd)
{
    return hwnd == nullptr ? MessageQueue::Current() : MessageQueue::ForThread(GetWindowThreadProcessId(hwnd, nullptr));
}

} // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT periodMs, TIMERPROC proc)
{
    return SetCoalescableTimer(hwnd, id, periodMs, proc, 0);
}

UINT_PTR SetCoalescableTimer(HWND hwnd, UINT_PTR id, UINT periodMs, TIMERPROC proc, UINT toleranceMs)
{
    auto queue = QueueOf(hwnd);
    if (!queue || (hwnd != nullptr && !IsWindow(hwnd)))
        return 0;
    return queue->SetTimer(hwnd, id, periodMs, proc, toleranceMs);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto queue = QueueOf(hwnd);
    return queue && queue->KillTimer(hwnd, id) ? TRUE : FALSE;
}

} // namespace platform
