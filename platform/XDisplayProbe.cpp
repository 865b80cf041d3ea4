#include "platform/XDisplayProbe.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <regex>

namespace platform {

namespace {

// errno's text after a connect to `where` that failed; empty when it succeeded.
std::string ConnectFault(int fd, const sockaddr* address, socklen_t size) {
  const int result = connect(fd, address, size);
  const int error = errno;
  close(fd);
  return result == 0 ? std::string() : std::strerror(error);
}

// A local display's socket, the named path first, then the abstract one.
std::string LocalFault(const std::string& number) {
  const std::string path = "/tmp/.X11-unix/X" + number;
  std::string fault;
  for (const bool abstract : {false, true}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
    const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::strerror(errno);
    const std::string tried = ConnectFault(fd, reinterpret_cast<sockaddr*>(&address), size);
    if (tried.empty()) return {};
    if (!abstract) fault = tried;
  }
  return "no X server listens at " + path + " (" + fault + ")";
}

std::string TcpFault(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr)
    return "the host \"" + host + "\" is not found";
  const int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
  std::string fault = fd < 0 ? std::strerror(errno) : ConnectFault(fd, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  return fault.empty() ? fault : "no X server answers at " + host + " port " + std::to_string(port) + " (" + fault + ")";
}

}  // namespace

std::string DescribeXDisplayFailure(const std::string& display) {
  static const std::regex name(R"(^([^:]*):(\d+)(\.\d+)?$)");
  std::smatch parts;
  if (!std::regex_match(display, parts, name)) return "\"" + display + "\" is not an X display name (host:number)";
  const std::string host = parts[1], number = parts[2];
  const std::string fault =
      host.empty() || host == "unix" ? LocalFault(number) : TcpFault(host, 6000 + std::stoi(number.substr(0, 4)));
  return fault.empty() ? "its X server takes connections, so it refused the client itself, most often for want of "
                         "its authority (XAUTHORITY, xhost)"
                       : fault;
}

}  // namespace platform
