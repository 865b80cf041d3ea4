// Win choice, several winners, claim windows and payments on hands laid out
// directly (no deal).
#include <gtest/gtest.h>

#include <functional>

#include "rules/HandFunctions.h"
#include "rules/MahjongTable.h"
#include "tests/rules/RulesTestSupport.h"

namespace rules {
namespace {

// A table whose hands are given out directly instead of dealt. Give places tiles with a chair,
// Discard then opens the claims, and CountFans takes its score from a function the test sets, so
// the choice between wins can be steered.
class HandTable : public CMahjongTable {
public:
    HandTable(int chairs, uint32_t flags, int32_t winRules = static_cast<int32_t>(DUO_WIN_RULES))
        : CMahjongTable(1, 1, 1, chairs, flags, 0, Values(winRules), StandardTileCallbacks()) {
        std::vector<int32_t> tiles;
        // Ids 0 to 35 and 108 to 143 make up the 72 tiles of the two-player set, one wall place
        // each.
        for (TileId t = 0; t < 144; ++t)
            if (t < 36 || t >= 108) tiles.push_back(t);
        FillWall(tiles);
    }
    // Static because it runs while the base class is still being constructed, before the object's
    // own members exist.
    static MahjongRuleValues Values(int32_t winRules) {
        MahjongRuleValues v;
        v.winRuleWord = winRules;
        return v;
    }
    void Give(int chair, std::initializer_list<TileId> tiles) {
        for (TileId t : tiles) GiveTileToChair(*RecordOf(t), chair);
    }
    // The base call is made for the marks it leaves in detail, and its score is dropped. With no
    // scoring function set the result is 0, which EvaluateWin then gives back even for a complete
    // hand.
    int CountFans(int chair, TileId tile, WinDetail& detail, uint32_t context) override {
        CMahjongTable::CountFans(chair, tile, detail, context);
        return scoring ? scoring(detail) : 0;
    }
    std::function<int(const WinDetail&)> scoring;
    using CMahjongTable::banker;
    using CMahjongTable::pungClaims;
    using CMahjongTable::winnerCount;
    using CMahjongTable::firstWinner;
    using CMahjongTable::winScore;
};

// Unused places hold -1, and passing -1 as the tile gives a wholly empty list.
std::vector<TileId> DiscardOf(TileId tile) {
    std::vector<TileId> list(DISCARD_LIST_TILES, -1);
    list[0] = tile;
    return list;
}

std::vector<int32_t> WinRequest(int chair, int source, TileId tile, int32_t context) {
    std::vector<int32_t> r(10, 0);
    r[REQ_CHAIR] = chair;
    r[REQ_SOURCE] = source;
    r[REQ_TILE] = tile;
    r[REQ_WIN_CONTEXT] = context;
    return r;
}

class ThreeChairs : public ::testing::TestWithParam<uint32_t> {
protected:
    // Scoring and hands are set before the discard, because the tests read the claim masks
    // straight after it.
    void SetUp() override {
        table.SetEnvironment(env.Environment());
        table.scoring = [](const WinDetail&) { return 5; };
        // Chairs 1 and 2 both wait on a 1; chair 0 throws it.
        table.Give(1, {9, 1, 10, 19, 2, 11, 20, 108, 115, 122, 109, 116, 123});
        // Tile 18 is a lone 1 beside threes of 4, 5 and two honours, so a thrown 1 makes the pair.
        // Chair 1 waits the same way with tile 9.
        table.Give(2, {18, 3, 12, 21, 4, 13, 22, 110, 117, 124, 111, 118, 125});
        table.Give(0, {0, 5, 6});
        table.Discard(0, DiscardOf(0).data());
    }
    TestEnvironment env;
    HandTable table{3, DUO_TILESET_FLAGS | GetParam()};
};

TEST_P(ThreeChairs, OneDiscardSeveralWinners) {
    EXPECT_EQ(table.ClaimMaskOf(1) & CLAIM_WIN, CLAIM_WIN);
    EXPECT_EQ(table.ClaimMaskOf(2) & CLAIM_WIN, CLAIM_WIN);
    EXPECT_EQ(table.HasSoleClaim(1, 0), 0);
    // Chair 2 alone asks, but where several winners are allowed chair 1 is counted in too and is
    // reported first.
    const int winners = table.DeclareWin(WinRequest(2, 0, 0, WIN_ON_DISCARD));
    table.SummariseWin();
    if (GetParam() & TILESET_MULTI_WINNERS) {
        EXPECT_EQ(winners, 2);
        EXPECT_EQ(table.GetFirstWinner(), 1);
        EXPECT_EQ(table.GetHandEndFlags(), HANDEND_ON_DISCARD | HANDEND_SEVERAL_WINNERS);
    } else {
        // Only the chair nearest after the discarder in turn order (chair 2) wins.
        EXPECT_EQ(winners, 1);
        EXPECT_EQ(table.GetFirstWinner(), 2);
        EXPECT_EQ(table.WinScoreOf(1), 0);
        EXPECT_EQ(table.GetHandEndFlags(), HANDEND_ON_DISCARD);
    }
    EXPECT_EQ(table.GetWinLoser(), 0);
}

TEST_P(ThreeChairs, ClaimWindowsFollowTheClock) {
    std::vector<int32_t> pung(10, 0);
    // The other words stay 0, which names chair 0 as the source and tile 0, the 1 thrown in SetUp.
    pung[REQ_CHAIR] = 2;
    EXPECT_EQ(table.IsClaimWindowClosed(2), 0);  // chair 1 may still claim
    EXPECT_EQ(table.MustWaitForWinClaims(pung), 1);
    EXPECT_EQ(table.MustWaitForHigherClaims(pung), 1);
    // At 3000 the wait for win claims is over while the claim window is still open; by 3500 the
    // window has closed too.
    env.clock.Advance(3000);
    EXPECT_EQ(table.MustWaitForWinClaims(pung), 0);
    EXPECT_EQ(table.IsClaimWindowClosed(2), 0);
    env.clock.Advance(500);
    EXPECT_EQ(table.IsClaimWindowClosed(2), 1);
    int32_t elapsed = 0;
    table.SetTurn(2, 4);
    // SetTurn restarts the turn's time: elapsed comes out as 6001, not as the 9501 since the
    // discard.
    env.clock.Advance(6001);
    EXPECT_EQ(table.ClaimTimedOut(2, &elapsed), 1);
    EXPECT_EQ(elapsed, 6001);
    EXPECT_EQ(table.DiscardTimedOut(2), 0);
}

INSTANTIATE_TEST_SUITE_P(WinnerRules, ThreeChairs, ::testing::Values(0u, TILESET_MULTI_WINNERS));

// The hand fits a winning form, but no scoring function is set, and a score of 0 counts as no win.
TEST(MahjongTableWin, FamilyScoringNeverReportsAWin) {
    HandTable table(2, DUO_TILESET_FLAGS);
    table.Give(1, {9, 1, 10, 19, 2, 11, 20, 108, 115, 122, 109, 116, 123});
    WinDetail detail{};
    EXPECT_EQ(table.TestWinForm(1, 0, detail, WIN_ON_DISCARD), 8);
    EXPECT_EQ(table.EvaluateWin(1, 0, detail, WIN_ON_DISCARD), 0);
}

TEST(MahjongTableWin, EqualScoresKeepTheEarlierForm) {
    // 1 1 2 2 3 3 4 4 5 5 6 6 7 + 7: seven pairs, and runs with a pair wait.
    HandTable table(2, DUO_TILESET_FLAGS);
    table.Give(1, {0, 9, 1, 10, 2, 11, 3, 12, 4, 13, 5, 14, 6});
    table.scoring = [](const WinDetail&) { return 10; };
    WinDetail detail{};
    // Both forms score 10, and the runs 1 2 3 and 4 5 6, each twice, with the pair of 7s are kept.
    // Seven pairs must score strictly more to replace them, as the 20 below does.
    EXPECT_EQ(table.EvaluateWin(1, 15, detail, WIN_ON_DISCARD), 10);
    EXPECT_EQ(detail.waitBits, WAIT_PAIR);
    EXPECT_EQ(detail.formBits & static_cast<int32_t>(WINRULE_SEVEN_PAIRS), 0);
    EXPECT_EQ(detail.formBits & static_cast<int32_t>(WIN_ON_DISCARD), static_cast<int32_t>(WIN_ON_DISCARD));
    table.scoring = [](const WinDetail& d) { return d.formBits & WINRULE_SEVEN_PAIRS ? 20 : 10; };
    WinDetail better{};
    EXPECT_EQ(table.EvaluateWin(1, 15, better, WIN_ON_DISCARD), 20);
    EXPECT_EQ(better.formBits & static_cast<int32_t>(WINRULE_SEVEN_PAIRS), static_cast<int32_t>(WINRULE_SEVEN_PAIRS));
}

TEST(MahjongTableWin, FamilyPatternsMarkTheirBits) {
    const int32_t rules = static_cast<int32_t>(DUO_WIN_RULES | 0x800 | 0x1000 | 0x2000 | 0x8000 | 0x10000000);
    HandTable table(2, DUO_TILESET_FLAGS, rules);
    table.banker = 1;
    // All pungs of one suit: 1 1 1, 2 2 2, 3 3 3, 4 4 4, 5 + 5.
    table.Give(1, {0, 9, 18, 1, 10, 19, 2, 11, 20, 3, 12, 21, 4});
    WinDetail detail{};
    // TestWinForm fills detail and CountFans then adds its marks to it, so they run in this order.
    ASSERT_EQ(table.TestWinForm(1, 13, detail, WIN_ON_DISCARD), 8);
    table.CountFans(1, 13, detail, WIN_ON_DISCARD);
    EXPECT_TRUE(detail.formBits & 0x800);        // the banker
    EXPECT_TRUE(detail.formBits & 0x1000);       // pungs and one pair
    EXPECT_TRUE(detail.formBits & 0x2000);       // one suit
    EXPECT_FALSE(detail.formBits & 0x8000);      // not honours
    EXPECT_TRUE(detail.formBits & 0x10000000);   // no exposed meld
    table.banker = 0;
    // The hand is unchanged and only the banker has moved. A fresh detail keeps the bits of the
    // first run from showing here.
    WinDetail other{};
    table.TestWinForm(1, 13, other, WIN_ON_DISCARD);
    table.CountFans(1, 13, other, WIN_ON_DISCARD);
    EXPECT_FALSE(other.formBits & 0x800);
}

TEST(MahjongTableWin, ThreeClaimsMakeTheFeederPayForAll) {
    HandTable table(3, DUO_TILESET_FLAGS | TILESET_THREE_CLAIMS_PAY);
    table.firstWinner = 1;
    table.winnerCount = 1;
    table.pungClaims[0][1] = 2;
    std::vector<int32_t> result(MAHJONG_RESULT_WORDS, 0);
    // The scores add up to 0. Chair 0 takes over the 10 that chair 2 owes, so -10, 20, -10 becomes
    // -20, 20, 0 and the winner's share stays the same.
    int32_t scores[3] = {-10, 20, -10};
    EXPECT_EQ(table.PayForOthers(result, 0, 0, scores), -1);  // two claims are not enough
    table.pungClaims[0][1] = 3;
    EXPECT_EQ(table.PayForOthers(result, 0, 0, scores), 0);
    EXPECT_EQ(scores[0], -20);
    EXPECT_EQ(scores[2], 0);
    EXPECT_EQ(scores[1], 20);
}

TEST(MahjongTableWin, RefusedWinReplyCode) {
    HandTable table(2, DUO_TILESET_FLAGS);
    // A refusal is kept in the score slot itself, as a special value. A chair outside the table is
    // answered like one without a win.
    table.winScore[1] = WIN_REFUSED_SCORE;
    EXPECT_EQ(table.GetWinReplyCode(1), RSP_WIN_REFUSED);
    EXPECT_EQ(table.GetWinReplyCode(0), RSP_NO_WIN);
    EXPECT_EQ(table.GetWinReplyCode(7), RSP_NO_WIN);
}

TEST(MahjongTableWin, JokerDiscardLockBlocksClaims) {
    const uint32_t flags = TILESET_JOKERS | TILESET_JOKER_LOCK;
    HandTable table(2, flags);
    std::vector<int32_t> record(TABLE_RECORD_WORDS, 0);
    table.OnJokerDiscarded(0, 5);
    table.OnJokerDiscarded(0, 14);
    table.FillTableInfo(record, 0, 0);
    EXPECT_EQ(record[900], 0);
    EXPECT_EQ(record[901], 2);
    EXPECT_EQ(record[896], 2);
    // Chair 1 could pung chair 0's 2, but the lock refuses it.
    table.Give(1, {10, 19});
    table.Give(0, {1});
    table.Discard(0, DiscardOf(1).data());
    table.EnterClaimPhase();
    std::vector<int32_t> pung(10, 0);
    pung[REQ_CHAIR] = 1;
    pung[REQ_SOURCE] = 0;
    pung[REQ_TILE] = 1;
    // Words 6 and 7 name the two hand tiles of the pung: 10 and 19 are 2s like the thrown tile 1.
    pung[6] = 10;
    pung[7] = 19;
    EXPECT_EQ(table.ValidatePungRequest(pung), 1);  // a plain discard ended the lock
    table.OnJokerDiscarded(0, 5);
    EXPECT_EQ(table.ValidatePungRequest(pung), 0);
}

TEST(MahjongTableTiles, EdgeCasesOfTileStates) {
    HandTable table(2, DUO_TILESET_FLAGS);
    table.Give(0, {0, 1});
    // Id 200 is beyond the tiles: a change returns 0, and the queries give an unknown state and
    // owner -1.
    EXPECT_EQ(table.SetTileState(200, TILE_DISCARDED), 0);
    EXPECT_EQ(table.GetTileState(200), TILE_STATE_UNKNOWN);
    EXPECT_EQ(table.GetTileOwner(200), -1);
    EXPECT_EQ(table.MoveTileToChair(0, 0), 0);  // already the owner's
    EXPECT_EQ(table.MoveTileToChair(0, 1), 1);
    EXPECT_EQ(table.CountHandTiles(1), 1);
    EXPECT_EQ(table.MoveTileToChair(0, 5), 0);
    const TileId pair[2] = {1, 1};
    EXPECT_EQ(table.AreTilesInHandN(0, pair, 2), 0);  // the same tile twice
    const TileId none[2] = {-1, -1};
    EXPECT_EQ(table.AreTilesInHandN(0, none, 2), 0);
    // A discard list that starts empty still records its first place.
    table.Discard(1, DiscardOf(-1).data());
    EXPECT_EQ(table.Discards(1), std::vector<int32_t>{-1});
    EXPECT_EQ(table.ClaimMaskOf(0), 0);
    std::vector<int32_t> request(120, 0);
    request[REQ_CHAIR] = 0;
    // Tile 0 has moved to chair 1, so tile 1 is all that chair 0 holds and becomes the whole
    // discard list, closed by -1.
    table.MakeAutoDiscard(request);
    EXPECT_EQ(request[REQ_DISCARD_LIST], 1);
    EXPECT_EQ(request[REQ_DISCARD_LIST + 1], -1);
    EXPECT_EQ(request[20], 1);
    EXPECT_EQ(request[25], 1);
}

}  // namespace
}  // namespace rules
