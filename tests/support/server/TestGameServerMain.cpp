// The test game server as a program of its own, for a local session: it
// listens on 127.0.0.1, writes "port <number>" on its standard output, serves
// one client with the framework's default answers (version check, entering
// the game, the pulse) and the safe box of the local player (user 777 at
// chair 0, as the test hall's session seats him: 1000 silver carried, 50000
// in the box, protection password 12345678), and runs until it is told to
// end (SIGTERM or SIGINT).
//
//   test_game_server [--ini <the client's qomi.ini>]
//
// The game key is slot 2 of [NETKEYS] in that ini when it names one, else the
// client's default for that slot.

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/SafeBoxModel.h"
#include "tests/support/TestGameServer.h"

int main(int argc, char** argv) {
    std::string ini;
    if (argc == 3 && std::strcmp(argv[1], "--ini") == 0) {
        ini = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--ini <qomi.ini>]\n", argv[0]);
        return 2;
    }
    // Wait for the end signal with it blocked, so no thread takes it first.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    testsupport::TestGameServer server(testsupport::TestGameServer::GameKey(ini));
    if (server.Port() == 0) return 1;
    server.AnswerFrameworkDefaults();
    testsupport::SafeBoxModel safeBox;
    safeBox.SetAccount(testsupport::LOCAL_SESSION_USER, testsupport::LocalSessionAccount());
    safeBox.ServeOn(server);
    server.StartServing();
    std::printf("port %d\n", server.Port());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&ending, &signal);
    server.StopServing();
    return 0;
}
