/*
 * Plays hands on a two-chair table with set dice and banker and a clock the tests move, checking
 * state and records along the way. LayWall puts chosen tiles at the wall places from which the
 * deal and later draws take them, so the sequence of tiles is known. A turn runs in a set order:
 * Discard works out the claims, OpenClaims starts the claim phase and moves the turn, then either
 * a validated claim is applied or NextChairDraws opens the discard phase before a draw. Other
 * tests cover setup, bidding, record layouts, the test deck and bad requests.
 */
#include "rules/MahjongTable.h"

#include <gtest/gtest.h>

#include <numeric>

#include "rules/HandFunctions.h"

#include "tests/rules/RulesTestSupport.h"

namespace rules {
namespace {

// Fixed dice and banker; wins score 10 so that the family model can end a hand.
class ScriptedTable : public CMahjongTable {
public:
    ScriptedTable()
        : CMahjongTable(1, 7, 1, 2, DUO_TILESET_FLAGS, 0, MahjongRuleValues{}, StandardTileCallbacks()) {}
    // Dice of 3 + 4 with banker 0 break the wall at 50, the place on which LayWall's arithmetic
    // rests.
    void RollDice() override { SetDice(3, 4); }
    int ChooseBanker() override { return 0; }
    int CountFans(int chair, TileId tile, WinDetail& detail, uint32_t context) override {
        CMahjongTable::CountFans(chair, tile, detail, context);
        return 10;
    }
    using CMahjongTable::banker;
};

class MahjongTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.SetEnvironment(env.Environment());
        for (int chair = 0; chair < 2; ++chair) {
            auto p = std::make_unique<TablePlayer>();
            p->userId = 100 + chair;
            p->chair = chair;
            p->score = 500;
            // The table takes ownership of the player. A failed ASSERT in SetUp keeps the test
            // body from running with a chair empty.
            ASSERT_GT(table.SitDown(std::move(p)), 0);
        }
    }

    // A wall whose deal (break at 50 with dice 3 + 4 and banker 0) gives the
    // chairs these tiles, followed by these front draws and tail draws.
    void LayWall(const std::vector<TileId>& chair0, const std::vector<TileId>& chair1,
                 const std::vector<TileId>& frontDraws, const std::vector<TileId>& tailDraws) {
        std::vector<int32_t> wall(72, -1);
        std::vector<int> positions0, positions1;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k) {
                // The deal goes in three rounds of four tiles, chair 0 before chair 1. Chair 0
                // gets places 50 to 53, 58 to 61 and 66 to 69; chair 1's last four wrap round the
                // end of the wall: 70, 71, 0, 1.
                positions0.push_back((50 + 8 * r + k) % 72);
                positions1.push_back((54 + 8 * r + k) % 72);
            }
        // The last tiles follow at 2, 3 and 4: two for the banker, one for the other chair. That
        // makes 14 + 13 = 27 tiles, so the first draw comes from place 5.
        positions0.push_back(2);
        positions0.push_back(3);
        positions1.push_back(4);
        for (size_t i = 0; i < chair0.size(); ++i) wall[positions0[i]] = chair0[i];
        for (size_t i = 0; i < chair1.size(); ++i) wall[positions1[i]] = chair1[i];
        for (size_t i = 0; i < frontDraws.size(); ++i) wall[5 + i] = frontDraws[i];
        // The tail ends just before the break at 50 and is drawn two places at a time going back,
        // lower place first. Four places are listed, so a test can lay at most four tail draws.
        static constexpr int tailPlaces[] = {48, 49, 46, 47};
        for (size_t i = 0; i < tailDraws.size(); ++i) wall[tailPlaces[i]] = tailDraws[i];
        // Fill the rest with the unused tiles of the two-player set.
        std::vector<bool> used(152, false);
        for (int32_t t : wall)
            if (t >= 0) used[t] = true;
        // The set has 72 ids, as many as the wall has places. Each laid tile takes away one open
        // place and at most one spare, so the spares cannot run out below.
        std::vector<int32_t> spare;
        for (TileId t = 0; t < 144; ++t)
            if ((t < 36 || t >= 108) && !used[t]) spare.push_back(t);
        for (int32_t& t : wall)
            if (t < 0) {
                // Taking from the back gives the highest ids to the lowest open places: with
                // nothing laid, place 0 gets 143 and place 5 gets 138.
                t = spare.back();
                spare.pop_back();
            }
        table.FillWall(wall);
    }

    // After a discard: the claim phase, with the turn at the chair after the discarder.
    void OpenClaims() {
        table.EnterClaimPhase();
        table.PassTurnToNextChair();
    }
    // Nobody claimed: that chair's discard phase begins.
    void NextChairDraws() {
        OpenClaims();
        table.EnterDiscardPhase();
    }

    TestEnvironment env;
    ScriptedTable table;
};

TEST(MahjongTableBasics, ConstructionResetAndCallbacks) {
    TileCallbacks odd = StandardTileCallbacks();
    odd.flower = [](TileShape, TileId, TileId, uint32_t) { return 0; };
    CMahjongTable first(1, 1, 1, 2, DUO_TILESET_FLAGS, 0, MahjongRuleValues{}, StandardTileCallbacks());
    EXPECT_EQ(IsFlowerTile(136, -1, -1, DUO_TILESET_FLAGS), 1);
    {
        // Building a table installs its callbacks for the whole process, so the free function
        // IsFlowerTile changes its answer even though first is still alive.
        CMahjongTable second(1, 1, 1, 2, DUO_TILESET_FLAGS, 0, MahjongRuleValues{}, odd);
        EXPECT_EQ(IsFlowerTile(136, -1, -1, DUO_TILESET_FLAGS), 0);  // the last table built decides
    }
    // The standard callbacks are put back by hand so that later tests do not run with the rule
    // that knows no flowers.
    InstallTileCallbacks(StandardTileCallbacks());
    EXPECT_EQ(first.GetBankerStreak(), 1);
    EXPECT_EQ(first.GetBestBid(), 100);
    EXPECT_EQ(first.GetChairCount(), 2);
    CMahjongTable many(1, 1, 1, 9, 0, 0, MahjongRuleValues{}, StandardTileCallbacks());
    EXPECT_EQ(many.GetChairCount(), MAHJONG_CHAIRS);
}

TEST(MahjongTableBasics, NextTileInCycle) {
    CMahjongTable table(1, 1, 1, 2, DUO_TILESET_FLAGS, 0, MahjongRuleValues{}, StandardTileCallbacks());
    // Adding 1 already turns a 9 into a 1 of the next copy (8 to 9), so a suit wraps just at its
    // last id, 35 to 0. Winds and dragons turn in their own cycles: 118 is the last wind of the
    // second copy and goes to 108, 135 is the last dragon of the fourth and goes to 112.
    const struct { TileId in, out; } cases[] = {{35, 0},   {71, 36},  {107, 72}, {111, 108}, {118, 108},
                                                {125, 108}, {132, 108}, {114, 112}, {135, 112}, {0, 1},
                                                {108, 109}, {112, 113}, {8, 9}};
    for (const auto& c : cases) EXPECT_EQ(table.NextTileInCycle(c.in), c.out) << c.in;
}

TEST(MahjongTableBasics, BankerBidding) {
    struct Case { std::vector<std::array<int32_t, 3>> bids; int banker; int32_t best; bool done; };
    // Each bid is a chair, a pass mark and an amount. The higher amount wins, two bids of 150 go
    // to chair 1, here both the later bidder and the starting banker, and two passes leave the
    // banker and the opening 100. A bid of 400 ends the bidding at once, but a single 150 changes
    // nothing until the other chair has answered.
    const Case cases[] = {
        {{{{0, 0, 150}}, {{1, 0, 120}}}, 0, 150, true},
        {{{{0, 0, 150}}, {{1, 0, 150}}}, 1, 150, true},
        {{{{0, 1, 0}}, {{1, 1, 0}}}, 1, 100, true},
        {{{{1, 0, 400}}}, 1, 400, true},
        {{{{0, 0, 150}}}, 1, 100, false},
    };
    for (const Case& c : cases) {
        CMahjongTable table(1, 1, 1, 2, 0x100000, 0, MahjongRuleValues{}, StandardTileCallbacks());
        table.SetBanker(1);
        int32_t done = 0;
        for (const auto& b : c.bids) {
            int32_t record[6] = {0, 0, 0, b[0], b[1], b[2]};
            EXPECT_EQ(table.ApplyBankerBid(record, &done), 1);
        }
        EXPECT_EQ(table.GetBanker(), c.banker);
        EXPECT_EQ(table.GetBestBid(), c.best);
        EXPECT_EQ(done != 0, c.done);
    }
    CMahjongTable table(1, 1, 1, 2, 0, 0, MahjongRuleValues{}, StandardTileCallbacks());
    table.SetBanker(0);
    table.FinishBankerBidding();
    EXPECT_EQ(table.AssignBankerSides(), 2);
}

TEST_F(MahjongTableTest, WallBreakDealAndDrawPositions) {
    LayWall({}, {}, {}, {});
    int32_t errorChair = -1;
    ASSERT_EQ(table.StartRound(&errorChair, WideRoundParams()), 1);
    EXPECT_EQ(table.GetWallStart(), 50);
    EXPECT_EQ(table.CountHandTiles(0), 14);
    EXPECT_EQ(table.CountHandTiles(1), 13);
    EXPECT_EQ(table.GetFrontDraws(), 27);
    EXPECT_EQ(table.GetFrontPosition(), 5);
    EXPECT_EQ(table.GetWallEndPosition(), -1);
    EXPECT_EQ(table.GetJokerIndicatorJoker(), -1);
    EXPECT_EQ(table.GetState() & (STATE_PLAYING | STATE_DISCARD_PHASE), STATE_PLAYING | STATE_DISCARD_PHASE);
    EXPECT_EQ(table.GetActingChair(), 0);
    const TileId expected = table.GetWallTile(5);
    // DrawTile returns the wall place it took from, while DrawFromTail below returns the tile
    // itself. Place 48 is the first tail place for a break at 50.
    EXPECT_EQ(table.DrawTile(1), 5);
    EXPECT_EQ(table.IsTileInHand(1, expected), 1);
    EXPECT_EQ(table.DrawFromTail(1), table.GetWallTile(48));
    EXPECT_EQ(table.DrawTile(9), -1);
}

TEST_F(MahjongTableTest, WholeHandWithClaimsKongAndWin) {
    const std::vector<TileId> chair0 = {0, 9, 18, 1, 2, 3, 4, 5, 6, 108, 115, 112, 113, 8};
    // Chair 1 holds two of shape 35 for the first pung, threes of 32 and 33, and 8 8 9. Throwing
    // 114 and 111 and drawing 26, a 9, leaves 8 8 9 9, so the 34 that chair 0 draws last, an 8,
    // completes the hand.
    const std::vector<TileId> chair1 = {119, 126, 109, 116, 123, 110, 117, 124, 7, 16, 111, 114, 17};
    LayWall(chair0, chair1, {27, 26, 34}, {10});
    int32_t errorChair = -1;
    ASSERT_EQ(table.StartRound(&errorChair, WideRoundParams()), 1);
    for (TileId t : chair1) ASSERT_EQ(table.IsTileInHand(1, t), 1) << t;

    // Chair 0 throws a dragon; chair 1 pungs it.
    table.Discard(0, DiscardList(112).data());
    EXPECT_EQ(table.ClaimMaskOf(1), CLAIM_PUNG);
    EXPECT_EQ(table.ClaimFlagsOf(1) & 0x20, 0x20);
    OpenClaims();
    EXPECT_EQ(table.IsClaimWindowClosed(1), 1);  // two chairs: nobody else can claim
    auto pung = Request(1, 0, 112, {119, 126});
    // Tile 109 is another honour than 112, so the request is refused although both tiles are in
    // the hand.
    auto wrongPung = Request(1, 0, 112, {119, 109});
    EXPECT_EQ(table.ValidatePungRequest(wrongPung), 0);
    EXPECT_EQ(table.ValidateChowRequest(Request(1, 0, 112, {119, 126})), 0);
    ASSERT_EQ(table.ValidatePungRequest(pung), 1);
    EXPECT_EQ(table.MustWaitForWinClaims(pung), 0);
    table.ApplyPung(pung);
    EXPECT_EQ(table.GetTileState(112), TILE_PUNG_CLAIMED);
    EXPECT_EQ(table.GetTileState(119), TILE_PUNG_HAND);
    EXPECT_TRUE(table.Discards(0).empty());
    EXPECT_EQ(table.GetActingChair(), 1);
    EXPECT_EQ(table.GetState() & (STATE_DISCARD_PHASE | STATE_AFTER_PUNG), STATE_DISCARD_PHASE | STATE_AFTER_PUNG);
    EXPECT_EQ(table.ValidatePungRequest(pung), 0);  // the tile is claimed already

    // Chair 1 discards; chair 0 draws the fourth 1 and konges it.
    table.Discard(1, DiscardList(114).data());
    NextChairDraws();
    EXPECT_EQ(table.DrawTile(0), 5);
    auto kong = Request(0, 0, 27, {0, 9, 18});
    ASSERT_EQ(table.ValidateConcealedKongRequest(kong), 1);
    table.ApplyConcealedKong(kong);
    EXPECT_EQ(table.GetReplacementRun(), 1);
    EXPECT_EQ(table.GetState() & STATE_OWES_REPLACEMENT, STATE_OWES_REPLACEMENT);
    EXPECT_EQ(table.DrawFromTail(0), 10);
    // From the 14 dealt, one thrown, one drawn, four laid down as the kong and one replacement
    // leave 11.
    EXPECT_EQ(table.CountHandTiles(0), 11);
    table.Discard(0, DiscardList(113).data());
    EXPECT_EQ(table.GetReplacementRun(), 0);

    // Chair 1 draws and throws a wind; chair 0 draws and throws what chair 1 waits for.
    NextChairDraws();
    EXPECT_EQ(table.DrawTile(1), 6);
    table.Discard(1, DiscardList(111).data());
    NextChairDraws();
    EXPECT_EQ(table.DrawTile(0), 7);
    table.Discard(0, DiscardList(34).data());
    EXPECT_EQ(table.ClaimMaskOf(1) & CLAIM_WIN, CLAIM_WIN);
    OpenClaims();

    auto win = Request(1, 0, 34, {WIN_ON_DISCARD});
    ASSERT_EQ(table.IsWinAllowed(win), 1);
    // The winning tile came from another chair, so the same claim made as a self-drawn win is
    // refused.
    EXPECT_EQ(table.IsWinAllowed(Request(1, 0, 34, {WIN_SELF_DRAWN})), 0);
    ASSERT_EQ(table.DeclareWin(win), 1);
    EXPECT_EQ(table.GetFirstWinner(), 1);
    EXPECT_EQ(table.GetWinLoser(), 0);
    EXPECT_EQ(table.GetWinningTile(), 34);
    EXPECT_EQ(table.WinDetailOf(1).waitBits, WAIT_PUNG);
    table.SummariseWin();
    EXPECT_EQ(table.GetHandEndFlags(), HANDEND_ON_DISCARD);

    std::vector<int32_t> result(MAHJONG_RESULT_WORDS, 0);
    table.FillResultRecord(result);
    // Per-chair words are found at a base plus the chair, so 125 + 1 is chair 1's score of 10, and
    // 113 + 0 below belongs to chair 0.
    EXPECT_EQ(result[125 + 1], 10);
    EXPECT_EQ(result[129 + 1], 1);
    EXPECT_EQ(result[133], 0);
    EXPECT_EQ(result[134], 1);
    EXPECT_EQ(result[135], 34);
    EXPECT_EQ(result[137], 1);  // the banker lost: the next chair takes over
    EXPECT_EQ(result[139], 1);
    EXPECT_EQ(result[113 + 0], 1);  // chair 0's concealed kong
    EXPECT_EQ(result[2], 2);
    EXPECT_EQ(result[22], 2);  // base score

    // The table record of chair 1 at its documented word offsets.
    std::vector<int32_t> info(TABLE_RECORD_WORDS, 7);
    // The buffer starts as 7 in every word, so a 0 or -1 found below was written by this call. The
    // second argument is the viewing chair: its own tiles are shown, those of chair 0 are -1.
    table.FillTableInfo(info, 1, 0);
    EXPECT_EQ(info[2], 2);
    EXPECT_EQ(info[3], static_cast<int32_t>(DUO_TILESET_FLAGS));
    EXPECT_EQ(info[84], 72);
    EXPECT_EQ(info[99], -1);  // chair 1 is not the banker
    EXPECT_EQ(info[131], -1);  // chair 0's tiles are hidden
    EXPECT_EQ(info[131 + 64], 17);  // chair 1's hand tile lowest in the wall (index 4)
    // Meld offsets count from word 951. Chair 1's pungs start at 42, the claimed 112 is the third
    // word of the record, and the next record begins 7 words on.
    const int melds = 951;
    EXPECT_EQ(info[melds + 168 + 1], 1);  // one pung of chair 1
    EXPECT_EQ(info[melds + 42 + 0], 119);
    EXPECT_EQ(info[melds + 42 + 2], 112);
    EXPECT_EQ(info[melds + 42 + 4], 0);
    EXPECT_EQ(info[melds + 42 + 7], -1);  // unused record place
    EXPECT_EQ(info[melds + 516 + 3], 27);  // chair 0's concealed kong
    EXPECT_EQ(info[melds + 684], 1);
    // Of the three tiles chair 0 threw, the 112 has gone into chair 1's pung, so 113 and 34 remain
    // and the count at 1004 is 2. The tile won on stays in the list.
    EXPECT_EQ(info[melds + 860], 113);
    EXPECT_EQ(info[melds + 861], 34);
    EXPECT_EQ(info[melds + 1004], 2);
    EXPECT_EQ(info[2358], 0);
    std::vector<int32_t> hidden(TABLE_RECORD_WORDS, 0);
    table.FillTableInfo(hidden, 1, 1);
    for (int i = 131; i < 643; ++i) EXPECT_EQ(hidden[i], -1);

    // The game level's payment: 3 units from chair 0 to chair 1, at base score 2.
    std::vector<int32_t> final(MAHJONG_RESULT_WORDS, 0);
    final[14] = -3;
    final[15] = 3;
    // Units are multiplied by the base score: 3 times 2 moves 6 points, and chair 1 goes from 500
    // to 506.
    table.FinishHandRecord(final, 0, TitleMap{{1, "novice"}});
    EXPECT_EQ(final[40], -6);
    EXPECT_EQ(final[41], 6);
    EXPECT_EQ(table.ChairPlayer(1)->score, 506);
    std::vector<int32_t> startInfo(START_INFO_WORDS, 0);
    table.FillStartInfo(startInfo);
    EXPECT_EQ(startInfo[22], -6);       // chair 0, hand 1
    EXPECT_EQ(startInfo[22 + 30], 6);   // chair 1, hand 1
    EXPECT_EQ(startInfo[262 + 1], 6);

    // The next hand: the winner's side takes the bank, the streak restarts.
    table.PrepareNextHand(final);
    EXPECT_EQ(table.GetBanker(), 1);
    EXPECT_EQ(table.GetBankerStreak(), 1);
    EXPECT_EQ(table.CountHandTiles(0), 0);
    EXPECT_TRUE(table.Wall().empty());
    EXPECT_EQ(table.GetWinnerCount(), 0);
}

TEST_F(MahjongTableTest, FlowerChowKongsAndRobbingTheAddedKong) {
    const std::vector<TileId> chair0 = {1, 4, 13, 108, 115, 122, 110, 111, 112, 113, 114, 136, 17, 8};
    // Once 0 and 2 go into the chow and 22 and 129 are thrown, chair 1 keeps two threes of
    // honours, 6 7 8 and the 8 it draws. A 5 then makes 5 6 7 beside the pair 8 8, and that 5 is
    // the tile 31 chair 0 adds to its pung.
    const std::vector<TileId> chair1 = {0, 2, 22, 119, 126, 133, 120, 127, 134, 5, 6, 129, 7};
    LayWall(chair0, chair1, {16}, {130, 31});
    int32_t errorChair = -1;
    ASSERT_EQ(table.StartRound(&errorChair, WideRoundParams()), 1);

    // A flower is set aside and replaced from the tail.
    std::vector<int32_t> flower = Request(0, 136, -1);
    EXPECT_EQ(table.ValidateFlowerRequest(Request(0, 1, -1)), 0);  // no flower
    ASSERT_EQ(table.ValidateFlowerRequest(flower), 1);
    EXPECT_EQ(table.ReplaceFlower(0, 136), 130);
    EXPECT_EQ(table.GetTileState(136), TILE_FLOWER_ASIDE);
    EXPECT_EQ(table.Flowers(0), std::vector<int32_t>{136});
    EXPECT_EQ(table.CountHandTiles(0), 14);
    EXPECT_EQ(table.GetReplacementRun(), 1);

    // Chair 1 chows chair 0's 2 with its 1 and 3, but only on its own turn.
    table.Discard(0, DiscardList(1).data());
    EXPECT_EQ(table.ClaimMaskOf(1), CLAIM_CHOW);
    table.EnterClaimPhase();
    auto chow = Request(1, 0, 1, {0, 2});
    EXPECT_EQ(table.ValidateChowRequest(chow), 0);  // chair 0 still acts
    table.PassTurnToNextChair();
    EXPECT_EQ(table.ValidateChowRequest(Request(1, 0, 1, {0, 5})), 0);  // 1 and 6 make no run with 2
    ASSERT_EQ(table.ValidateChowRequest(chow), 1);
    table.ApplyChow(chow);
    EXPECT_EQ(table.Chows(1).size(), 1u);
    EXPECT_EQ(table.GetTileState(1), TILE_CHOW_CLAIMED);
    EXPECT_EQ(table.CanWinSelfDrawn(1, 1, 22), 0);  // not right after a chow

    // Chair 0 pungs chair 1's 5.
    table.Discard(1, DiscardList(22).data());
    OpenClaims();
    auto pung = Request(0, 1, 22, {4, 13});
    ASSERT_EQ(table.ValidatePungRequest(pung), 1);
    table.ApplyPung(pung);

    // Chair 0 throws; chair 1 draws and throws a west that chair 0 konges.
    table.Discard(0, DiscardList(130).data());
    NextChairDraws();
    EXPECT_EQ(table.DrawTile(1), 5);
    table.Discard(1, DiscardList(129).data());
    EXPECT_EQ(table.ClaimMaskOf(0), CLAIM_PUNG | CLAIM_KONG);
    OpenClaims();
    auto kong = Request(0, 1, 129, {108, 115, 122}, 1);
    EXPECT_EQ(table.ValidateKongRequest(Request(0, 1, 129, {108, 115, 110}, 1)), 0);
    ASSERT_EQ(table.ValidateKongRequest(kong), 1);
    ASSERT_EQ(table.ValidateKongUpgradeTiles(kong), 1);
    // The kong is recorded before it is applied, so that in between another chair may win on the
    // tile; applying it ends that chance.
    table.RecordRobbableKong(kong);
    EXPECT_EQ(table.GetState() & STATE_KONGED_DISCARD_ROBBABLE, STATE_KONGED_DISCARD_ROBBABLE);
    EXPECT_EQ(table.MustWaitForKongRobbing(kong), 0);  // nobody can win on it
    table.ApplyExposedKong(kong);
    EXPECT_EQ(table.GetState() & STATE_KONGED_DISCARD_ROBBABLE, 0u);
    EXPECT_EQ(table.GetTileState(129), TILE_KONG_CLAIMED);
    EXPECT_EQ(table.GetActingChair(), 0);
    EXPECT_EQ(table.DrawFromTail(0), 31);

    // Chair 0 adds the fourth 5 to its pung; chair 1 waits on 5 and robs it.
    auto added = Request(0, 0, 31, {4, 13, 22}, 2);
    ASSERT_EQ(table.ValidateAddedKongRequest(added), 1);
    table.RecordRobbableKong(added);
    // Unlike the 129 before, tile 31 completes chair 1's hand, so the kong has to wait.
    EXPECT_EQ(table.MustWaitForKongRobbingSinceKong(added), 1);
    auto rob = Request(1, 0, 31, {WIN_ROBBING_KONG, 2});
    ASSERT_EQ(table.IsWinAllowed(rob), 1);
    // The elapsed time frees the kong to go ahead, but it has not been applied yet, so the win is
    // still accepted.
    env.clock.Advance(3000);
    EXPECT_EQ(table.MustWaitForKongRobbingSinceKong(added), 0);  // the window has closed
    ASSERT_EQ(table.DeclareWin(rob), 1);
    EXPECT_EQ(table.GetWinLoser(), 0);
    EXPECT_EQ(table.GetFirstWinner(), 1);
    table.SummariseWin();
    EXPECT_EQ(table.GetHandEndFlags(), HANDEND_ROBBED_KONG);
    EXPECT_EQ(table.GetState() & STATE_ADDED_KONG_ROBBABLE, 0u);
}

TEST_F(MahjongTableTest, AddedKongKeepsItsPung) {
    const std::vector<TileId> chair0 = {4, 13, 108, 115, 122, 110, 111, 112, 113, 114, 17, 8, 26, 35};
    const std::vector<TileId> chair1 = {22, 119, 126, 133, 120, 127, 134, 5, 6, 129, 7, 0, 2};
    LayWall(chair0, chair1, {16, 31}, {});
    int32_t errorChair = -1;
    ASSERT_EQ(table.StartRound(&errorChair, WideRoundParams()), 1);
    table.Discard(0, DiscardList(110).data());
    NextChairDraws();
    EXPECT_EQ(table.DrawTile(1), 5);
    table.Discard(1, DiscardList(22).data());
    OpenClaims();
    auto pung = Request(0, 1, 22, {4, 13});
    ASSERT_EQ(table.ValidatePungRequest(pung), 1);
    table.ApplyPung(pung);
    table.Discard(0, DiscardList(111).data());
    OpenClaims();
    // Chair 1 throws without drawing, since a draw here would take the 31 at place 6 that chair 0
    // needs.
    table.Discard(1, DiscardList(0).data());
    NextChairDraws();
    EXPECT_EQ(table.DrawTile(0), 6);
    EXPECT_EQ(table.GetWallTile(6), 31);
    auto added = Request(0, 0, 31, {4, 13, 22}, 2);
    ASSERT_EQ(table.ValidateAddedKongRequest(added), 1);
    table.ApplyAddedKong(added);
    EXPECT_EQ(table.Pungs(0).size(), 1u);
    EXPECT_EQ(table.AddedKongs(0).size(), 1u);
    EXPECT_EQ(table.GetTileState(4), TILE_KONG_HAND);
    // Tile 22 was claimed from chair 1 and keeps that mark in the kong, while the three tiles from
    // the hand are marked as hand tiles.
    EXPECT_EQ(table.GetTileState(22), TILE_KONG_CLAIMED);
    EXPECT_EQ(table.GetTileState(31), TILE_KONG_HAND);
    const TileId kongTiles[2] = {31, 22};
    EXPECT_EQ(table.HasAddedKongMeldWithTiles(0, kongTiles, 2), 1);
    EXPECT_EQ(table.ValidateAddedKongRequest(added), 0);  // the tile is no longer in hand
}

TEST_F(MahjongTableTest, StartRecordAndStartInfo) {
    LayWall({}, {}, {}, {});
    int32_t errorChair = -1;
    ASSERT_EQ(table.StartRound(&errorChair, WideRoundParams()), 1);
    std::vector<int32_t> start(START_RECORD_WORDS, 5);
    table.FillShortTableRecord(start);
    EXPECT_EQ(start[8], 1);
    EXPECT_EQ(start[11], 0);
    EXPECT_EQ(start[23], 3);
    EXPECT_EQ(start[24], 4);
    EXPECT_EQ(start[28], 1);
    EXPECT_EQ(start[31], 1);
    EXPECT_EQ(start[32], 50);
    EXPECT_EQ(start[36], -1);
    EXPECT_EQ(start[40], 2);
    EXPECT_EQ(start[48], 0);
    const auto bytes = WordsToBytes(start);
    // 49 words of 4 bytes make 196. The low byte comes first, so word 32, the wall start, shows
    // its 50 at byte 128.
    ASSERT_EQ(bytes.size(), 196u);
    EXPECT_EQ(bytes[4 * 32], 50);
    // The record opens with the hand id as text ended by a zero byte; without that byte the string
    // would run on into the following words.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), std::string(table.GetHandId()));
    std::vector<int32_t> info(START_INFO_WORDS, 9);
    table.FillStartInfo(info);
    EXPECT_EQ(info[0], 1);
    EXPECT_EQ(info[1], 7);
    EXPECT_EQ(info[14], 120);
    EXPECT_EQ(info[273], 0);
    // A short buffer is filled as far as it goes.
    std::vector<int32_t> shortBuffer(10, 0);
    table.FillTableInfo(shortBuffer, 0, 0);
    EXPECT_EQ(shortBuffer[2], 2);
}

TEST_F(MahjongTableTest, TestDeckHook) {
    std::vector<int32_t> list(72);
    std::iota(list.begin(), list.end(), 0);
    EXPECT_EQ(table.LoadTestWall(list), 1);  // "Made" is 0: the wall is written out
    EXPECT_EQ(env.testIni.GetString("Card", "Total").substr(0, 8), "0|1|2|3|");
    // While Made is 0 the given value is stored and handed back. At 1 the stored value wins, so
    // Dice is still 6 at the end although 2 is passed.
    EXPECT_EQ(table.LoadTestCard("Dice", 6), 6);
    EXPECT_EQ(env.testIni.GetInt("Card", "Dice", 0), 6);
    env.testIni.WriteInt("Card", "Made", 1);
    env.testIni.WriteString("Card", "Total", "5|4|3");
    std::vector<int32_t> loaded(72, -7);
    table.LoadTestWall(loaded);
    EXPECT_EQ(loaded[0], 5);
    EXPECT_EQ(loaded[2], 3);
    EXPECT_EQ(loaded[3], -7);
    EXPECT_EQ(table.LoadTestCard("Dice", 2), 6);
}

TEST_F(MahjongTableTest, RequestsFromBadChairsAreRefused) {
    LayWall({}, {}, {}, {});
    int32_t errorChair = -1;
    ASSERT_EQ(table.StartRound(&errorChair, WideRoundParams()), 1);
    for (int chair : {-1, 2, 4, 1000}) {
        auto r = Request(chair, 0, 3, {1, 2});
        EXPECT_EQ(table.ValidatePungRequest(r), 0);
        EXPECT_EQ(table.ValidateChowRequest(r), 0);
        EXPECT_EQ(table.IsWinAllowed(r), 0);
        EXPECT_EQ(table.ApplyPung(r), 0);
        EXPECT_EQ(table.ApplyFlower(r), 0);
        EXPECT_EQ(table.Discard(chair, DiscardList(3).data()), 0);
    }
    // The 14 + 13 tiles dealt are all still in hand after the refused requests.
    EXPECT_EQ(table.CountHandTiles(0) + table.CountHandTiles(1), 27);
}

TEST_F(MahjongTableTest, RandomRequestsNeverBreakTheTable) {
    LayWall({}, {}, {}, {});
    int32_t errorChair = -1;
    ASSERT_EQ(table.StartRound(&errorChair, WideRoundParams()), 1);
    SeededRandomSource random(99);
    auto word = [&] { return static_cast<int32_t>(random.Below(260)) - 30; };
    for (int round = 0; round < 3000; ++round) {
        std::vector<int32_t> r(100);
        for (int32_t& w : r) w = word();
        // A random word names one of the two seats about once in 130 draws, so every third round
        // sets a real one to get past the chair check.
        if (round % 3 == 0) r[REQ_CHAIR] = random.Below(2);
        table.ValidatePungRequest(r);
        table.ValidateChowRequest(r);
        table.ValidateKongRequest(r);
        table.ValidateConcealedKongRequest(r);
        table.ValidateAddedKongRequest(r);
        table.ValidateFlowerRequest(r);
        table.ValidateKongUpgradeTiles(r);
        table.IsWinAllowed(r);
        table.MustWaitForKongRobbing(r);
        // The changes are made whatever the validators answered, which puts each one's own
        // handling of bad input to the test. The fixed seed repeats the same sequence on every
        // run.
        switch (round % 9) {
            case 0: table.ApplyPung(r); break;
            case 1: table.ApplyChow(r); break;
            case 2: table.ApplyExposedKong(r); break;
            case 3: table.ApplyConcealedKong(r); break;
            case 4: table.ApplyAddedKong(r); break;
            case 5: table.ApplyFlower(r); break;
            case 6: table.DeclareWin(r); break;
            case 7: table.Discard(r[REQ_CHAIR], r.data() + 30); break;
            default: table.DrawTile(r[REQ_CHAIR]); table.DrawFromTail(r[REQ_CHAIR]); break;
        }
        int32_t done = 0;
        table.ApplyBankerBid(r, &done);
    }
    std::vector<int32_t> record(TABLE_RECORD_WORDS);
    table.FillTableInfo(record, 0, 0);
    std::vector<int32_t> result(MAHJONG_RESULT_WORDS);
    table.FillResultRecord(result);
    for (int c = 0; c < 2; ++c) EXPECT_GE(table.CountHandTiles(c), 0);
}

}  // namespace
}  // namespace rules
