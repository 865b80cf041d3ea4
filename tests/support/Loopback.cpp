#include "tests/support/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace testsupport {

int FreeLoopbackPort() {
    int port = 0;
    int fd = localgame::ListenOnLoopback(&port);
    if (fd >= 0) close(fd);
    return port;
}

UnansweredPort::UnansweredPort()
    : listener_(localgame::ListenOnLoopback(&port_, 0)), filler_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // A backlog of 0 holds one connection nobody accepts; the system drops
    // the SYNs of every later one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port_));
    if (connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) port_ = 0;
}

UnansweredPort::~UnansweredPort() {
    if (filler_ >= 0) close(filler_);
    if (listener_ >= 0) close(listener_);
}

bool UnansweredPort::AwaitConnectUnderWay(int limitMs) const {
    // The kernel's table of TCP sockets: "sl local rem st ...", addresses as
    // hex "ADDR:PORT", state 02 a SYN sent and not answered.
    char remote[16];
    std::snprintf(remote, sizeof remote, ":%04X 02 ", unsigned(port_));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    do {
        std::ifstream table("/proc/net/tcp");
        for (std::string line; std::getline(table, line);) {
            if (line.find(remote) != std::string::npos) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

} // namespace testsupport
