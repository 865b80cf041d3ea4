// The whole client program as the local hall starts it, headless, against the
// local game server: it reaches its main window and announces it to the hall,
// and what the server tells it in a game or a match reaches the screen. The
// program's run log says what it showed; its message boxes speak on its
// error stream, which the hall passes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>

#include "engine/core/EngineLog.h"
#include "net/GameNotifySink.h"
#include "net/GameRequestClient.h"
#include "tests/support/ProgramUnderHallFixture.h"
#include "tests/support/ScreenWaits.h"
#include "localgame/GameServer.h"
#include "tests/support/XvfbSession.h"

namespace {

using localgame::PayloadBuilder;
using localgame::GameServer;
using std::chrono::steady_clock;

// The quit cases end in order in well under a second on a quiet machine; a
// relapse hangs for the request's 20 s wait or for good. The bound sits far
// above the first and below the second, so that a loaded machine (the
// sanitizers, parallel tests, two cores) does not fail a sound client.
constexpr auto kEndsPromptly = std::chrono::seconds(10);

class ProgramUnderHallTest : public testsupport::ProgramUnderHallFixture {
protected:
    void SetUp() override {
        setenv("QOMI_HEADLESS", onScreen_ ? "0" : "1", 1);
        // On a screen the program shows its skin, without one it ends.
        StartPeers(QOMI_PROGRAM, onScreen_ ? std::vector<std::string>{"skins"} : std::vector<std::string>{});
    }
    void TearDown() override { EndPeers(); }

    // Starts the client as the hall does and answers its game-ready message
    // with the init record of a game (my table 3, chair 1) or of a match.
    void StartClient(bool match) {
        ASSERT_TRUE(SpawnClient());
        // "post <message> <main window> <table or user>"
        std::istringstream ready(hall_->Take(match ? "post 37144 " : "post 37125 ", 30000));
        std::string post, message, window;
        ASSERT_TRUE(ready >> post >> message >> window);
        hall_->Command((match ? "init-match " : "init-game ") + window + (match ? " 777 3 0 Spring Cup" : " 777 3 1"));
    }
    // Whether the run log comes to hold the text within the time.
    bool Shows(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto giveUp = steady_clock::now() + limit;
        for (;;) {
            std::ifstream file(folder_ + kRunLogName, std::ios::binary);
            const std::string log{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            if (log.find(text) != std::string::npos) return true;
            if (steady_clock::now() > giveUp) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // The client ended by itself with this status.
    void ExpectEnded(const std::string& exited) {
        EXPECT_EQ(hall_->Take("exited ", 40000), exited);
        client_ = -1;
    }
    // Runs the client against a server of this version; the newer-version
    // words (4 and 8) of the state record the hall then gets.
    std::pair<uint32_t, uint32_t> NewerVersionToldToTheHall(uint32_t major, uint32_t minor) {
        server_->SetReply(net::REQ_CHECK_VERSION, {10, GameServer::VersionReply(major, minor)});
        EXPECT_TRUE(SpawnClient());
        // "record 2 0 <hex>": the state record, with no main window.
        const std::string record = hall_->Take("record 2 0 ", 30000);
        EXPECT_EQ(record.size(), std::string("record 2 0 ").size() + 2 * 188) << record;
        // A version the server refuses is a start-up that failed.
        ExpectEnded("exited 1");
        const auto word = [&](size_t i) {
            uint32_t value = 0;
            for (size_t b = 0; b < 4 && 11 + 2 * (4 * i + b) + 2 <= record.size(); ++b)
                value |= uint32_t(std::stoul(record.substr(11 + 2 * (4 * i + b), 2), nullptr, 16)) << (8 * b);
            return value;
        };
        EXPECT_EQ(word(1), 777u);  // my user id
        return {word(4), word(8)};
    }
    // Sends the signal and answers how long the client took to end in order
    // (its status 0 seen by the hall); over a minute when it did not.
    std::chrono::milliseconds EndBySignal(int signal = SIGTERM) {
        const auto start = std::chrono::steady_clock::now();
        if (kill(client_, signal) != 0) return std::chrono::minutes(1);
        const std::string exited = hall_->Take("exited ", 20000);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (exited.empty()) return std::chrono::minutes(1);
        client_ = -1;
        EXPECT_EQ(exited, "exited 0");
        return took;
    }

    // Whether the client runs on the X server DISPLAY names (with its real
    // message boxes) rather than headless.
    bool onScreen_ = false;
};

TEST_F(ProgramUnderHallTest, StartedByTheHallItChecksItsVersionAndAnnouncesItsWindow) {
    ASSERT_TRUE(SpawnClient());
    localgame::WireMessage check;
    EXPECT_TRUE(server_->TakeRequest(net::REQ_CHECK_VERSION, check, 30000));
    // The hall took the client (and nothing else) for its peer.
    EXPECT_EQ(hall_->Take("connected ", 30000), "connected " + std::to_string(client_));
    const std::string ready = hall_->Take("post 37125 ", 30000);
    ASSERT_FALSE(ready.empty());
    EXPECT_EQ(ready.substr(ready.rfind(' ')), " 3");  // my table
}

// The hall starts the client with the quit signals blocked: a SIGTERM sent
// the moment it runs, long before it could block them itself, waits for its
// watcher, which ends it in order with its settings saved.
TEST_F(ProgramUnderHallTest, ASigtermRightAfterTheHallStartsItEndsItInOrder) {
    ASSERT_TRUE(SpawnClient());
    ASSERT_EQ(kill(client_, SIGTERM), 0);
    ExpectEnded("exited 0");
    std::ifstream ini(folder_ + "qomi.ini", std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(ini), std::istreambuf_iterator<char>()};
    EXPECT_NE(saved.find("[GAMESET]"), std::string::npos) << saved;
}

TEST_F(ProgramUnderHallTest, ANewerServersMajorVersionReachesTheHallInTheStateRecord) {
    // A newer major version is told alone.
    EXPECT_EQ(NewerVersionToldToTheHall(9, 3), std::make_pair(9u, 0u));
}

TEST_F(ProgramUnderHallTest, ANewerServersMinorVersionReachesTheHallInTheStateRecord) {
    EXPECT_EQ(NewerVersionToldToTheHall(8, 3), std::make_pair(0u, 3u));
}

TEST_F(ProgramUnderHallTest, AMatchFromEnteringToTheWindowClosingFifteenSecondsAfterTheCancelBoard) {
    std::ofstream(folder_ + "qomi.ini", std::ios::app) << "[Test]\r\nIsMatch=1\r\n";
    // Entered before the start: my 65-word record, then the state block (state
    // 100, the match not started; 600 s to the start).
    PayloadBuilder entered((65 + 17) * 4);
    entered.Word(0, 777).Word((65 + 2) * 4, 100).Word((65 + 8) * 4, 600);
    server_->SetReply(net::REQ_ENTER_MATCH, {210500, entered.Bytes()});
    StartClient(true);
    localgame::WireMessage enter;
    ASSERT_TRUE(server_->TakeRequest(net::REQ_ENTER_MATCH, enter, 30000));
    EXPECT_TRUE(Shows("shown countdown: 600 s"));
    // Signed up: the client enters again, and the answer is that the system
    // cancelled the match.
    server_->SetReply(net::REQ_ENTER_MATCH, {210536, {}});
    ASSERT_TRUE(server_->Push(net::NTF_SIGNUP_OK, std::vector<uint8_t>(40, 0)));
    ASSERT_TRUE(server_->TakeRequest(net::REQ_ENTER_MATCH, enter, 30000));
    ASSERT_TRUE(Shows("shown board: bit_SystemCancel"));
    const auto shownAt = steady_clock::now();
    ExpectEnded("exited 0");
    const auto closedAfter = steady_clock::now() - shownAt;
    EXPECT_GE(closedAfter, std::chrono::milliseconds(14500));
    EXPECT_LE(closedAfter, std::chrono::seconds(25));
}

TEST_F(ProgramUnderHallTest, TheResultPromptIsShownWhenTheServerEndsTheGameAndTheConnectionCloses) {
    StartClient(false);
    localgame::WireMessage enter;
    ASSERT_TRUE(server_->TakeRequest(net::REQ_ENTER_GAME, enter, 30000));
    PayloadBuilder prompt(32);
    prompt.Text(32, "本局成绩已经上传|https://result.example.test/r?id=1");
    ASSERT_TRUE(server_->Push(net::NTF_RESULT_PROMPT, prompt.Bytes()));
    EXPECT_TRUE(Shows("shown box: 本局成绩已经上传"));
    EXPECT_TRUE(server_->WaitClientGone(20000));
    // The player has the box to read: the program has not ended under it.
    EXPECT_TRUE(hall_->Take("exited ", 1000).empty());
}

TEST_F(ProgramUnderHallTest, TheServersMessageIsAMessageBoxOfTheMainWindow) {
    StartClient(false);
    localgame::WireMessage enter;
    ASSERT_TRUE(server_->TakeRequest(net::REQ_ENTER_GAME, enter, 30000));
    ASSERT_TRUE(server_->Push(net::NTF_SERVER_MESSAGE_BOX, PayloadBuilder().Text(0, "服务器将于今晚维护").Bytes()));
    // Headless, the box is noted in the run log (the error stream keeps only failures).
    EXPECT_TRUE(Shows("headless box: 服务器将于今晚维护"));
}

// The server relays to a hall that has stopped reading: far more than the
// socket buffers, so a client writing to the hall from its window's thread
// would hang there; the signal still ends it in order at once.
TEST_F(ProgramUnderHallTest, ASignalEndsTheClientPromptlyWhileItsHallReadsNothing) {
    ASSERT_TRUE(SpawnClient());
    ASSERT_FALSE(hall_->Take("post 37125 ", 30000).empty());
    hall_->Command("deaf");
    ASSERT_FALSE(hall_->Take("deaf-set", 5000).empty());
    for (uint32_t i = 0; i < 3000; ++i) ASSERT_TRUE(server_->Push(net::NTF_HALL_RELAY, {1, 0, 0, 0}));
    // The relays have come through the client's window thread as far as they
    // go: the hall holds some unread, as much in two readings in a row.
    int last = -1;
    ASSERT_TRUE(testsupport::Until([&] {
        hall_->Command("unread");
        const int unread = std::stoi(hall_->Take("unread ", 5000).substr(7));
        const bool settled = unread > 0 && unread == last;
        last = unread;
        return settled;
    }));
    const auto took = EndBySignal();
    EXPECT_LT(took, kEndsPromptly);
    std::printf("deaf hall: ended %lld ms after the signal\n", static_cast<long long>(took.count()));
}

// The server takes the version check and never answers: the signal ends the
// wait for the reply (20 s) and the client with it.
TEST_F(ProgramUnderHallTest, ASignalEndsTheClientPromptlyWhileARequestIsWaitedFor) {
    localgame::ScriptedReply silent;
    silent.silent = true;
    server_->SetReply(net::REQ_CHECK_VERSION, silent);
    ASSERT_TRUE(SpawnClient());
    localgame::WireMessage check;
    // Taken by the server, the request is sent: the client waits for its reply.
    ASSERT_TRUE(server_->TakeRequest(net::REQ_CHECK_VERSION, check, 30000));
    const auto took = EndBySignal();
    EXPECT_LT(took, kEndsPromptly);
    std::printf("unanswered request: ended %lld ms after the signal\n", static_cast<long long>(took.count()));
}

// On a screen, a message box holds the window's thread until it is answered
// (SDL shows it from a forked child of the client); a quit signal closes it,
// and the client ends in order at once.
struct QuitSignal {
    int number;
    const char* name;
};
void PrintTo(const QuitSignal& signal, std::ostream* out) { *out << signal.name; }

// The client on an X server of its own, with its skin.
class ProgramOnScreenTest : public ProgramUnderHallTest {
protected:
    static void SetUpTestSuite() { xvfb = new platform::test::XvfbSession(1024, 768); }
    static void TearDownTestSuite() {
        delete xvfb;
        xvfb = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(xvfb->Started()) << "Xvfb did not start";
        onScreen_ = true;
        ProgramUnderHallTest::SetUp();
    }

    static platform::test::XvfbSession* xvfb;
};

platform::test::XvfbSession* ProgramOnScreenTest::xvfb = nullptr;

class ProgramOnScreenUnderHallTest : public ProgramOnScreenTest, public testing::WithParamInterface<QuitSignal> {
protected:
    // The ids of the windows shown on the screen, a line each.
    static std::string VisibleWindows() {
        return platform::test::XvfbSession::Capture({"xdotool", "search", "--onlyvisible", "--name", ""});
    }
    // Whether the client comes to have a child of its own program (the box
    // SDL forks) within the time.
    bool HasBoxChild(std::chrono::seconds limit) const {
        const auto giveUp = steady_clock::now() + limit;
        const std::string proc = "/proc/" + std::to_string(client_);
        const auto program = std::filesystem::read_symlink(proc + "/exe");
        for (; steady_clock::now() < giveUp; std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
            std::error_code error;
            for (const auto& task : std::filesystem::directory_iterator(proc + "/task", error)) {
                std::ifstream children(task.path() / "children");
                for (pid_t child; children >> child;) {
                    if (std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", error) == program)
                        return true;
                }
            }
        }
        return false;
    }
};

TEST_P(ProgramOnScreenUnderHallTest, AQuitSignalClosesTheServersMessageBoxAndEndsTheClientPromptly) {
    StartClient(false);
    localgame::WireMessage enter;
    ASSERT_TRUE(server_->TakeRequest(net::REQ_ENTER_GAME, enter, 30000));
    const std::string shown = VisibleWindows();
    ASSERT_TRUE(server_->Push(net::NTF_SERVER_MESSAGE_BOX, PayloadBuilder().Text(0, "服务器将于今晚维护").Bytes()));
    ASSERT_TRUE(HasBoxChild(std::chrono::seconds(20)));
    // The box maps its window: one more shows.
    ASSERT_TRUE(testsupport::Until([&] { return VisibleWindows().size() > shown.size(); })) << "no box showed";
    const auto took = EndBySignal(GetParam().number);
    EXPECT_LT(took, kEndsPromptly);
    std::printf("open message box, %s: ended %lld ms after it\n", GetParam().name,
                static_cast<long long>(took.count()));
}

INSTANTIATE_TEST_SUITE_P(QuitSignals, ProgramOnScreenUnderHallTest,
                         testing::Values(QuitSignal{SIGTERM, "SIGTERM"}, QuitSignal{SIGINT, "SIGINT"},
                                         QuitSignal{SIGHUP, "SIGHUP"}),
                         [](const testing::TestParamInfo<QuitSignal>& info) { return info.param.name; });

// The times the client's threads were switched in so far: for a program that
// waits, the times it woke.
uint64_t WakeUps(int pid) {
    uint64_t switches = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        for (std::string row; std::getline(status, row);) {
            if (row.starts_with("voluntary_ctxt_switches:") || row.starts_with("nonvoluntary_ctxt_switches:"))
                switches += std::stoull(row.substr(row.find(':') + 1));
        }
    }
    return switches;
}

// Left alone at the table, the client sleeps until something happens: its
// goal is 25 wake-ups a second (the benchmark measures it); a client that
// ticks its engine every few milliseconds wakes some 200 times a second.
// Four times the goal is the bound, and the quietest of a few seconds counts,
// so that a busy machine's odd second (or the client still settling) does
// not fail a sound client.
constexpr double kMostWakeUpsAtRest = 100;
constexpr int kRestSeconds = 8;

TEST_F(ProgramOnScreenTest, AtRestAtTheTableTheClientSleeps) {
    StartClient(false);
    localgame::WireMessage enter;
    ASSERT_TRUE(server_->TakeRequest(net::REQ_ENTER_GAME, enter, 30000));
    ASSERT_TRUE(Shows("first frame"));
    double quietest = 1e9;
    uint64_t before = WakeUps(client_);
    for (int second = 0; second < kRestSeconds && quietest > kMostWakeUpsAtRest; ++second) {
        // Not a wait for an event: the goal is a rate, wake-ups counted
        // over each second (the quietest counts, see above).
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const uint64_t after = WakeUps(client_);
        quietest = std::min(quietest, static_cast<double>(after - before));
        before = after;
    }
    EXPECT_LE(quietest, kMostWakeUpsAtRest);
    std::printf("at rest at the table: %.0f wake-ups in the quietest second\n", quietest);
}

}  // namespace
