#pragma once
// A real FTP server (Debian's pyftpdlib) on loopback, serving one folder to
// one user; it stores the path bytes it receives unchanged. Started by the
// constructor, stopped by the destructor.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace testsupport {

class FtpTestServer {
public:
    FtpTestServer(const std::string& root, const std::string& user, const std::string& password);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    // 0 when the server did not start.
    uint16_t Port() const { return port_; }

private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

}  // namespace testsupport
