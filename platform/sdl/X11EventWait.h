#pragma once
// The display thread's wait: on the X connection of SDL's windows and on a
// wake descriptor of its own, in one poll. SDL's own wait reads the X socket
// again and again while it waits (and each pump of its events reads it once
// more, data or not); this one blocks until the X server sends something,
// another thread wakes it or the time-out passes, and tells the caller which,
// so that SDL's events are pumped only when there may be some.

#include <atomic>

struct SDL_Window;
struct _XDisplay;

namespace platform {

class X11EventWait {
public:
    X11EventWait();
    ~X11EventWait();
    X11EventWait(const X11EventWait&) = delete;
    X11EventWait& operator=(const X11EventWait&) = delete;

    // Takes the X connection of an SDL window, once; later windows share it.
    // Without one (another window system, or none yet) the wait is on the
    // wake descriptor alone.
    void Watch(SDL_Window* window);
    bool WatchesX() const { return display_ != nullptr; }

    enum class Ended { Input, Woken, TimedOut };
    // Sends the requests the connection still holds, then blocks until the X
    // server sent something, Wake was called or timeoutMs passed (-1: no
    // limit). Events the connection read already (with the answer to a
    // request) end it at once. A wake is taken: the next wait blocks again.
    Ended Wait(int timeoutMs);
    // Ends the wait in progress or the next one; any thread.
    void Wake();

private:
    void TakeWake();

    int wakeFd_ = -1;
    std::atomic<bool> wakePending_{false};
    _XDisplay* display_ = nullptr;
};

} // namespace platform
