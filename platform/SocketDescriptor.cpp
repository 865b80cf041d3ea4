/*
 * Shuts a connection down without freeing its descriptor number, which the destructor closes;
 * negative descriptors are skipped.
 */
#include "platform/SocketDescriptor.h"

#include <sys/socket.h>
#include <unistd.h>

namespace platform {

SocketDescriptor::~SocketDescriptor() {
    if (fd_ >= 0) close(fd_);
}

void SocketDescriptor::Shutdown() const {
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
}

} // namespace platform
