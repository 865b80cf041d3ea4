/*
 * Holds the one installed display backend and the identity of the thread allowed to drive it. The
 * first thread to claim the display is recorded and attached to the backend; calls that act on a
 * window check that thread before they reach the backend, while the screen queries pass straight
 * through. A headless backend is made on first use when none was installed.
 */
#include "platform/DisplayBackend.h"

#include "platform/MessageQueue.h"
#include "platform/headless/HeadlessDisplay.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace platform {
namespace {

// The mutex guards backend and displayQueue; displayThread is atomic so that the thread checks
// need no lock.
struct Installed {
    std::mutex mutex;
    std::unique_ptr<DisplayBackend> backend;
    std::atomic<DWORD> displayThread{0};
    std::weak_ptr<MessageQueue> displayQueue;
};

Installed& installed()
{
    // Not deleted, so it stays usable for threads and static destructors that run late in the
    // exit.
    static Installed* instance = new Installed;
    return *instance;
}

} // namespace

bool ClipToSurface(const RECT& rect, const SurfaceView& surface, RECT& clipped)
{
    // On a 20 by 20 surface, {-10, 5, 30, 40} becomes {0, 5, 20, 20}. A rectangle wholly outside
    // ends up with left >= right or top >= bottom.
    clipped = RECT{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, surface.width),
                   std::min<LONG>(rect.bottom, surface.height)};
    return clipped.left < clipped.right && clipped.top < clipped.bottom;
}

void SetDisplayBackend(std::unique_ptr<DisplayBackend> backend)
{
    std::lock_guard lock(installed().mutex);
    // The old display queue drops its event source before the backend is replaced below.
    if (auto queue = installed().displayQueue.lock())
        queue->SetEventSource({});
    installed().displayQueue.reset();
    // Back to 0, so that the next claim attaches a thread to the new backend.
    installed().displayThread.store(0);
    installed().backend = backend ? std::move(backend) : std::make_unique<HeadlessDisplay>();
}

DisplayBackend& GetDisplayBackend()
{
    std::lock_guard lock(installed().mutex);
    if (!installed().backend)
        installed().backend = std::make_unique<HeadlessDisplay>();
    // The reference outlives the lock, so a backend must not be replaced while another call still
    // uses it.
    return *installed().backend;
}

DWORD GetDisplayThreadId() { return installed().displayThread.load(); }

RECT GetScreenRect() { return GetDisplayBackend().ScreenRect(); }

RECT GetWorkArea() { return GetDisplayBackend().WorkArea(); }

int GetScalePercent() { return GetDisplayBackend().ScalePercent(); }

bool FlashWindow(HWND hwnd)
{
    if (GetDisplayThreadId() != GetCurrentThreadId())
        return false;
    GetDisplayBackend().FlashWindow(hwnd);
    return true;
}

bool WindowManagerFramesWindows(HWND hwnd)
{
    return GetDisplayThreadId() == GetCurrentThreadId() && GetDisplayBackend().WindowManagerFramesWindows(hwnd);
}

bool RaiseWindow(HWND hwnd)
{
    if (GetDisplayThreadId() != GetCurrentThreadId())
        return false;
    GetDisplayBackend().RaiseWindow(hwnd);
    return true;
}

bool PresentSurface(HWND hwnd, const SurfaceView& surface, std::span<const RECT> dirty)
{
    if (GetDisplayThreadId() != GetCurrentThreadId() || surface.pixels == nullptr)
        return false;
    return GetDisplayBackend().Present(hwnd, surface, dirty);
}

bool OpenDisplay()
{
    return detail::ClaimDisplayThread(*MessageQueue::Current());
}

namespace detail {

bool ClaimDisplayThread(MessageQueue& queue)
{
    DisplayBackend& backend = GetDisplayBackend();
    DWORD expected = 0;
    if (installed().displayThread.compare_exchange_strong(expected, queue.ThreadId())) {
        {
            std::lock_guard lock(installed().mutex);
            installed().displayQueue = queue.shared_from_this();
        }
        // Called without the mutex: it is not recursive, and a backend that asks for
        // GetDisplayBackend while attaching would lock up.
        backend.AttachDisplayThread(queue);
        return true;
    }
    // The failed exchange has put the owner's id into expected, so the display thread claiming
    // again gets true without a second attach.
    return expected == queue.ThreadId();
}

} // namespace detail

} // namespace platform
