/*
 * Runs a thread that sleeps in poll on a socket and an eventfd, and turns what poll reports into
 * handler calls. Start makes the eventfd before the thread, and Stop writes to it to end the
 * endless poll, then joins. The static waits need no thread: they poll on the caller's own, beside
 * an optional cancel descriptor.
 */
#include "platform/AsyncSocket.h"

#include "platform/CancelSignal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

AsyncSocket::~AsyncSocket() { Stop(); }

bool AsyncSocket::Start(int socket, EventHandler handler) {
    // Assigning to a std::thread that is still joinable would terminate the program, so an earlier
    // run ends first.
    Stop();
    int flags = fcntl(socket, F_GETFL);
    if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0) return false;
    wakeFd_ = eventfd(0, EFD_CLOEXEC);
    if (wakeFd_ < 0) return false;
    try {
        thread_ = std::thread(&AsyncSocket::Run, this, socket, std::move(handler));
    } catch (const std::system_error&) {
        close(wakeFd_);
        wakeFd_ = -1;
        return false;
    }
    return true;
}

void AsyncSocket::Stop() {
    if (thread_.joinable()) {
        uint64_t one = 1;
        ssize_t written = write(wakeFd_, &one, sizeof one);
        (void)written;
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();  // stopped from its own handler: it ends on return
        } else {
            thread_.join();
        }
    }
    if (wakeFd_ >= 0) {
        close(wakeFd_);
        wakeFd_ = -1;
    }
}

void AsyncSocket::Run(int socket, EventHandler handler) {
    int wakeFd = wakeFd_;
    bool watching = true;
    for (;;) {
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {socket, POLLIN, 0}};
        int ready = poll(fds, watching ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Checked before the socket, so a stop wins over data that arrived in the same poll.
        if (fds[0].revents) return;
        if (!watching || fds[1].revents == 0) continue;
        // Peeking tells unread data from the end of the stream, as FD_READ and
        // FD_CLOSE do: the close is reported only once everything was read.
        char byte;
        ssize_t n = recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
            handler(FD_READ, 0);
        } else if (n == 0) {
            // An ended stream stays readable for good; polling it further would spin and report
            // the close again.
            watching = false;
            handler(FD_CLOSE, 0);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            watching = false;
            handler(FD_CLOSE, errno);
        }
    }
}

short AsyncSocket::WaitFor(int socket, short events, int timeoutMs, const CancelSignal* cancel) {
    if (cancel && cancel->IsRaised()) return 0;
    // Poll skips a negative descriptor and leaves its revents 0, so no signal needs no separate
    // case.
    pollfd fds[2] = {{socket, events, 0}, {cancel ? cancel->Descriptor() : -1, POLLIN, 0}};
    int ready;
    do {
        ready = poll(fds, 2, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0 || fds[1].revents) return 0;
    return fds[0].revents;
}

bool AsyncSocket::WaitWritable(int socket, int timeoutMs, const CancelSignal* cancel) {
    short events = WaitFor(socket, POLLOUT, timeoutMs, cancel);
    // A failed connect can report POLLOUT together with POLLERR, so POLLOUT alone doesn't prove
    // there is room.
    return (events & POLLOUT) && !(events & (POLLERR | POLLHUP | POLLNVAL));
}

bool AsyncSocket::WaitReadable(int socket, int timeoutMs, const CancelSignal* cancel) {
    return WaitFor(socket, POLLIN, timeoutMs, cancel) != 0;
}

} // namespace platform
