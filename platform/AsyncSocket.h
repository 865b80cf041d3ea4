#pragma once
// The network thread of one socket: it watches a connected socket and reports
// its events to a handler on that thread, with the meanings Winsock's
// asynchronous select gives them: FD_READ while unread data waits (the handler
// reads until the socket would block), then one FD_CLOSE when the peer has
// closed (error 0 for an orderly close, the socket error for a reset), after
// which the socket is no longer watched. Writers on other threads wait for
// room themselves (WaitWritable).

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class CancelSignal;

constexpr uint32_t FD_READ = 0x01;
constexpr uint32_t FD_WRITE = 0x02;
constexpr uint32_t FD_CLOSE = 0x20;

class AsyncSocket {
public:
    using EventHandler = std::function<void(uint32_t event, int error)>;

    AsyncSocket() = default;
    ~AsyncSocket();
    AsyncSocket(const AsyncSocket&) = delete;
    AsyncSocket& operator=(const AsyncSocket&) = delete;

    // Starts the network thread on a connected socket (made non-blocking).
    bool Start(int socket, EventHandler handler);
    // Ends the network thread and waits for it; the handler is never called
    // after Stop returns. Safe to call when not started.
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }

    // Waits up to timeoutMs for room to write; false on time-out, error or
    // the cancel signal.
    static bool WaitWritable(int socket, int timeoutMs, const CancelSignal* cancel = nullptr);
    // Waits up to timeoutMs for data or the end of the stream; false on
    // time-out or the cancel signal.
    static bool WaitReadable(int socket, int timeoutMs, const CancelSignal* cancel = nullptr);

private:
    // The socket's events once one of them came; 0 on time-out or cancel.
    static short WaitFor(int socket, short events, int timeoutMs, const CancelSignal* cancel);
    void Run(int socket, EventHandler handler);

    std::thread thread_;
    int wakeFd_ = -1;
};

} // namespace platform
