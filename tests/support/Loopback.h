#pragma once
// Listening sockets for test peers, always on 127.0.0.1.

namespace testsupport {

// A listening TCP socket on 127.0.0.1 with a port the system chose (stored in
// *port); -1 on failure.
int ListenOnLoopback(int* port, int backlog = 8);
// A port that was free a moment ago, for servers that take a port number.
int FreeLoopbackPort();

} // namespace testsupport
