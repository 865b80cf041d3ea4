// Deals from a given wall through the rules' test-wall hook, played request
// by request as the two clients would: a known win on a discard with its
// records checked at their offsets, a round left to the table's time-outs
// that runs to a drawn round, and the hook keeping the deal in memory.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>

#include "rules/TableRecords.h"
#include "localgame/DuoGameHost.h"
#include "localgame/ScriptedWall.h"
#include "localgame/TableProtocol.h"
#include "tests/table_server/TableRequests.h"
#include "tests/table_server/TableTestSupport.h"

namespace localgame {
namespace {

using rules::TileId;

TEST(ScriptedGame, AWinOnADiscardFromAScriptedWall) {
    HandClock clock;
    const GameOptions options = ScriptedWinOptions();
    ASSERT_FALSE(options.wall.empty());
    DuoGameHost game(options, clock);

    ASSERT_EQ(game.Handle(0, REQ_START_GAME, Head(0, 32)).code, RSP_OK);
    ASSERT_EQ(game.Handle(1, REQ_START_GAME, Head(1, 32)).code, RSP_OK);
    std::vector<Notice> notices = game.TakeNotices();
    for (const Notice& n : notices) ExpectDocumentedSize(n);
    const Notice* start = Find(notices, 1, NTF_ROUND_START);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(WordAt(start->data, 0x2C / 4), 0);   // banker
    EXPECT_EQ(WordAt(start->data, 0x80 / 4), 50);  // wall break
    const Notice* info = Find(notices, 0, NTF_TABLE_INFO);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(WordAt(info->data, 0x12F4 / 4), 14);
    EXPECT_EQ(WordAt(info->data, 0x12F4 / 4 + 1), 13);
    std::vector<TileId> hand;
    for (size_t w = 0x12FC / 4; w < 0x12FC / 4 + 32 && WordAt(info->data, w) != -1; ++w) hand.push_back(WordAt(info->data, w));
    std::sort(hand.begin(), hand.end());
    EXPECT_EQ(hand, (std::vector<TileId>{0, 1, 2, 3, 4, 5, 6, 7, 9, 14, 18, 108, 113, 115}));
    EXPECT_EQ(WordAt(info->data, 0x38 / 4) & 0x2000, 0x2000);  // the doubling phase

    // Doubling: chair 0 doubles; both choices reach both chairs.
    EXPECT_EQ(game.Handle(0, REQ_DOUBLE_CHOICE, OneWord(0, 1)).code, RSP_OK);
    EXPECT_EQ(game.Handle(0, REQ_DOUBLE_CHOICE, OneWord(0, 0)).code, RSP_REFUSED);  // once only
    EXPECT_EQ(game.Handle(1, REQ_DOUBLE_CHOICE, OneWord(1, 0)).code, RSP_OK);
    notices = game.TakeNotices();
    std::vector<std::pair<int32_t, int32_t>> choices;
    for (const Notice& n : notices) {
        if (n.chair == 1 && n.id == NTF_DOUBLE_CHOSEN) choices.emplace_back(WordAt(n.data, 0), WordAt(n.data, 1));
    }
    EXPECT_EQ(choices, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 0}}));
    const Notice* deal = Find(notices, 1, NTF_EXCHANGE_DEAL);
    ASSERT_NE(deal, nullptr);
    EXPECT_EQ(WordAt(deal->data, 0), 14);
    EXPECT_EQ(WordAt(deal->data, 1), 13);
    EXPECT_EQ(WordAt(deal->data, 2 + 13), -1);  // chair 1's own hand has 13 places

    // No exchange; the last one opens the banker's discard.
    EXPECT_EQ(game.Handle(1, REQ_EXCHANGE, NoExchange(1)).code, RSP_OK);
    EXPECT_EQ(game.Handle(0, REQ_EXCHANGE, NoExchange(0)).code, RSP_OK);
    notices = game.TakeNotices();
    for (const Notice& n : notices) ExpectDocumentedSize(n);
    const Notice* last = Find(notices, 0, NTF_EXCHANGED);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(WordAt(last->data, 0), 0);
    EXPECT_EQ(WordAt(last->data, 25) & 0x100, 0x100);
    EXPECT_EQ(WordAt(last->data, 25) & 0x4000, 0);
    ExpectTilesConserved(game.Table(), "after the exchange");

    // Out of turn: chair 1 cannot discard, chair 0 cannot draw.
    EXPECT_EQ(game.Handle(1, REQ_DISCARD, Discard(1, 15)).code, RSP_REFUSED);
    EXPECT_EQ(game.Handle(0, REQ_DRAW, Head(0, 96)).code, RSP_NO_TILE);

    // The banker throws the 6: chair 1 is offered the win (and the chow).
    ASSERT_EQ(game.Handle(0, REQ_DISCARD, Discard(0, 14)).code, RSP_OK);
    notices = game.TakeNotices();
    const Notice* discarded = Find(notices, 1, NTF_DISCARDED);
    ASSERT_NE(discarded, nullptr);
    EXPECT_EQ(WordAt(discarded->data, 6), 0);
    EXPECT_EQ(WordAt(discarded->data, 26), 14);
    EXPECT_EQ(WordAt(discarded->data, 12) & 0x8, 0x8);
    EXPECT_GE(WordAt(discarded->data, 1), 1);  // chair 1's fans
    EXPECT_EQ(WordAt(discarded->data, 11), 0);   // nothing for the discarder
    // The discarder cannot claim its own tile; the claimer cannot pung a 6 it has one of.
    EXPECT_EQ(game.Handle(0, REQ_PUNG_FOLLOWUP, Claim(0, 0, 14, {5, 4})).code, RSP_REFUSED);
    EXPECT_EQ(game.Handle(1, REQ_PUNG_FOLLOWUP, Claim(1, 0, 14, {15, 16})).code, RSP_REFUSED);

    ASSERT_EQ(game.Handle(1, REQ_WIN, WinOn(1, 0, 14, 1)).code, RSP_OK);
    notices = game.TakeNotices();
    for (int chair = 0; chair < 2; ++chair) {
        const Notice* result = Find(notices, chair, NTF_ROUND_RESULT);
        ASSERT_NE(result, nullptr);
        ExpectDocumentedSize(*result);
        EXPECT_EQ(WordAt(result->data, 0), 0x1000000);   // won on a discard
        EXPECT_GT(WordAt(result->data, 0x204 / 4 + 1), 0);  // chair 1 won
        EXPECT_EQ(WordAt(result->data, 0x204 / 4), 0);
        EXPECT_EQ(WordAt(result->data, 0x214 / 4), 0);   // from chair 0's discard
        EXPECT_EQ(WordAt(result->data, 0x218 / 4), 1);
        EXPECT_EQ(WordAt(result->data, 0x21C / 4), 14);
        EXPECT_EQ(WordAt(result->data, 0x22C / 4), 1);
        EXPECT_EQ(WordAt(result->data, 580 / 4), 2);
        EXPECT_EQ(WordAt(result->data, 0x554 / 4), 2);   // chair 0 doubled the base
    }
    EXPECT_EQ(game.GetPhase(), Phase::Ended);
    EXPECT_EQ(game.LastWinner(), 1);
    // The log has the requests in the order played, the win with its context.
    const auto& log = game.Log();
    const auto discardLine = std::find(log.begin(), log.end(), "chair 0 request 222080: 10");
    const auto winLine = std::find(log.begin(), log.end(), "chair 1 request 229080 context 1: 10");
    EXPECT_NE(discardLine, log.end());
    EXPECT_NE(winLine, log.end());
    EXPECT_LT(discardLine, winLine);
    // The next round starts when both chairs start again; the winner deals.
    ASSERT_EQ(game.Handle(1, REQ_START_GAME, Head(1, 32)).code, RSP_OK);
    ASSERT_EQ(game.Handle(0, REQ_START_GAME, Head(0, 32)).code, RSP_OK);
    EXPECT_EQ(game.GetPhase(), Phase::Doubling);
    EXPECT_EQ(game.Table().GetBanker(), 1);
}

// The kongs a client declares on its own turn: concealed, and added to a
// pung, each with its replacement from the wall's tail (places 48 and 49
// after a break at 50).
// A flower dealt is a tile of the hand until play sets it aside: the player
// may exchange it, and the tile that comes for it is no flower.
TEST(ScriptedGame, ADealtFlowerMayBeExchanged) {
    GameOptions options = ScriptedWinOptions();
    ScriptedDeal deal;
    deal.banker = {0, 9, 18, 1, 2, 3, 4, 5, 6, 7, 108, 115, 14, 136};  // the last a flower
    deal.other = {110, 117, 124, 109, 116, 111, 118, 125, 112, 119, 126, 15, 16};
    options = DealFromChair0(deal);
    HandClock clock;
    DuoGameHost game(options, clock);
    StartToTheExchange(game);
    ASSERT_EQ(game.GetPhase(), Phase::Exchange);
    const Answer answer = game.Handle(0, REQ_EXCHANGE, ExchangeOf(0, {136}));
    ASSERT_EQ(answer.code, RSP_OK) << game.Log().back();
    EXPECT_NE(game.Table().GetTileState(136), rules::TILE_IN_HAND);
    ExpectTilesConserved(game.Table(), "after the exchange");
}

TEST(ScriptedGame, ConcealedAndAddedKongsTakeTheirReplacementsFromTheTail) {
    GameOptions options = ScriptedWinOptions();
    ScriptedDeal deal;
    deal.wallStart = 50;
    // Chair 0: the four 1s, two 2s, 4 5 6, 7 8 9, east, south.
    deal.banker = {0, 9, 18, 27, 1, 10, 3, 4, 5, 6, 7, 8, 108, 130};
    // Chair 1: a 2 and six pairs of honours.
    deal.other = {19, 109, 116, 110, 117, 111, 118, 112, 119, 113, 120, 114, 121};
    deal.front = {11, 12, 28};  // 3, 4 and the last 2
    deal.tail = {2, 13};        // 3 and 5
    options.wall = ScriptedWallText(deal);
    ASSERT_FALSE(options.wall.empty());
    HandClock clock;
    DuoGameHost game(options, clock);
    StartWithoutChoices(game);
    if (HasFatalFailure()) return;
    auto step = [&](int chair, uint32_t id, const std::vector<uint8_t>& payload) {
        const Answer answer = game.Handle(chair, id, payload);
        EXPECT_EQ(answer.code, RSP_OK) << id << ": " << game.Log().back();
        ExpectTilesConserved(game.Table(), "after " + std::to_string(id));
        return answer;
    };

    // A concealed kong of tiles the chair does not all hold is refused.
    EXPECT_EQ(game.Handle(0, REQ_KONG_CONCEALED, Claim(0, 0, 27, {0, 9, 19})).code, RSP_REFUSED);
    Answer kong = step(0, REQ_KONG_CONCEALED, Claim(0, 0, 27, {0, 9, 18}));
    EXPECT_EQ(WordAt(kong.data, 1), 2);   // the replacement
    EXPECT_EQ(WordAt(kong.data, 2), 48);  // from the tail's first place
    std::vector<Notice> notices = game.TakeNotices();
    const Notice* concealed = Find(notices, 1, NTF_KONG_CONCEALED);
    ASSERT_NE(concealed, nullptr);
    ExpectDocumentedSize(*concealed);
    EXPECT_EQ(WordAt(concealed->data, 3), 0);
    EXPECT_EQ(WordAt(concealed->data, 10), 2);
    EXPECT_EQ(WordAt(concealed->data, 11), 48);

    step(0, REQ_DISCARD, Discard(0, 2));
    step(1, REQ_DRAW, Head(1, 96));
    step(1, REQ_DISCARD, Discard(1, 19));
    step(0, REQ_PUNG, Claim(0, 1, 19, {1, 10}));  // the announcement changes nothing
    EXPECT_EQ(game.Table().Pungs(0).size(), 0u);
    step(0, REQ_PUNG_FOLLOWUP, Claim(0, 1, 19, {1, 10}));
    EXPECT_EQ(game.Table().Pungs(0).size(), 1u);
    step(0, REQ_DISCARD, Discard(0, 108));
    step(1, REQ_DRAW, Head(1, 96));
    step(1, REQ_DISCARD, Discard(1, 12));
    if (game.GetPhase() == Phase::Claims) step(0, REQ_PASS, Head(0, 40));  // the 4 could be chowed
    Answer drawn = step(0, REQ_DRAW, Head(0, 96));
    EXPECT_EQ(WordAt(drawn.data, 1), 28);

    std::vector<uint8_t> added = Claim(0, 0, 28, {1, 10, 19});
    added[36] = 2;  // the kind: added to a pung
    const Answer announced = step(0, REQ_KONG, added);
    EXPECT_EQ(announced.data.size(), 48u);
    kong = step(0, REQ_KONG_ADDED, added);
    EXPECT_EQ(WordAt(kong.data, 1), 13);
    EXPECT_EQ(WordAt(kong.data, 2), 49);
    notices = game.TakeNotices();
    const Notice* upgraded = Find(notices, 1, NTF_KONG_ADDED);
    ASSERT_NE(upgraded, nullptr);
    ExpectDocumentedSize(*upgraded);
    EXPECT_EQ(WordAt(upgraded->data, 5), 28);
    EXPECT_EQ(game.Table().AddedKongs(0).size(), 1u);
}

// A chair offered a win may double instead: it passes the discard, its
// doubling count rises, and the win stays barred until its next draw.
TEST(ScriptedGame, DoublingInsteadOfWinning) {
    HandClock clock;
    DuoGameHost game(ScriptedWinOptions(), clock);
    StartWithoutChoices(game);
    if (HasFatalFailure()) return;
    ASSERT_EQ(game.Handle(0, REQ_DISCARD, Discard(0, 14)).code, RSP_OK);
    game.TakeNotices();
    EXPECT_EQ(game.Handle(0, REQ_DOUBLE_INSTEAD, OneWord(0, 1)).code, RSP_REFUSED);  // nothing offered to chair 0
    const Answer doubled = game.Handle(1, REQ_DOUBLE_INSTEAD, OneWord(1, 1));
    ASSERT_EQ(doubled.code, RSP_OK);
    EXPECT_EQ(WordAt(doubled.data, 0), 1);
    const std::vector<Notice> notices = game.TakeNotices();
    for (int chair = 0; chair < 2; ++chair) {
        const Notice* notice = Find(notices, chair, NTF_DOUBLED);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(WordAt(notice->data, 0), 1);
        EXPECT_EQ(WordAt(notice->data, 1), 1);
    }
    EXPECT_EQ(game.Handle(1, REQ_WIN, WinOn(1, 0, 14, 1)).code, RSP_NO_WIN);
    EXPECT_EQ(game.Table().IsWinForbidden(1), 1);
    ASSERT_EQ(game.Handle(1, REQ_DRAW, Head(1, 96)).code, RSP_OK);
    EXPECT_EQ(game.Table().IsWinForbidden(1), 0);
}

// The banker throws the green dragon to wait on a 7: the declaration goes to
// both chairs before the discard, and from then on the chair throws only the
// tile it takes.
TEST(ScriptedGame, AReadyHandIsDeclaredWithItsDiscard) {
    GameOptions options = ScriptedWinOptions();
    ScriptedDeal deal;
    deal.wallStart = 50;
    deal.banker = {0, 9, 18, 1, 2, 3, 4, 5, 6, 7, 108, 115, 14, 113};
    deal.other = {110, 117, 124, 109, 116, 111, 118, 125, 112, 119, 126, 15, 16};
    deal.front = {22, 23};  // a 5 for chair 1, a 6 for chair 0
    options.wall = ScriptedWallText(deal);
    HandClock clock;
    DuoGameHost game(options, clock);
    StartWithoutChoices(game);
    if (HasFatalFailure()) return;
    EXPECT_EQ(game.Handle(0, REQ_READY_HAND, Discard(0, 0)).code, RSP_REFUSED);  // throwing a 1 leaves no ready hand
    ASSERT_EQ(game.Handle(0, REQ_READY_HAND, Discard(0, 113)).code, RSP_OK);
    std::vector<Notice> notices = game.TakeNotices();
    std::vector<uint32_t> order;
    for (const Notice& n : notices) {
        if (n.chair == 1) order.push_back(n.id);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{NTF_READY_DECLARED, NTF_READY_VOICE, NTF_DISCARDED}));
    const Notice* declared = Find(notices, 1, NTF_READY_DECLARED);
    ASSERT_NE(declared, nullptr);
    EXPECT_EQ(WordAt(declared->data, 0), 0);
    const int32_t count = WordAt(declared->data, 1);
    ASSERT_GE(count, 1);
    std::vector<int32_t> shapes;
    for (int32_t i = 0; i < count; ++i) shapes.push_back(WordAt(declared->data, 2 + i));
    EXPECT_NE(std::find(shapes.begin(), shapes.end(), 7), shapes.end());
    EXPECT_EQ(WordAt(Find(notices, 1, NTF_READY_VOICE)->data, 0), 0);
    EXPECT_EQ(game.Table().IsReadyHandDeclared(0), 1);

    ASSERT_EQ(game.Handle(1, REQ_DRAW, Head(1, 96)).code, RSP_OK);
    ASSERT_EQ(game.Handle(1, REQ_DISCARD, Discard(1, 110)).code, RSP_OK);
    ASSERT_EQ(game.Handle(0, REQ_DRAW, Head(0, 96)).code, RSP_OK);
    EXPECT_EQ(game.Handle(0, REQ_READY_DISCARD, Discard(0, 0)).code, RSP_REFUSED);
    EXPECT_EQ(game.Handle(0, REQ_DISCARD, Discard(0, 0)).code, RSP_REFUSED);
    EXPECT_EQ(game.Handle(0, REQ_READY_DISCARD, Discard(0, 23)).code, RSP_OK);
    ExpectTilesConserved(game.Table(), "after the ready hand's discard");
}

// The exchange costs the room's base silver times 0, 1, 3, 6 or 10 for one
// to five tiles, at the discount of the band the base silver falls in while
// the discounts are on. A divisor of 1000 makes the base silver 1000.
TEST(ScriptedGame, TheExchangeFeeFollowsTheDiscountBand) {
    const struct Case {
        bool discountOn;
        int band0[3];  // percent, lowest, highest base silver
        int band1[3];
        std::vector<TileId> tiles;
        int32_t fee;
    } cases[] = {
        {false, {50, 500, 1500}, {80, 0, 0}, {0, 9, 18}, 3000},
        {true, {50, 500, 1500}, {80, 0, 0}, {0, 9, 18}, 1500},
        {true, {50, 2000, 3000}, {80, 500, 1500}, {0, 9, 18}, 2400},
        {true, {50, 1000, 1000}, {80, 0, 0}, {0, 9, 18, 1, 2}, 5000},
        {true, {50, 500, 1500}, {80, 0, 0}, {0}, 0},
    };
    for (const Case& c : cases) {
        GameOptions options = ScriptedWinOptions();
        options.exchangeDiscount = c.discountOn;
        options.settings = {{"basedespoit", "12", 1000},
                            {"HuanPaiDiscount", "HuanPaiDiscount0", c.band0[0]},
                            {"HuanPaiDiscount", "HuanPaiStart0", c.band0[1]},
                            {"HuanPaiDiscount", "HuanPaiEnd0", c.band0[2]},
                            {"HuanPaiDiscount", "HuanPaiDiscount1", c.band1[0]},
                            {"HuanPaiDiscount", "HuanPaiStart1", c.band1[1]},
                            {"HuanPaiDiscount", "HuanPaiEnd1", c.band1[2]}};
        HandClock clock;
        DuoGameHost game(options, clock);
        StartToTheExchange(game);
        game.TakeNotices();
        rules::TileExchangePayload exchange{};
        exchange.head = {1001, 33, 12, 0};
        // One tile named twice, or one of the other chair's, changes nothing.
        exchange.count = 2;
        exchange.tiles[0] = exchange.tiles[1] = 0;
        EXPECT_EQ(game.Handle(0, REQ_EXCHANGE, rules::EncodeRecord(exchange)).code, RSP_REFUSED);
        exchange.tiles[1] = 110;
        EXPECT_EQ(game.Handle(0, REQ_EXCHANGE, rules::EncodeRecord(exchange)).code, RSP_REFUSED);
        exchange.count = int32_t(c.tiles.size());
        std::copy(c.tiles.begin(), c.tiles.end(), exchange.tiles);
        const Answer answer = game.Handle(0, REQ_EXCHANGE, rules::EncodeRecord(exchange));
        ASSERT_EQ(answer.code, RSP_OK);
        const std::vector<Notice> notices = game.TakeNotices();
        const Notice* own = Find(notices, 0, NTF_EXCHANGED);
        ASSERT_NE(own, nullptr);
        ExpectDocumentedSize(*own);
        EXPECT_EQ(WordAt(own->data, 2), c.fee) << c.tiles.size() << " tiles, discounts " << c.discountOn;
        // The tiles given back are held no more; the new ones are.
        EXPECT_EQ(WordAt(own->data, 1), int32_t(c.tiles.size()));
        for (size_t i = 0; i < c.tiles.size(); ++i) {
            EXPECT_EQ(WordAt(own->data, 5 + i), c.tiles[i]);
            EXPECT_NE(game.Table().GetTileOwner(c.tiles[i]), 0);
            EXPECT_EQ(game.Table().GetTileOwner(WordAt(own->data, 10 + i)), 0);
        }
        ExpectTilesConserved(game.Table(), "after the exchange");
        // The other chair learns the count, not the tiles.
        const Notice* seen = Find(notices, 1, NTF_EXCHANGED);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(WordAt(seen->data, 5), -1);
        EXPECT_EQ(WordAt(seen->data, 10), -1);
    }
}

// Nobody answers, and the server sleeps until the time-out it is told of:
// in every phase the table's clock reaches, a millisecond less acts for no
// one and the time told acts, until the round has ended and nothing is due.
TEST(ScriptedGame, TheNextTimeOutIsTheMillisecondTheTableClockActs) {
    HandClock clock;
    GameOptions options;
    options.seed = 11;
    DuoGameHost game(options, clock);
    EXPECT_FALSE(game.NextTimeOutMs()) << "nothing is due before the start";
    ASSERT_EQ(game.Handle(0, REQ_START_GAME, Head(0, 32)).code, RSP_OK);
    ASSERT_EQ(game.Handle(1, REQ_START_GAME, Head(1, 32)).code, RSP_OK);
    game.TakeNotices();
    std::set<Phase> phases;
    for (int step = 0; step < 400 && game.RoundsEnded() == 0; ++step) {
        const std::optional<uint32_t> due = game.NextTimeOutMs();
        const std::string at = "step " + std::to_string(step) + ", phase " + std::to_string(int(game.GetPhase()));
        ASSERT_TRUE(due) << at;
        ASSERT_GT(*due, 0u) << at;
        phases.insert(game.GetPhase());
        // What the table's clock acting changes: a pass on a claim tells no one.
        const auto state = [&game] {
            return std::make_tuple(game.GetPhase(), game.ActingChair(), game.MustDraw(), game.TakeNotices().size());
        };
        const auto before = state();
        clock.Advance(*due - 1);
        game.Tick();
        EXPECT_EQ(state(), before) << at << ": acted a millisecond early";
        EXPECT_EQ(game.NextTimeOutMs(), 1u) << at;
        clock.Advance(1);
        game.Tick();
        EXPECT_NE(state(), before) << at << ": did not act when due";
        if (HasFailure()) return;
    }
    EXPECT_EQ(game.RoundsEnded(), 1);
    EXPECT_FALSE(game.NextTimeOutMs()) << "nothing is due after the round";
    EXPECT_EQ(phases, (std::set<Phase>{Phase::Doubling, Phase::Exchange, Phase::Turn, Phase::Claims}));
}

// Nobody answers: the table's clock runs the round, drawing and throwing
// for the chair whose time is up, until the wall ends in a drawn round.
TEST(ScriptedGame, TimeOutsOnTheTableClockPlayToADrawnRound) {
    HandClock clock;
    GameOptions options;
    options.seed = 5;
    DuoGameHost game(options, clock);
    ASSERT_EQ(game.Handle(0, REQ_START_GAME, Head(0, 32)).code, RSP_OK);
    ASSERT_EQ(game.Handle(1, REQ_START_GAME, Head(1, 32)).code, RSP_OK);
    // 15 seconds to choose (the settings' default), 6 for the start being
    // shown and 3 of grace.
    clock.Advance(24000);
    game.Tick();
    EXPECT_EQ(game.GetPhase(), Phase::Doubling);
    clock.Advance(1);
    game.Tick();
    EXPECT_EQ(game.GetPhase(), Phase::Exchange);
    game.TakeNotices();
    for (int tick = 0; tick < 400 && game.RoundsEnded() == 0; ++tick) {
        clock.Advance(18001);
        game.Tick();
        std::vector<Notice> notices = game.TakeNotices();
        for (const Notice& n : notices) {
            ExpectDocumentedSize(n);
            // A drawn tile is shown to its drawer only.
            if (n.id == NTF_DRAWN && n.chair != WordAt(n.data, 0)) {
                EXPECT_EQ(WordAt(n.data, 1), -1);
            }
        }
        if (game.RoundsEnded() == 0) ExpectTilesConserved(game.Table(), "tick " + std::to_string(tick));
        if (const Notice* result = Find(notices, 0, NTF_ROUND_RESULT)) {
            EXPECT_EQ(WordAt(result->data, 0), 0x2);       // drawn
            EXPECT_EQ(WordAt(result->data, 0x22C / 4), 0);  // no winner
        }
        if (HasFailure()) return;
    }
    EXPECT_EQ(game.RoundsEnded(), 1);
    EXPECT_EQ(game.LastHandEndFlags(), 0x2);
    EXPECT_NE(std::find_if(game.Log().begin(), game.Log().end(),
                           [](const std::string& line) { return line.find("timed out") != std::string::npos; }),
              game.Log().end());
}

// The level request is answered with the level notification of the user it
// names, from the server's own records: the experience a client claims to
// have gained is not taken. A player's ask about itself is the table's: the
// other seated chair's record follows, so that both boards show their players.
TEST(ScriptedGame, TheLevelRequestIsAnsweredFromTheServersRecords) {
    HandClock clock;
    DuoGameHost game(GameOptions{}, clock);
    rules::LevelInfoRequest request{};
    request.head = {1001, 33, 12, 1};  // asks about chair 0's user
    request.values[0] = 100000;        // "experience gained"
    EXPECT_EQ(game.Handle(1, REQ_LEVEL_INFO, rules::EncodeRecord(request)).code, RSP_OK);
    request.head.userId = 0;  // 0: the own user
    EXPECT_EQ(game.Handle(1, REQ_LEVEL_INFO, rules::EncodeRecord(request)).code, RSP_OK);
    request.head.userId = 1002;  // the own user named
    EXPECT_EQ(game.Handle(1, REQ_LEVEL_INFO, rules::EncodeRecord(request)).code, RSP_OK);
    const std::vector<Notice> notices = game.TakeNotices();
    ASSERT_EQ(notices.size(), 5u);
    for (const Notice& n : notices) {
        EXPECT_EQ(n.chair, 1);
        EXPECT_EQ(n.id, NTF_LEVEL);
        ExpectDocumentedSize(n);
        EXPECT_EQ(WordAt(n.data, 8), 0);  // no experience
    }
    const int chairs[] = {0, 1, 0, 1, 0};
    for (size_t i = 0; i < notices.size(); ++i) {
        EXPECT_EQ(WordAt(notices[i].data, 3), chairs[i]) << i;
        EXPECT_EQ(WordAt(notices[i].data, 0), 1001 + chairs[i]) << i;
    }
    std::vector<uint8_t> cut = rules::EncodeRecord(request);
    cut.resize(60);
    EXPECT_EQ(game.Handle(1, REQ_LEVEL_INFO, cut).code, RSP_REFUSED);
    EXPECT_TRUE(game.TakeNotices().empty());
}

// Without a given wall the hook records the deal in the server's memory
// store, and nothing is written to a file.
TEST(ScriptedGame, TheTestWallHookKeepsTheDealInMemory) {
    const std::filesystem::path here = std::filesystem::current_path();
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    ASSERT_FALSE(std::filesystem::exists(here / "test.ini"));
    HandClock clock;
    DuoGameHost game(GameOptions{}, clock);
    game.Handle(0, REQ_START_GAME, Head(0, 32));
    game.Handle(1, REQ_START_GAME, Head(1, 32));
    ASSERT_EQ(game.GetPhase(), Phase::Doubling);
    std::string expected;
    for (const rules::WallRecord& r : game.Table().Wall()) expected += std::to_string(r.tile) + "|";
    EXPECT_EQ(game.TestFile().GetString("Card", "Total"), expected);
    EXPECT_FALSE(std::filesystem::exists(here / "test.ini"));
    EXPECT_FALSE(std::filesystem::exists(program / "test.ini"));
}

TEST(ScriptedGame, AWallThatIsNotTheGamesTilesIsRefused) {
    GameOptions options = ScriptedWinOptions();
    options.wall.replace(0, options.wall.find('|'), "0");  // tile 0 twice, one tile missing
    HandClock clock;
    DuoGameHost game(options, clock);
    game.Handle(0, REQ_START_GAME, Head(0, 32));
    game.Handle(1, REQ_START_GAME, Head(1, 32));
    ASSERT_EQ(game.GetPhase(), Phase::Doubling);
    ExpectTilesConserved(game.Table(), "refused wall");
    EXPECT_NE(std::find_if(game.Log().begin(), game.Log().end(),
                           [](const std::string& line) { return line.find("test wall refused") != std::string::npos; }),
              game.Log().end());

    ScriptedDeal twice;
    twice.banker = {5, 5};
    EXPECT_EQ(ScriptedWallText(twice), "");
    ScriptedDeal foreign;
    foreign.banker = {40};  // a tile of a suit the game does not use
    EXPECT_EQ(ScriptedWallText(foreign), "");
}

}  // namespace
}  // namespace localgame
