// The rules-driven local game server as a program, for local sessions and the
// tests of the whole client: it listens on 127.0.0.1, writes "port <number>"
// on its standard output, answers the framework's requests as the game
// server of localgame/ does, keeps the local player's safe box as that server does, and
// plays two-player games with one client after another against its bot until
// it is told to end (SIGTERM or SIGINT). The table's activities answer as the activity
// model does, with tickets, prizes, a ranking and a lottery draw to be had
// for the local player. Its log (requests answered
// and refused, rounds ended) goes to the standard error.
//
//   local_game_server [--ini <the client's qomi.ini>] [--seed <number>] [--wall <file>]
//                     [--web-host <host:port>] [--crafted <file>] [--match-hands <n>]
//
// The game key is slot 2 of [NETKEYS] in that ini when it names one, else the
// client's default for that slot. The seed drives the deals and the bot. A
// wall file scripts every deal: the first banker, the two dice and the whole
// wall as the rules' test-wall hook reads it, separated by white space. A web
// host names the recharge page the server tells the client of and switches
// the sign-in on (its service is the client's [WEB] CheckinBase). A crafted
// file makes the server a hostile one: each line "<phase> <id> <hex bytes>"
// is a record pushed to the client once, as the game first reaches the phase
// ("doubling", "exchange", "turn", or "ended" once a round has ended).
// Match hands make matches of n hands: after each the next match begins at
// hand 1, every second one at the next table, where the client is moved.

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "rules/TableServices.h"
#include "localgame/ActivityServerModel.h"
#include "localgame/SafeBoxModel.h"
#include "localgame/GameServer.h"
#include "localgame/TableServer.h"

namespace {

// The user the hall seats in the other chair for the server's bot.
constexpr int32_t kSessionBot = 999;

// False when the file cannot be read or lacks one of its parts.
bool ReadScriptedWall(const char* path, localgame::GameOptions& options) {
    std::ifstream in(path);
    in >> options.firstBanker >> options.dice[0] >> options.dice[1] >> options.wall;
    const auto die = [](int value) { return value >= 1 && value <= 6; };
    return bool(in) && (options.firstBanker == 0 || options.firstBanker == 1) && die(options.dice[0]) &&
           die(options.dice[1]);
}

// False when the file cannot be read or a line is not "<phase> <id> <hex bytes>".
bool ReadCraftedRecords(const char* path, std::vector<localgame::TableServer::CraftedRecord>& records) {
    const std::pair<const char*, localgame::Phase> phases[] = {
        {"doubling", localgame::Phase::Doubling}, {"exchange", localgame::Phase::Exchange},
        {"turn", localgame::Phase::Turn}, {"ended", localgame::Phase::Ended}};
    std::ifstream in(path);
    std::string phase, hex;
    uint32_t id = 0;
    while (in >> phase >> id >> hex) {
        const auto named = std::find_if(std::begin(phases), std::end(phases),
                                        [&phase](const auto& entry) { return phase == entry.first; });
        if (named == std::end(phases) || hex.size() % 2 != 0) return false;
        localgame::TableServer::CraftedRecord record{named->second, id, {}};
        for (size_t at = 0; at < hex.size(); at += 2) {
            record.data.push_back(static_cast<uint8_t>(std::stoul(hex.substr(at, 2), nullptr, 16)));
        }
        records.push_back(std::move(record));
    }
    return in.eof() && !records.empty();
}

// Serves the next client at a fresh table until it goes (true) or the
// program is told to end (false). The crafted records go to the first
// client only.
bool ServeOneClient(localgame::GameServer& server, localgame::GameOptions& options, rules::TableClock& clock,
                    localgame::ActivityServerModel& activities, localgame::SafeBoxModel& safeBox,
                    std::vector<localgame::TableServer::CraftedRecord>& crafted, int matchHands,
                    const sigset_t& ending) {
    localgame::TableServer table(server, options, clock);
    table.SetMatchHands(matchHands);
    table.SetActivities(&activities);
    table.SetSafeBox(&safeBox);
    for (auto& record : crafted) table.AddCraftedRecord(std::move(record));
    crafted.clear();
    table.SetOtherRequests([&activities](const localgame::WireMessage& request) {
        return activities.Answer(request);
    });
    // The game's log on the standard error, line by line, for whoever runs it.
    table.SetLogSink([](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    });
    server.StartServing();
    const timespec slice{0, 100'000'000};
    bool gone = false;
    while (!gone && sigtimedwait(&ending, nullptr, &slice) < 0) gone = server.WaitClientGone(0);
    server.StopServing();
    const int chair = table.ClientChair();
    options.money = table.WithGame([chair](localgame::DuoGameHost& game) { return game.Money(chair); });
    return gone;
}

}  // namespace

int main(int argc, char** argv) {
    std::string ini;
    std::string webHost;
    localgame::GameOptions options;
    std::vector<localgame::TableServer::CraftedRecord> crafted;
    int matchHands = 0;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 < argc && std::strcmp(argv[i], "--ini") == 0) {
            ini = argv[i + 1];
        } else if (i + 1 < argc && std::strcmp(argv[i], "--seed") == 0) {
            options.seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        } else if (i + 1 < argc && std::strcmp(argv[i], "--web-host") == 0) {
            webHost = argv[i + 1];
        } else if (i + 1 < argc && std::strcmp(argv[i], "--crafted") == 0) {
            if (!ReadCraftedRecords(argv[i + 1], crafted)) {
                std::fprintf(stderr, "%s: no crafted records in %s\n", argv[0], argv[i + 1]);
                return 2;
            }
        } else if (i + 1 < argc && std::strcmp(argv[i], "--match-hands") == 0) {
            matchHands = std::atoi(argv[i + 1]);
        } else if (i + 1 < argc && std::strcmp(argv[i], "--wall") == 0) {
            if (!ReadScriptedWall(argv[i + 1], options)) {
                std::fprintf(stderr, "%s: no scripted wall in %s\n", argv[0], argv[i + 1]);
                return 2;
            }
        } else {
            std::fprintf(stderr,
                         "usage: %s [--ini <qomi.ini>] [--seed <number>] [--wall <file>] [--web-host <host:port>] "
                         "[--crafted <file>] [--match-hands <n>]\n",
                         argv[0]);
            return 2;
        }
    }
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    localgame::GameServer server(localgame::GameServer::GameKey(ini));
    if (server.Port() == 0) return 1;
    server.AnswerFrameworkDefaults();
    rules::SystemTableClock clock;
    localgame::SafeBoxModel safeBox;
    safeBox.SetAccount(localgame::LOCAL_SESSION_USER, localgame::LocalSessionAccount());
    // One account a player: the hall seats the local player in chair 0 and
    // the bot in chair 1, each with the silver the local player carries.
    options.userIds = {int32_t(localgame::LOCAL_SESSION_USER), kSessionBot};
    options.money = localgame::LocalSessionAccount().carried;
    localgame::ActivityServerModel activities;
    activities.ScriptLocalSession();
    if (!webHost.empty()) {
        // The session's web server serves the recharge page and the sign-in
        // service: the server names the one and switches the other on.
        activities.SetRechargeAddress("http://" + webHost + "/recharge");
        options.settings.push_back({"SignIn", "SignInLevel", 1});
    }
    std::printf("port %d\n", server.Port());
    std::fflush(stdout);
    // One client after another, each at a table of its own that starts with
    // the silver the one before it left with; the safe box and the
    // activities' counters are the server's and go on.
    while (ServeOneClient(server, options, clock, activities, safeBox, crafted, matchHands, ending)) {
        std::fprintf(stderr, "client gone (%s); waiting for the next\n", server.FaultText().c_str());
        std::fflush(stderr);
        server.EndClient();
    }
    return 0;
}
