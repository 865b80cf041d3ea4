#include "localgame/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace localgame {
namespace {

// The kernel's "address:port" of an IPv4 socket in /proc/net/tcp: the
// address's four bytes as one native word, the port as a number.
std::string TableAddress(const sockaddr_in& address) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X:%04X", address.sin_addr.s_addr, ntohs(address.sin_port));
    return text;
}

// The user column of the table's line whose local and remote addresses are
// these; none when no line has them.
std::optional<uid_t> UserOfSocket(const char* table, const std::string& local, const std::string& remote) {
    std::ifstream lines(table);
    std::string line;
    std::getline(lines, line);  // the column names
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string slot, own, other, state, queues, timer, retransmits;
        unsigned long user = 0;
        if (!(fields >> slot >> own >> other >> state >> queues >> timer >> retransmits >> user)) continue;
        if (own == local && other == remote) return static_cast<uid_t>(user);
    }
    return std::nullopt;
}

} // namespace

int ListenOnLoopback(int* port, int backlog) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

std::optional<uid_t> LoopbackPeerUser(int connection) {
    sockaddr_in own{}, peer{};
    socklen_t ownSize = sizeof own, peerSize = sizeof peer;
    if (getsockname(connection, reinterpret_cast<sockaddr*>(&own), &ownSize) != 0 ||
        getpeername(connection, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 || peer.sin_family != AF_INET)
        return std::nullopt;
    // The peer's socket is the line whose local address is the peer's and
    // whose remote one is ours; an IPv6 socket speaking IPv4 is in tcp6.
    const std::string peerAddress = TableAddress(peer), ownAddress = TableAddress(own);
    if (auto user = UserOfSocket("/proc/net/tcp", peerAddress, ownAddress)) return user;
    const std::string mapped = "0000000000000000FFFF0000";
    return UserOfSocket("/proc/net/tcp6", mapped + peerAddress, mapped + ownAddress);
}

} // namespace localgame
