/*
 * Runs a Python script as a child process and learns its port through a pipe: the script binds
 * port 0, so the system picks a free one, and prints the number. The constructor blocks until that
 * line or end of file arrives.
 */
#include "tests/support/FtpTestServer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace testsupport {
namespace {

constexpr const char* kServerScript = R"(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer
config_logging(level=logging.ERROR)
root, user, password = sys.argv[1:4]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmw")
FTPHandler.authorizer = authorizer
FTPHandler.unicode_errors = "surrogateescape"  # keep undecodable path bytes
FTPHandler.auth_failed_timeout = 0
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.address[1], flush=True)
server.serve_forever()
)";

}  // namespace

FtpTestServer::FtpTestServer(const std::string& root, const std::string& user, const std::string& password) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // With -c, sys.argv[0] is "-c" itself, so the three strings after the script land in
    // sys.argv[1:4].
    const char* argv[] = {"/usr/bin/python3", "-c", kServerScript, root.c_str(), user.c_str(), password.c_str(), nullptr};
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Must come before the read below: with this write end still open, a child that died without
    // printing would give no end of file and fscanf would wait forever.
    close(out[1]);
    if (spawned != 0) {
        // Makes the destructor skip its kill and wait.
        pid_ = -1;
        close(out[0]);
        return;
    }
    FILE* reader = fdopen(out[0], "r");
    if (reader == nullptr) {
        close(out[0]);
        return;
    }
    int port = 0;
    if (std::fscanf(reader, "%d", &port) == 1) port_ = static_cast<uint16_t>(port);
    std::fclose(reader);
}

FtpTestServer::~FtpTestServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Collects the ended child so that no zombie stays behind.
        waitpid(pid_, nullptr, 0);
    }
}

}  // namespace testsupport
