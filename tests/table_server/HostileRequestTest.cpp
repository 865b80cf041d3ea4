// The table server on loopback behind the landed request client, the client
// in chair 1 and the bot in chair 0: requests that are too short, name
// another chair, come out of turn or name tiles the chair does not hold get
// their refusal code and a log line, and the game goes on; a flood is
// answered in order without the server keeping it; the table's clock acts
// for a client that stays silent.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "rules/TableRecords.h"
#include "localgame/TableProtocol.h"
#include "localgame/TableServer.h"
#include "tests/table_server/TableServerFixture.h"

namespace localgame {
namespace {

using rules::TileId;

constexpr int kOwn = 1;
constexpr int kBot = 0;

class HostileRequestTest : public TableServerFixture {
protected:
    GameOptions Options() override {
        GameOptions options;
        options.seed = 11;
        options.firstBanker = kOwn;
        options.userIds = {502, int32_t(app_.myUserId)};
        return options;
    }

    std::vector<uint8_t> Head(int chair, size_t size) const {
        std::vector<uint8_t> payload =
            rules::EncodeRecord(rules::RequestHead{int32_t(app_.myUserId), int32_t(app_.roomId), int32_t(app_.tableNo), chair});
        payload.resize(size, 0);
        return payload;
    }
    std::vector<uint8_t> Discard(int chair, TileId tile, int32_t count = 1) const {
        // The tile count at +100, the tile at +104.
        std::vector<uint8_t> payload = Head(chair, 100);
        const std::vector<uint8_t> words = rules::EncodeRecord(WordRecord<2>{{count, tile}});
        payload.insert(payload.end(), words.begin(), words.end());
        return payload;
    }
    // Sends through the landed client; the reply code of a waited request.
    uint32_t Send(uint32_t id, const std::vector<uint8_t>& payload, bool wait = true) {
        std::string text;
        uint32_t code = 0;
        std::vector<uint8_t> reply;
        client_.SendAndWait(text, id, payload.data(), int32_t(payload.size()), code, &reply, wait);
        return code;
    }
    std::string LastLogLine() const {
        const auto log = table_->Log();
        return log.empty() ? std::string() : log.back();
    }
    // Start, no doubling, no exchange: the client is the banker and must discard.
    void PlayToTheOwnDiscard() {
        Send(REQ_START_GAME, Head(kOwn, 32), false);
        ASSERT_EQ(Send(REQ_DOUBLE_CHOICE, Head(kOwn, 20)), RSP_OK);
        ASSERT_EQ(Send(REQ_EXCHANGE, Head(kOwn, 52)), RSP_OK);
        ASSERT_EQ(table_->WithGame([](DuoGameHost& g) { return g.GetPhase(); }), Phase::Turn);
        ASSERT_EQ(table_->WithGame([](DuoGameHost& g) { return g.ActingChair(); }), kOwn);
    }
    // A tile the chair holds that is no flower.
    TileId HeldTile(int chair) {
        return table_->WithGame([&](DuoGameHost& g) {
            for (const rules::WallRecord& r : g.Table().Wall()) {
                if (r.owner == chair && r.state == rules::TILE_IN_HAND && !g.Table().IsFlowerTileAt(r.tile)) return r.tile;
            }
            return rules::TILE_NONE;
        });
    }
    // Waits for a notification with the id, skipping others.
    bool WaitFor(uint32_t id, testsupport::PostedNotification& out, int timeoutMs = 20000) {
        for (int waited = 0; waited < timeoutMs; waited += 5) {
            if (NextNotification(out, 5) && out.id == id) return true;
        }
        return false;
    }

};

TEST_F(HostileRequestTest, EachHostileRequestIsRefusedAndTheGameGoesOn) {
    PlayToTheOwnDiscard();
    if (HasFatalFailure()) return;
    const TileId own = HeldTile(kOwn);
    const TileId bots = HeldTile(kBot);
    ASSERT_NE(own, rules::TILE_NONE);
    ASSERT_NE(bots, rules::TILE_NONE);

    std::vector<uint8_t> shortDiscard = Discard(kOwn, own);
    shortDiscard.resize(50);
    std::vector<uint8_t> nineTiles = Head(kOwn, 52);
    nineTiles[16] = 9;
    const struct Case {
        const char* what;
        uint32_t id;
        std::vector<uint8_t> payload;
        uint32_t code;
        const char* logged;
    } cases[] = {
        {"a discard too short for its tile", REQ_DISCARD, shortDiscard, RSP_REFUSED, "request too short"},
        {"a head cut short", REQ_DISCARD, Head(kOwn, 12), RSP_REFUSED, "request too short"},
        {"a discard for the bot's chair", REQ_DISCARD, Discard(kBot, bots), RSP_REFUSED, "is not the sender's"},
        {"a discard of the bot's tile", REQ_DISCARD, Discard(kOwn, bots), RSP_REFUSED, "not held"},
        {"a discard of no tile of the game", REQ_DISCARD, Discard(kOwn, 100000), RSP_REFUSED, "not held"},
        {"two tiles at once", REQ_DISCARD, Discard(kOwn, own, 2), RSP_REFUSED, "tile count 2"},
        {"a draw out of turn", REQ_DRAW, Head(kOwn, 96), RSP_NO_TILE, "not the chair's draw"},
        {"a flower that is none", REQ_FLOWER, [&] { auto p = Head(kOwn, 44); p[16] = uint8_t(own); return p; }(),
         RSP_NO_TILE, "cannot be laid out"},
        {"a pung with no discard", REQ_PUNG_FOLLOWUP, Head(kOwn, 64), RSP_REFUSED, "no discard to claim"},
        {"a win on nothing", REQ_WIN, Head(kOwn, 48), RSP_NO_WIN, "no win now"},
        {"a second exchange", REQ_EXCHANGE, Head(kOwn, 52), RSP_REFUSED, "not the exchange phase"},
        {"an exchange of nine tiles", REQ_EXCHANGE, nineTiles, RSP_REFUSED, "exchange count 9"},
        {"a doubling after its phase", REQ_DOUBLE_CHOICE, Head(kOwn, 20), RSP_REFUSED, "not the doubling phase"},
        {"a start while a round is on", REQ_START_CHECK, Head(kOwn, 32), RSP_REFUSED, "a round is on"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Send(c.id, c.payload), c.code) << c.what;
        EXPECT_NE(LastLogLine().find(c.logged), std::string::npos) << c.what << ": " << LastLogLine();
    }
    // A table message claiming more data than it carries is dropped (it
    // wants no answer; the waited request after it shows it was read).
    std::vector<uint8_t> message = rules::EncodeRecord(WordRecord<6>{{33, 501, 19840329, 0, 1000, 1}});
    Send(REQ_TABLE_MESSAGE, message, false);
    Send(REQ_START_CHECK, Head(kOwn, 32));
    const auto log = table_->Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(log[log.size() - 2].find("data length 1000"), std::string::npos) << log[log.size() - 2];

    // Nothing changed: the client still discards, and the bot answers it.
    DrainNotifications();
    ASSERT_EQ(Send(REQ_DISCARD, Discard(kOwn, own)), RSP_OK);
    testsupport::PostedNotification discarded;
    ASSERT_TRUE(WaitFor(NTF_DISCARDED, discarded));
    EXPECT_EQ(WordAt(discarded.data, 6), kOwn);
    EXPECT_EQ(WordAt(discarded.data, 26), own);
    table_->WithGame([](DuoGameHost& g) { ExpectTilesConserved(g.Table(), "after the hostile requests"); });
}

TEST_F(HostileRequestTest, AFloodIsAnsweredInOrderAndNotKept) {
    constexpr int kFlood = 400;
    for (int i = 0; i < kFlood; ++i) {
        Send(REQ_TABLE_MESSAGE, rules::EncodeRecord(WordRecord<6>{{33, 501, 19840329, 0, 4, i}}), false);
    }
    EXPECT_EQ(Send(REQ_START_CHECK, Head(kOwn, 32)), RSP_OK);
    for (int i = 0; i < kFlood; ++i) {
        testsupport::PostedNotification echo;
        ASSERT_TRUE(WaitFor(NTF_TABLE_MESSAGE, echo)) << i;
        ASSERT_EQ(echo.data.size(), 24u);
        EXPECT_EQ(WordAt(echo.data, 1), int32_t(app_.myUserId));
        EXPECT_EQ(WordAt(echo.data, 2), 19840329);
        ASSERT_EQ(WordAt(echo.data, 5), i);
    }
    // The game answered them: the wire server kept none of them.
    EXPECT_LT(server_->Received().size(), 10u);
    EXPECT_LE(table_->Log().size(), DuoGameHost::kLogLines);
}

TEST_F(HostileRequestTest, TheTableClockActsForASilentClient) {
    PlayToTheOwnDiscard();
    if (HasFatalFailure()) return;
    DrainNotifications();
    // 15 seconds to discard (the settings' default) and 3 of grace.
    clock_.Advance(18001);
    table_->ClockMoved();
    testsupport::PostedNotification discarded;
    ASSERT_TRUE(WaitFor(NTF_DISCARDED, discarded));
    EXPECT_EQ(WordAt(discarded.data, 6), kOwn);
    const auto log = table_->Log();
    EXPECT_NE(std::find_if(log.begin(), log.end(), [](const std::string& l) { return l == "chair 1 timed out"; }), log.end());
}

// Each round the table ends counts on the ten-round board and for the
// lottery: the client is sent its own big-winner record with one round more
// and the lottery's draws to be had, one once the fifth round is played.
TEST_F(HostileRequestTest, EachRoundEndedCountsOnTheTenRoundBoardAndForTheLottery) {
    ActivityServerModel activities;
    activities.SetBigWinners({}, {6, 140000, 12, 1});
    activities.SetLottery({0, 0, 10, 5, 0, 4, 0});
    table_->SetActivities(&activities);
    // The table lets go of the model before it goes, however the test ends.
    const std::unique_ptr<TableServer, void (*)(TableServer*)> release(table_.get(),
                                                                      [](TableServer* t) { t->SetActivities(nullptr); });
    PlayToTheOwnDiscard();
    if (HasFatalFailure()) return;
    DrainNotifications();
    Send(REQ_LEAVE_GAME, Head(kOwn, 16), false);  // the hand ends drawn
    testsupport::PostedNotification rows;
    ASSERT_TRUE(WaitFor(BIG_WINNER_ROWS, rows));
    EXPECT_EQ(WordAt(rows.data, 3), 13);  // the rounds played (at +12)
    EXPECT_EQ(WordAt(rows.data, 4), 1);   // the draws used, as they were
    testsupport::PostedNotification chances;
    ASSERT_TRUE(WaitFor(LOTTERY_CHANCES, chances));
    EXPECT_EQ(WordAt(chances.data, 0), 1);
    EXPECT_EQ(activities.Lottery().roundsPlayed, 5);
}

// The enter request seats the client in the chair it names (the bot takes
// the other) and asks for quick drawing, which the round start carries.
TEST_F(HostileRequestTest, TheEnterRequestSeatsTheClientAndAsksForQuickDrawing) {
    std::vector<uint8_t> enter(108, 0);
    enter[20] = kBot;  // chair 0
    enter[72] = 1;
    EXPECT_EQ(Send(200110, enter), 210200u);  // answered by the framework
    EXPECT_EQ(table_->ClientChair(), kBot);
    Send(REQ_START_GAME, Head(kBot, 32), false);
    testsupport::PostedNotification start, info;
    ASSERT_TRUE(WaitFor(NTF_ROUND_START, start));
    EXPECT_EQ(WordAt(start.data, 0x6C / 4), 1);
    ASSERT_TRUE(WaitFor(NTF_TABLE_INFO, info));
    // The record is chair 0's: its own hand lists chair 0's tiles.
    const int32_t count = WordAt(info.data, 0x12F4 / 4);
    EXPECT_GE(count, 13);
    EXPECT_NE(WordAt(info.data, 0x12FC / 4 + count - 1), -1);
    EXPECT_EQ(WordAt(info.data, 0x12FC / 4 + count), -1);
    EXPECT_EQ(Send(REQ_DOUBLE_CHOICE, Head(kOwn, 20)), RSP_REFUSED);  // chair 1 is the bot's now
}

// A peer that sends fragment after fragment of a message it never ends is
// cut off once the message passes its bound: the server stops reading, so
// the sender stalls long before all of it is out.
TEST(WireBounds, AMessageThatNeverEndsIsCutOff) {
    const localgame::Key key{};
    localgame::GameServer server(key);
    server.StartServing();
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(server.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const uint8_t greeting[] = {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'};
    ASSERT_EQ(send(fd, greeting, sizeof greeting, MSG_NOSIGNAL), ssize_t(sizeof greeting));

    localgame::WireMessage endless;
    endless.serial = 1;
    endless.header[1] = REQ_TABLE_MESSAGE;
    endless.data.assign(24u << 20, 7);
    localgame::SendOptions plain;
    plain.cipherFlags = 0;
    std::vector<std::vector<uint8_t>> packets = localgame::GameServer(key).Encode(endless, plain);
    packets.pop_back();  // never the last fragment
    size_t sent = 0;
    for (const auto& packet : packets) {
        size_t at = 0;
        while (at < packet.size()) {
            pollfd writable{fd, POLLOUT, 0};
            if (poll(&writable, 1, 1000) != 1) break;
            const ssize_t n = send(fd, packet.data() + at, packet.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0) break;
            at += size_t(n);
        }
        if (at < packet.size()) break;
        sent += packet.size();
    }
    EXPECT_LT(sent, size_t(16) << 20);  // the bound, and what the socket buffers take
    close(fd);
    server.StopServing();
}

}  // namespace
}  // namespace localgame
