// The hall link against the local hall, a Python program that speaks the
// transport and enciphers with its own AES: every record both ways byte for
// byte, the sign query, the hall's death and messages the hall must not send.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "net/GameCommThread.h"
#include "platform/LittleEndian.h"
#include "platform/MessageLoop.h"
#include "platform/WindowApi.h"
#include "rules/RecordCodec.h"
#include "shell/app/GameApp.h"
#include "shell/hall/HallLink.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestHallProcess.h"

namespace {

using testsupport::TestHallProcess;

// These five values all differ, so a field written into the wrong word shows in the byte
// comparisons below.
constexpr int kUser = 777;
constexpr int kTable = 3;
constexpr int kChair = 1;
constexpr int kRoom = 5;
constexpr int kGame = 30;
// The hall process gets this text and the link gets the bytes below. Both must spell the same key,
// or neither side could read the other's records.
const char* const kKeyHex = "00112233445566778899aabbccddeeff";
const net::HallKey kLinkKey = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                           0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};

// A record written word by word at the offsets of the hall's layouts.
class Bytes {
public:
    explicit Bytes(size_t size) : bytes_(size, 0) {}
    // Takes a word index and returns an lvalue, which is why finished chains are wrapped in
    // std::move to avoid a copy. The size given at construction must cover the word, as nothing is
    // checked here.
    Bytes& Word(size_t word, int32_t value) {
        platform::WriteLe32(bytes_.data() + 4 * word, uint32_t(value));
        return *this;
    }
    // The offset is in bytes, unlike that of Word. No terminator is written; the zeros the record
    // starts with serve as one, so the text must be shorter than its field.
    Bytes& Text(size_t offset, const std::string& text) {
        std::copy(text.begin(), text.end(), bytes_.begin() + long(offset));
        return *this;
    }
    Bytes& Append(const Bytes& more) {
        bytes_.insert(bytes_.end(), more.bytes_.begin(), more.bytes_.end());
        return *this;
    }
    const std::vector<uint8_t>& Get() const { return bytes_; }
    // Lower-case digits without separators, because the tests compare this text directly with the
    // lines the hall prints.
    std::string Hex() const {
        static const char* digits = "0123456789abcdef";
        std::string hex;
        for (uint8_t b : bytes_) hex += {digits[b >> 4], digits[b & 15]};
        return hex;
    }

private:
    std::vector<uint8_t> bytes_;
};

Bytes Player(int32_t user, int32_t chair, int32_t lookerOn = 0, int32_t status = 0) {
    // Text(20) is byte 20, which is word 5, while Word(20) is byte 80, so the two do not overlap.
    // Word 26 is the score of 40 that the room tests rely on. 320 bytes are 20 whole cipher
    // blocks, so no padding is added.
    return std::move(Bytes(320).Word(0, user).Word(2, status).Text(20, "p" + std::to_string(user)).Word(20, 500)
                         .Word(26, 40).Word(35, kTable).Word(36, chair).Word(37, lookerOn));
}

struct RoomEntry {
    // The score bounds of the room: low itself is outside, high is inside.
    int32_t id, low, high;
};

// A game-layout init record: room block, table block, players, lookers-on,
// level names, room list.
Bytes GameInit(const std::vector<Bytes>& players, const std::vector<Bytes>& lookersOn, int32_t optionA = 0,
               const std::string& levels = "", const std::vector<RoomEntry>& rooms = {}, int32_t headCount = -1) {
    // The blocks follow each other without gaps: 444 bytes of room, 176 of table, 320 for each
    // person, 360 of level names, then the optional room list. One player and no list make 444 +
    // 176 + 320 + 360 = 1300 bytes.
    Bytes record(0);
    // Word 82 repeats the number of rooms, which the head of the room list states again; a test
    // can make the two disagree through headCount.
    record.Append(std::move(Bytes(111 * 4).Word(0, kRoom).Word(73, optionA).Word(80, levels.empty() ? 0 : 1)
                                .Word(82, int32_t(rooms.size()))));
    // Words 2 and 3 say how many player and looker-on records follow, and so where the level names
    // begin.
    record.Append(std::move(Bytes(44 * 4).Word(0, kTable).Word(2, int32_t(players.size()))
                                .Word(3, int32_t(lookersOn.size()))));
    for (const Bytes& p : players) record.Append(p);
    for (const Bytes& p : lookersOn) record.Append(p);
    record.Append(std::move(Bytes(360).Text(0, levels)));
    if (!rooms.empty()) {
        // A negative headCount stands for the true number of rooms. The head is left out
        // altogether when the list is empty.
        record.Append(std::move(Bytes(128).Word(2, headCount < 0 ? int32_t(rooms.size()) : headCount).Word(3, 0)));
        for (const RoomEntry& room : rooms) record.Append(std::move(Bytes(64).Word(0, room.id).Word(3, room.low).Word(4, room.high)));
    }
    return record;
}

class TestApp : public shell::CGameApp {
public:
    TestApp() : CGameApp("qomi", 21475, 8, 1) {}
    // Notes the wait instead of sleeping, so the failure path runs at once and a test can check
    // the time it asked for.
    void WaitOnUiThread(int ms) override { waits.push_back(ms); }
    std::vector<int> waits;
};

class QuitRecorder : public shell::ServerLink {
public:
    void LoadProxySettings(const std::string&) override {}
    void InitCodec() override {}
    void SetNotifyThread(uint32_t) override {}
    bool ConnectServer(const std::string&, const std::string&, int, bool&) override { return false; }
    std::string GetProxyHost() const override { return {}; }
    bool RequestCheckVersion(std::string&, int32_t&, int32_t&) override { return false; }
    bool RequestEnterGame(std::string&) override { return false; }
    bool RequestEnterMatch(std::string&) override { return false; }
    bool RequestQuitTable(int32_t userId, int32_t chair) override {
        quits.push_back({userId, chair});
        return true;
    }
    void Disconnect() override {}
    std::vector<std::pair<int32_t, int32_t>> quits;
};

class EventRecorder : public shell::HallEvents {
public:
    void OnLookerOnArrived(shell::PlayerRecord& record) override { arrived.push_back(record.userId); }
    // Keeps a copy of the bytes, because a span does not own what it shows.
    void OnPartnerQuit(std::span<const uint8_t> record) override { quitRecords.push_back({record.begin(), record.end()}); }
    void ShowPlayerDetail(const shell::PlayerRecord& record) override { details.push_back(record.userId); }
    std::vector<int32_t> arrived;
    std::vector<std::vector<uint8_t>> quitRecords;
    std::vector<int32_t> details;
};

// The main window stand-in: records hand its WM_COPYDATA to the link, other
// messages are noted.
std::vector<platform::UINT>* windowMessages = nullptr;
// The window procedure is a plain function and cannot see the fixture, so SetUp leaves the link
// and the message list here for it.
shell::CHallLink* windowLink = nullptr;

platform::LRESULT MainProc(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                           platform::LPARAM lParam) {
    // With the link pointer cleared in TearDown, a late record falls through to the default
    // handling and does not reach the link.
    if (message == platform::WM_COPYDATA && windowLink != nullptr) {
        windowLink->OnCopyData(*reinterpret_cast<const platform::COPYDATASTRUCT*>(lParam));
        return 1;
    }
    if (message == platform::WM_CLOSE || message == shell::CGameApp::WM_FRAME_INIT_DONE ||
        message == platform::WM_USER)
        windowMessages->push_back(message);
    // Handled here because the default procedure would destroy the window, which the test goes on
    // using after the close has been noted.
    if (message == platform::WM_CLOSE) return 0;
    return platform::DefWindowProc(window, message, wParam, lParam);
}

class HallLinkTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hall_.Started());
        platform::WNDCLASS windowClass;
        windowClass.lpfnWndProc = MainProc;
        windowClass.lpszClassName = "HallTestMain";
        platform::RegisterClass(windowClass);
        windowMessages = &messages_;
        // Set before the window exists, as its procedure uses both pointers from the first message
        // it notes.
        windowLink = &link_;
        // The hall's window travels as a number on the command line, just as a started client
        // receives it. The link was constructed earlier, as a member, so these values must be in
        // place before the frame is created.
        app_.CmdLine().hallWindow = int32_t(hall_.Token());
        app_.CmdLine().userId = kUser;
        app_.CmdLine().tableNo = kTable;
        app_.CmdLine().chair = kChair;
        app_.CmdLine().roomId = kRoom;
        app_.CmdLine().gameId = kGame;
        app_.SetHallLink(&link_);
        app_.SetServerLink(&server_);
        link_.SetEvents(&events_);
        ASSERT_TRUE(app_.StartCommThread());
        // The factory keeps the handle in window_ on its way out, so the tests and the application
        // mean the same window.
        app_.SetMainFrameFactory([this](shell::CGameApp&) {
            window_ = platform::CreateWindowEx(0, "HallTestMain", "", 0, 0, 0, 10, 10, platform::HWND_MESSAGE, nullptr);
            return reinterpret_cast<uintptr_t>(window_);
        });
        ASSERT_TRUE(app_.CreateMainFrame());
        // The hall takes the connection on a thread of its own: until it
        // has, what a test asks it to send would find no client.
        ASSERT_FALSE(Take("connected ").empty());
    }
    void TearDown() override {
        // Cut off first, so that records still arriving while the window and the thread go down
        // are no longer passed to the link.
        windowLink = nullptr;
        platform::DestroyWindow(window_);
        app_.StopCommThread();
    }

    // Messages are pumped while waiting, since the hall may itself wait for our window to handle
    // something. The result is the whole line that starts with the prefix, or an empty text when
    // the time runs out.
    std::string Take(const std::string& prefix, int timeoutMs = 15000) {
        return hall_.Take(prefix, timeoutMs, [] { platform::test::PumpFor(5); });
    }
    // Sends the record enciphered by the hall and waits until the link has it.
    void Send(uint32_t kind, const Bytes& record, platform::HWND target = nullptr) {
        // Without a target the record goes to the main window. Naming another window lets a test
        // send a record where none should be accepted.
        hall_.Command("send " + std::to_string(Token(target ? target : window_)) + " " + std::to_string(kind) + " " +
                      record.Hex());
        Settle();
    }
    // Lets what the hall sent arrive: the answer to a record sent after it
    // proves the earlier ones were read and delivered.
    void Settle() {
        hall_.Command("mark " + std::to_string(Token(window_)));
        ASSERT_FALSE(Take("answered ").empty());
        // Handling a record may post further messages, and this short run gives them time to reach
        // the window.
        platform::test::PumpFor(20);
    }
    // How the hall answers sign requests from now on.
    void SetSign(const std::string& how) {
        hall_.Command("sign " + how);
        // Waits for the hall's confirmation, so a sign request made right afterwards already meets
        // the new behaviour.
        ASSERT_FALSE(hall_.Take("sign-set", 5000).empty());
    }
    static uint32_t Token(platform::HWND window) { return platform::HandleToToken(window); }
    bool Received(platform::UINT message) const {
        return std::find(messages_.begin(), messages_.end(), message) != messages_.end();
    }
    // Whether the message reaches the window, pumping while it has not (a
    // loaded machine may take its time; only a failure waits it out).
    bool Arrives(platform::UINT message) {
        return platform::test::PumpUntil([&] { return Received(message); }, 10);
    }

    // Declared first: link_ below needs the process id of the running hall, and the hall is the
    // last of these members to go.
    TestHallProcess hall_{{"--key", kKeyHex}};
    TestApp app_;
    QuitRecorder server_;
    EventRecorder events_;
    // The process id names the one process the link will accept as the hall; the last of the plain
    // link tests gives it another one.
    shell::CHallLink link_{app_, kLinkKey, hall_.Pid()};
    platform::HWND window_ = nullptr;
    std::vector<platform::UINT> messages_;
};

TEST_F(HallLinkTest, TheGameWindowIsAnnouncedWithMyTable) {
    EXPECT_EQ(Take("post 37125"), "post 37125 " + std::to_string(Token(window_)) + " 3");
    EXPECT_TRUE(link_.IsHallAlive());
}

TEST_F(HallLinkTest, TheStateRecordArrivesPlainAndWhole) {
    link_.ReportStateToHall(reinterpret_cast<uintptr_t>(window_));
    // The record is 188 bytes, no multiple of 16, so its unchanged size also shows that it was not
    // enciphered. Words left out must arrive as zero.
    const Bytes expected = std::move(Bytes(188).Word(0, int32_t(Token(window_))).Word(1, kUser).Word(2, kTable)
                                         .Word(3, kChair).Word(7, kGame));
    EXPECT_EQ(Take("record 2 "), "record 2 " + std::to_string(Token(window_)) + " " + expected.Hex());
    app_.SetDisconnectedInGame(true);
    // This time without a window: the record comes as kind 5 with word 0 at zero, and word 6
    // reports the lost connection.
    link_.ReportStateToHall(0);
    const Bytes dropped = std::move(Bytes(188).Word(1, kUser).Word(2, kTable).Word(3, kChair).Word(6, 1).Word(7, kGame));
    EXPECT_EQ(Take("record 5 "), "record 5 0 " + dropped.Hex());
}

TEST_F(HallLinkTest, TheOpenUrlRecordDeciphersToTheUrlRecord) {
    EXPECT_EQ(link_.OpenUrlInHall("http://example.test/pay?x=1", 1), 1);
    // 544 bytes are 34 whole blocks, so the size is the same enciphered or not. The second
    // argument of the call arrives in word 4, and the address starts right behind it at byte 20.
    const Bytes expected = std::move(Bytes(544).Word(0, int32_t(Token(window_))).Word(1, kUser).Word(2, kGame)
                                         .Word(3, kRoom).Word(4, 1).Text(20, "http://example.test/pay?x=1"));
    EXPECT_EQ(Take("record 11 "), "record 11 " + std::to_string(Token(window_)) + " " + expected.Hex());
}

TEST_F(HallLinkTest, TheGameInitRecordFillsTheTableAndEndsInInitDone) {
    const std::vector<RoomEntry> rooms = {{4, 0, 100}, {5, 0, 100}, {6, 10, 100}};
    Send(shell::HALL_DATA_INIT, GameInit({Player(kUser, kChair), Player(900, 0)}, {Player(901, -1, 1)}, 0,
                                         "Novice|Expert||Master", rooms));
    ASSERT_TRUE(Arrives(shell::CGameApp::WM_FRAME_INIT_DONE));
    EXPECT_EQ(app_.Seat(1).userId, kUser);
    EXPECT_EQ(app_.Seat(0).userId, 900);
    EXPECT_EQ(app_.GetTablePlayerCount(), 2);
    EXPECT_EQ(app_.LookerOn(0).userId, 901);
    // Levels count from zero: Novice is 0, Expert 1, and the empty name at 2 ends the list, so
    // Master at 3 cannot be reached.
    EXPECT_EQ(app_.LookupLevelName(1), "Expert");
    EXPECT_EQ(app_.LookupLevelName(3), "");  // names stop at the first empty one
    ASSERT_EQ(link_.RoomList().size(), 3u);
    // My score 40 fits the next room's bounds (10, 100].
    EXPECT_EQ(link_.FindSwitchRoom(true), 6);
    // My room 5 is in the middle of the list, so going back gives 4, whose bounds also take a
    // score of 40.
    EXPECT_EQ(link_.FindSwitchRoom(false), 4);
}

TEST_F(HallLinkTest, InModeZeroTheNextRoomTakesScoresAboveItsLowBoundUpToItsHighBound) {
    Send(shell::HALL_DATA_INIT, GameInit({Player(kUser, kChair)}, {}, 0, "", {{4, 0, 100}, {5, 0, 100}, {6, 10, 100}}));
    ASSERT_TRUE(Arrives(shell::CGameApp::WM_FRAME_INIT_DONE));
    // Tries both edges of room 6, the only one after mine. 10 equals the low bound and is refused,
    // 11 and 100 fit, and 101 is above. A score of 10 would suit room 4, so -1 also shows that the
    // search does not start again from the front.
    const std::pair<int32_t, int32_t> cases[] = {{10, -1}, {11, 6}, {100, 6}, {101, -1}};
    for (const auto& [score, room] : cases) {
        app_.Seat(kChair).score = score;
        EXPECT_EQ(link_.FindSwitchRoom(true), room) << score;
    }
}

TEST_F(HallLinkTest, AnInitRecordWithoutMyLookerOnFlagFailsAndClosesTheWindow) {
    // My record stands among the players but has the looker-on flag set, and that contradiction
    // fails the whole init.
    Send(shell::HALL_DATA_INIT, GameInit({Player(kUser, kChair, 1)}, {}));
    EXPECT_TRUE(Arrives(platform::WM_CLOSE));
    EXPECT_FALSE(Received(shell::CGameApp::WM_FRAME_INIT_DONE));
    // One wait of two seconds is asked for before the window closes; TestApp only notes it.
    EXPECT_EQ(app_.waits, std::vector<int>{2000});
}

TEST_F(HallLinkTest, TheStatus12FilterDropsOthersButNeverMe) {
    // Both players have status 12 and the room option is on. The other one is dropped and not
    // counted, leaving his seat empty.
    Send(shell::HALL_DATA_INIT,
         GameInit({Player(kUser, kChair, 0, 12), Player(900, 0, 0, 12)}, {}, shell::ROOM_OPTION_40));
    EXPECT_TRUE(Arrives(shell::CGameApp::WM_FRAME_INIT_DONE));
    EXPECT_EQ(app_.Seat(1).userId, kUser);
    EXPECT_EQ(app_.Seat(0).userId, 0);
    EXPECT_EQ(app_.GetTablePlayerCount(), 1);
}

TEST_F(HallLinkTest, ARoomListWhoseHeadDisagreesIsNotTaken) {
    // The room block announces three rooms and the list head two. Only the list is given up; the
    // init itself still completes.
    Send(shell::HALL_DATA_INIT, GameInit({Player(kUser, kChair)}, {}, 0, "", {{4, 0, 9}, {5, 0, 9}, {6, 0, 9}}, 2));
    EXPECT_TRUE(Arrives(shell::CGameApp::WM_FRAME_INIT_DONE));
    EXPECT_TRUE(link_.RoomList().empty());
}

TEST_F(HallLinkTest, AnInitRecordShorterThanItsCountsFails) {
    Bytes record = GameInit({Player(kUser, kChair)}, {});
    // Word 3 of the table block, which follows the 111 words of the room block. The record holds
    // 1300 bytes, while the extra looker-on would require 1620.
    record.Word(111 + 3, 1);  // one looker-on more than the record holds
    Send(shell::HALL_DATA_INIT, record);
    EXPECT_TRUE(Arrives(platform::WM_CLOSE));
    // The seat is still empty, so nothing was taken from the record before its length was found
    // too short.
    EXPECT_EQ(app_.Seat(1).userId, 0);
}

TEST_F(HallLinkTest, SwitchingOnFromTheLastRoomAsksForNoRoomAndCloses) {
    Send(shell::HALL_DATA_INIT, GameInit({Player(kUser, kChair)}, {}, 0, "", {{4, 0, 100}, {5, 0, 100}}));
    link_.SwitchToNextRoom();
    // Room 5 is the last in the list, so there is no next one: word 6 carries -1, and the hall is
    // told before the window closes.
    const Bytes expected = std::move(Bytes(160).Word(0, 0).Word(1, kUser).Word(2, kGame).Word(3, kRoom)
                                         .Word(4, kTable).Word(5, kChair).Word(6, -1));
    EXPECT_EQ(Take("record 15 "), "record 15 0 " + expected.Hex());
    platform::test::PumpFor(20);
    EXPECT_TRUE(Arrives(platform::WM_CLOSE));
}

TEST_F(HallLinkTest, PlayerRecordsAndDeparturesReachTheTable) {
    Send(shell::HALL_DATA_INIT, GameInit({Player(kUser, kChair)}, {}));
    Send(shell::HALL_DATA_USER, Player(902, -1, 1));
    // Encoding the stored record again compares the fields the other checks don't name.
    EXPECT_EQ(rules::EncodeRecord(app_.LookerOn(0)), Player(902, -1, 1).Get());  // every byte
    EXPECT_EQ(app_.Table().lookerOnCount, 1);
    EXPECT_EQ(events_.arrived, std::vector<int32_t>{902});
    Send(shell::HALL_DATA_PLAYER_DETAIL, Player(900, 0));
    EXPECT_EQ(events_.details, std::vector<int32_t>{900});
    // A departure from another table is not mine.
    Send(shell::HALL_DATA_PARTNER_QUIT, std::move(Bytes(16).Word(0, int32_t(hall_.Token())).Word(1, 900).Word(2, 8)));
    EXPECT_TRUE(events_.quitRecords.empty());
    const Bytes quit = std::move(Bytes(16).Word(0, int32_t(hall_.Token())).Word(1, 900).Word(2, kTable).Word(3, 0));
    Send(shell::HALL_DATA_PARTNER_QUIT, quit);
    // The event gets the record unchanged, while the server is asked to take user 900 off chair 0,
    // from words 1 and 3.
    EXPECT_EQ(events_.quitRecords, std::vector<std::vector<uint8_t>>{quit.Get()});
    EXPECT_EQ(server_.quits, (std::vector<std::pair<int32_t, int32_t>>{{900, 0}}));
    // Short records are dropped (the hall sends whole blocks: 304 bytes).
    Send(shell::HALL_DATA_USER, Bytes(304));
    EXPECT_EQ(app_.Table().lookerOnCount, 1);
}

TEST_F(HallLinkTest, TheSignQueryIsAnsweredThroughTheWaitDialog) {
    // Has to be set before the query, which waits for its answer inside the call.
    SetSign("answer 777 a1b2c3");
    EXPECT_EQ(link_.BuildSignedUrl("http://example.test/p?a=1", true), "http://example.test/p?a=1&uid=777&sign=a1b2c3");
    const std::string request = Take("post 37132 ");
    // The request names the wait dialog's window, so the answer comes back there and not to the
    // main window.
    EXPECT_NE(request.find(" " + std::to_string(Token(app_.CommThread()->WaitDialogWindow())) + " "), std::string::npos)
        << request;
    // Without the flag the address comes back as it was, with neither user nor sign appended.
    EXPECT_EQ(link_.BuildSignedUrl("http://example.test/p", false), "http://example.test/p");
}

TEST_F(HallLinkTest, AnAnswerForAnotherUserWakesTheQueryWithoutText) {
    SetSign("answer 778 a1b2c3");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link_.RequestHallSign(), "");
    // Woken by the answer, not by giving up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(shell::CHallLink::SIGN_WAIT_MS));
}

TEST_F(HallLinkTest, AnUnansweredQueryGivesUpAfterSixSecondsAndALateAnswerDoesNoHarm) {
    // 6.3 seconds lie just beyond the wait of six, so the answer is sent after the query has given
    // up.
    SetSign("late 6300 777 late");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link_.RequestHallSign(), "");
    // A tenth of a second below the full wait, to allow for coarse timers.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5900));
    // The late answer has gone and reached the link, which dropped it.
    ASSERT_FALSE(hall_.Take("sign-sent", 5000).empty());
    Settle();
    SetSign("answer 777 second");
    // The late text belonged to the first query; getting the second one shows that the old answer
    // did not carry over.
    EXPECT_EQ(link_.RequestHallSign(), "second");
}

// The link sees the hall's end of the socket close; it waits for no timer, so
// the bound only keeps a relapse from hanging (far above the instant it takes).
TEST_F(HallLinkTest, TheHallsDeathIsSeenAtOnce) {
    ASSERT_TRUE(link_.IsHallAlive());
    hall_.Kill();
    EXPECT_TRUE(platform::test::PumpUntil([&] { return !link_.IsHallAlive(); }, 10));
    // Posting to the dead hall's window fails straight away, and opening a link gives 0 where a
    // live hall gave 1.
    EXPECT_FALSE(platform::PostMessage(platform::TokenToHandle(hall_.Token()), shell::WM_HALL_PLAYER_DETAIL, 0, 0));
    EXPECT_EQ(link_.OpenUrlInHall("http://example.test/", 1), 0);
}

TEST_F(HallLinkTest, MessagesTheHallMayNotSendAreRefused) {
    // Starts from a normal, completed init, so that the refusals below are not merely the effect
    // of a game that isn't ready.
    hall_.Command("init-game " + std::to_string(Token(window_)) + " 777 3 1");
    Settle();
    ASSERT_TRUE(Arrives(shell::CGameApp::WM_FRAME_INIT_DONE));
    // From here on the list must stay empty: MainProc notes WM_CLOSE, which is 16, and WM_USER, so
    // either one getting through would show.
    messages_.clear();
    const std::string window = std::to_string(Token(window_));
    // A posted message: the hall posts nothing to us.
    hall_.Command("frame 1 " + window + " 16 0 0 0");
    hall_.Command("frame 1 " + window + " " + std::to_string(platform::WM_USER) + " 0 0 0");
    // A record for one of our windows the hall was never given.
    platform::HWND other = platform::CreateWindowEx(0, "HallTestMain", "", 0, 0, 0, 1, 1, platform::HWND_MESSAGE, nullptr);
    Send(shell::HALL_DATA_USER, Player(903, -1, 1), other);
    // A sent message that is no record.
    hall_.Command("frame 3 " + window + " 16 0 0 0");
    Settle();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(app_.Table().lookerOnCount, 0);
    // Refusing single messages does not end the connection; only the oversized length below does.
    EXPECT_TRUE(link_.IsHallAlive());
    platform::DestroyWindow(other);
    // A length past any record: the link ends rather than read it.
    hall_.Command("frame 2 " + window + " 74 0 0 4 " + std::string(2 * 300 * 1024, '0'));
    // The payload was 300 KiB, written as two hex digits a byte. The live check just above makes
    // this the moment at which the link ends.
    EXPECT_TRUE(platform::test::PumpUntil([&] { return !link_.IsHallAlive(); }, 5));
}

TEST_F(HallLinkTest, AThirdProcessHoldingTheHallsNameIsNotTakenForTheHall) {
    // It speaks the same protocol with the same key, so nothing but its process id tells it from
    // the hall.
    TestHallProcess squatter({"--key", kKeyHex});
    ASSERT_TRUE(squatter.Started());
    // A separate application and link, so the fixture's own connection is left alone.
    TestApp app;
    app.CmdLine().hallWindow = int32_t(squatter.Token());
    app.CmdLine().userId = kUser;
    // The process that started the client is the one allowed to be the hall.
    shell::CHallLink link(app, kLinkKey, hall_.Pid());
    EXPECT_FALSE(link.IsHallAlive());
    EXPECT_EQ(link.OpenUrlInHall("http://example.test/", 1), 0);
    // Both lines are needed: the link did reach this process, and closed the connection again once
    // it was found not to be the expected one.
    EXPECT_FALSE(squatter.Take("connected", 20000).empty());
    EXPECT_FALSE(squatter.Take("disconnected", 20000).empty());
}

class MatchLinkTest : public HallLinkTest {
protected:
    void SetUp() override {
        // Must come before the base SetUp, which creates the frame and with it the announcement:
        // match mode sends message 37144 with my user, not 37125 with my table.
        app_.SetMatchMode(true);
        HallLinkTest::SetUp();
    }
};

TEST_F(MatchLinkTest, TheMatchWindowIsAnnouncedWithMyUserAndTheMatchRecordSeatsMeAtChairZero) {
    EXPECT_EQ(Take("post 37144"), "post 37144 " + std::to_string(Token(window_)) + " 777");
    hall_.Command("award https://award.example.test/m?id=9");
    // The address travels in the init record, so the hall must have confirmed it before that
    // record is requested.
    ASSERT_FALSE(hall_.Take("award-set", 5000).empty());
    hall_.Command("init-match " + std::to_string(Token(window_)) + " 777 3 45 Spring Cup");
    Settle();
    EXPECT_TRUE(Arrives(shell::CGameApp::WM_FRAME_INIT_DONE));
    // The award and exchange links begin with the match block's second text.
    EXPECT_EQ(app_.AwardPageAddress(), "https://award.example.test/m?id=9");
    // The command line said chair 1; the match record overrides it and seats me at 0.
    EXPECT_EQ(app_.GetMyChair(), 0);
    EXPECT_EQ(app_.Seat(0).userId, kUser);
    EXPECT_EQ(app_.GetTableNo(), kTable);
    EXPECT_EQ(app_.GetMatchText(), "Spring Cup");
    // The window was created with an empty title, so this text can only have come from the match
    // record.
    EXPECT_EQ(platform::GetWindowText(window_), "Spring Cup");
}

}  // namespace
