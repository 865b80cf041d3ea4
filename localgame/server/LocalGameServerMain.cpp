// The rules-driven local game server as a program, for local sessions and the
// tests of the whole client: it listens on 127.0.0.1, writes "port <number>"
// on its standard output, answers the framework's requests as the game
// server of localgame/ does, keeps the local player's safe box as that server does, and
// plays two-player games with one client after another against its bot until
// it is told to end (SIGTERM or SIGINT). The table's activities answer as the activity
// model does, with tickets, prizes, a ranking and a lottery draw to be had
// for the local player. Its log (the seed of its deals, requests answered
// and refused, rounds ended) goes to the standard error.
//
//   local_game_server [--ini <the client's qomi.ini>] [--account <file>] [--seed <number>]
//                     [--wall <file>] [--web-host <host:port>] [--crafted <file>]
//                     [--match-hands <n>]
//
// The game key is slot 2 of [NETKEYS] in that ini when it names one, else the
// client's default for that slot. The account file is the SQLite database of
// the players' accounts (the local player's and the bot's: silver, safe box,
// points, record and the day's activity counts), made when missing; without
// one the accounts last as long as the program. The seed drives the deals
// and the bot; without one it is taken from the clock, and the log tells it
// so that the deals can be repeated. A wall file scripts every deal: the first banker, the two dice and the whole
// wall as the rules' test-wall hook reads it, separated by white space. A web
// host names the recharge page the server tells the client of and switches
// the sign-in on (its service is the client's [WEB] CheckinBase). A crafted
// file makes the server a hostile one: each line "<phase> <id> <hex bytes>"
// is a record pushed to the client once, as the game first reaches the phase
// ("doubling", "exchange", "turn", or "ended" once a round has ended). A
// client whose connection ends during a hand quits it by force.
// It serves only connections of its own user, and cuts off a client that
// asks nothing within ten seconds of its greeting.
// Match hands make matches of n hands: after each the next match begins at
// hand 1, every second one at the next table, where the client is moved.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/TextEncoding.h"
#include "rules/TableServices.h"
#include "localgame/AccountStore.h"
#include "localgame/ActivityServerModel.h"
#include "localgame/SafeBoxModel.h"
#include "localgame/GameServer.h"
#include "localgame/TableServer.h"

namespace {

// Raised by the serving thread when the client's connection ends.
constexpr int kClientGoneSignal = SIGUSR1;
// The user the hall seats in the other chair for the server's bot.
constexpr int32_t kSessionBot = 999;
// The client sends its version check right after its greeting; a connection
// that says nothing this long gives the seat up to the next.
constexpr int kFirstRequestMs = 10000;
// The local player's account when he has none yet, and the bot's.
constexpr int32_t kPlayerLevel = 2;
constexpr int32_t kBotSilver = 100000;

localgame::PlayerAccount NewPlayerAccount() {
    const localgame::SafeBoxAccount box = localgame::LocalSessionAccount();
    return {.silver = box.carried, .box = box.balance, .boxPassword = box.password, .boxFactor = box.factor,
            .level = kPlayerLevel};
}

// The table's players start with what their accounts hold.
void StartFromAccounts(const localgame::AccountStore& accounts, localgame::GameOptions& options) {
    for (size_t chair = 0; chair < 2; ++chair) {
        const localgame::PlayerAccount account = accounts.Account(uint32_t(options.userIds[chair]));
        options.money[chair] = account.silver;
        options.points[chair] = account.points;
    }
}

// The log is UTF-8; the game's texts in it (a refusal's reason) are GBK.
void Log(const std::string& line) {
    std::fprintf(stderr, "%s\n", platform::GbkToUtf8(line).value_or(line).c_str());
    std::fflush(stderr);
}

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
                    localgame::AccountStore& accounts, std::vector<localgame::TableServer::CraftedRecord>& crafted,
                    int matchHands, const sigset_t& waited) {
    StartFromAccounts(accounts, options);
    localgame::TableServer table(server, options, clock);
    table.SetMatchHands(matchHands);
    table.SetActivities(&activities);
    table.SetSafeBox(&safeBox);
    table.SetAccounts(&accounts);
    for (auto& record : crafted) table.AddCraftedRecord(std::move(record));
    crafted.clear();
    table.SetOtherRequests([&activities](const localgame::WireMessage& request) {
        return activities.Answer(request);
    });
    // The game's log on the standard error, line by line, for whoever runs it.
    table.SetLogSink(Log);
    server.StartServing();
    // Asleep until one of them comes: the client's going or the end.
    int signal = -1;
    while (signal < 0) signal = sigwaitinfo(&waited, nullptr);
    const bool gone = signal == kClientGoneSignal;
    server.StopServing();
    if (gone) table.ClientGone();
    return gone;
}

}  // namespace

int main(int argc, char** argv) {
    std::string ini;
    std::string webHost;
    std::string accountFile = ":memory:";
    localgame::GameOptions options;
    options.seed = uint32_t(std::chrono::system_clock::now().time_since_epoch().count());
    std::vector<localgame::TableServer::CraftedRecord> crafted;
    int matchHands = 0;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 < argc && std::strcmp(argv[i], "--ini") == 0) {
            ini = argv[i + 1];
        } else if (i + 1 < argc && std::strcmp(argv[i], "--seed") == 0) {
            options.seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        } else if (i + 1 < argc && std::strcmp(argv[i], "--account") == 0) {
            accountFile = argv[i + 1];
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
                         "usage: %s [--ini <qomi.ini>] [--account <file>] [--seed <number>] [--wall <file>] "
                         "[--web-host <host:port>] [--crafted <file>] [--match-hands <n>]\n",
                         argv[0]);
            return 2;
        }
    }
    // Blocked before any thread starts, so that only the main thread's wait takes them.
    sigset_t waited;
    sigemptyset(&waited);
    sigaddset(&waited, SIGTERM);
    sigaddset(&waited, SIGINT);
    sigaddset(&waited, kClientGoneSignal);
    pthread_sigmask(SIG_BLOCK, &waited, nullptr);

    std::string said;
    const std::unique_ptr<localgame::AccountStore> accounts = localgame::AccountStore::Open(accountFile, said);
    if (!said.empty()) std::fprintf(stderr, "%s: %s\n", argv[0], said.c_str());
    if (accounts == nullptr) return 1;
    const uint32_t player = localgame::LOCAL_SESSION_USER;
    if (!accounts->EnsureAccount(player, NewPlayerAccount()) ||
        !accounts->EnsureAccount(kSessionBot, {.silver = kBotSilver, .level = kPlayerLevel})) {
        std::fprintf(stderr, "%s: the accounts in %s cannot be written\n", argv[0], accountFile.c_str());
        return 1;
    }
    localgame::GameServer server(localgame::GameServer::GameKey(ini));
    if (server.Port() == 0) return 1;
    // The player's game alone: another user's connection is closed unheard.
    server.SetAdmission({geteuid(), kFirstRequestMs, [](const std::string& why) { Log("connection dropped: " + why); }});
    server.AnswerFrameworkDefaults();
    // The serving thread tells the main thread's wait (a signal to the process).
    server.SetClientGoneHandler([] { kill(getpid(), kClientGoneSignal); });
    rules::SystemTableClock clock;
    // The local player's box as his account keeps it; the table keeps his
    // silver from then on.
    const localgame::PlayerAccount own = accounts->Account(player);
    localgame::SafeBoxModel safeBox;
    safeBox.SetAccount(player, {.balance = own.box, .carried = own.silver, .password = own.boxPassword,
                                .factor = own.boxFactor});
    // The hall seats the local player in chair 0 and the bot in chair 1.
    options.userIds = {int32_t(player), kSessionBot};
    options.botUser = kSessionBot;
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
    Log("deals seeded with " + std::to_string(options.seed) + " (--seed " + std::to_string(options.seed) +
        " deals them again)");
    // One client after another, each at a table of its own that starts with
    // what the accounts hold, each dealing on from the seed.
    while (ServeOneClient(server, options, clock, activities, safeBox, *accounts, crafted, matchHands, waited)) {
        Log("client gone (" + server.FaultText() + "); waiting for the next");
        server.EndClient();
        ++options.seed;
    }
    return 0;
}
