// The request client against the serving local game server on loopback: each
// request's bytes as the server received them, each reply path with its text,
// time-outs, the wait slices and the whole framework conversation.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>

#include "shell/frame/CommWaitDlgView.h"
#include "net/GameCommThread.h"
#include "platform/headless/HeadlessDisplay.h"
#include "tests/support/RecordingGlyphSource.h"
#include "tests/support/RequestClientFixture.h"

namespace {

using localgame::PayloadBuilder;
using localgame::ScriptedReply;
using localgame::WireMessage;

// Exercises the request client over a real loopback connection and checks both ends of the
// exchange. A test scripts the server's answer with SetReply, calls a request on client_, then
// compares the return value, the text and the out parameters, and where it matters takes the
// received message from server_ by its id. Effects on the application are read from app_, whose
// log holds the calls made to it as strings, while sink_ keeps the last notification. The payload
// table in Cases is built from the constants here, which must agree with the identity the fixture
// gives the client. Two table tests and the proxy settings test need no server and build a client
// of their own.
constexpr uint32_t kMe = 501, kOther = 502, kRoom = 33, kTable = 12, kChair = 1, kGame = 77;
const std::string kMachine = "MACHINE-0123456789";

// Gives the four words that many payloads start with, at offsets 0, 4, 8 and 12. Callers chain
// further fields onto the result by absolute offset, so size must already be the full payload
// length, not the length of this head.
PayloadBuilder Head(size_t size) {
    return PayloadBuilder(size).Word(0, kMe).Word(4, kRoom).Word(8, kTable).Word(12, kChair);
}

// One row of the payload table. setUp puts the application into the state that selects a payload
// form, send issues the request, and expected is the complete payload rather than a prefix. waited
// says whether the message must be marked as wanting a reply.
struct RequestCase {
    const char* name;
    std::function<void(testsupport::RecordingGameApp&)> setUp;
    std::function<int(testsupport::TestRequestClient&)> send;
    uint32_t id;
    std::vector<uint8_t> expected;
    bool waited;
};

// Makes a text longer than the field it is meant for, or the cut form expected back: 80 characters
// of chat arrive as 61, 70 of an exit text as 63, and a 40-character proxy host is kept as 31.
std::string Long(size_t n) { return std::string(n, 'x'); }

// The rows fix the wire layout, so a changed offset or length shows up under the row's name. Two
// rows share id 200110: room option 0x40 turns the 108-byte form into 244 bytes, with kMe repeated
// at offset 108. RequestCallPlayer puts 0 at offset 20 for kOther, but 0xFFFFFFFF for the id 999,
// which the application does not know. Saving and taking silver share one 112-byte layout and
// differ in the word at 84, 1 against 2.
const std::vector<RequestCase>& Cases() {
    using C = testsupport::TestRequestClient;
    auto none = [](testsupport::RecordingGameApp&) {};
    // Built once, on the first call, and handed out by reference. The lambdas capture nothing, so
    // the rows stay valid across tests; the client and the application come in as arguments.
    static const std::vector<RequestCase> cases = {
        {"PulseEmpty", none, [](C& c) { return c.RequestPulse(); }, 201020, PayloadBuilder(16).Word(0, kMe).Bytes(),
         false},
        {"LeaveCheck", none, [](C& c) { return c.RequestLeaveCheck(); }, 201130, Head(32).Bytes(), true},
        {"201140", none, [](C& c) { return c.Request201140(); }, 201140, Head(32).Bytes(), true},
        {"CheckVersion", none, [](C& c) { std::string t; return c.RequestCheckVersion(t, nullptr, nullptr); },
         201001, {}, true},
        {"EnterMatch", none, [](C& c) { std::string t; return c.RequestEnterMatch(t); }, 201220,
         PayloadBuilder(176).Word(0, kMe).Word(4, 0x11).Word(8, kGame).Word(12, 0x5151).Word(16, kRoom)
             .Word(20, kTable).Word(24, kChair).Text(28, kMachine).Word(60, 0).Word(64, 0x334).Word(68, 0x33C).Bytes(),
         true},
        {"EnterGame108", none, [](C& c) { std::string t; return c.RequestEnterGame(t); }, 200110,
         PayloadBuilder(108).Word(0, kMe).Word(4, 0x11).Word(8, kGame).Word(12, kRoom).Word(16, kTable)
             .Word(20, kChair).Text(24, kMachine).Word(56, 0).Word(72, 1).Word(88, 0x33C).Bytes(),
         true},
        {"EnterGame244", [](testsupport::RecordingGameApp& a) { a.roomOptions = 0x40; },
         [](C& c) { std::string t; return c.RequestEnterGame(t); }, 200110,
         PayloadBuilder(244).Word(0, kMe).Word(4, 0x11).Word(8, kGame).Word(12, kRoom).Word(16, kTable)
             .Word(20, kChair).Text(24, kMachine).Word(56, 0).Word(72, 1).Word(88, 0x33C)
             .Word(108, kMe).Word(112, 0x11).Word(124, kChair).Bytes(),
         true},
        {"201165", none, [](C& c) { std::string t; return c.Request201165(t); }, 201165, Head(32).Bytes(), true},
        {"SilverReward", none, [](C& c) { std::string t; return c.RequestSilverReward(t, 3); }, 201303,
         PayloadBuilder(192).Word(0, kMe).Word(4, kGame).Word(8, kRoom).Word(12, kTable).Word(16, kChair)
             .Word(20, 3).Text(28, kMachine).Bytes(),
         true},
        {"StartGame", none, [](C& c) { std::string t; return c.RequestStartGame(t); }, 201160, Head(32).Bytes(), false},
        {"201161", none, [](C& c) { std::string t; return c.Request201161(t); }, 201161, Head(32).Bytes(), false},
        {"QuitTable", none, [](C& c) { return c.RequestQuitTable(kOther, 0); }, 201120,
         PayloadBuilder(96).Word(0, kOther).Word(4, kRoom).Word(8, kTable).Word(12, 0).Word(16, 1)
             .Word(20, kTable).Word(24, kChair).Word(28, kMe).Text(32, kMachine).Bytes(),
         false},
        {"LeaveGame", none, [](C& c) { std::string t; return c.RequestLeaveGame(t, kMe, kChair); }, 201125,
         PayloadBuilder(96).Word(0, kMe).Word(4, kRoom).Word(8, kTable).Word(12, kChair).Word(16, 0)
             .Word(20, kTable).Word(24, kChair).Word(28, kMe).Text(32, kMachine).Bytes(),
         true},
        {"201210", none, [](C& c) { return c.Request201210("hi"); }, 201210,
         Head(128).Text(16, kMachine).Text(48, "hi").Bytes(), false},
        {"SendChatCut", none, [](C& c) { return c.RequestSendChat(Long(80)); }, 201211,
         Head(128).Text(16, kMachine).Text(48, Long(61)).Bytes(), false},
        {"CallPlayer", none, [](C& c) { return c.RequestCallPlayer(kOther); }, 201200,
         Head(40).Word(16, kOther).Word(20, 0).Bytes(), false},
        {"CallPlayerUnknown", none, [](C& c) { return c.RequestCallPlayer(999); }, 201200,
         Head(40).Word(16, 999).Word(20, 0xFFFFFFFF).Bytes(), false},
        {"201180", none, [](C& c) { return c.Request201180(9); }, 201180, Head(36).Word(16, 9).Bytes(), false},
        {"201221", none, [](C& c) { return c.Request201221(); }, 201221,
         PayloadBuilder(32).Word(0, kMe).Word(4, 0x5151).Word(8, kRoom).Word(12, 0x33C).Bytes(), false},
        {"201230", none, [](C& c) { return c.Request201230(5); }, 201230,
         PayloadBuilder(32).Word(0, kRoom).Word(4, kMe).Word(8, 5).Bytes(), false},
        {"201231", none, [](C& c) { return c.Request201231(); }, 201231,
         PayloadBuilder(56).Word(0, kMe).Word(4, kGame).Word(8, kRoom).Bytes(), false},
        {"201232", none, [](C& c) { return c.Request201232(); }, 201232,
         PayloadBuilder(56).Word(0, kMe).Word(4, kGame).Word(8, kRoom).Bytes(), false},
        {"Exit", none, [](C& c) { return c.RequestExit(Long(70)); }, 201212,
         Head(84).Text(20, Long(63)).Bytes(), false},
        {"ExitReply", none, [](C& c) { return c.RequestExitReply(1, 2); }, 201213,
         Head(40).Word(16, 1).Word(20, 2).Bytes(), false},
        {"WatchPermission", none, [](C& c) { return c.RequestWatchPermission(3, 4); }, 229560,
         Head(40).Word(16, 3).Word(20, 4).Bytes(), false},
        {"214102", none, [](C& c) { return c.Request214102(); }, 214102,
         Head(428).Text(28, "u501").Text(60, kMachine).Bytes(), false},
        {"214104", none, [](C& c) { return c.Request214104(); }, 214104,
         Head(428).Text(28, "u501").Text(60, kMachine).Bytes(), false},
        {"214110", none, [](C& c) { return c.Request214110(6); }, 214110,
         Head(380).Text(16, "u501").Word(52, 6).Bytes(), false},
        {"ChangeTable", none, [](C& c) { std::string t; return c.RequestChangeTable(t); }, 201300, Head(32).Bytes(),
         true},
        {"201302", [](testsupport::RecordingGameApp& a) { a.roomOptions = 0x82; },
         [](C& c) { std::string t; return c.Request201302(t); }, 201302, Head(32).Bytes(), true},
        {"SafeBoxQuery", none, [](C& c) { std::string t; uint32_t b[8]; return c.RequestSafeBoxQuery(t, b); }, 200040,
         PayloadBuilder(76).Word(0, kMe).Word(4, kGame).Text(12, kMachine).Bytes(), true},
        {"SafeBoxPasswordQuery", none,
         [](C& c) { std::string t; uint32_t r[6], code; return c.RequestSafeBoxPasswordQuery(t, r, &code); }, 200043,
         PayloadBuilder(76).Word(0, kMe).Word(4, kGame).Text(12, kMachine).Bytes(), true},
        {"SafeBoxSave", none, [](C& c) { std::string t; int32_t a = 250; uint32_t code; return c.RequestSafeBoxSave(t, &a, &code); },
         200042,
         PayloadBuilder(112).Word(0, kMe).Word(4, kGame).Word(8, kRoom).Word(12, kTable).Word(16, kChair)
             .Word(20, 250).Text(48, kMachine).Word(80, 4321).Word(84, 1).Bytes(),
         true},
        {"SafeBoxTake", none, [](C& c) { std::string t; return c.RequestSafeBoxTake(t, 260, 99); }, 200041,
         PayloadBuilder(112).Word(0, kMe).Word(4, kGame).Word(8, kRoom).Word(12, kTable).Word(16, kChair)
             .Word(20, 260).Word(24, 99).Text(48, kMachine).Word(80, 4321).Word(84, 2).Bytes(),
         true},
        {"SubsidyConfig", none, [](C& c) { std::string t; uint32_t r[31]; return c.RequestSubsidyConfig(t, 1, r); },
         214010, Head(320).Word(20, 1).Bytes(), true},
        {"ClaimSubsidy", none, [](C& c) { std::string t; int32_t r; return c.ClaimSubsidy(t, 40, 1, &r); }, 214000,
         Head(104).Text(16, "u501").Word(52, 40).Word(56, 1).Bytes(), true},
        {"ClaimSubsidyEx", none, [](C& c) { std::string t; int32_t r; return c.ClaimSubsidyEx(t, 41, 0, &r); }, 214001,
         Head(136).Text(16, "u501").Word(52, 41).Word(56, 0).Text(72, kMachine).Bytes(), true},
        {"SeeCards", none, [](C& c) { return c.RequestSeeCards(); }, 229550, Head(32).Bytes(), false},
        {"TableMessage", none,
         [](C& c) { const uint8_t inner[3] = {7, 8, 9}; c.SendTableMessage(19840001, 3, inner, false); return 1; },
         229510,
         [] {
             // A table message is a 20-byte head followed by the inner bytes, here 20 + 3 = 23,
             // with the inner length 3 at offset 16. The inner bytes are set singly because Word
             // would write four at a time.
             auto b = PayloadBuilder(23).Word(0, kRoom).Word(4, kMe).Word(8, 19840001).Word(16, 3).Bytes();
             b[20] = 7, b[21] = 8, b[22] = 9;
             return b;
         }(),
         false},
    };
    return cases;
}

class RequestClientTest : public testsupport::RequestClientFixture {
protected:
    // The base set-up must run first, since it provides the server and client that ConnectDirect
    // joins. Every test on this fixture therefore starts with an open connection.
    void SetUp() override {
        RequestClientFixture::SetUp();
        ConnectDirect();
    }

    // Fetches the received request with this id. A missing one is recorded as a failure but does
    // not stop the test, so the caller goes on with an empty message and its own comparisons fail
    // as well.
    WireMessage Take(uint32_t id) {
        WireMessage m;
        EXPECT_TRUE(server_->TakeRequest(id, m)) << id;
        return m;
    }
};

TEST_F(RequestClientTest, EveryRequestCarriesItsPayloadByteForByte) {
    for (const RequestCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A row may change the room options, as the 244-byte enter request does with 0x40. They
        // are put back at the end of the pass, or the later rows would be built for the wrong kind
        // of room.
        uint32_t options = app_.roomOptions;
        c.setUp(app_);
        // The result is dropped on purpose: this test is about the bytes sent, and how an answer
        // is judged belongs to the tests below.
        c.send(client_);
        WireMessage m = Take(c.id);
        EXPECT_EQ(m.replyWanted, c.waited);
        EXPECT_EQ(m.data, c.expected);
        app_.roomOptions = options;
    }
}

TEST_F(RequestClientTest, FaultReportCarriesTheSinkRecordOfThePreviousNotification) {
    // Plants an earlier notification with its own inner id and length (19840007, 12 bytes). The
    // one reported as failing differs in both (19840009, 16 bytes), so a mix-up of the two halves
    // of the report cannot go unnoticed.
    sink_.RecordNotify(229500, PayloadBuilder(12).Word(8, 19840007).Bytes().data(), 12);
    net::NotifyRecord before = sink_.GetLastNotify();
    EXPECT_EQ(client_.ReportNotifyFailure(229500, PayloadBuilder(16).Word(8, 19840009).Bytes().data(), 16), 1);
    WireMessage m = Take(201162);
    ASSERT_EQ(m.data.size(), 128u);
    // Reads a 32-bit word with the low byte first, whatever the byte order or alignment of the
    // host.
    auto word = [&](size_t o) { return uint32_t(m.data[o] | m.data[o + 1] << 8 | m.data[o + 2] << 16 | m.data[o + 3] << 24); };
    EXPECT_EQ(word(0), kMe);
    EXPECT_EQ(word(4), kRoom);
    EXPECT_EQ(word(8), kTable);
    EXPECT_EQ(word(12), kTable);
    EXPECT_EQ(word(16), 0u);
    EXPECT_EQ(word(20), 229500u);
    EXPECT_EQ(word(24), 19840009u);  // the family names the failing table message's inner id
    EXPECT_EQ(word(28), 16u);
    // From here on the report describes the earlier notification: its id, inner id, length and
    // time. The time is compared with the record read before the report, because it is not known
    // in advance.
    EXPECT_EQ(word(36), 229500u);
    EXPECT_EQ(word(40), 19840007u);
    EXPECT_EQ(word(44), 12u);
    EXPECT_EQ(word(48), before.time);
    for (size_t o = 52; o < 128; ++o) EXPECT_EQ(m.data[o], 0) << o;
}

TEST_F(RequestClientTest, FamilyRecordsGoOutWithTheirOwnLengths) {
    std::vector<uint8_t> record(360);
    // The bytes run 1, 8, 15 and so on, so neighbours differ and a payload copied from a shifted
    // offset cannot match.
    for (size_t i = 0; i < record.size(); ++i) record[i] = uint8_t(i * 7 + 1);
    // The discard length depends on this count at offset 100: 100 bytes, 4 for the count itself
    // and 3 tiles of 4 bytes give the 116 expected below. The other requests have fixed lengths
    // here.
    record[100] = 3, record[101] = 0, record[102] = 0, record[103] = 0;  // three tiles
    struct Family {
        const char* name;
        std::function<void()> send;
        uint32_t id;
        size_t size;
        bool waited;
    };
    std::string text;
    uint32_t code = 0, result[12] = {};
    // The record is longer than any of these payloads, so size is the length the client must
    // choose by itself for the id. The lambdas capture the locals by reference and run inside this
    // test.
    const Family family[] = {
        {"discard", [&] { client_.RequestDiscardTile(text, record, &code); }, 222080, 116, true},
        {"draw", [&] { client_.RequestDrawTile(text, record, result); }, 229000, 96, true},
        {"pass", [&] { client_.RequestPass(text, record); }, 229005, 40, false},
        {"pung", [&] { client_.RequestPung(text, record); }, 229010, 64, false},
        {"kong", [&] { client_.RequestKong(text, record, result); }, 229015, 64, true},
        {"chow", [&] { client_.RequestChow(text, record); }, 229020, 64, false},
        {"pung follow-up", [&] { client_.RequestPungFollowup(text, &code, record); }, 229025, 64, true},
        {"229030", [&] { client_.Request229030(text, record, &code); }, 229030, 64, true},
        {"kong variant", [&] { client_.SendActionRequest(text, 229047, record, result, &code); }, 229047, 64, true},
        {"flower", [&] { client_.RequestFlowerReplace(text, record, result); }, 229060, 44, true},
        {"win", [&] { client_.RequestWin(text, record); }, 229080, 48, true},
    };
    for (const Family& f : family) {
        SCOPED_TRACE(f.name);
        f.send();
        WireMessage m = Take(f.id);
        EXPECT_EQ(m.replyWanted, f.waited);
        // The payload must be the unchanged beginning of the caller's record, cut at the length
        // for this id.
        EXPECT_EQ(m.data, std::vector<uint8_t>(record.begin(), record.begin() + long(f.size)));
    }
}

TEST_F(RequestClientTest, VersionCheckAnswersByMajorThenMinor) {
    struct VersionCase {
        uint32_t major, minor;
        int result;
        const char* text;
        int outMajor, outMinor;
    };
    // The client counts as version 8.1. The major number decides first: 9 asks for a download and
    // 7 means the server is behind. With equal majors the minor decides in the same way, 2 against
    // 0. Just the number that calls for an update is handed out; the other stays at -1.
    const VersionCase cases[] = {
        {8, 1, 1, "", -1, -1},
        {9, 0, 0, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 9, -1},
        {7, 5, 0, "服务正在更新中，请稍候再试。", -1, -1},
        {8, 2, 0, "您的游戏程序需要更新。", -1, 2},
        {8, 0, 0, "服务正在更新中，请稍候再试。", -1, -1},
    };
    for (const VersionCase& v : cases) {
        SCOPED_TRACE(v.major * 100 + v.minor);
        // A new answer for the same id replaces the earlier one, so the passes of this loop do not
        // depend on each other.
        server_->SetReply(201001, {10, localgame::GameServer::VersionReply(v.major, v.minor)});
        std::string text;
        int major = -1, minor = -1;
        EXPECT_EQ(client_.RequestCheckVersion(text, &major, &minor), v.result);
        EXPECT_EQ(text, v.text);
        EXPECT_EQ(major, v.outMajor);
        EXPECT_EQ(minor, v.outMinor);
    }
    // The major number matches but the minor is missing. Four bytes are too few for a version, so
    // the check must fail instead of passing on the half it got. Null out pointers are accepted.
    server_->SetReply(201001, {10, PayloadBuilder(4).Word(0, 8).Bytes()});
    std::string text;
    EXPECT_EQ(client_.RequestCheckVersion(text, nullptr, nullptr), 0);
    EXPECT_EQ(text, "服务器繁忙，请稍候再试。");
}

TEST_F(RequestClientTest, ExchangeFailuresGiveTheirCodesAndTexts) {
    std::string text;
    // Starts with a value that no answer here uses, so a code left unwritten would be noticed.
    uint32_t code = 77;
    std::vector<uint8_t> reply;
    // An error text reply: no data handed out, the text bounded by the data.
    server_->SetReply(201140, {60031, {'b', 'a', 'd'}});
    EXPECT_EQ(client_.SendAndWait(text, 201140, nullptr, 0, code, &reply, true), 0);
    EXPECT_EQ(code, 60031u);
    EXPECT_EQ(text, "bad");
    EXPECT_TRUE(reply.empty());
    // A known code gets its text; the exchange still succeeded.
    server_->SetReply(201140, {210008, {1, 2}});
    EXPECT_EQ(client_.SendAndWait(text, 201140, nullptr, 0, code, &reply, true), 1);
    EXPECT_EQ(text, "用户认证失败。");
    EXPECT_EQ(reply, (std::vector<uint8_t>{1, 2}));
    // Not waited: no reply, no statistics.
    uint32_t count = client_.ReplyTimeCount();
    // Set to something other than zero to show that a request sent without waiting clears it. The
    // reply vector still holds two bytes from the exchange before and must be emptied too.
    code = 5;
    EXPECT_EQ(client_.SendAndWait(text, 201180, nullptr, 0, code, &reply, false), 1);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(reply.empty());
    EXPECT_EQ(client_.ReplyTimeCount(), count);
    // No answer within the time-out.
    server_->SetReply(201140, {10, {}, 0, true});
    client_.shortTimeouts[201140] = 1;
    EXPECT_EQ(client_.SendAndWait(text, 201140, nullptr, 0, code, &reply, true), 0);
    EXPECT_EQ(code, 1030u);
    EXPECT_EQ(text, "请求处理超时。");
    // Connection gone.
    client_.Disconnect();
    // Cleared so that the 1031 below must come from this call, not from the time-out before it.
    code = 0;
    EXPECT_EQ(client_.SendAndWait(text, 201140, nullptr, 0, code, &reply, true), 0);
    EXPECT_EQ(code, 1031u);
    EXPECT_EQ(text, "与服务器连接断开。");
}

TEST_F(RequestClientTest, TableRequestsReportUnansweredAs10100) {
    std::string text;
    std::vector<uint8_t> record(64);
    server_->SetReply(229080, {10, {}, 0, true});
    client_.shortTimeouts[229080] = 1;
    // The caller gets 10100 for an unanswered table request, while the log keeps the underlying
    // 1030. A code the server did send, such as 229999 below, is passed through unchanged.
    EXPECT_EQ(client_.RequestWin(text, record), 10100u);
    EXPECT_NE(LogText().find("ProcoessRequest Faild,ReQuestid:229080,nResponse:1030"), std::string::npos);
    server_->SetReply(229080, {229999, {}});
    EXPECT_EQ(client_.RequestWin(text, record), 229999u);
    // Filled with distinct values so that each word shows whether the call wrote it. After the
    // refusal word 1 is 0xFFFFFFFF and word 2 is still 3. The 12-byte answer then fills three
    // words and leaves word 3 at 4.
    uint32_t result[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    server_->SetReply(229000, {229101, {}});
    EXPECT_EQ(client_.RequestDrawTile(text, record, result), 0);
    EXPECT_EQ(result[1], 0xFFFFFFFFu);
    EXPECT_EQ(result[2], 3u);
    server_->SetReply(229000, {10, PayloadBuilder(12).Word(0, 41).Word(4, 42).Word(8, 43).Bytes()});
    EXPECT_EQ(client_.RequestDrawTile(text, record, result), 1);
    EXPECT_EQ(result[0], 41u);
    EXPECT_EQ(result[2], 43u);
    EXPECT_EQ(result[3], 4u);  // beyond the reply: as the caller set it
    uint32_t code = 0;
    server_->SetReply(229510, {15, {9, 9}});
    // Any code the server sends is handed out together with its data; 15 with two bytes comes back
    // as it was sent.
    std::vector<uint8_t> answer = client_.SendTableMessageWait(19840002, &code, 0, nullptr);
    EXPECT_EQ(code, 15u);
    EXPECT_EQ(answer, (std::vector<uint8_t>{9, 9}));
}

TEST(RequestTimeoutTable, FrameworkAndFamily) {
    net::CMahjongRequestClient family;
    // Times are in seconds. The rows include close neighbours with different times, such as 214010
    // with 30 and 214011 with 10, or 220000 with 10 and 220001 with 5, so a range drawn too wide
    // would be caught.
    const std::pair<uint32_t, int> cases[] = {{200110, 30}, {201220, 30}, {214000, 30}, {214001, 30},
                                              {214010, 30}, {201001, 15}, {201130, 5},  {214005, 10},
                                              {214011, 10}, {220000, 10}, {220001, 5},  {229080, 5}};
    for (auto [id, seconds] : cases) EXPECT_EQ(family.GetRequestTimeout(id), seconds) << id;
}

// The general and common tables leave the text alone for an unlisted code, so a caller can set a
// default beforehand. The hall table overwrites it with a general failure text. The same code may
// be listed in two tables with different texts, as 60023 is, which makes the choice of table
// matter.
TEST(ErrorTextTables, UnlistedCodesKeepOrReplaceTheText) {
    net::CGameRequestClient client;
    std::string text = "before";
    client.GetErrorText(text, 4242);
    EXPECT_EQ(text, "before");
    client.GetCommonErrorText(text, 4242);
    EXPECT_EQ(text, "before");
    client.GetHallErrorText(text, 4242);
    EXPECT_EQ(text, "操作失败！");
    client.GetHallErrorText(text, 60023);
    EXPECT_EQ(text, "请求失败，请您重新登录大厅进行身份验证。");
    client.GetCommonErrorText(text, 60023);
    EXPECT_EQ(text, "与服务器连接已经断开。");
    client.GetErrorText(text, 210535);
    EXPECT_EQ(text, "进入游戏失败，请重新开始。");
}

TEST_F(RequestClientTest, EnterRepliesFillTheirRecords) {
    std::string text;
    // 210210 in a room with option 8, as a player: seats from the records, the rest to the table record.
    app_.roomOptions = 0x8;
    // The word at 8 is the number of player records. They start at offset 60 and take 136 bytes
    // apiece, so with one record the rest begins at 60 + 136 = 196, and the 6 bytes for it make
    // 202 in all.
    auto players = PayloadBuilder(60 + 136 + 6).Word(8, 1).Word(60, 777);
    players.Text(196, "REST!", true);
    server_->SetReply(200110, {210210, players.Bytes()});
    EXPECT_EQ(client_.RequestEnterGame(text), 1);
    EXPECT_TRUE(app_.log.Has("SetWord118:1"));
    EXPECT_TRUE(app_.log.Has("OnPlayersUpdate:202"));
    EXPECT_TRUE(app_.log.Has("OnEnterReplyPlayers:202"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(app_.tableInfo.data())), "REST!");
    // The same record count with too few bytes: nothing stored.
    app_.log.calls.clear();
    // Zeroed so that a partial store by the rejected reply would be visible.
    app_.tableInfo.assign(net::kTableInfoBytes, 0);
    // One record needs 60 + 136 = 196 bytes and here are 160. The length must be checked before
    // anything is stored or the application is called.
    server_->SetReply(200110, {210210, PayloadBuilder(60 + 100).Word(8, 1).Bytes()});
    EXPECT_EQ(client_.RequestEnterGame(text), 0);
    EXPECT_TRUE(app_.log.calls.empty());
    EXPECT_EQ(app_.tableInfo[0], 0);
    // As a looker-on the whole reply is the table record.
    app_.lookerOn = true;
    // The same bytes as for the player above, now copied from their start: offset 8 of the table
    // record holds the count of 1 instead of the rest text lying at offset 0.
    server_->SetReply(200110, {210210, players.Bytes()});
    EXPECT_EQ(client_.RequestEnterGame(text), 1);
    EXPECT_TRUE(app_.log.Has("SetWord118:0"));
    EXPECT_EQ(app_.tableInfo[8], 1);
    app_.lookerOn = false;
    // 210220: the table record; 210200: the start data, never beyond the record.
    server_->SetReply(200110, {210220, PayloadBuilder(8000).Word(7996, 5).Word(0, 0xAB).Bytes()});
    EXPECT_EQ(client_.RequestEnterGame(text), 1);
    EXPECT_EQ(app_.tableInfo[0], 0xAB);
    server_->SetReply(200110, {210200, PayloadBuilder(400).Word(0, 0xCD).Bytes()});
    EXPECT_EQ(client_.RequestEnterGame(text), 1);
    EXPECT_EQ(app_.startData[0], 0xCD);
    EXPECT_TRUE(app_.log.Has("OnEnterReplyStart:400"));
    // Each reply with no data at all still enters and leaves the records as they were.
    app_.roomOptions = 0;
    // The values 0xAB and 0xCD from the replies above must survive all three codes, which shows
    // that an empty reply is not treated as a record of zeros.
    for (uint32_t code : {210200u, 210210u, 210220u}) {
        server_->SetReply(200110, {code, {}});
        EXPECT_EQ(client_.RequestEnterGame(text), 1) << code;
    }
    EXPECT_EQ(app_.tableInfo[0], 0xAB);
    EXPECT_EQ(app_.startData[0], 0xCD);
    // 210087 has a text of its own, while 210070 ends in the general one for a failed entry.
    server_->SetReply(200110, {210087, {}});
    EXPECT_EQ(client_.RequestEnterGame(text), 0);
    EXPECT_EQ(text, "进入游戏失败，请等待本局结果提交。");
    server_->SetReply(200110, {210070, {}});
    EXPECT_EQ(client_.RequestEnterGame(text), 0);
    EXPECT_EQ(text, "进入游戏失败，请重新开始。");
    // Without my player record nothing is sent.
    app_.seats[1].fill(0);
    size_t before = server_->Received().size();
    EXPECT_EQ(client_.RequestEnterGame(text), 0);
    EXPECT_EQ(text, "对象不存在。");
    EXPECT_EQ(server_->Received().size(), before);
}

TEST_F(RequestClientTest, MatchAndStartCheckRepliesReachTheApplication) {
    std::string text;
    // Each of the eleven enter-match replies reaches its own operation, with the whole data.
    const std::pair<uint32_t, const char*> matchReplies[] = {
        {210500, "OnMatchEntered:20"},         {210521, "OnMatchNoSignUp:20"},
        {210531, "OnMatchWashout:20"},         {210534, "OnMatchEnd:20"},
        {210540, "OnMatchLate:20"},            {210533, "OnMatchStarted:20"},
        {210536, "OnMatchSystemCancel:20"},    {210537, "OnMatchSelfCancel:20"},
        {210538, "OnMatchWaitSignUpCheck:20"}, {210539, "OnMatchSystemRejected:20"},
        {210530, "ShowTextAndQuit:bye"},
    };
    for (const auto& [code, call] : matchReplies) {
        // Needed because the whole log is compared below: one reply must lead to exactly one call,
        // and calls from the pass before would spoil that.
        app_.log.calls.clear();
        server_->SetReply(201220, {code, PayloadBuilder(20).Text(0, "bye").Bytes()});
        EXPECT_EQ(client_.RequestEnterMatch(text), 1) << code;
        EXPECT_EQ(app_.log.calls, std::vector<std::string>{call}) << code;
    }
    // Code 10 is accepted by many other requests, but entering a match needs one of its own codes,
    // so here it counts as failure.
    server_->SetReply(201220, {10, {}});
    EXPECT_EQ(client_.RequestEnterMatch(text), 0);

    // Too little silver stops the pending action and reports to the application with the data.
    // Code 10 is what lets the action run.
    server_->SetReply(201165, {210541, PayloadBuilder(8).Bytes()});
    EXPECT_EQ(client_.Request201165(text), 0);
    EXPECT_TRUE(app_.log.Has("OnSilverTooLow:8"));
    server_->SetReply(201165, {10, {}});
    EXPECT_EQ(client_.Request201165(text), 1);
    EXPECT_TRUE(app_.log.Has("RunPendingAction"));
    // 201302 only in rooms with options 2 and 0x80, and not as a looker-on.
    struct StartCheck {
        uint32_t options;
        bool lookerOn, sent;
    };
    // Options 0x2 and 0x80 are tried apart and together, since 0x82 is needed in full. The fourth
    // row has both but is a looker-on, so a single row sends.
    const StartCheck checks[] = {{0, false, false}, {0x2, false, false}, {0x80, false, false},
                                 {0x82, true, false}, {0x82, false, true}};
    server_->SetReply(201302, {10, {}});
    for (const StartCheck& c : checks) {
        app_.roomOptions = c.options;
        app_.lookerOn = c.lookerOn;
        // Compares counts instead of searching by id, so a request sent under a different id would
        // be noticed too.
        const size_t before = server_->Received().size();
        EXPECT_EQ(client_.Request201302(text), c.sent ? 1 : 0) << c.options << c.lookerOn;
        EXPECT_EQ(server_->Received().size() - before, c.sent ? 1u : 0u) << c.options << c.lookerOn;
    }
    app_.roomOptions = 0;
    app_.lookerOn = false;

    // 0x4004 is 16388 in decimal, the form in which the log shows it.
    server_->SetReply(201130, {210030, PayloadBuilder(4).Word(0, 0x4004).Bytes()});
    EXPECT_EQ(client_.RequestLeaveCheck(), 1);
    EXPECT_TRUE(app_.log.Has("SetRoomTypeWord:16388"));
    server_->SetReply(201300, {210550, {}});
    EXPECT_EQ(client_.RequestChangeTable(text), 0);
    EXPECT_TRUE(app_.log.Has("AddChatLine: <z=kv系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n"));
}

// The result is 1 when the server holds the player back and 0 when leaving is allowed. An
// unanswered request also gives 0, so a silent server cannot keep a player at the table. The word
// sent with 210085 is the number of seconds left, which goes into the text.
TEST_F(RequestClientTest, LeaveGameAnswersWhetherTheServerRefused) {
    std::string text;
    server_->SetReply(201125, {210085, PayloadBuilder(4).Word(0, 30).Bytes()});
    EXPECT_EQ(client_.RequestLeaveGame(text, kMe, kChair), 1);
    EXPECT_EQ(text, "系统已经为您分配了随机桌位，\r\n\r\n必须再等 30 秒钟才能离开。");
    server_->SetReply(201125, {210086, {}});
    EXPECT_EQ(client_.RequestLeaveGame(text, kMe, kChair), 1);
    server_->SetReply(201125, {10, {}});
    EXPECT_EQ(client_.RequestLeaveGame(text, kMe, kChair), 0);
    server_->SetReply(201125, {10, {}, 0, true});
    client_.shortTimeouts[201125] = 1;
    EXPECT_EQ(client_.RequestLeaveGame(text, kMe, kChair), 0);
}

TEST_F(RequestClientTest, SafeBoxRepliesAndTheirLimits) {
    std::string text;
    int32_t amount = 900;
    uint32_t code = 0;
    // Holding 500 with at least 200 to be kept leaves 500 - 200 = 300. That replaces the 900 the
    // caller asked for, so amount is an out parameter on this path as well.
    server_->SetReply(200042, {60092, PayloadBuilder(8).Word(0, 500).Word(4, 200).Bytes()});
    EXPECT_EQ(client_.RequestSafeBoxSave(text, &amount, &code), 0);
    EXPECT_EQ(amount, 300);
    EXPECT_EQ(text, "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出300两。(至少保留200两)");
    // Too short for its two words: the general text, the amount untouched.
    amount = 900;
    server_->SetReply(200042, {60092, PayloadBuilder(4).Word(0, 500).Bytes()});
    EXPECT_EQ(client_.RequestSafeBoxSave(text, &amount, &code), 0);
    EXPECT_EQ(amount, 900);
    EXPECT_EQ(text, "操作失败！");
    // The single word is a number of minutes for the text, and the server's code is handed out
    // next to it.
    server_->SetReply(200042, {60071, PayloadBuilder(4).Word(0, 15).Bytes()});
    client_.RequestSafeBoxSave(text, &amount, &code);
    EXPECT_EQ(text, "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 15 分钟才能转出。");
    EXPECT_EQ(code, 60071u);

    // The monthly limit comes as two 64-bit numbers, low word first: the amount already used, then
    // the limit. Here both are 1000, nothing is left, and the text for an exhausted month is
    // chosen.
    server_->SetReply(200041, {60095, PayloadBuilder(16).Word(0, 1000).Word(8, 1000).Bytes()});
    EXPECT_EQ(client_.RequestSafeBoxTake(text, 10, 1), 0);
    EXPECT_EQ(text, "系统限定每月划入游戏不能超过1000两，\r\n本月您已经超限，到下个月才能划银。");
    // Used is 1. The limit has its high word set to 1, which is 4294967296, so 4294967295 remain.
    // A limit read as 32 bits would come out as 0.
    server_->SetReply(200041, {60095, PayloadBuilder(16).Word(0, 1).Word(4, 0).Word(8, 0).Word(12, 1).Bytes()});
    client_.RequestSafeBoxTake(text, 10, 1);
    EXPECT_EQ(text, "系统限定每月划入游戏总额不能超过4294967296两，\r\n本月您最多还可以划入4294967295两。");
    // Twelve bytes hold one and a half of the two 64-bit numbers, so the general text is used
    // instead of a half-read limit.
    server_->SetReply(200041, {60095, PayloadBuilder(12).Bytes()});
    client_.RequestSafeBoxTake(text, 10, 1);
    EXPECT_EQ(text, "操作失败！");
    // The daily limit uses two 32-bit words in the same order: 300 - 100 leaves 200.
    server_->SetReply(200041, {60086, PayloadBuilder(8).Word(0, 100).Word(4, 300).Bytes()});
    client_.RequestSafeBoxTake(text, 10, 1);
    EXPECT_EQ(text, "系统限定每日划入【qomi】不能超过300两，\r\n今天您最多还可以划入200两。");
    // Words at the ends of their range: the differences are taken in 64 bits.
    server_->SetReply(200041, {60086, PayloadBuilder(8).Word(0, 0x80000000u).Word(4, 0x7FFFFFFF).Bytes()});
    client_.RequestSafeBoxTake(text, 10, 1);
    EXPECT_EQ(text, "系统限定每日划入【qomi】不能超过2147483647两，\r\n今天您最多还可以划入4294967295两。");
    // Used is -1 and the limit is the largest signed 64-bit number. The true difference is one
    // more than the type can hold, so it is held at 9223372036854775807.
    server_->SetReply(200041, {60095, PayloadBuilder(16).Word(0, 0xFFFFFFFFu).Word(4, 0xFFFFFFFFu).Word(8, 0xFFFFFFFFu)
                                          .Word(12, 0x7FFFFFFF).Bytes()});
    client_.RequestSafeBoxTake(text, 10, 1);
    EXPECT_EQ(text, "系统限定每月划入游戏总额不能超过9223372036854775807两，\r\n本月您最多还可以划入9223372036854775807两。");
    amount = 900;
    // 2147483647 - (-1) is 2147483648, one too many for the 32-bit amount, so the result stops at
    // 2147483647 instead of turning negative.
    server_->SetReply(200042, {60092, PayloadBuilder(8).Word(0, 0x7FFFFFFF).Word(4, 0xFFFFFFFFu).Bytes()});
    client_.RequestSafeBoxSave(text, &amount, &code);
    EXPECT_EQ(amount, 2147483647);
    server_->SetReply(200041, {10, {}});
    EXPECT_EQ(client_.RequestSafeBoxTake(text, 10, 1), 1);
    EXPECT_EQ(text, "银子已经成功划入您指定的游戏。");

    uint32_t balance[8] = {};
    // No answer was scripted for this id, so the values are the server's own. Checking the last of
    // the eight words shows that the whole balance was copied.
    EXPECT_EQ(client_.RequestSafeBoxQuery(text, balance), 1);
    EXPECT_EQ(balance[0], 1000u);
    EXPECT_EQ(balance[1], 2000u);
    EXPECT_EQ(balance[7], 7u);
    server_->SetReply(200040, {60087, {}});
    EXPECT_EQ(client_.RequestSafeBoxQuery(text, balance), 0);
    EXPECT_EQ(text, "服务器繁忙！");

    // Nothing goes out outside a safe-box room, nor a claim of an unknown kind.
    app_.safeBoxRoom = false;
    // One count covers all three calls: the two moves outside a safe-box room and the claim whose
    // kind, 2, is not among the known ones.
    size_t before = server_->Received().size();
    EXPECT_EQ(client_.RequestSafeBoxSave(text, &amount, &code), 0);
    EXPECT_EQ(client_.RequestSafeBoxTake(text, 1, 1), 0);
    int32_t result = 7;
    EXPECT_EQ(client_.ClaimSubsidy(text, 1, 2, &result), 0);
    EXPECT_EQ(server_->Received().size(), before);
}

// Both directions of a move meet the same refusals.
TEST_F(RequestClientTest, SafeBoxMovesInBothDirectionsShareTheirRefusals) {
    struct Case {
        uint32_t code;
        const char* text;
    };
    // The codes arrive without data, so the texts must come from the code alone. The first text
    // also names the game.
    const Case cases[] = {
        {60042, "系统禁止在【qomi】里存放银子。"},
        {229601, "正在玩的游戏不能划帐。"},
        {229600, "已经准备的游戏不能划帐。"},
    };
    for (const Case& c : cases) {
        std::string text;
        int32_t amount = 100;
        uint32_t code = 0;
        server_->SetReply(200042, {c.code, {}});
        EXPECT_EQ(client_.RequestSafeBoxSave(text, &amount, &code), 0);
        EXPECT_EQ(text, c.text) << "saving, " << c.code;
        server_->SetReply(200041, {c.code, {}});
        EXPECT_EQ(client_.RequestSafeBoxTake(text, 100, 1), 0);
        EXPECT_EQ(text, c.text) << "taking, " << c.code;
    }
}

TEST_F(RequestClientTest, TheSubsidyConfigurationIsZeroedWhateverTheAnswer) {
    std::string text;
    uint32_t record[31];
    // A pattern other than zero, laid down before each call, so that zero() can hold only if the
    // call itself cleared all 31 words.
    const auto fill = [&] { std::fill(std::begin(record), std::end(record), 0xEEEEEEEEu); };
    const auto zero = [&] { return std::all_of(std::begin(record), std::end(record), [](uint32_t w) { return w == 0; }); };
    fill();
    // The refusal carries a word with the value 3. It must not reach the record, so data is copied
    // on success alone.
    server_->SetReply(214010, {60087, PayloadBuilder(8).Word(0, 3).Bytes()});
    EXPECT_EQ(client_.RequestSubsidyConfig(text, 1, record), 0);
    EXPECT_TRUE(zero());
    fill();
    server_->SetReply(214010, {10, {}});
    EXPECT_EQ(client_.RequestSubsidyConfig(text, 1, record), 0);
    EXPECT_TRUE(zero());
    fill();
    // Eight bytes are two words: those are filled and the remaining 29 stay zero, so a short
    // answer is accepted. An empty one, as above, is a failure.
    server_->SetReply(214010, {10, PayloadBuilder(8).Word(0, 3).Word(4, 4).Bytes()});
    EXPECT_EQ(client_.RequestSubsidyConfig(text, 1, record), 1);
    EXPECT_EQ(record[0], 3u);
    EXPECT_EQ(record[1], 4u);
    EXPECT_EQ(record[2], 0u);
    EXPECT_EQ(record[30], 0u);
}

TEST_F(RequestClientTest, PulseSendsTheMeasuredReplyTimesAndResetsThem) {
    // Both requests are held back for 120 ms. The check below asks for just 100, which leaves room
    // for a coarse clock.
    server_->SetReply(201140, {10, {}, 120});
    client_.Request201140();
    client_.Request201140();
    EXPECT_EQ(client_.ReplyTimeCount(), 2u);
    // Must be read before the pulse, because sending it sets the statistics back to zero.
    uint32_t maximum = client_.ReplyTimeMax(), mean = client_.ReplyTimeTotal() / 2;
    EXPECT_GE(maximum, 100u);
    client_.RequestPulse();
    WireMessage m = Take(201020);
    // The mean goes to offset 4 and the maximum to offset 8, both in milliseconds.
    EXPECT_EQ(m.data, PayloadBuilder(16).Word(0, kMe).Word(4, mean).Word(8, maximum).Bytes());
    EXPECT_EQ(client_.ReplyTimeCount(), 0u);
    EXPECT_EQ(client_.ReplyTimeMax(), 0u);
}

TEST_F(RequestClientTest, PulseCapsTheReplyTimesAtOneMinute) {
    struct Case {
        std::vector<uint32_t> times;
        uint32_t mean, maximum;
    };
    // The cap is applied to the mean after it is formed. 70000 and 10000 give 80000 / 2 = 40000;
    // capping the single times first would give 35000. The maximum of that row is capped to 60000.
    // The last row lies just below the cap and passes unchanged.
    const Case cases[] = {
        {{70000, 10000}, 40000, 60000},
        {{130000, 130000}, 60000, 60000},
        {{60000}, 60000, 60000},
        {{59999, 1}, 30000, 59999},
    };
    for (const Case& c : cases) {
        // This relies on the pulse of the pass before having reset the counters, or the times of
        // earlier rows would enter this mean.
        for (uint32_t t : c.times) client_.RecordReplyTime(t);
        client_.RequestPulse();
        WireMessage m = Take(201020);
        EXPECT_EQ(m.data, PayloadBuilder(16).Word(0, kMe).Word(4, c.mean).Word(8, c.maximum).Bytes())
            << c.times.front();
    }
}

TEST_F(RequestClientTest, WaitRunsInSlicesWithoutDispatchingNotifications) {
    int slices = 0;
    client_.SetWaitHook([&] { ++slices; });
    server_->SetReply(201140, {10, {}, 400});
    // Pushed before the request, so the notification can arrive while the wait is running, which
    // is when it must be left alone.
    ASSERT_TRUE(server_->Push(211230, {}));
    std::string text;
    uint32_t code = 0;
    // Measured around the whole call, so the upper bound on the slices follows from the time that
    // really passed and not from the 400 ms planned.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client_.SendAndWait(text, 201140, nullptr, 0, code, nullptr, true), 1);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The reply takes 400 ms: the hook runs again and again, once a slice at
    // most (a loaded machine makes the slices longer, never shorter).
    EXPECT_GE(slices, 3);
    EXPECT_LE(slices, waited.count() / net::CGameRequestClient::kWaitSliceMs);
    // The notification waits for the message loop: nothing took it meanwhile.
    EXPECT_TRUE(app_.log.calls.empty());
    testsupport::PostedNotification n;
    // Proves that the notification was held and not lost: it can still be taken after the wait has
    // ended.
    ASSERT_TRUE(NextNotification(n, 10000));
    EXPECT_EQ(n.id, 211230u);
}

// The process's threads (their ids) as the kernel lists them.
std::set<std::string> ThreadsOfThisProcess() {
    std::set<std::string> threads;
    // Linux lists one directory per thread here, named by the thread's id. The ids are kept as
    // text because they are merely compared.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        threads.insert(task.path().filename().string());
    }
    return threads;
}

TEST_F(RequestClientTest, RequestsWaitedForShareOneKeptThread) {
    std::set<std::string> seen;
    // The hook runs during the wait, so the samples include a thread that exists just for waiting.
    // Collecting them in one set also keeps threads that have ended since.
    client_.SetWaitHook([&] {
        const std::set<std::string> now = ThreadsOfThisProcess();
        seen.insert(now.begin(), now.end());
    });
    server_->SetReply(201140, {10, {}, 100});
    std::string text;
    uint32_t code = 0;
    ASSERT_EQ(client_.SendAndWait(text, 201140, nullptr, 0, code, nullptr, true), 1);
    // A copy taken after the first wait. If a later wait started a thread, its id would join seen
    // and the two sets would differ.
    const std::set<std::string> firstWait = seen;
    // Later waits run on the thread the first one started: no thread is new.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(client_.SendAndWait(text, 201140, nullptr, 0, code, nullptr, true), 1);
    }
    EXPECT_EQ(seen, firstWait);
    // The hook refers to a local of this test, so it is taken off before that goes out of scope.
    client_.SetWaitHook(nullptr);
}

TEST_F(RequestClientTest, WaitDialogAnimatesWhileARequestWaits) {
    // The backend must be in place before the view is created, as the view's presents are counted
    // on it further down.
    platform::HeadlessDisplay& display = platform::HeadlessDisplay::Install();
    net::CGameCommThread relay;
    ASSERT_TRUE(relay.CreateThread());
    {
        // The view works on the relay's dialog, so the inner block ends its life before the relay
        // is stopped.
        shell::CommWaitDlgView view(relay.WaitDialog(), std::make_unique<RecordingGlyphSource>());
        ASSERT_TRUE(view.Create());
        relay.PostStatus("正在进入游戏", 0);
        // The status is handled on the relay's own thread, so visibility has to be polled for. The
        // limit is 4000 times 5 ms, about 20 seconds of sleep, and the loop ends as soon as the
        // dialog shows.
        for (int i = 0; i < 4000 && !relay.WaitDialogSnapshot().visible; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Brings the screen up to date first, so the present for the dialog's appearance is not
        // counted as a step of the bar.
        view.Repaint();
        int before = display.State(view.GetSafeHwnd())->presentCount;
        // The waiting thread is the one that repaints. Without the hook the bar would move on the
        // relay but nothing would be presented until the reply came.
        client_.SetWaitHook([&] { view.Repaint(); });
        // In 900 ms the bar can take four steps of 200 ms. Three are required, which allows for a
        // late start.
        server_->SetReply(201140, {10, {1}, 900});
        EXPECT_EQ(client_.Request201140(), 1);
        // The bar steps every 200 ms on the relay thread; each step reached the screen.
        EXPECT_GE(display.State(view.GetSafeHwnd())->presentCount - before, 3);
        // Removed while the view still exists, since the hook refers to it.
        client_.SetWaitHook(nullptr);
    }
    relay.Stop();
    platform::SetDisplayBackend(nullptr);
}

TEST_F(RequestClientTest, WholeFrameworkConversation) {
    std::string text;
    int major = 0, minor = 0;
    ASSERT_EQ(client_.RequestCheckVersion(text, &major, &minor), 1);
    // Without a scripted answer the server sends its own start data, 64 bytes beginning with 0x54.
    ASSERT_EQ(client_.RequestEnterGame(text), 1) << text;
    EXPECT_TRUE(app_.log.Has("OnEnterReplyStart:64"));
    EXPECT_EQ(app_.startData[0], 0x54);

    // The call comes from kOther at offset 0 and is meant for kMe at offset 16. It has an effect
    // only once DispatchNext has run it through the sink, which then also keeps it as the last
    // notification.
    ASSERT_TRUE(server_->Push(201200, PayloadBuilder(20).Word(0, kOther).Word(16, kMe).Bytes()));
    ASSERT_TRUE(DispatchNext());
    EXPECT_TRUE(app_.log.Has("PlaySound:SndAhoo"));
    EXPECT_EQ(sink_.GetLastNotify().id, 201200u);

    ASSERT_EQ(client_.RequestSendChat("你好"), 1);
    WireMessage chat = Take(201211);
    EXPECT_EQ(chat.data, Head(128).Text(16, kMachine).Text(48, "你好").Bytes());
    // The server's echo is the sender's line, ended by the server.
    testsupport::PostedNotification line;
    ASSERT_TRUE(NextNotification(line, 3000));
    EXPECT_EQ(line.id, 211200u);
    ASSERT_EQ(line.data.size(), 128u);
    // The echo has a different layout from the request: the text stands at offset 36 instead of
    // 48, and the line end was added by the server.
    EXPECT_STREQ(reinterpret_cast<const char*>(line.data.data()) + 36, "你好\r\n");

    uint32_t balance[8] = {};
    ASSERT_EQ(client_.RequestSafeBoxQuery(text, balance), 1);
    EXPECT_EQ(balance[1], 2000u);

    ASSERT_EQ(client_.RequestLeaveGame(text, kMe, kChair), 0);  // may leave
    client_.RequestQuitTable(kMe, kChair);
    // Quitting does not wait for an answer, so the test makes sure the message has arrived before
    // it closes the connection. Otherwise the list below could lack its last entry.
    Take(201120);
    client_.Disconnect();

    std::vector<uint32_t> order;
    // Received still lists messages that Take has already handed out, so this is the complete
    // order of the conversation. The server's pushes are not part of it.
    for (const WireMessage& m : server_->Received()) order.push_back(m.MessageId());
    EXPECT_EQ(order, (std::vector<uint32_t>{201001, 200110, 201211, 200040, 201125, 201120}));
}

TEST(ProxySettingsTest, ReadsTheHallSectionWithItsDefaults) {
    // The process id in the name keeps test runs at the same time from sharing a file.
    auto path = std::filesystem::temp_directory_path() / ("DizoViro." + std::to_string(getpid()) + ".ini");
    net::CGameRequestClient client;
    // The file exists but has no PROXY section, so the values below are the defaults. The
    // temporary stream closes at the end of the statement, which puts the text on disk before it
    // is loaded.
    std::ofstream(path) << "[OTHER]\nNeed=1\n";
    client.LoadProxySettings(path.string());
    EXPECT_EQ(client.GetProxySettings().need, 0);
    EXPECT_EQ(client.GetProxySettings().port, 1080);
    EXPECT_EQ(client.GetProxySettings().type, 3);
    // Opening the file again replaces its content. The same client then loads a second time, so
    // the new values must overwrite the defaults, and the host is cut from 40 to 31 characters.
    std::ofstream(path) << "[PROXY]\nNeed=1\nHost=" << Long(40) << "\nUser=me\npwd=secret\nPort=3128\nSock=4\n";
    client.LoadProxySettings(path.string());
    EXPECT_EQ(client.GetProxySettings().need, 1);
    EXPECT_EQ(client.GetProxyHost(), Long(31));
    EXPECT_EQ(client.GetProxySettings().user, "me");
    EXPECT_EQ(client.GetProxySettings().password, "secret");
    EXPECT_EQ(client.GetProxySettings().port, 3128);
    EXPECT_EQ(client.GetProxySettings().type, 4);
    std::filesystem::remove(path);
}

} // namespace
