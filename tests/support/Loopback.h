#pragma once
// Ports on 127.0.0.1 for test peers (listening sockets:
// localgame::ListenOnLoopback).

#include "localgame/Loopback.h"

namespace testsupport {

// A port that was free a moment ago, for servers that take a port number.
int FreeLoopbackPort();

// A port whose accept queue is full: a connect to it stays unanswered, as to
// a host that never replies, until the connecting side gives up.
class UnansweredPort {
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;
    int Port() const { return port_; }
    // Waits up to limitMs until some socket of this machine is trying to
    // connect to the port; false if none was seen.
    bool AwaitConnectUnderWay(int limitMs) const;

private:
    int port_ = 0;
    int listener_;
    int filler_;  // takes the queue's one place
};

} // namespace testsupport
