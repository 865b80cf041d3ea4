#pragma once
// Listening sockets of the local game's servers, always on 127.0.0.1.

namespace localgame {

// A listening TCP socket on 127.0.0.1 with a port the system chose (stored in
// *port); -1 on failure.
int ListenOnLoopback(int* port, int backlog = 8);

} // namespace localgame
