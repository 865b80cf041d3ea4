#include "platform/sdl/XConnectionLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<void (*)()> lostAction{nullptr};
std::atomic<bool> ending{false};

// Never returns: Xlib exits the process when an I/O-error handler returns.
[[noreturn]] void EndOnLoss()
{
    // A second thread that finds the break waits for the first to end the
    // process, so the action runs once.
    if (ending.exchange(true)) {
        for (;;)
            pause();
    }
    if (void (*action)() = lostAction.load())
        action();
    _exit(kDisplayLostStatus);
}

int OnIOError(Display*) { EndOnLoss(); }

} // namespace

void SetDisplayLostAction(void (*action)()) { lostAction = action; }

void EndProcessOnXConnectionLoss() { XSetIOErrorHandler(OnIOError); }

} // namespace platform
