// The server program as a local session starts it: it prints its port,
// plays a round's start with the landed request client on loopback, logs
// what it answered, and ends in order on SIGTERM.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/LittleEndian.h"
#include "rules/TableRecords.h"
#include "tests/support/ChildWait.h"
#include "tests/support/RequestClientFixture.h"
#include "localgame/AccountStore.h"
#include "localgame/GameServer.h"
#include "localgame/SafeBoxModel.h"
#include "localgame/ScriptedWall.h"
#include "localgame/TableProtocol.h"

namespace localgame {
namespace {

class TableServerProgram : public ::testing::Test {
protected:
    void SetUp() override {
        settings_ = std::filesystem::temp_directory_path() / ("tableprogram." + std::to_string(getpid()) + ".ini");
        std::ofstream(settings_) << "[NETKEYS]\nSlot2=0123456789abcdef0123456789abcdef\n";
        account_ = settings_.string() + ".account.db";
        std::filesystem::remove(account_);
        if (seedAccounts_) {
            std::string said;
            const auto accounts = AccountStore::Open(account_.string(), said);
            ASSERT_NE(accounts, nullptr) << said;
            seedAccounts_(*accounts);
        }
        StartProgram();
        if (HasFatalFailure()) return;

        platform::MSG msg;
        platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_NOREMOVE);
        app_.Seat(chair_, app_.myUserId, app_.tableNo);
        app_.Seat(1 - chair_, 502, app_.tableNo);
        app_.requestClient = &client_;
        client_.SetApp(&app_);
        ASSERT_TRUE(client_.LoadKeyTable(settings_.string()));
        client_.InitCodec();
        client_.SetNotifyThread(platform::GetCurrentThreadId());
    }
    // Starts the program on the test's files; its output is output_.
    void StartProgram() {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            std::vector<std::string> args{"local_game_server", "--ini", settings_.string(), "--account",
                                          account_.string()};
            args.insert(args.end(), seedArgs_.begin(), seedArgs_.end());
            args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
            std::vector<char*> argv;
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(TABLE_SERVER_PROGRAM, argv.data());
            _exit(127);
        }
        close(out[1]);
        if (output_ >= 0) close(output_);
        output_ = out[0];
        port_ = ReadPort(output_);
        ASSERT_GT(port_, 0);
    }
    void TearDown() override {
        client_.Disconnect();
        // A program the test did not end is killed and collected here.
        if (pid_ > 0) testsupport::WaitAtMost(pid_, std::chrono::seconds(0));
        std::filesystem::remove(settings_);
        std::filesystem::remove(account_);
        if (output_ >= 0) close(output_);
        testsupport::PostedNotification n;
        while (Next(n, 0)) {
        }
    }

    static std::string ReadLine(int fd) {
        std::string line;
        char c = 0;
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 20000) == 1 && read(fd, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    static int ReadPort(int fd) {
        const std::string line = ReadLine(fd);
        return line.rfind("port ", 0) == 0 ? std::stoi(line.substr(5)) : 0;
    }
    bool Next(testsupport::PostedNotification& out, int timeoutMs) {
        return testsupport::NextPostedNotification(out, timeoutMs);
    }
    std::vector<uint8_t> Head(size_t size) const {
        std::vector<uint8_t> payload =
            rules::EncodeRecord(rules::RequestHead{int32_t(app_.myUserId), int32_t(app_.roomId), int32_t(app_.tableNo), chair_});
        payload.resize(size, 0);
        return payload;
    }

    void Connect() {
        int proxyFailed = 0;
        ASSERT_EQ(client_.ConnectServer("", "127.0.0.1", port_, &proxyFailed), 1);
    }
    // Sends the request with a bare head and waits: its reply code.
    uint32_t Ask(uint32_t id, std::vector<uint8_t>* reply = nullptr) {
        std::string text;
        uint32_t code = 0;
        std::vector<uint8_t> data;
        const std::vector<uint8_t> head = Head(32);
        client_.SendAndWait(text, id, head.data(), int32_t(head.size()), code, &data, true);
        if (reply != nullptr) *reply = data;
        return code;
    }
    // Sends the request with this data and waits: its reply code.
    uint32_t AskWith(uint32_t id, const std::vector<uint8_t>& data, std::string* text = nullptr) {
        std::string said;
        uint32_t code = 0;
        std::vector<uint8_t> reply;
        client_.SendAndWait(said, id, data.data(), int32_t(data.size()), code, &reply, true);
        if (text != nullptr) *text = said;
        return code;
    }
    // The next notification with this id, passing over others.
    bool NextOf(uint32_t id, testsupport::PostedNotification& n) {
        while (Next(n, 5000)) {
            if (n.id == id) return true;
        }
        return false;
    }
    // The program's next log line holding the text.
    std::string LineWith(const std::string& text) {
        for (std::string line = ReadLine(output_); !line.empty(); line = ReadLine(output_)) {
            if (line.find(text) != std::string::npos) return line;
        }
        return "";
    }
    // The balance the server's answer to the box query names; -1 without one.
    int64_t BoxBalance(uint32_t user) {
        std::vector<uint8_t> query(32, 0);
        platform::WriteLe32(query.data(), user);
        std::vector<uint8_t> balance;
        std::string text;
        uint32_t code = 0;
        client_.SendAndWait(text, SAFE_BOX_QUERY, query.data(), int32_t(query.size()), code, &balance, true);
        return balance.size() >= 8 ? int64_t{platform::ReadLe32(balance.data() + 4)} : -1;
    }
    // The client's codec keyed from this settings file.
    void KeyFrom(const std::filesystem::path& settings) {
        ASSERT_TRUE(client_.LoadKeyTable(settings.string()));
        client_.InitCodec();
    }
    // Connects and sends the start without waiting for its answer.
    void ConnectAndStart() {
        Connect();
        std::string text;
        uint32_t code = 0;
        std::vector<uint8_t> reply;
        const std::vector<uint8_t> start = Head(32);
        client_.SendAndWait(text, REQ_START_GAME, start.data(), int32_t(start.size()), code, &reply, false);
    }

    int chair_ = 1;  // the client's
    std::vector<std::string> seedArgs_{"--seed", "3"};
    std::vector<std::string> extraArgs_;  // after the key file, the account file and the seed
    // What the account file holds before the program starts; unset, it starts without one.
    std::function<void(AccountStore&)> seedAccounts_;
    std::filesystem::path settings_;
    std::filesystem::path account_;
    int output_ = -1;  // the program's standard output and error
    int pid_ = -1;
    int port_ = 0;
    testsupport::RecordingGameApp app_;
    testsupport::TestRequestClient client_;
};

TEST_F(TableServerProgram, StartsARoundWithTheClientAndEndsOnSigterm) {
    ConnectAndStart();
    if (HasFatalFailure()) return;
    std::string text;
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    const std::vector<uint8_t> doubling = Head(20);
    ASSERT_EQ(client_.SendAndWait(text, REQ_DOUBLE_CHOICE, doubling.data(), int32_t(doubling.size()), code, &reply, true), 1);
    EXPECT_EQ(code, RSP_OK);
    size_t roundStart = 0, tableInfo = 0;
    testsupport::PostedNotification n;
    while ((roundStart == 0 || tableInfo == 0) && Next(n, 20000)) {
        if (n.id == NTF_ROUND_START) roundStart = n.data.size();
        if (n.id == NTF_TABLE_INFO) tableInfo = n.data.size();
    }
    EXPECT_EQ(roundStart, 264u);
    EXPECT_EQ(tableInfo, 6304u);
    // Its log tells the seed it deals with, then the requests it answered, in order.
    std::vector<std::string> log;
    for (std::string line = ReadLine(output_); !line.empty(); line = ReadLine(output_)) {
        log.push_back(line);
        if (line == "chair 1 request 229616: 10") break;
    }
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "deals seeded with 3 (--seed 3 deals them again)");
    EXPECT_EQ(log[1], "chair 1 request 201160: 10");
    EXPECT_EQ(log.back(), "chair 1 request 229616: 10");
    client_.Disconnect();
    kill(pid_, SIGTERM);
    EXPECT_EQ(testsupport::WaitAtMost(pid_, std::chrono::seconds(20)), 0);
    pid_ = -1;
}

// The leave check: between rounds the client may leave at once (reply 10);
// while a round is on, leaving costs (reply 210030) and the answer carries
// the room's type word, a silver room's 0x4. A player who leaves during the
// hand ends it, drawn (hand-end flag 0x2), and quits by force: the table is
// between rounds again.
TEST_F(TableServerProgram, AnswersTheLeaveCheckByWhetherARoundIsOnAndALeaveEndsTheHand) {
    Connect();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Ask(201130), RSP_OK);
    ASSERT_EQ(Ask(REQ_START_GAME), RSP_OK);
    std::vector<uint8_t> reply;
    EXPECT_EQ(Ask(201130, &reply), 210030u);
    ASSERT_GE(reply.size(), 4u);
    EXPECT_EQ(platform::ReadLe32(reply.data()), 4u);

    EXPECT_EQ(Ask(REQ_LEAVE_GAME), 0u);  // the framework's leave: no refusal
    std::string ended, quit;
    for (std::string line = ReadLine(output_); !line.empty() && quit.empty(); line = ReadLine(output_)) {
        if (line.rfind("round 1 ended", 0) == 0) ended = line;
        if (line.find("quit by force") != std::string::npos) quit = line;
    }
    EXPECT_EQ(ended.rfind("round 1 ended, flags 2, winner -1", 0), 0u) << ended;
    // He quit by force: 8 times the base silver of 250 and 8 points to the bot.
    EXPECT_EQ(quit.rfind("chair 1 quit by force: paid 2000 silver and 8 points", 0), 0u) << quit;
    EXPECT_EQ(Ask(201130), RSP_OK);
}

// The client's user and the session's player have played five rounds
// today and opened one chest.
class PlayedTodayProgram : public TableServerProgram {
protected:
    void SetUp() override {
        seedAccounts_ = [client = app_.myUserId](AccountStore& accounts) {
            for (const uint32_t user : {client, LOCAL_SESSION_USER}) {
                for (int round = 0; round < 5; ++round) accounts.CountDaily(user, DailyCounter::Rounds);
                accounts.CountDaily(user, DailyCounter::ChestDraws);
            }
        };
        TableServerProgram::SetUp();
    }
};

// The program's table activities: the arriving client is told its tickets,
// the prizes, the lottery with its draw to be had and the big winners; the lottery's table
// messages are answered by the server and never echoed to the table, while
// other table messages still are.
TEST_F(PlayedTodayProgram, TellsTheArrivingClientItsActivitiesAndAnswersTheLotteryAndTheChest) {
    int proxyFailed = 0;
    ASSERT_EQ(client_.ConnectServer("", "127.0.0.1", port_, &proxyFailed), 1);
    std::string text;
    uint32_t code = 0;
    std::vector<uint8_t> reply;
    const std::vector<uint8_t> check = Head(32);
    ASSERT_EQ(client_.SendAndWait(text, REQ_START_CHECK, check.data(), int32_t(check.size()), code, &reply, true), 1);
    const auto word = [](const std::vector<uint8_t>& data, size_t offset) {
        return offset + 4 <= data.size() ? int32_t(platform::ReadLe32(data.data() + offset)) : -99;
    };
    // The next notification that is not the game's own seat and table records.
    const auto nextActivity = [&](testsupport::PostedNotification& n) {
        while (Next(n, 3000)) {
            if (n.id != NTF_TABLE_INFO && n.id != NTF_PLAYER_STARTED && n.id != NTF_LEVEL) return true;
        }
        return false;
    };
    testsupport::PostedNotification n;
    ASSERT_TRUE(nextActivity(n));
    EXPECT_EQ(n.id, 401030u);  // the ticket count
    EXPECT_EQ(word(n.data, 0), 30);
    ASSERT_TRUE(nextActivity(n));
    EXPECT_EQ(n.id, 401033u);  // the prize list: three prizes, the first for 20 tickets, 8 left
    EXPECT_EQ(n.data.size(), 8580u);
    EXPECT_EQ(word(n.data, 0), 3);
    EXPECT_EQ(word(n.data, 8), 20);
    EXPECT_EQ(word(n.data, 12), 8);
    ASSERT_TRUE(nextActivity(n));
    EXPECT_EQ(n.id, 401035u);  // the latest exchanges, after a 28-byte head: one, by 东风
    ASSERT_EQ(n.data.size(), 1468u);
    EXPECT_EQ(word(n.data, 28), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(n.data.data() + 32)), "东风");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(n.data.data() + 28 + 164)), "话费充值卡10元");
    ASSERT_TRUE(nextActivity(n));
    EXPECT_EQ(n.id, 19840344u);  // the lottery open
    EXPECT_EQ(n.data.size(), 16u);
    EXPECT_GE(word(n.data, 12), 0);
    ASSERT_TRUE(nextActivity(n));
    EXPECT_EQ(n.id, 19840342u);  // five rounds at five a draw, none used: one draw
    EXPECT_EQ(word(n.data, 0), 1);
    ASSERT_TRUE(nextActivity(n));
    EXPECT_EQ(n.id, 229625u);  // the big winners: 200000 silver first, 10000 less a rank
    EXPECT_EQ(n.data.size(), 184u);
    EXPECT_EQ(word(n.data, 0), 1);
    EXPECT_EQ(word(n.data, 8), 200000);
    EXPECT_EQ(word(n.data, 8 + 8 * 19), 10000);
    // The player seventh with 140000, five rounds played and one chest opened today.
    EXPECT_EQ(word(n.data, 168), 6);
    EXPECT_EQ(word(n.data, 172), 140000);
    EXPECT_EQ(word(n.data, 176), 5);
    EXPECT_EQ(word(n.data, 180), 1);

    const int32_t chair = 1;
    ASSERT_EQ(client_.SendTableMessage(19840341, 4, &chair, true), RSP_OK);
    ASSERT_TRUE(nextActivity(n));
    EXPECT_EQ(n.id, 19840345u);  // the counters: the account's five rounds today, no draw used
    const std::vector<int32_t> counters{0, 0, 10, 5, 0, 5, 0};
    ASSERT_EQ(n.data.size(), 4 * counters.size());
    for (size_t i = 0; i < counters.size(); ++i) EXPECT_EQ(word(n.data, 4 * i), counters[i]) << "word " << i;
    ASSERT_EQ(client_.SendTableMessage(19840340, 4, &chair, true), RSP_OK);
    ASSERT_TRUE(nextActivity(n));
    EXPECT_EQ(n.id, 19840343u);  // 5000 silver for the sender, the first draw counted
    EXPECT_EQ(word(n.data, 12), int32_t(app_.myUserId));
    EXPECT_EQ(word(n.data, 48), 1);
    EXPECT_EQ(word(n.data, 52), 5000);
    EXPECT_EQ(word(n.data, 56 + 4 * 6), 1);
    // Each prize paid is told as a reward taken into the game (211600 kind 4): the
    // user, the chair, the amount and the silver carried now.
    const auto expectSilverChange = [&](int32_t amount) {
        EXPECT_TRUE(nextActivity(n));
        EXPECT_EQ(n.id, 211600u);
        EXPECT_EQ(n.data.size(), 24u);
        EXPECT_EQ(word(n.data, 0), int32_t(app_.myUserId));
        EXPECT_EQ(word(n.data, 4), 1);
        EXPECT_EQ(word(n.data, 8), 4);
        EXPECT_EQ(word(n.data, 12), amount);
        return word(n.data, 16);
    };
    const int32_t silverAfterDraw = expectSilverChange(5000);
    // The counters leave no second draw: the server says so and pays nothing.
    ASSERT_EQ(client_.SendTableMessage(19840340, 4, &chair, true), RSP_OK);
    ASSERT_TRUE(nextActivity(n));
    EXPECT_EQ(n.id, 19840342u);
    EXPECT_EQ(word(n.data, 0), 0);
    // A chest asked for another user is neither opened nor paid.
    std::vector<uint8_t> chest = Head(28);
    platform::WriteLe32(chest.data(), 4242);
    ASSERT_EQ(client_.SendAndWait(text, 229623, chest.data(), int32_t(chest.size()), code, &reply, true), 1);
    // The ten-round chest: the second of its five draws, 2000 for the sender's
    // chair; then the third to the fifth, and no sixth.
    chest = Head(28);
    for (int32_t left = 3; left >= 0; --left) {
        ASSERT_EQ(client_.SendAndWait(text, 229623, chest.data(), int32_t(chest.size()), code, &reply, true), 1);
        EXPECT_EQ(code, RSP_OK);
        ASSERT_TRUE(nextActivity(n));
        EXPECT_EQ(n.id, 229623u);
        ASSERT_EQ(n.data.size(), 28u);
        EXPECT_EQ(word(n.data, 12), 1);
        EXPECT_EQ(word(n.data, 16), 5);
        EXPECT_EQ(word(n.data, 20), left);
        EXPECT_EQ(word(n.data, 24), 2000);
        EXPECT_EQ(expectSilverChange(2000), silverAfterDraw + 2000 * (4 - left));
    }
    ASSERT_EQ(client_.SendAndWait(text, 229623, chest.data(), int32_t(chest.size()), code, &reply, true), 1);
    // Any other table message is the game's: echoed to the table.
    ASSERT_EQ(client_.SendTableMessage(4242, 4, &chair, true), RSP_OK);
    ASSERT_TRUE(nextActivity(n));
    EXPECT_EQ(n.id, NTF_TABLE_MESSAGE);
    EXPECT_EQ(word(n.data, 8), 4242);

    std::vector<std::string> log;
    for (std::string line = ReadLine(output_); !line.empty(); line = ReadLine(output_)) {
        log.push_back(line);
        if (line.find("229510") != std::string::npos) break;
    }
    EXPECT_NE(std::find(log.begin(), log.end(), "chair 1 activity 19840341"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "chair 1 activity 19840340"), log.end());
    // Both prizes are paid into the winner's account, not only announced.
    const auto paid = [&log](const std::string& amount) {
        return std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            return line.find(" paid a prize of " + amount) != std::string::npos;
        });
    };
    EXPECT_TRUE(paid("5000"));
    EXPECT_TRUE(paid("2000"));
    EXPECT_NE(std::find(log.begin(), log.end(), "no prize for user 4242: not the client's"), log.end());
}

// The program deals the wall of its wall file: the bot in chair 0 banks
// with 14 tiles and the client's chair holds the 13 scripted for it.
class ScriptedWallProgram : public TableServerProgram {
protected:
    void SetUp() override {
        ScriptedDeal deal;
        deal.wallStart = 50;  // banker 0, dice 3 and 4
        deal.banker = {0, 9, 18, 1, 2, 3, 4, 5, 6, 7, 108, 115, 14, 113};
        deal.other = {110, 117, 124, 109, 116, 111, 118, 125, 112, 119, 126, 15, 16};
        const std::string wall = ScriptedWallText(deal);
        ASSERT_FALSE(wall.empty());
        wallFile_ = std::filesystem::temp_directory_path() / ("tableprogram." + std::to_string(getpid()) + ".wall");
        std::ofstream(wallFile_) << "0 3 4\n" << wall << "\n";
        extraArgs_ = {"--wall", wallFile_.string()};
        TableServerProgram::SetUp();
    }
    void TearDown() override {
        TableServerProgram::TearDown();
        std::filesystem::remove(wallFile_);
    }
    std::filesystem::path wallFile_;
};

// The server serves one client after another on its port. A client whose
// game key differs is told so in the answer to its version check, which it
// can read without the key, and the next client is served.
TEST_F(TableServerProgram, ServesOneClientAfterAnotherAndTellsAClientWithAnotherGameKeyWhy) {
    Connect();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Ask(REQ_LEAVE_CHECK), RSP_OK);
    client_.Disconnect();

    const std::filesystem::path otherKey = settings_.string() + ".other";
    std::ofstream(otherKey) << "[NETKEYS]\nSlot2=fedcba9876543210fedcba9876543210\n";
    KeyFrom(otherKey);
    Connect();
    std::string text;
    EXPECT_EQ(client_.RequestCheckVersion(text, nullptr, nullptr), 0);
    EXPECT_EQ(text, kOtherGameKeyText);
    client_.Disconnect();
    std::filesystem::remove(otherKey);

    KeyFrom(settings_);
    Connect();
    EXPECT_EQ(Ask(REQ_LEAVE_CHECK), RSP_OK);
    EXPECT_EQ(client_.RequestCheckVersion(text, nullptr, nullptr), 1) << text;
    // The log is UTF-8: it tells why that client was cut off in UTF-8 too.
    const std::string why = reinterpret_cast<const char*>(u8"游戏密钥与服务器的不同");
    EXPECT_NE(LineWith("client gone ("), "");  // the first client's
    EXPECT_NE(LineWith("client gone (").find(why), std::string::npos);
}

// The session's player (user 777, 100000 silver carried, 50000 in the box)
// before his client's first start: a safe-box move and a lottery draw that
// name him act on his chair (0, where the table seats him), so that what he
// carries and what the box holds still add up to 150000.
TEST_F(PlayedTodayProgram, ASafeBoxMoveAndADrawBeforeTheFirstStartActOnThePlayersChair) {
    Connect();
    if (HasFatalFailure()) return;
    const uint32_t player = LOCAL_SESSION_USER;
    std::vector<uint8_t> save(88, 0);
    platform::WriteLe32(save.data(), player);
    platform::WriteLe32(save.data() + 20, 20000);
    ASSERT_EQ(AskWith(SAFE_BOX_SAVE, save), RSP_OK);
    testsupport::PostedNotification n;
    const auto word = [&n](size_t offset) {
        return offset + 4 <= n.data.size() ? int32_t(platform::ReadLe32(n.data.data() + offset)) : -99;
    };
    ASSERT_TRUE(NextOf(SILVER_CHANGED, n));
    EXPECT_EQ(word(0), int32_t(player));
    EXPECT_EQ(word(4), 0);  // his chair
    EXPECT_EQ(word(16), 80000);

    // The draw's table message: room 0, user 4, inner id 8, data length 16.
    std::vector<uint8_t> draw(24, 0);
    platform::WriteLe32(draw.data() + 4, player);
    platform::WriteLe32(draw.data() + 8, 19840340);
    platform::WriteLe32(draw.data() + 16, 4);
    ASSERT_EQ(AskWith(REQ_TABLE_MESSAGE, draw), RSP_OK);
    ASSERT_TRUE(NextOf(SILVER_CHANGED, n));
    EXPECT_EQ(word(4), 0);
    EXPECT_EQ(word(12), 5000);
    EXPECT_EQ(word(16), 85000);  // the table's silver for his chair was the box's 80000

    EXPECT_EQ(BoxBalance(player), 70000);
}

TEST_F(ScriptedWallProgram, DealsTheScriptedHands) {
    ConnectAndStart();
    if (HasFatalFailure()) return;
    std::vector<uint8_t> info;
    testsupport::PostedNotification n;
    while (info.empty() && Next(n, 20000)) {
        if (n.id == NTF_TABLE_INFO) info = n.data;
    }
    ASSERT_EQ(info.size(), 6304u);
    const auto word = [&](size_t offset) { return int32_t(platform::ReadLe32(info.data() + offset)); };
    EXPECT_EQ(word(0x2C), 0);    // the banker
    EXPECT_EQ(word(0x80), 50);   // the wall's break
    EXPECT_EQ(word(0x12F4), 14);
    EXPECT_EQ(word(0x12F8), 13);
    std::vector<int32_t> hand;
    for (size_t at = 0x12FC; at < 0x12FC + 4 * 13; at += 4) hand.push_back(word(at));
    std::sort(hand.begin(), hand.end());
    EXPECT_EQ(hand, (std::vector<int32_t>{15, 16, 109, 110, 111, 112, 116, 117, 118, 119, 124, 125, 126}));
}

TEST(TableServerProgramOptions, ARefusedWallFileEndsTheProgram) {
    const std::string missing = (std::filesystem::temp_directory_path() / "no-such-table.wall").string();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(TABLE_SERVER_PROGRAM, "local_game_server", "--wall", missing.c_str(), nullptr);
        _exit(127);
    }
    EXPECT_EQ(testsupport::WaitAtMost(pid, std::chrono::seconds(20)), 2);
}

// With the session's web host the server names its recharge page to the
// arriving client and switches the sign-in on in the table record (its last
// word).
class WebHostProgram : public TableServerProgram {
protected:
    void SetUp() override {
        extraArgs_ = {"--web-host", "127.0.0.1:8123"};
        TableServerProgram::SetUp();
    }
};

TEST_F(WebHostProgram, NamesTheRechargePageAndSwitchesTheSignInOn) {
    ConnectAndStart();
    if (HasFatalFailure()) return;
    std::string recharge;
    std::vector<uint8_t> info;
    testsupport::PostedNotification n;
    while (info.empty() && Next(n, 20000)) {
        if (n.id == 225805) recharge.assign(n.data.begin(), n.data.end());
        if (n.id == NTF_TABLE_INFO) info = n.data;
    }
    EXPECT_EQ(recharge, std::string("http://127.0.0.1:8123/recharge", 31));
    ASSERT_EQ(info.size(), 6304u);
    EXPECT_EQ(platform::ReadLe32(info.data() + 6300), 1u);
}

// The session's player (user 777 in chair 0, as the hall seats him) against
// the program's bot (user 999), over sessions of the program on one account
// file.
class SessionPlayerProgram : public TableServerProgram {
protected:
    void SetUp() override {
        app_.myUserId = LOCAL_SESSION_USER;
        chair_ = 0;
        TableServerProgram::SetUp();
    }
    // The program ends in order and starts again on the same files.
    void NextSession() {
        client_.Disconnect();
        kill(pid_, SIGTERM);
        ASSERT_EQ(testsupport::WaitAtMost(pid_, std::chrono::seconds(20)), 0);
        pid_ = -1;
        StartProgram();
    }
    PlayerAccount Account(uint32_t user) const {
        std::string said;
        const auto accounts = AccountStore::Open(account_.string(), said);
        return accounts != nullptr ? accounts->Account(user) : PlayerAccount{};
    }
    // Waits until the user's account has had this many hands.
    PlayerAccount AccountAfterHands(uint32_t user, int32_t hands) const {
        PlayerAccount account;
        for (int waited = 0; waited < 20000; waited += 20) {
            account = Account(user);
            if (account.wins + account.losses + account.draws >= hands) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return account;
    }
    // Starts a hand and waits until it is in play (leaving it costs).
    void StartHand() {
        ASSERT_EQ(Ask(REQ_START_GAME), RSP_OK);
        for (int waited = 0; waited < 20000 && Ask(REQ_LEAVE_CHECK) != RSP_LEAVE_COSTS; waited += 20) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(Ask(REQ_LEAVE_CHECK), RSP_LEAVE_COSTS);
    }
    // The silver a forced quit's log line says the leaver paid.
    int32_t ForcedQuitSilver() {
        const std::string line = LineWith("quit by force: paid ");
        const size_t at = line.find("paid ");
        return at == std::string::npos ? -1 : std::stoi(line.substr(at + 5));
    }
    uint32_t BoxMove(uint32_t id, int32_t amount) {
        std::vector<uint8_t> move(88, 0);
        platform::WriteLe32(move.data(), LOCAL_SESSION_USER);
        platform::WriteLe32(move.data() + 20, uint32_t(amount));
        platform::WriteLe32(move.data() + 24, uint32_t(SafeBoxModel::ExpectedAnswer("12345678", 123456789)));
        return AskWith(id, move);
    }
    // Every ledger line of the file, printed for whoever reads the test's output.
    void PrintLedger() const {
        sqlite3* db = nullptr;
        sqlite3_open(account_.c_str(), &db);
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, "SELECT user, what, silver, box, points FROM ledger ORDER BY entry", -1, &rows, nullptr);
        std::printf("ledger: user | what | silver | box | points\n");
        while (sqlite3_step(rows) == SQLITE_ROW) {
            std::printf("ledger: %lld | %s | %lld | %lld | %lld\n", sqlite3_column_int64(rows, 0),
                        reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)), sqlite3_column_int64(rows, 2),
                        sqlite3_column_int64(rows, 3), sqlite3_column_int64(rows, 4));
        }
        sqlite3_finalize(rows);
        sqlite3_close(db);
    }
};

// Three sessions: a box move and a forced quit; a prize and a hand left by a
// lost connection; a box move and a hand in play when the program is
// killed. Each change is in the accounts as soon as it is made, the killed
// program loses the hand in play only, and the next session starts with
// what the accounts hold.
TEST_F(SessionPlayerProgram, TheAccountsKeepEveryChangeAcrossSessionsAndAKilledServerLosesOnlyTheHandInPlay) {
    constexpr uint32_t kBot = 999;
    Connect();
    if (HasFatalFailure()) return;
    // Session 1: 20000 saved into the box, then a hand left by force.
    ASSERT_EQ(BoxMove(SAFE_BOX_SAVE, 20000), RSP_OK);
    PlayerAccount own = Account(LOCAL_SESSION_USER);
    EXPECT_EQ(own.silver, 80000);
    EXPECT_EQ(own.box, 70000);
    StartHand();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Ask(REQ_LEAVE_GAME), 0u);
    const int32_t firstQuit = ForcedQuitSilver();
    ASSERT_GT(firstQuit, 0);
    own = AccountAfterHands(LOCAL_SESSION_USER, 1);
    EXPECT_EQ(own.silver, 80000 - firstQuit);
    EXPECT_EQ(own.points, -FORCED_QUIT_SCORE);
    EXPECT_EQ(own.losses, 1);
    EXPECT_EQ(own.dropped, 0);
    PlayerAccount bot = Account(kBot);
    EXPECT_EQ(bot.silver, 100000 + firstQuit);
    EXPECT_EQ(bot.points, FORCED_QUIT_SCORE);
    EXPECT_EQ(bot.wins, 1);

    // Session 2: the chest's prize, then the connection lost during a hand.
    NextSession();
    if (HasFatalFailure()) return;
    Connect();
    std::vector<uint8_t> chest = Head(28);
    ASSERT_EQ(AskWith(CHEST_OPEN, chest), RSP_OK);
    EXPECT_EQ(Account(LOCAL_SESSION_USER).silver, 80000 - firstQuit + 2000);
    StartHand();
    if (HasFatalFailure()) return;
    client_.Disconnect();
    const int32_t secondQuit = ForcedQuitSilver();
    ASSERT_GT(secondQuit, 0);
    own = AccountAfterHands(LOCAL_SESSION_USER, 2);
    EXPECT_EQ(own.silver, 80000 - firstQuit + 2000 - secondQuit);
    EXPECT_EQ(own.points, -2 * FORCED_QUIT_SCORE);
    EXPECT_EQ(own.losses, 2);
    EXPECT_EQ(own.dropped, 1);
    EXPECT_EQ(own.box, 70000);

    // Session 3: 5000 taken from the box, then the program killed in a hand.
    NextSession();
    if (HasFatalFailure()) return;
    Connect();
    ASSERT_EQ(BoxMove(SAFE_BOX_TAKE, 5000), RSP_OK);
    const PlayerAccount beforeKill = Account(LOCAL_SESSION_USER);
    EXPECT_EQ(beforeKill.silver, 80000 - firstQuit + 2000 - secondQuit + 5000);
    EXPECT_EQ(beforeKill.box, 65000);
    StartHand();
    if (HasFatalFailure()) return;
    client_.Disconnect();
    kill(pid_, SIGKILL);
    testsupport::WaitAtMost(pid_, std::chrono::seconds(20));
    pid_ = -1;
    own = Account(LOCAL_SESSION_USER);
    EXPECT_EQ(own.silver, beforeKill.silver);
    EXPECT_EQ(own.points, beforeKill.points);
    EXPECT_EQ(own.losses + own.wins + own.draws, 2);
    bot = Account(kBot);
    EXPECT_EQ(bot.silver, 100000 + firstQuit + secondQuit);
    // The silver of both players and the box add up to what they started with and the prize.
    EXPECT_EQ(int64_t{own.silver} + own.box + bot.silver, 100000 + 50000 + 100000 + 2000);

    // The next session's player has what the accounts hold: the box's balance.
    StartProgram();
    if (HasFatalFailure()) return;
    Connect();
    EXPECT_EQ(BoxBalance(LOCAL_SESSION_USER), 65000);
    PrintLedger();
}

// A first request that names the bot (a chest) seats the client nowhere and
// pays the bot nothing; the client's own start then seats it in its own
// user's chair.
TEST_F(SessionPlayerProgram, AFirstRequestNamingTheBotSeatsNoOneAndPaysNothing) {
    constexpr uint32_t kBot = 999;
    Connect();
    if (HasFatalFailure()) return;
    std::vector<uint8_t> chest = Head(28);
    platform::WriteLe32(chest.data(), kBot);
    platform::WriteLe32(chest.data() + 12, 1);  // the bot's chair
    ASSERT_EQ(AskWith(CHEST_OPEN, chest), RSP_OK);
    EXPECT_NE(LineWith("no prize for user 999"), "");
    EXPECT_EQ(Account(kBot).silver, 100000);
    ASSERT_EQ(Ask(REQ_START_GAME), RSP_OK);
    EXPECT_EQ(LineWith("chair 0 request 201160"), "chair 0 request 201160: 10");
}

// The program's first deal: the banker, the wall's break and the client's hand.
class DealProgram : public TableServerProgram {
protected:
    std::vector<int32_t> FirstDeal() {
        ConnectAndStart();
        std::vector<uint8_t> info;
        testsupport::PostedNotification n;
        while (info.empty() && Next(n, 20000)) {
            if (n.id == NTF_TABLE_INFO) info = n.data;
        }
        client_.Disconnect();
        kill(pid_, SIGTERM);
        testsupport::WaitAtMost(pid_, std::chrono::seconds(20));
        pid_ = -1;
        std::vector<int32_t> deal;
        for (size_t at : {size_t(0x2C), size_t(0x80)}) deal.push_back(int32_t(platform::ReadLe32(info.data() + at)));
        for (size_t at = 0x12FC; at < 0x12FC + 4 * 13 && at + 4 <= info.size(); at += 4) {
            deal.push_back(int32_t(platform::ReadLe32(info.data() + at)));
        }
        return deal;
    }
    // The seed the program's log names (it follows the port).
    std::string LoggedSeed() {
        const std::string line = ReadLine(output_);
        const std::string said = "deals seeded with ";
        return line.rfind(said, 0) == 0 ? line.substr(said.size(), line.find(' ', said.size()) - said.size()) : "";
    }
    void SetUp() override {
        seedArgs_.clear();
        TableServerProgram::SetUp();
    }
};

// Without a seed each session deals anew from the clock, and its log tells
// the seed with which --seed deals the same again.
TEST_F(DealProgram, EachSessionDealsAnewAndTheLoggedSeedDealsTheSameAgain) {
    const std::string firstSeed = LoggedSeed();
    ASSERT_FALSE(firstSeed.empty());
    const std::vector<int32_t> first = FirstDeal();
    ASSERT_EQ(first.size(), 15u);
    StartProgram();
    if (HasFatalFailure()) return;
    const std::string secondSeed = LoggedSeed();
    EXPECT_NE(secondSeed, firstSeed);
    EXPECT_NE(FirstDeal(), first);
    seedArgs_ = {"--seed", firstSeed};
    StartProgram();
    if (HasFatalFailure()) return;
    EXPECT_EQ(LoggedSeed(), firstSeed);
    EXPECT_EQ(FirstDeal(), first);
}

}  // namespace
}  // namespace localgame
