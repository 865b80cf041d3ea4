#pragma once
// A signal that stays raised once raised, and that a poll can wait on beside
// other descriptors: how a thread that gives up ends another thread's
// blocking waits (a connect, a proxy handshake) at once, not at their time-out.

#include <atomic>

namespace platform {

class CancelSignal {
public:
    CancelSignal();
    ~CancelSignal();
    CancelSignal(const CancelSignal&) = delete;
    CancelSignal& operator=(const CancelSignal&) = delete;

    // From any thread; every wait on the signal, now or later, ends.
    void Raise();
    bool IsRaised() const { return raised_; }
    // Readable from the moment it is raised (-1 when no descriptor could be
    // made: waits then run out their time-out, and only IsRaised tells).
    int Descriptor() const { return fd_; }
    // Sleeps up to timeoutMs; true when the signal ended the sleep.
    bool Wait(int timeoutMs) const;

private:
    int fd_;
    std::atomic<bool> raised_{false};
};

} // namespace platform
