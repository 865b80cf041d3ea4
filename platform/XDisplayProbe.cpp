/*
 * Finds out why an X display cannot be used by connecting to its socket and putting the outcome
 * into words. The display name is split and checked first, then its host part decides between a
 * local socket and a TCP port. Between the helpers an empty string means that the connection
 * succeeded, and other text is the fault. Each socket is closed straight after its attempt, and
 * nothing is sent over it.
 */
#include "platform/XDisplayProbe.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// errno's text after a connect to `where` that failed; empty when it succeeded.
std::string ConnectFault(int fd, const sockaddr* address, socklen_t size) {
  const int result = connect(fd, address, size);
  // Saved before close, which may overwrite errno.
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
    // An abstract name begins with a zero byte, so the path is copied one byte further on. The
    // caller's limit of four digits keeps it well inside sun_path.
    std::memcpy(address.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
    // The length delimits an abstract name, so it must be exact: for display 0 the name takes 17
    // bytes, or 18 with the leading zero.
    const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::strerror(errno);
    const std::string tried = ConnectFault(fd, reinterpret_cast<sockaddr*>(&address), size);
    if (tried.empty()) return {};
    // The message names the path, so it reports the error from the path attempt and not the one
    // from the abstract name.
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
  // ConnectFault closes fd and still reads the address in found, so the list is freed only
  // afterwards.
  std::string fault = fd < 0 ? std::strerror(errno) : ConnectFault(fd, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  return fault.empty() ? fault : "no X server answers at " + host + " port " + std::to_string(port) + " (" + fault + ")";
}

// Whether the text is one or more digits.
bool Digits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string DescribeXDisplayFailure(const std::string& display) {
  // host:number[.screen]
  const size_t colon = display.find(':');
  // Searched from the colon on, so dots in a host name or IP address are not taken for the screen
  // separator. "localhost:10.0" gives host "localhost", number "10" and screen "0".
  const size_t dot = display.find('.', colon == std::string::npos ? display.size() : colon);
  const std::string host = display.substr(0, colon == std::string::npos ? 0 : colon);
  // Without a dot the count is huge, and substr stops at the end of the text.
  const std::string number = colon == std::string::npos ? "" : display.substr(colon + 1, dot - colon - 1);
  // Four digits at most keep std::stoi from throwing and the port in range: 9999 gives 15999.
  if (!Digits(number) || number.size() > 4 || (dot != std::string::npos && !Digits(display.substr(dot + 1))))
    return "\"" + display + "\" is not an X display name (host:number)";
  const std::string fault =
      host.empty() || host == "unix" ? LocalFault(number) : TcpFault(host, 6000 + std::stoi(number));
  return fault.empty() ? "its X server takes connections, so it refused the client itself, most often for want of "
                         "its authority (XAUTHORITY, xhost)"
                       : fault;
}

}  // namespace platform
