#pragma once

namespace platform {

// A socket descriptor shared by the threads that use it. It is closed only
// when the last holder lets go, so no thread can send on a number that was
// closed under it (and perhaps already reused by the next connection);
// Shutdown ends the connection at once and wakes whoever waits on it.
class SocketDescriptor {
public:
    explicit SocketDescriptor(int fd) : fd_(fd) {}
    ~SocketDescriptor();
    SocketDescriptor(const SocketDescriptor&) = delete;
    SocketDescriptor& operator=(const SocketDescriptor&) = delete;

    int Get() const { return fd_; }
    void Shutdown() const;

private:
    const int fd_;
};

} // namespace platform
