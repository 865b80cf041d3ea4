// The two-player table: construction, the deal start, claims and their
// priorities, win permission, settlement, and a whole deal played from the
// deal to the settlement with its records checked at their offsets.

#include "rules/DuoTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "rules/HandFunctions.h"
#include "rules/RulesLog.h"
#include "tests/rules/DuoFanTestSupport.h"
#include "tests/rules/RulesTestSupport.h"

namespace rules {
namespace {

// Fixed dice (3 + 4) and banker 0 in the first hand; the rest is the table's own.
class ScriptedDuoTable : public CDuoTable {
public:
    explicit ScriptedDuoTable(const DuoTableParams& p) : CDuoTable(p) {}
    void RollDice() override { SetDice(3, 4); }
    int ChooseBanker() override { return handNumber == 1 ? 0 : CDuoTable::ChooseBanker(); }
    // The chair flags that mark a chair absent (0x20) or timed out (0x8).
    void MarkChair(int chair, int32_t flags) { chairFlags[chair] = flags; }
    void GiveFlowers(int chair, std::vector<int32_t> ids) { flowers[chair] = std::move(ids); }
};

int32_t ByteWord(const std::vector<int32_t>& record, int byteOffset) { return record.at(byteOffset / 4); }

class DuoTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("duo_table_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "QoMiSvr.ini") << "[operatetime]\nthrow=20\npgch=5\n[basedespoit]\n7=100\n"
                                               "[SoapWelfare]\nIsActive=3\n[SignIn]\nSignInLevel=2\n";
        settingsFile_ = std::make_unique<IniFileStore>(DuoSettingsPath((dir_ / "qomi").string()));
        table.SetDuoSettings(settingsFile_.get());
        table.SetEnvironment(env.Environment());
        SetLogWriter([this](const std::string& line) { log.push_back(line); });
        const int32_t money[2] = {5000, 20000};
        for (int chair = 0; chair < 2; ++chair) {
            auto p = std::make_unique<TablePlayer>();
            p->userId = 100 + chair;
            p->chair = chair;
            p->score = 500;
            p->money = money[chair];
            ASSERT_GT(table.SitDown(std::move(p)), 0);
        }
    }
    void TearDown() override {
        SetLogWriter(nullptr);
        std::filesystem::remove_all(dir_);
    }

    static DuoTableParams Params7() {
        DuoTableParams p;
        p.tableNumber = 7;
        return p;
    }

    // The wall for a deal broken at 50: the chairs' tiles at their deal
    // places, front draws from 5 on, tail draws at 48, 49, ...; the rest of
    // the two-player set fills the other places.
    void DealFromWall(const std::vector<TileId>& chair0, const std::vector<TileId>& chair1,
                      const std::vector<TileId>& front, const std::vector<TileId>& tail) {
        std::vector<int32_t> wall(72, -1);
        std::vector<int> places[2];
        for (int round = 0; round < 3; ++round) {
            for (int k = 0; k < 4; ++k) {
                places[0].push_back((50 + 8 * round + k) % 72);
                places[1].push_back((54 + 8 * round + k) % 72);
            }
        }
        places[0].insert(places[0].end(), {2, 3});
        places[1].push_back(4);
        for (size_t i = 0; i < chair0.size(); ++i) wall[places[0][i]] = chair0[i];
        for (size_t i = 0; i < chair1.size(); ++i) wall[places[1][i]] = chair1[i];
        for (size_t i = 0; i < front.size(); ++i) wall[5 + i] = front[i];
        const int tailPlaces[] = {48, 49, 46, 47};
        for (size_t i = 0; i < tail.size(); ++i) wall[tailPlaces[i]] = tail[i];
        std::vector<bool> used(152, false);
        for (int32_t t : wall) {
            if (t >= 0) used[t] = true;
        }
        std::vector<int32_t> spare;
        for (TileId t : DuoWinEvaluator::DuoTileSet()) {
            if (!used[t]) spare.push_back(t);
        }
        for (int32_t& t : wall) {
            if (t < 0) t = spare.back(), spare.pop_back();
        }
        table.FillWall(wall);
        table.DealHands();
    }


    // A fresh deal in which chair 1 holds WWW SS NNN CCC 7 8 (waiting on 6
    // or 9) and chair 0, the banker, holds two 6s (tiles 5 and 14).
    void DealChairOneWaitingOnSix() {
        ASSERT_EQ(table.StartRound(nullptr, WideRoundParams()), 1);
        DealFromWall({0, 9, 18, 1, 2, 3, 4, 5, 6, 7, 108, 115, 14, 113},
                     {110, 117, 124, 109, 116, 111, 118, 125, 112, 119, 126, 15, 16}, {}, {});
        table.EnterDiscardPhase();
    }

    // Chair 0 then discards the 6 that chair 1 may chow or win with.
    void DiscardTheSixChairOneWaitsOn() {
        DealChairOneWaitingOnSix();
        if (HasFatalFailure()) return;
        table.Discard(0, DiscardList(14).data());
    }

    // The scripted deal: flower, pung, concealed kong, and chair 1 wins on a
    // discarded 6 (25 fans).
    void PlayDealToTheWin() {
        ASSERT_EQ(table.StartRound(nullptr, WideRoundParams()), 1);
        // Chair 0 (banker): 111 234 567 8 EE C and flower 136.
        // Chair 1: WWW SS NNN CC 7 8 F.
        const std::vector<TileId> chair0 = {0, 9, 18, 1, 2, 3, 4, 5, 6, 7, 108, 115, 112, 136};
        const std::vector<TileId> chair1 = {110, 117, 124, 109, 116, 111, 118, 125, 119, 126, 15, 16, 113};
        DealFromWall(chair0, chair1, {27}, {14, 17});
        EXPECT_EQ(table.CountHandTiles(0), 14);
        EXPECT_EQ(table.CountHandTiles(1), 13);
        EXPECT_EQ(table.IsWallComplete(), 1);
        EXPECT_EQ(table.AppendHandSnapshot(), 2);
        ASSERT_EQ(table.DealLog().Size(), 12u + 2 * 128u);
        const uint8_t* log0 = table.DealLog().Data();
        EXPECT_EQ(log0[4] | log0[5] << 8 | log0[6] << 16 | log0[7] << 24, DUO_SNAPSHOT_ID);
        EXPECT_EQ(log0[8] | log0[9] << 8, 256);

        // The doubling phase ends; the banker sets its flower aside and draws from the tail.
        table.EnterDiscardPhase();
        EXPECT_EQ(table.SetFlowerAsideWithReplacement(0, 136), 14);
        EXPECT_EQ(table.GetTileState(136), TILE_FLOWER_ASIDE);
        EXPECT_EQ(table.GetReplacementRun(), 0);

        // Chair 0 throws the red dragon; chair 1 pungs it.
        table.Discard(0, DiscardList(112).data());
        EXPECT_EQ(table.ClaimMaskOf(1), CLAIM_PUNG);
        EXPECT_EQ(table.ClaimFlagsOf(1) & 0x20, 0x20);
        table.EnterClaimPhase();
        table.PassTurnToNextChair();
        auto pung = Request(1, 0, 112, {119, 126});
        ASSERT_EQ(table.ValidatePungRequest(pung), 1);
        EXPECT_EQ(table.MustWaitForWinClaims(pung), 0);  // two chairs: never waits
        table.ApplyPung(pung);
        EXPECT_EQ(table.GetActingChair(), 1);

        // Chair 1 throws the green dragon; nobody can claim it.
        table.Discard(1, DiscardList(113).data());
        EXPECT_EQ(table.ClaimMaskOf(0), 0);
        EXPECT_EQ(table.HasAnswered(0), 1);
        table.EnterClaimPhase();
        table.PassTurnToNextChair();
        EXPECT_EQ(table.IsClaimWindowClosed(0), 1);
        table.EnterDiscardPhase();

        // Chair 0 draws the fourth 1, konges it concealed and draws the replacement.
        EXPECT_EQ(table.DrawTile(0), 5);
        auto kong = Request(0, 0, 27, {0, 9, 18});
        ASSERT_EQ(table.ValidateConcealedKongRequest(kong), 1);
        table.ApplyConcealedKong(kong);
        EXPECT_EQ(table.GetTileState(27), TILE_DUO_CONCEALED_KONG);
        EXPECT_EQ(table.DrawFromTail(0), 17);

        // Chair 0 throws a 6: chair 1 may chow it and wins with it.
        table.Discard(0, DiscardList(14).data());
        EXPECT_EQ(table.ClaimMaskOf(1), CLAIM_CHOW | CLAIM_WIN);
        table.EnterClaimPhase();
        table.PassTurnToNextChair();
        auto win = Request(1, 0, 14, {WIN_ON_DISCARD});
        table.SetWinForbidden(1, 1);
        EXPECT_EQ(table.IsWinAllowed(win), 0);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], "当前不准胡牌,Chair:1");
        table.SetWinForbidden(1, 0);
        ASSERT_EQ(table.IsWinAllowed(win), 1);
        ASSERT_EQ(table.DeclareWin(win), 1);
        table.SummariseWin();
        EXPECT_EQ(table.GetHandEndFlags(), HANDEND_ON_DISCARD);
        EXPECT_EQ(table.WinScoreOf(1), 25);
    }

    std::filesystem::path dir_;
    std::unique_ptr<IniFileStore> settingsFile_;
    TestEnvironment env;
    ScriptedDuoTable table{Params7()};
    std::vector<std::string> log;
};

TEST(DuoTableBasics, ConstructionMembersAndCallbacks) {
    CDuoTable first;
    CDuoTable second;  // installs the same callbacks again
    EXPECT_EQ(GetTileShape(135, DUO_TILESET_FLAGS), 37);
    EXPECT_EQ(IsFlowerTile(143, -1, -1, DUO_TILESET_FLAGS), 1);
    EXPECT_EQ(first.GetDealTask().kind, -1);
    EXPECT_EQ(first.GetDealTask().multiplier, 1);
    EXPECT_EQ(first.GetMinimumFans(), 1);
    EXPECT_EQ(first.GetSettingsPath().substr(first.GetSettingsPath().find_last_of('/') + 1), "QoMiSvr.ini");
    EXPECT_EQ(first.Discounts().discount[2], 100);
    EXPECT_EQ(first.Discounts().start[0], 0);
    EXPECT_EQ(first.ResultRecordSize(), 1580);
    EXPECT_EQ(first.TableInfoSize(), 6304);
    EXPECT_EQ(first.ShortTableRecordSize(), 264);
    EXPECT_EQ(first.StartRecordSize(), 1096);
    EXPECT_EQ(first.SetMinimumFans(-3), -3);
    EXPECT_EQ(first.GetMinimumFans(), 1);
    first.SetMinimumFans(8);
    EXPECT_EQ(first.GetMinimumFans(), 8);
    EXPECT_EQ(first.SetExchangeDiscountActive(7), 1);
    EXPECT_EQ(first.Discounts().active, 1);
    for (int32_t id : {19840324, 19840332, 19840335, 19840337, 19840340, 19840345, 229620, 229621, 229622, 229627})
        EXPECT_EQ(first.IsGameMessageId(id), 1) << id;
    for (int32_t id : {19840333, 19840334, 19840338, 19840339, 229623, 0}) EXPECT_EQ(first.IsGameMessageId(id), 0) << id;
}

TEST_F(DuoTableTest, ClaimPriorities) {
    EXPECT_EQ(table.GetClaimPriority(1, 0, CLAIM_WIN | CLAIM_PUNG), 399);
    EXPECT_EQ(table.GetClaimPriority(1, 0, CLAIM_KONG), 299);
    EXPECT_EQ(table.GetClaimPriority(1, 0, CLAIM_PUNG | CLAIM_CHOW), 199);
    EXPECT_EQ(table.GetClaimPriority(1, 0, CLAIM_CHOW), 99);
    EXPECT_EQ(table.GetClaimPriority(0, 0, CLAIM_CHOW), 100);
    EXPECT_EQ(table.GetClaimPriority(1, 0, 0), 0);
}

TEST_F(DuoTableTest, WallBreakAndWallCheck) {
    int32_t errorChair = -1;
    ASSERT_EQ(table.StartRound(&errorChair, WideRoundParams()), 1);
    EXPECT_EQ(table.GetWallStart(), 50);  // odd sum: the banker's own section
    table.SetDice(3, 3);
    EXPECT_EQ(table.GetWallBreakPosition(), 12);  // even: the other chair's section
    table.SetBanker(1);
    table.SetDice(3, 4);
    EXPECT_EQ(table.GetWallBreakPosition(), 14);

    std::vector<int32_t> shuffled;
    table.ShuffleWall(shuffled);
    ASSERT_EQ(shuffled.size(), 72u);
    std::vector<int32_t> sorted = shuffled;
    std::sort(sorted.begin(), sorted.end());
    const auto& set = DuoWinEvaluator::DuoTileSet();
    EXPECT_TRUE(std::equal(sorted.begin(), sorted.end(), set.begin()));
    table.FillWall(shuffled);
    EXPECT_EQ(table.IsWallComplete(), 1);
}

TEST(DuoTableWallCheck, ForeignSuitOrMissingFlowerFails) {
    CDuoTable table;
    const auto& set = DuoWinEvaluator::DuoTileSet();
    std::vector<int32_t> wall(set.begin(), set.end());
    wall[0] = 40;  // a second-suit tile
    table.FillWall(wall);
    EXPECT_EQ(table.IsWallComplete(), 0);
    table.Reset(0);
    wall.assign(set.begin(), set.end());
    std::replace(wall.begin(), wall.end(), 138, 0);  // no flower 43
    table.FillWall(wall);
    EXPECT_EQ(table.IsWallComplete(), 0);
}

TEST_F(DuoTableTest, DealStartReadsTheSettingsAndCountsBankerChanges) {
    int32_t errorChair = -1;
    ASSERT_EQ(table.StartRound(&errorChair, WideRoundParams()), 1);
    EXPECT_EQ(table.GetDiscardSeconds(), 20);
    EXPECT_EQ(table.GetClaimSeconds(), 5);
    EXPECT_EQ(table.GetMoneyRate(), 50);  // 5000 / 100
    EXPECT_EQ(table.GetBankerChangeCounter(), 0);
    EXPECT_EQ(table.GetState() & (STATE_PLAYING | 0x2000 | STATE_DISCARD_PHASE), STATE_PLAYING | 0x2000);
}

TEST_F(DuoTableTest, AutoDiscardSkipsFlowers) {
    int32_t errorChair = -1;
    ASSERT_EQ(table.StartRound(&errorChair, WideRoundParams()), 1);
    // Wall order visits chair 0's places 2 and 3 (two flowers) before 50.
    DealFromWall({5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 136, 137}, {}, {}, {});
    std::vector<int32_t> request(100, 0);
    request[REQ_CHAIR] = 0;
    ASSERT_EQ(table.MakeAutoDiscard(request), 1);
    // The first tile in wall order that chair 0 holds and is no flower.
    EXPECT_EQ(request[REQ_DISCARD_LIST], 5);
    EXPECT_EQ(request[REQ_DISCARD_LIST + 1], -1);
    EXPECT_EQ(request[20], 1);
    EXPECT_EQ(request[25], 1);
}

TEST_F(DuoTableTest, FlowerDiscardsReadyHandsAndForbiddenWins) {
    int32_t errorChair = -1;
    ASSERT_EQ(table.StartRound(&errorChair, WideRoundParams()), 1);
    // Chair 1 holds a pair of 5 and waits on 3 (1 2 ... ).
    DealFromWall({136, 4, 112, 108, 115, 109, 116, 110, 117, 111, 118, 113, 120, 114},
                 {13, 22, 0, 1, 119, 126, 133, 121, 128, 135, 127, 134, 124}, {}, {});
    table.EnterDiscardPhase();
    // A discarded flower offers nothing.
    table.Discard(0, DiscardList(136).data());
    EXPECT_EQ(table.ClaimMaskOf(1), 0);
    EXPECT_EQ(table.HasAnswered(1), 1);

    // A declared ready hand keeps kong and win offers, no pung, no chow.
    table.DeclareReadyHand(1, 0);
    table.Discard(0, DiscardList(4).data());
    EXPECT_EQ(table.ClaimMaskOf(1), 0);  // pung of 5 no longer offered
    table.EnterClaimPhase();
    table.PassTurnToNextChair();
    EXPECT_EQ(table.ValidatePungRequest(Request(1, 0, 4, {13, 22})), 0);

    // Wins stay offered to a ready hand; a forbidden win is refused until the
    // chair's next own action.
    table.SetWinForbidden(1, 1);
    EXPECT_EQ(table.IsWinForbidden(1), 1);
    table.Discard(1, DiscardList(124).data());
    EXPECT_EQ(table.IsWinForbidden(1), 0);
}

TEST_F(DuoTableTest, MinimumFansDecideTheWinOffer) {
    DiscardTheSixChairOneWaitsOn();
    if (HasFatalFailure()) return;
    EXPECT_EQ(table.ClaimMaskOf(1), CLAIM_CHOW | CLAIM_WIN);
    WinDetail detail{};
    EXPECT_EQ(table.TestAnyWin(1, 14, detail, WIN_ON_DISCARD), 8);
    table.SetMinimumFans(100);
    EXPECT_EQ(table.TestAnyWin(1, 14, detail, WIN_ON_DISCARD), 0);
    table.Discard(0, DiscardList(113).data());
    EXPECT_EQ(table.ClaimMaskOf(1), 0);
    EXPECT_EQ(table.GetClaimMask(1, 17, detail, CLAIM_WIN | CLAIM_CHOW), CLAIM_CHOW);  // 9 wins, but too few fans
}

TEST_F(DuoTableTest, AnEarlyStoppedSearchCountsItsFansOnce) {
    DiscardTheSixChairOneWaitsOn();
    if (HasFatalFailure()) return;
    // 65 fans: 人胡 (the banker's first discard), 三暗刻, 混一色, 小三风,
    // 无花牌, 箭刻, 门风刻, 门前清, 幺九刻 x 3.
    WinDetail detail{};
    EXPECT_EQ(table.EvaluateWin(1, 14, detail, WIN_ON_DISCARD), 65);
    EXPECT_EQ(table.FanRowOf(1)[FAN_HUMAN_HAND], 24);
    // Ten doublings lift the first split past the stop score of the search;
    // the kept split is scored again with its fans counted once.
    table.SetDoublingCount(1, 10);
    WinDetail doubled{};
    EXPECT_EQ(table.EvaluateWin(1, 14, doubled, WIN_ON_DISCARD), (65 + 20) * 1024);
    EXPECT_EQ(FanTiers(doubled)[7], 16);
}

TEST_F(DuoTableTest, SettlementVoidsUnbalancedScoresAndCapsMoney) {
    int32_t scores[4] = {5, 3, 0, 0};
    table.SettleWin(0, 0, 0, scores);  // no winner: only the balance check
    EXPECT_EQ(scores[0], 0);
    EXPECT_EQ(scores[1], 0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "错误的记分错误，记分总和不为0!");

    int32_t errorChair = -1;
    ASSERT_EQ(table.StartRound(&errorChair, WideRoundParams()), 1);
    std::vector<int32_t> record(400, 0);
    record[14] = 2000000000;  // units far beyond any money
    record[15] = -2000000000;
    int32_t units[8] = {}, money[8] = {};
    table.SetCharge(0, 0, 1000);
    table.ScaleScores(record, units, money);
    EXPECT_EQ(units[0], 2147483647);  // base score 2, saturated
    EXPECT_EQ(units[1], -2147483647 - 1);
    EXPECT_EQ(money[0], 4000);        // the cap: 5000 less the 1000 charged
    EXPECT_EQ(money[1], -4000);
}

TEST_F(DuoTableTest, KongScores) {
    int32_t errorChair = -1;
    ASSERT_EQ(table.StartRound(&errorChair, WideRoundParams()), 1);
    DealFromWall({0, 9, 18, 27, 1, 2, 3}, {10, 19, 28, 11}, {}, {});
    table.EnterDiscardPhase();
    table.ApplyConcealedKong(Request(0, 0, 27, {0, 9, 18}));
    EXPECT_EQ(table.GetTileState(27), TILE_DUO_CONCEALED_KONG);
    EXPECT_EQ(table.GetTileState(0), TILE_DUO_CONCEALED_KONG);
    int32_t scores[4] = {};
    EXPECT_EQ(table.KongScores(0, 0, 0, scores), 1);
    EXPECT_EQ(scores[0], 6);
    EXPECT_EQ(scores[1], -2);
}

TEST_F(DuoTableTest, WholeDealFromTheDealToTheSettlement) {
    PlayDealToTheWin();
    if (HasFatalFailure()) return;

    // The round result for chair 1, over a buffer full of stale words.
    std::vector<int32_t> result(1580 / 4, 0x5A5A5A5A);
    table.FillResultRecordFor(result, 1);
    EXPECT_EQ(result[1], 0);
    EXPECT_EQ(result[138], 0);
    EXPECT_EQ(result[14 + 1], 25);
    EXPECT_EQ(result[14 + 0], -25);
    EXPECT_EQ(result[40 + 1], 50);       // score change: base score 2
    EXPECT_EQ(result[48 + 1], 25 * 50);  // money change: money rate 50
    EXPECT_EQ(result[48 + 0], -25 * 50);
    EXPECT_EQ(ByteWord(result, 125 * 4 + 4), 25);
    EXPECT_EQ(result[134], 1);
    EXPECT_EQ(result[135], 14);
    EXPECT_EQ(result[137], 1);  // the winner becomes banker
    EXPECT_EQ(ByteWord(result, 580), 2);
    EXPECT_EQ(ByteWord(result, 688), 10);
    EXPECT_EQ(ByteWord(result, 692), 10);
    std::vector<int32_t> shown(result.begin() + (696 + 128) / 4, result.begin() + (696 + 128) / 4 + 32);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(std::vector<int32_t>(shown.begin() + 22, shown.end()),
              (std::vector<int32_t>{15, 16, 109, 110, 111, 116, 117, 118, 124, 125}));
    EXPECT_EQ(shown[21], -1);
    const int fans = 952;
    EXPECT_EQ(ByteWord(result, fans + 4 * 38), 6);   // 混一色
    EXPECT_EQ(ByteWord(result, fans + 4 * 42), 6);   // 小三风
    EXPECT_EQ(ByteWord(result, fans + 4 * 47), 4);   // 无花牌
    EXPECT_EQ(ByteWord(result, fans + 4 * 52), 2);   // 箭刻
    EXPECT_EQ(ByteWord(result, fans + 4 * 54), 2);   // 门风刻
    EXPECT_EQ(ByteWord(result, fans + 4 * 58), 2);   // 双暗刻
    EXPECT_EQ(ByteWord(result, fans + 4 * 64), 3);   // 幺九刻 x 3
    EXPECT_EQ(ByteWord(result, fans + 4 * 70), 0);
    for (int at = 1352; at < 1404; at += 4) EXPECT_EQ(ByteWord(result, at), 0) << at;  // no stale word survives
    EXPECT_EQ(ByteWord(result, 1404), 0);             // chair 0's record
    EXPECT_EQ(ByteWord(result, 1404 + 88), 1);        // chair 1's record
    EXPECT_EQ(ByteWord(result, 1404 + 88 + 4), WIN_ON_DISCARD);
    EXPECT_EQ(ByteWord(result, 1404 + 88 + 12 + 4 * 1), 3);   // 1-fan tier
    EXPECT_EQ(ByteWord(result, 1404 + 88 + 12 + 4 * 2), 6);   // 2-fan tier
    EXPECT_EQ(ByteWord(result, 1404 + 88 + 12 + 4 * 3), 4);   // 4-fan tier
    EXPECT_EQ(ByteWord(result, 1404 + 88 + 12 + 4 * 4), 12);  // 6-fan tier

    // The table record of chair 1.
    std::vector<int32_t> info(6304 / 4, 0x5A5A5A5A);
    table.FillTableInfo(info, 1, 0);
    EXPECT_EQ(ByteWord(info, 32), 1);   // hand number
    EXPECT_EQ(ByteWord(info, 36), 50);  // money rate
    EXPECT_EQ(ByteWord(info, 44), 0);   // banker
    EXPECT_EQ(ByteWord(info, 128), 50);  // wall break
    EXPECT_EQ(ByteWord(info, 156), 5);   // claim seconds
    EXPECT_EQ(ByteWord(info, 160), 2);
    const int melds = 196;
    EXPECT_EQ(ByteWord(info, melds + 4 * (42 * 1)), 119);       // chair 1's pung
    EXPECT_EQ(ByteWord(info, melds + 4 * (42 * 1 + 2)), 112);
    EXPECT_EQ(ByteWord(info, melds + 4 * (42 * 1 + 4)), 0);     // from chair 0
    EXPECT_EQ(ByteWord(info, melds + 4 * (168 + 1)), 1);
    EXPECT_EQ(ByteWord(info, melds + 4 * 516), 0);              // chair 0's concealed kong
    EXPECT_EQ(ByteWord(info, melds + 4 * 519), 27);
    EXPECT_EQ(ByteWord(info, melds + 4 * 684), 1);
    EXPECT_EQ(ByteWord(info, melds + 4 * 1008), 136);           // chair 0's flower
    EXPECT_EQ(ByteWord(info, melds + 4 * 1152), 1);
    EXPECT_EQ(ByteWord(info, 4852), 10);
    EXPECT_EQ(ByteWord(info, 4856), 10);
    EXPECT_TRUE(std::equal(info.begin() + 4860 / 4, info.begin() + 4860 / 4 + 32, result.begin() + (696 + 128) / 4));
    EXPECT_EQ(ByteWord(info, 4860 + 4 * 10), -1);
    EXPECT_EQ(ByteWord(info, 6040), -1);   // no deal task
    EXPECT_EQ(ByteWord(info, 6044), 1);
    EXPECT_EQ(ByteWord(info, 6244), 3);    // sign-in welfare switch from the file
    EXPECT_EQ(ByteWord(info, 6248), -1);
    EXPECT_EQ(ByteWord(info, 6252), 1);    // minimum fans
    EXPECT_EQ(ByteWord(info, 6260), 100);
    EXPECT_EQ(ByteWord(info, 6272), 0);
    EXPECT_EQ(ByteWord(info, 6300), 2);    // sign-in level
    EXPECT_EQ(ByteWord(info, 4820), 0);    // stale words are cleared
    std::vector<int32_t> hidden(6304 / 4, 0);
    table.FillTableInfo(hidden, 1, 1);
    EXPECT_EQ(ByteWord(hidden, 4860), -1);
    EXPECT_EQ(ByteWord(hidden, 4852), 10);

    // The next deal: the winner is banker, one change of banker, east still prevails.
    ASSERT_EQ(table.PrepareNextHand(result), 1);
    EXPECT_EQ(table.GetPreviousBanker(), 0);
    ASSERT_EQ(table.StartRound(nullptr, WideRoundParams()), 1);
    EXPECT_EQ(table.GetBanker(), 1);
    EXPECT_EQ(table.GetBankerChangeCounter(), 1);
    EXPECT_EQ(table.GetBankerKept(), 0);
    EXPECT_EQ(table.BuildFanView(1).prevailingWind, 31);
    EXPECT_EQ(table.BuildFanView(1).seatWind, 31);
    std::vector<int32_t> start(264 / 4, 0x5A5A5A5A);
    table.FillShortTableRecord(start);
    EXPECT_EQ(ByteWord(start, 32), 2);
    EXPECT_EQ(ByteWord(start, 196), 1);
    EXPECT_EQ(ByteWord(start, 200), 0);
    EXPECT_EQ(ByteWord(start, 204), 3);
    EXPECT_EQ(ByteWord(start, 216), 2);
    EXPECT_EQ(ByteWord(start, 220), 1);
    EXPECT_EQ(ByteWord(start, 228), 100);
    EXPECT_EQ(ByteWord(start, 240), 0);
    std::vector<int32_t> startInfo(1096 / 4, 0x5A5A5A5A);
    table.FillStartInfo(startInfo);
    EXPECT_EQ(ByteWord(startInfo, 1080), 3);
    EXPECT_EQ(ByteWord(startInfo, 1084), -1);
    EXPECT_EQ(ByteWord(startInfo, 1092), 2);
}

TEST_F(DuoTableTest, DealTaskMultipliesTheSettlementOfItsWinner) {
    table.SetDealTask(42, 2);  // 小三风
    PlayDealToTheWin();
    if (HasFatalFailure()) return;
    EXPECT_EQ(table.IsDealTaskComplete(1), 1);
    EXPECT_EQ(table.IsDealTaskComplete(0), 0);
    std::vector<int32_t> forWinner(1580 / 4, 0), forLoser(1580 / 4, 0);
    table.FillResultRecordFor(forWinner, 1);
    table.FillResultRecordFor(forLoser, 0);
    // (T + D) * S with T = 2: the winner's 25 fans count twice.
    EXPECT_EQ(forWinner[14 + 1], 50);
    EXPECT_EQ(forWinner[14 + 0], -50);
    EXPECT_EQ(ByteWord(forWinner, 1356), 1);
    EXPECT_EQ(ByteWord(forWinner, 1360), 2);
    EXPECT_EQ(ByteWord(forLoser, 1356), 0);
    EXPECT_EQ(ByteWord(forLoser, 1360), 0);
    table.SetBaseMultiplierFlag(0, 1);
    table.SetDoublingCount(1, 1);
    table.FillResultRecordFor(forWinner, 1);
    EXPECT_EQ(ByteWord(forWinner, 1364), 2);
    EXPECT_EQ(ByteWord(forWinner, 1368), 1);
    // (25 + 2) * 2 + (2 + 2) * 25
    EXPECT_EQ(forWinner[14 + 1], 154);
}

TEST_F(DuoTableTest, ClaimWindowTimesAndPasses) {
    DiscardTheSixChairOneWaitsOn();
    if (HasFatalFailure()) return;
    table.EnterClaimPhase();
    table.PassTurnToNextChair();
    EXPECT_EQ(table.HasAnswered(0), 1);
    EXPECT_EQ(table.HasAnswered(1), 0);
    EXPECT_EQ(table.IsClaimWindowClosed(1), 1);  // two chairs: time never holds it open
    int32_t elapsed = -1;
    EXPECT_EQ(table.ClaimTimedOut(1, &elapsed), 1);  // nobody else holds a claim
    EXPECT_EQ(elapsed, 0);
    EXPECT_EQ(table.ClaimTimedOut(0, &elapsed), 0);  // not the acting chair
    EXPECT_EQ(table.DiscardTimedOut(1), 0);
    env.clock.Advance(23001);  // discard time-out 20 s + 3 s
    EXPECT_EQ(table.DiscardTimedOut(1), 1);
    // Passing clears the chair's offer; then everybody has answered.
    EXPECT_EQ(table.PassClaim(Request(1, 0, 14)), 1);
    EXPECT_EQ(table.ClaimMaskOf(1), 0);
    EXPECT_EQ(table.PassClaim(Request(1, 0, 14)), 0);  // answered already
    int32_t out[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(table.CollectWinClaims(Request(1, 0, 14), out), 0);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2], 14);
    EXPECT_EQ(out[4], 0);  // every chair's word is written
    EXPECT_EQ(out[5], 0);
    EXPECT_EQ(table.MustWaitForKongRobbing(Request(1, 0, 14)), 0);
}

// One pattern scored on the chair's hand as the table sees it now.
int PatternOnTable(const CDuoTable& table, int chair, int pattern, TileId tile, const char* units) {
    const DuoFanView view = table.BuildFanView(chair);
    const WinDetail detail = duotest::Units(units);
    FanScoring scoring(view, detail, tile, WIN_ON_DISCARD, 0);
    FanRow row{};
    return RunFanPattern(pattern, scoring, row);
}

// The view keeps flower ids in bytes: an id beyond a byte is no flower, never
// the flower whose id it shares the low byte with (392 is 136 + 256).
TEST_F(DuoTableTest, FlowerIdsBeyondAByteAreNoFlowers) {
    table.GiveFlowers(0, {136, 137, 138, 139});
    EXPECT_EQ(PatternOnTable(table, 0, FAN_PLANT_FLOWERS, 0, "123 456 789 EEE 55"), 8);
    table.GiveFlowers(0, {392, 137, 138, 139});
    EXPECT_EQ(PatternOnTable(table, 0, FAN_PLANT_FLOWERS, 0, "123 456 789 EEE 55"), 0);
}

TEST_F(DuoTableTest, TheLastTileOfAKindCountsTheTilesInMelds) {
    ASSERT_EQ(table.StartRound(nullptr, WideRoundParams()), 1);
    // Chair 0 holds the red dragon 112; chair 1 the two red dragons 119 and 126.
    DealFromWall({0, 9, 18, 1, 2, 3, 4, 5, 6, 7, 108, 115, 112, 136},
                 {110, 117, 124, 109, 116, 111, 118, 125, 119, 126, 15, 16, 113}, {27}, {14, 17});
    table.EnterDiscardPhase();
    const TileId fourth = 133;  // still in the wall
    const char* units = "123 456 789 111 CC";
    table.Discard(0, DiscardList(112).data());
    EXPECT_EQ(PatternOnTable(table, 0, FAN_LAST_OF_KIND, fourth, units), 0);  // two of them hidden in a hand
    table.EnterClaimPhase();
    table.PassTurnToNextChair();
    const auto pung = Request(1, 0, 112, {119, 126});
    ASSERT_EQ(table.ValidatePungRequest(pung), 1);
    table.ApplyPung(pung);
    // Now the other three lie in chair 1's pung.
    EXPECT_EQ(PatternOnTable(table, 0, FAN_LAST_OF_KIND, fourth, units), 8);
    EXPECT_EQ(PatternOnTable(table, 0, FAN_LAST_OF_KIND, 14, units), 0);  // a 6 still in the wall
}

TEST_F(DuoTableTest, AFlowerSetAsideIsAnActionForTheReadyHandsFirstRound) {
    ASSERT_EQ(table.StartRound(nullptr, WideRoundParams()), 1);
    DealFromWall({0, 9, 18, 1, 2, 3, 4, 5, 6, 7, 108, 115, 112, 136},
                 {110, 117, 124, 109, 116, 111, 118, 125, 119, 126, 15, 16, 113}, {27}, {14, 17});
    table.EnterDiscardPhase();
    const char* units = "WWW SS NNN CCC 678";
    table.DeclareReadyHand(1, 0);
    EXPECT_EQ(PatternOnTable(table, 1, FAN_READY_FIRST_ROUND, 14, units), 0);  // no action yet
    ASSERT_EQ(table.SetFlowerAsideWithReplacement(0, 136), 14);  // the flower, then a tile from the tail
    EXPECT_EQ(PatternOnTable(table, 1, FAN_READY_FIRST_ROUND, 14, units), 8);
    table.Discard(0, DiscardList(112).data());
    EXPECT_EQ(PatternOnTable(table, 1, FAN_READY_FIRST_ROUND, 14, units), 0);  // two actions since
}

TEST_F(DuoTableTest, DiscardAndClaimTimeOutsAtTheirExactBoundaries) {
    DiscardTheSixChairOneWaitsOn();
    if (HasFatalFailure()) return;
    table.EnterClaimPhase();
    ASSERT_EQ(table.GetActingChair(), 0);
    ASSERT_NE(table.ClaimMaskOf(1), 0);  // chair 1 still holds its offer
    // Claim time-out 5 s from the settings, plus 2 s.
    table.RestartTurn();
    env.clock.Advance(7000);
    int32_t elapsed = -1;
    EXPECT_EQ(table.ClaimTimedOut(0, &elapsed), 0);
    EXPECT_EQ(elapsed, 7000);
    env.clock.Advance(1);
    EXPECT_EQ(table.ClaimTimedOut(0, &elapsed), 1);
    EXPECT_EQ(elapsed, 7001);
    // Discard time-out 20 s from the settings, plus 3 s.
    table.RestartTurn();
    env.clock.Advance(23000);
    EXPECT_EQ(table.DiscardTimedOut(0), 0);
    env.clock.Advance(1);
    EXPECT_EQ(table.DiscardTimedOut(0), 1);
}

TEST_F(DuoTableTest, AReadyHandIsNeitherOfferedNorAllowedAChow) {
    DiscardTheSixChairOneWaitsOn();
    if (HasFatalFailure()) return;
    EXPECT_EQ(table.ClaimMaskOf(1), CLAIM_CHOW | CLAIM_WIN);
    table.EnterClaimPhase();
    table.PassTurnToNextChair();
    const auto chow = Request(1, 0, 14, {15, 16});
    ASSERT_EQ(table.ValidateChowRequest(chow), 1);
    table.DeclareReadyHand(1, 0);
    EXPECT_EQ(table.ValidateChowRequest(chow), 0);
    // The other 6 of chair 0: the ready chair is offered the win only.
    table.Discard(0, DiscardList(5).data());
    EXPECT_EQ(table.ClaimMaskOf(1), CLAIM_WIN);
    table.EnterClaimPhase();
    EXPECT_EQ(table.ValidateChowRequest(Request(1, 0, 5, {15, 16})), 0);
}

TEST_F(DuoTableTest, AnAbsentOrTimedOutChairIsOfferedNothing) {
    DealChairOneWaitingOnSix();
    if (HasFatalFailure()) return;
    // Either 6 of chair 0 would offer chair 1 a chow and the win.
    const TileId sixes[] = {14, 5};
    const int32_t flags[] = {0x20, 0x8};
    for (int k = 0; k < 2; ++k) {
        table.MarkChair(1, flags[k]);
        table.Discard(0, DiscardList(sixes[k]).data());
        EXPECT_EQ(table.ClaimMaskOf(1), 0) << flags[k];
        EXPECT_EQ(table.HasAnswered(1), 1) << flags[k];
        EXPECT_EQ(table.ClaimFlagsOf(1) & 0x20, 0) << flags[k];
        EXPECT_EQ(table.HasSoleClaim(1, 0), 0) << flags[k];
    }
}

TEST_F(DuoTableTest, DrawingClearsOnlyTheDrawersWinForbiddenFlag) {
    DealChairOneWaitingOnSix();
    if (HasFatalFailure()) return;
    table.SetWinForbidden(1, 1);
    table.DrawTile(0);
    EXPECT_EQ(table.IsWinForbidden(1), 1);
    table.DrawTile(1);
    EXPECT_EQ(table.IsWinForbidden(1), 0);
}

TEST_F(DuoTableTest, ClaimRequestsWithHostileChairWordsAreRefused) {
    DiscardTheSixChairOneWaitsOn();
    if (HasFatalFailure()) return;
    table.EnterClaimPhase();
    table.PassTurnToNextChair();
    ASSERT_EQ(table.ValidateChowRequest(Request(1, 0, 14, {15, 16})), 1);
    const int32_t hostile[] = {INT32_MAX, INT32_MAX - 1, INT32_MIN, INT32_MIN + 1, -1, 2, 8, 1 << 30, -(1 << 30)};
    for (int word : {REQ_CHAIR, REQ_SOURCE}) {
        for (int32_t value : hostile) {
            auto r = Request(1, 0, 14, {15, 16});
            r[word] = value;
            const std::string what = (word == REQ_CHAIR ? "chair " : "source ") + std::to_string(value);
            EXPECT_EQ(table.ValidateChowRequest(r), 0) << what;
            EXPECT_EQ(table.ValidatePungRequest(r), 0) << what;
            EXPECT_EQ(table.ValidateKongRequest(r), 0) << what;
            EXPECT_EQ(table.ValidateAddedKongRequest(r), 0) << what;
            EXPECT_EQ(table.MustWaitForWinClaims(r), 0) << what;
            EXPECT_EQ(table.MustWaitForKongRobbing(r), 0) << what;
            EXPECT_EQ(table.MustWaitForKongRobbingSinceKong(r), 0) << what;
            EXPECT_EQ(table.RegisterWinClaim(r), 0) << what;
            int32_t out[4 + 2] = {};
            EXPECT_EQ(table.CollectWinClaims(r, out), 0) << what;
            auto win = Request(r[REQ_CHAIR], r[REQ_SOURCE], 14, {WIN_ON_DISCARD});
            EXPECT_EQ(table.IsWinAllowed(win), 0) << what;
            EXPECT_EQ(table.HasSoleClaim(r[REQ_CHAIR], r[REQ_SOURCE]), 0) << what;
            EXPECT_EQ(table.GetClaimPriority(r[REQ_CHAIR], r[REQ_SOURCE], CLAIM_CHOW) % 100, 0) << what;
        }
    }
    EXPECT_EQ(table.RegisteredPriority(0) + table.RegisteredPriority(1), 0);
}

TEST_F(DuoTableTest, ReadyHandTableOfTheTable) {
    ASSERT_EQ(table.StartRound(nullptr, WideRoundParams()), 1);
    // Chair 0: 111 234 567 8 EE + 6 and a dragon: discarding 中 leaves 1112345678EE6.
    DealFromWall({0, 9, 18, 1, 2, 3, 4, 5, 6, 7, 108, 115, 14, 112},
                 {110, 117, 124, 109, 116, 111, 118, 125, 113, 120, 127, 15, 16}, {}, {});
    int32_t count = -1;
    TingEntry entries[TING_MAX_ENTRIES];
    ASSERT_EQ(table.BuildTingTable(0, &count, entries), 1);
    const TingEntry* red = nullptr;
    for (int i = 0; i < count; ++i) {
        if (entries[i].discardShape == 35) red = &entries[i];
    }
    ASSERT_NE(red, nullptr);
    // 1112345678 6 EE waits on 7 (111 234 567 678 EE) and on east (11 123 456 678 EEE).
    // 1112345678 6 EE waits on 1, 4, 7 (111 123|234|234 456|567 678 EE) and on
    // east (11 123 456 678 EEE); unseen counts leave out what chair 0 holds.
    ASSERT_EQ(red->winningCount, 4);
    const TileShape shapes[] = {1, 4, 7, 31};
    const int32_t unseen[] = {1, 3, 3, 2};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(red->winningShapes[k], shapes[k]);
        EXPECT_EQ(red->unseen[k], unseen[k]);
        EXPECT_GT(red->fans[k], 0);
    }
    EXPECT_EQ(red->minimumFans, 1);
    table.DeclareReadyHand(0, 1);
    EXPECT_EQ(table.BuildTingTable(0, &count, entries), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(DuoTableTest, RequestsWithAnyWordsLeaveTheTableSound) {
    ASSERT_EQ(table.StartRound(nullptr, WideRoundParams()), 1);
    table.BuildWall();
    table.DealHands();
    table.EnterDiscardPhase();
    SeededRandomSource random(7);
    auto anyWord = [&] { return static_cast<int32_t>(random.Below(300)) - 40; };
    for (int step = 0; step < 1500; ++step) {
        std::vector<int32_t> r(100);
        for (int32_t& w : r) w = anyWord();
        if (step % 2 == 0) r[REQ_CHAIR] = random.Below(2);
        const int chair = r[REQ_CHAIR];
        table.ValidatePungRequest(r);
        table.ValidateChowRequest(r);
        table.ValidateKongRequest(r);
        table.ValidateAddedKongRequest(r);
        table.MustWaitForWinClaims(r);
        table.RegisterWinClaim(r);
        table.IsWinAllowed(r);
        table.PassClaim(r);
        int32_t out[4 + 2];
        table.CollectWinClaims(r, out);
        if (step % 10 == 0) table.MustWaitForKongRobbingSinceKong(r);
        switch (step % 8) {
            case 0: table.ApplyPung(r); break;
            case 1: table.ApplyConcealedKong(r); break;
            case 2: table.ApplyFlower(r); break;
            case 3: table.SetFlowerAsideWithReplacement(chair, r[REQ_TILE]); break;
            case 4: table.Discard(chair, r.data() + 30); break;
            case 5: table.MakeAutoDiscard(r); break;
            case 6: table.DeclareWin(r); break;
            default: table.DrawTile(chair); break;
        }
    }
    std::vector<int32_t> info(6304 / 4), start(264 / 4), result(1580 / 4), shortResult(10);
    table.FillTableInfo(info, anyWord(), 0);
    table.FillShortTableRecord(start);
    table.FillResultRecordFor(result, anyWord());
    table.FillResultRecordFor(shortResult, 0);  // a short buffer only takes what fits
    int32_t count = 0;
    TingEntry entries[TING_MAX_ENTRIES];
    table.BuildTingTable(anyWord(), &count, entries);
    EXPECT_GE(count, 0);
    for (int c = 0; c < 2; ++c) EXPECT_GE(table.CountHandTiles(c), 0);
}

TEST_F(DuoTableTest, DrawnDealLeavesNoFans) {
    int32_t errorChair = -1;
    ASSERT_EQ(table.StartRound(&errorChair, WideRoundParams()), 1);
    table.SetHandEndNoPay();
    EXPECT_EQ(table.BankerWon(0, 0, 0), 1);
    std::vector<int32_t> result(1580 / 4, 0x5A5A5A5A);
    table.FillResultRecordFor(result, 0);
    for (int p = 0; p < 100; ++p) EXPECT_EQ(ByteWord(result, 952 + 4 * p), 0) << p;
    EXPECT_EQ(ByteWord(result, 1368), 0);
    EXPECT_EQ(result[137], table.GetBanker());  // the banker stays
}

}  // namespace
}  // namespace rules
