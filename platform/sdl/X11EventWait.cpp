#include "platform/sdl/X11EventWait.h"

#include "platform/sdl/SdlNativeWindow.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {

X11EventWait::X11EventWait() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

X11EventWait::~X11EventWait()
{
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

void X11EventWait::Watch(SDL_Window* window)
{
    if (display_ != nullptr)
        return;
    display_ = X11DisplayOf(window);
}

X11EventWait::Ended X11EventWait::Wait(int timeoutMs)
{
    pollfd watched[2] = {{wakeFd_, POLLIN, 0}, {-1, POLLIN, 0}};
    if (display_ != nullptr) {
        // What the frame or a window call asked of the server goes out
        // before the wait, not after it. Events read with the answer to a
        // request, or while sending, no longer show on the socket: they
        // count as input now.
        if (XPending(display_) > 0)
            return Ended::Input;
        watched[1].fd = ConnectionNumber(display_);
    }
    int ready = 0;
    do
        ready = poll(watched, 2, timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return Ended::TimedOut;
    if ((watched[0].revents & POLLIN) != 0)
        TakeWake();
    // A closed or broken connection counts as input too: SDL's pump meets
    // it and reports it as it always did.
    return watched[1].revents != 0 ? Ended::Input : (watched[0].revents != 0 ? Ended::Woken : Ended::TimedOut);
}

void X11EventWait::Wake()
{
    // One write until the waiter takes it: posts in a burst cost one.
    if (wakePending_.exchange(true))
        return;
    const std::uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) != sizeof one)
        wakePending_ = false;
}

void X11EventWait::TakeWake()
{
    // One read empties the counter. It is emptied before the flag clears: a
    // wake between the two finds it still pending and writes nothing, and
    // its post is seen when the wait returns.
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = read(wakeFd_, &count, sizeof count);
    wakePending_ = false;
}

} // namespace platform
