// The claim window and the turn as the rules run them with two chairs: the
// window is closed as soon as it opens, so the chair that may claim a discard
// draws at once and its draw passes on the discard; a pass on the own turn
// (a concealed kong left alone) is answered and changes nothing; a flower
// taken as the wall's last tile is set aside without a replacement and the
// round is drawn; the exchange's clock allows for the client showing the
// deal first.

#include <gtest/gtest.h>

#include <algorithm>

#include "rules/HandFunctions.h"
#include "rules/TableRecords.h"
#include "localgame/DuoGameHost.h"
#include "localgame/ScriptedWall.h"
#include "localgame/TableProtocol.h"
#include "tests/table_server/TableRequests.h"
#include "tests/table_server/TableTestSupport.h"

namespace localgame {
namespace {

// Chair 0 (banker): the four 1s, 2, 3, 5 6 7, 8 8, east, south, west.
// Chair 1: 2 3 4 and honours; its 4 takes a 2 or a 5 for a chow.
ScriptedDeal KongAndChowDeal() {
    ScriptedDeal deal;
    deal.banker = {0, 9, 18, 27, 1, 2, 4, 5, 6, 7, 16, 108, 109, 110};
    deal.other = {10, 11, 12, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120};
    deal.front = {19, 121};
    return deal;
}

TEST(ClaimWindow, TheChairOfferedAClaimDrawsAtOnceAndItsDrawPassesOnTheDiscard) {
    HandClock clock;
    const GameOptions options = DealFromChair0(KongAndChowDeal());
    ASSERT_FALSE(options.wall.empty());
    DuoGameHost game(options, clock);
    StartWithoutChoices(game);
    if (HasFatalFailure()) return;

    // The banker throws a 5: chair 1 may chow it with its 3 4 (the pass comes with the offer).
    ASSERT_EQ(game.Handle(0, REQ_DISCARD, Discard(0, 4)).code, RSP_OK);
    ASSERT_EQ(game.GetPhase(), Phase::Claims);
    ASSERT_NE(game.Table().ClaimMaskOf(1) & rules::CLAIM_CHOW, 0);
    // The discarder has nothing to draw; the claimer draws without a pass and
    // before any time has passed.
    EXPECT_EQ(game.Handle(0, REQ_DRAW, Head(0, 96)).code, RSP_NO_TILE);
    const Answer drawn = game.Handle(1, REQ_DRAW, Head(1, 96));
    ASSERT_EQ(drawn.code, RSP_OK) << game.Log().back();
    EXPECT_EQ(WordAt(drawn.data, 1), 19);
    EXPECT_EQ(game.GetPhase(), Phase::Turn);
    EXPECT_EQ(game.ActingChair(), 1);
    EXPECT_EQ(game.DrawnTile(1), 19);
    ExpectTilesConserved(game.Table(), "after the draw on the offer");
    // The offer is gone with the draw: the chow is refused now.
    rules::ClaimContextRequest chow{};
    chow.head = {1002, 33, 12, 1};
    chow.context[0] = 0;
    chow.context[1] = 4;
    chow.context[2] = 11;
    chow.context[3] = 12;
    chow.context[4] = -1;
    EXPECT_EQ(game.Handle(1, REQ_CHOW_TILES, rules::EncodeRecord(chow)).code, RSP_REFUSED);
    EXPECT_EQ(game.Handle(1, REQ_DISCARD, Discard(1, 19)).code, RSP_OK);
}

TEST(ClaimWindow, APassOnTheOwnTurnIsAnsweredAndTheChairGoesOnToDiscard) {
    HandClock clock;
    DuoGameHost game(DealFromChair0(KongAndChowDeal()), clock);
    StartWithoutChoices(game);
    if (HasFatalFailure()) return;

    // The banker holds four 1s: it lets the concealed kong be.
    EXPECT_EQ(game.Handle(1, REQ_PASS, Head(1, 40)).code, RSP_REFUSED);  // not chair 1's turn
    EXPECT_EQ(game.Handle(0, REQ_PASS, Head(0, 40)).code, RSP_OK);
    EXPECT_EQ(game.GetPhase(), Phase::Turn);
    EXPECT_EQ(game.ActingChair(), 0);
    EXPECT_TRUE(game.TakeNotices().empty());
    ExpectTilesConserved(game.Table(), "after the pass");
    EXPECT_EQ(game.Handle(0, REQ_DISCARD, Discard(0, 108)).code, RSP_OK);
    // Chair 1 must draw now: there is nothing of its own turn to pass on.
    if (game.GetPhase() == Phase::Claims) {
        ASSERT_EQ(game.Handle(1, REQ_PASS, Head(1, 40)).code, RSP_OK);
    }
    EXPECT_EQ(game.Handle(1, REQ_PASS, Head(1, 40)).code, RSP_REFUSED);
}

// A concealed kong's replacement tile has a whole turn: the rules restart the
// turn with the kong, and the server's clock follows them. Declared a second
// before the turn's time runs out, the kong leaves the banker more than
// that second and three more, and the turn times out a whole turn (and the
// server's grace) later.
TEST(ClaimWindow, AConcealedKongsReplacementHasAWholeTurn) {
    HandClock clock;
    DuoGameHost game(DealFromChair0(KongAndChowDeal()), clock);
    StartWithoutChoices(game);
    if (HasFatalFailure()) return;
    const uint32_t turn = uint32_t(game.Table().GetDiscardSeconds()) * 1000;
    clock.Advance(turn - 1000);
    game.Tick();
    ASSERT_EQ(game.Handle(0, REQ_KONG_CONCEALED, Claim(0, 0, 27, {0, 9, 18})).code, RSP_OK) << game.Log().back();
    const auto timedOut = [&game] {
        return std::count(game.Log().begin(), game.Log().end(), std::string("chair 0 timed out"));
    };
    clock.Advance(1000 + 3000 + 1000);
    game.Tick();
    EXPECT_EQ(timedOut(), 0);
    EXPECT_FALSE(game.Table().DiscardTimedOut(0));
    clock.Advance(turn - 5000 + 3000 + 1000);
    game.Tick();
    EXPECT_EQ(timedOut(), 1);
}

// The banker holds seven of the eight flowers and lays them out first, each
// replaced from the tail; the front ends with the last flower. Both chairs
// then draw and throw the tile they took until someone takes that flower
// with the wall empty.
TEST(ClaimWindow, AFlowerTakenAsTheLastTileIsSetAsideWithoutAReplacementAndTheRoundIsDrawn) {
    ScriptedDeal deal;
    deal.banker = {136, 137, 138, 139, 140, 141, 142, 0, 9, 18, 27, 1, 10, 19};
    deal.other = {2, 11, 20, 29, 3, 12, 21, 30, 4, 13, 22, 31, 5};
    deal.tail = {14, 23, 32, 6, 15, 24, 33};
    for (TileId t : {7, 16, 25, 34, 8, 17, 26, 35}) deal.front.push_back(t);
    for (TileId t = 108; t < 136; ++t) deal.front.push_back(t);
    deal.front.push_back(28);
    // The one place left unnamed, the last the front reaches, holds the last flower.
    ASSERT_EQ(deal.front.size(), 37u);
    HandClock clock;
    const GameOptions options = DealFromChair0(deal);
    ASSERT_FALSE(options.wall.empty());
    DuoGameHost game(options, clock);
    StartWithoutChoices(game);
    if (HasFatalFailure()) return;

    auto held = [&](int chair) {
        std::vector<TileId> tiles;
        for (const rules::WallRecord& r : game.Table().Wall()) {
            if (r.owner == chair && r.state == rules::TILE_IN_HAND) tiles.push_back(r.tile);
        }
        return tiles;
    };
    Answer last;
    int steps = 0;
    while (game.GetPhase() != Phase::Ended && steps++ < 400) {
        const int chair = game.ActingChair();
        if (game.GetPhase() == Phase::Claims || game.MustDraw()) {
            ASSERT_EQ(game.Handle(chair, REQ_DRAW, Head(chair, 96)).code, RSP_OK) << game.Log().back();
            continue;
        }
        const std::vector<TileId> tiles = held(chair);
        const auto flower = std::find_if(tiles.begin(), tiles.end(), [](TileId t) { return t >= 136; });
        if (flower != tiles.end()) {
            last = game.Handle(chair, REQ_FLOWER, Flower(chair, *flower));
            ASSERT_EQ(last.code, RSP_OK) << game.Log().back();
            continue;
        }
        const TileId taken = game.DrawnTile(chair);
        const TileId tile = std::find(tiles.begin(), tiles.end(), taken) != tiles.end() ? taken : tiles.front();
        ASSERT_EQ(game.Handle(chair, REQ_DISCARD, Discard(chair, tile)).code, RSP_OK) << game.Log().back();
        if (game.GetPhase() != Phase::Ended) ExpectTilesConserved(game.Table(), "step " + std::to_string(steps));
    }
    ASSERT_EQ(game.GetPhase(), Phase::Ended);
    // The last flower's answer: accepted, no tile follows (word 1 = -1, no wall place).
    EXPECT_EQ(WordAt(last.data, 1), -1);
    EXPECT_EQ(WordAt(last.data, 2), -1);
    EXPECT_EQ(game.LastHandEndFlags(), 0x2);
    const std::vector<Notice> notices = game.TakeNotices();
    const auto flowerNotice = std::find_if(notices.rbegin(), notices.rend(), [](const Notice& n) {
        return n.id == NTF_FLOWER;
    });
    ASSERT_NE(flowerNotice, notices.rend());
    EXPECT_EQ(WordAt(flowerNotice->data, 4), 143);
    EXPECT_EQ(WordAt(flowerNotice->data, 5), -1);
    EXPECT_TRUE(std::any_of(notices.begin(), notices.end(), [](const Notice& n) { return n.id == NTF_ROUND_RESULT; }));
}

// A client starts the exchange clock of 15 seconds once it has shown the
// deal: the server acts for it only after that and its grace.
TEST(ClaimWindow, TheExchangeClockAllowsForTheDealBeingShown) {
    HandClock clock;
    DuoGameHost game(GameOptions{}, clock);
    game.Handle(0, REQ_START_GAME, Head(0, 32));
    game.Handle(1, REQ_START_GAME, Head(1, 32));
    game.Handle(0, REQ_DOUBLE_CHOICE, OneWord(0, 0));
    game.Handle(1, REQ_DOUBLE_CHOICE, OneWord(1, 0));
    ASSERT_EQ(game.GetPhase(), Phase::Exchange);
    // 15 seconds, 6 to show the deal and 3 of grace.
    clock.Advance(24000);
    game.Tick();
    EXPECT_EQ(game.GetPhase(), Phase::Exchange);
    EXPECT_FALSE(game.HasExchanged(0));
    clock.Advance(1);
    game.Tick();
    EXPECT_EQ(game.GetPhase(), Phase::Turn);
}

}  // namespace
}  // namespace localgame
