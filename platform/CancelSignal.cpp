/*
 * Pairs an atomic flag, which answers IsRaised, with an eventfd that wakes polls.
 */
#include "platform/CancelSignal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {

CancelSignal::CancelSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CancelSignal::~CancelSignal() {
    if (fd_ >= 0) close(fd_);
}

void CancelSignal::Raise() {
    // Set before the write, so that a waiter woken by the descriptor already finds the flag true.
    raised_ = true;
    if (fd_ < 0) return;
    // Nobody reads the count, so the descriptor stays readable for good.
    uint64_t one = 1;
    ssize_t written = write(fd_, &one, sizeof one);
    (void)written;
}

bool CancelSignal::Wait(int timeoutMs) const {
    pollfd fd = {fd_, POLLIN, 0};
    int ready;
    do {
        ready = poll(&fd, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return IsRaised();
}

} // namespace platform
