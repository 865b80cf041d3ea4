// Why an X display does not take a client, as the failure line says it: a
// name that is no display's, a local display nobody listens on, a TCP display
// nobody answers on, and one whose server takes the connection.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/XDisplayProbe.h"

namespace {

// A socket listening on a free TCP port of 127.0.0.1 at or above 6000 (an X
// display's port), the port in `port`; -1 when none was found.
int ListenAtXPort(int& port) {
  for (port = 6500; port < 6600; ++port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 4) == 0) return fd;
    close(fd);
  }
  return -1;
}

TEST(XDisplayProbe, SaysWhyTheDisplayTakesNoClient) {
  int port = 0;
  const int listening = ListenAtXPort(port);
  ASSERT_GE(listening, 0);
  int unused = 0;
  const int closed = ListenAtXPort(unused);
  ASSERT_GE(closed, 0);
  close(closed);  // nobody listens there now
  int local = 900;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(local))) ++local;
  const struct {
    std::string display, says;
  } cases[] = {
      {"nonsense", "\"nonsense\" is not an X display name"},
      {":123456789012", "\":123456789012\" is not an X display name"},
      {":0.x", "\":0.x\" is not an X display name"},
      {":" + std::to_string(local) + ".0", "no X server listens at /tmp/.X11-unix/X" + std::to_string(local) + " ("},
      {"127.0.0.1:" + std::to_string(unused - 6000),
       "no X server answers at 127.0.0.1 port " + std::to_string(unused) + " (Connection refused)"},
      {"127.0.0.1:" + std::to_string(port - 6000), "its X server takes connections, so it refused the client"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::DescribeXDisplayFailure(c.display).rfind(c.says, 0), 0u)
        << c.display << ": " << platform::DescribeXDisplayFailure(c.display);
  }
  close(listening);
}

}  // namespace
