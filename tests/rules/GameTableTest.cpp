#include "rules/GameTable.h"

#include <gtest/gtest.h>

#include "tests/rules/RulesTestSupport.h"

namespace rules {
namespace {

class GameTableTest : public ::testing::Test {
protected:
    void SetUp() override { table.SetEnvironment(env.Environment()); }

    void Seat(int chair, int32_t userId, int32_t score = 500, int32_t money = 1000) {
        auto p = std::make_unique<TablePlayer>();
        p->userId = userId;
        p->chair = chair;
        p->score = score;
        p->money = money;
        ASSERT_GT(table.SitDown(std::move(p)), 0);
    }

    RoundStartParams Params() const {
        RoundStartParams p;
        p.minScore = -100000;
        p.maxScore = 100000;
        p.playerHandLimit = 1000;
        p.tableHandLimit = 1000;
        p.baseScoreParam = 5;
        return p;
    }

    TestEnvironment env;
    CGameTable table{3, 7, 1, 2, 0, 0};
};

TEST_F(GameTableTest, SeatingAndStandingUp) {
    Seat(0, 11);
    auto dup = std::make_unique<TablePlayer>();
    dup->userId = 12;
    dup->chair = 0;
    EXPECT_EQ(table.SitDown(std::move(dup)), -1);
    auto badChair = std::make_unique<TablePlayer>();
    badChair->userId = 13;
    badChair->chair = 9;
    EXPECT_EQ(table.SitDown(std::move(badChair)), -1);
    Seat(1, 12);
    EXPECT_EQ(table.IsTableFull(), 1);
    auto extra = std::make_unique<TablePlayer>();
    extra->userId = 14;
    extra->chair = 1;
    EXPECT_EQ(table.SitDown(std::move(extra)), -1);
    EXPECT_EQ(table.IsPlayer(11), 1);
    EXPECT_EQ(table.StandUp(99), -1);
    std::unique_ptr<TablePlayer> kept;
    EXPECT_EQ(table.StandUp(12, &kept), 1);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->userId, 12);
    EXPECT_EQ(table.ChairPlayer(1), nullptr);
    EXPECT_EQ(table.ChairPlayer(5), nullptr);
}

TEST_F(GameTableTest, ChairOrder) {
    EXPECT_EQ(table.NextChair(0), 1);
    EXPECT_EQ(table.PrevChair(1), 0);
    CGameTable four(1, 1, 1, 4, 0, 0);
    EXPECT_EQ(four.NextChair(0), 3);
    EXPECT_EQ(four.PrevChair(3), 0);
}

TEST_F(GameTableTest, StartRoundRefusals) {
    Seat(0, 11);
    int32_t errorChair = -1;
    EXPECT_EQ(table.StartRound(&errorChair, Params()), START_NOT_SEATED);
    EXPECT_EQ(errorChair, 1);
    Seat(1, 12, 50);
    RoundStartParams p = Params();
    p.minScore = 100;
    EXPECT_EQ(table.StartRound(&errorChair, p), START_SCORE_LOW);
    EXPECT_EQ(errorChair, 1);
    p = Params();
    p.playerHandLimit = 0;
    EXPECT_EQ(table.StartRound(&errorChair, p), START_PLAYER_HAND_LIMIT);  // the hand is counted first
    EXPECT_EQ(table.ChairPlayer(0)->handsPlayed, 1);
    p = Params();
    p.tableHandLimit = 2;
    EXPECT_EQ(table.StartRound(&errorChair, p), START_TABLE_HAND_LIMIT);
}

TEST_F(GameTableTest, StartRoundOpensTheHand) {
    Seat(0, 11);
    Seat(1, 12);
    int32_t errorChair = -1;
    ASSERT_EQ(table.StartRound(&errorChair, Params()), 1);
    EXPECT_EQ(table.GetHandNumber(), 1);
    EXPECT_EQ(table.IsPlaying(), 1);
    EXPECT_EQ(table.GetActingChair(), table.GetBanker());
    EXPECT_EQ(std::string(table.GetHandId()).size(), 30u);
}

TEST_F(GameTableTest, TurnTimingFromTheInjectedClock) {
    Seat(0, 11);
    Seat(1, 12);
    table.SetTurn(0, 10);
    env.clock.Advance(10999);
    EXPECT_EQ(table.IsTurnTimedOut(), 0);
    env.clock.Advance(1);
    EXPECT_EQ(table.IsTurnTimedOut(), 1);
    table.SetState(0);
    env.clock.Advance(120001);
    EXPECT_EQ(table.IsTableStale(), 1);
    EXPECT_EQ(table.ChairTimedOut(7), 0);
}

TEST_F(GameTableTest, KickTimeAndSeatNames) {
    EXPECT_EQ(table.ReadKickTime(), 120);
    env.serverIni.WriteInt("SoloAlone", "KickTime", 45);
    EXPECT_EQ(table.ReadKickTime(), 45);
    EXPECT_EQ(table.GetSeatName(0), "游戏玩家【甲】");
    EXPECT_EQ(table.GetSeatName(8), "游戏玩家");
    EXPECT_EQ(table.GetSeatName(-1), "游戏玩家");
}

class MoneyTable : public CGameTable {
public:
    using CGameTable::CGameTable;
    using CGameTable::startParams;
    int Relief() { return ReliefForLoss(-100); }
};

TEST(GameTableMoney, CapLossesByMoneyWithOwnMoneyCap) {
    MoneyTable table(1, 1, 1, 2, 0x4000000, 0);
    const int32_t money[2] = {30, 1000};
    int32_t change[2] = {-100, 100};
    table.CapLossesByMoney(money, change);
    EXPECT_EQ(change[0], -30);
    EXPECT_EQ(change[1], 30);
}

TEST(GameTableMoney, FeeModes) {
    MoneyTable table(1, 1, 1, 3, 0, 0);
    table.startParams.feeMode = 6;
    table.startParams.feeFactor = 2;
    int32_t change[3] = {100, 101, 20000};
    int32_t fees[3] = {};
    table.ComputeFee(change, fees);
    EXPECT_EQ(fees[0], 0);
    EXPECT_EQ(fees[1], 2);
    EXPECT_EQ(fees[2], 400);  // ceil(1.0) * 200 * 2, under 5 * 200
    EXPECT_EQ(change[2], 19600);

    table.startParams.feeMode = 9;
    table.startParams.feeThreshold = 500;
    table.startParams.feeRate = 100;  // 1 %
    const int32_t values[3] = {499, 1000, 12345};
    int32_t after[3] = {};
    EXPECT_EQ(table.ComputeFeeByRate(values, after, fees), 0 + 10 + 124);
    EXPECT_EQ(fees[0], 0);
    EXPECT_EQ(after[2], 12345 - 124);
}

TEST(GameTableMoney, ReliefNeverWorsensALoss) {
    MoneyTable table(1, 1, 1, 2, 0, 0);
    SeededRandomSource random(5);
    TableEnvironment env;
    env.random = &random;
    table.SetEnvironment(env);
    EXPECT_EQ(table.ReliefForLoss(0), 0);
    EXPECT_EQ(table.ReliefForLoss(25), 25);
    for (int i = 0; i < 200; ++i) {
        const int r = table.Relief();
        EXPECT_GE(r, -100);
        EXPECT_LE(r, 0);
    }
}

TEST(GameTableMoney, ZeroSumCheck) {
    MoneyTable table(1, 1, 1, 2, 0, 0);
    int32_t values[2] = {-100, 90};
    int32_t fees[2] = {0, 10};
    EXPECT_EQ(table.CheckZeroSum(values, fees, 10), 1);
    int32_t bad[2] = {-100, 100};
    EXPECT_EQ(table.CheckZeroSum(bad, fees, 10), 0);
    EXPECT_EQ(bad[1], 0);
    EXPECT_EQ(fees[1], 0);
}

TEST_F(GameTableTest, CountdownRunsOutToTwo) {
    class CountdownTable : public CGameTable {
    public:
        using CGameTable::CGameTable;
        int IsCountdownEnabled() const override { return 1; }
    } t(1, 1, 1, 2, 0, 0);
    t.SetEnvironment(env.Environment());
    EXPECT_EQ(t.StartCountdown(1, 0), 0);
    EXPECT_EQ(t.StartCountdown(1, 10), 1);
    EXPECT_EQ(t.StartCountdown(1, 10), 0);
    EXPECT_EQ(t.CountdownRemaining(env.clock.TickCount() + 3000), 7);
    EXPECT_EQ(t.CountdownRemaining(env.clock.TickCount() + 30000), 2);
}

}  // namespace
}  // namespace rules
