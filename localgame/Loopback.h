#pragma once
// Listening sockets of the local game's servers, always on 127.0.0.1, and
// the user behind a connection to one of them.

#include <sys/types.h>

#include <optional>

namespace localgame {

// A listening TCP socket on 127.0.0.1 with a port the system chose (stored in
// *port); -1 on failure.
int ListenOnLoopback(int* port, int backlog = 8);

// The user owning the socket at the other end of an accepted loopback
// connection, as the kernel's socket tables tell it; none when the peer is
// not a socket of this machine (or is gone).
std::optional<uid_t> LoopbackPeerUser(int connection);

} // namespace localgame
