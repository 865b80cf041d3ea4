/*
 * Drives CGameTable through seating, starting a hand, timing, fees and result records, with no
 * server behind it. Most cases share a two-chair fixture whose environment supplies a clock that
 * the tests advance by hand; the money cases use small derived tables that open inner state or
 * replace a virtual step. Players have to sit before a round can start, and a table needs its
 * environment before anything that asks for time or random numbers. Results, seat lists and player
 * records travel as flat arrays of 32-bit words, so the tests pin word offsets as well as values.
 */
#include "rules/GameTable.h"

#include <gtest/gtest.h>

#include "tests/rules/RulesTestSupport.h"

namespace rules {
namespace {

// Each test gets a new environment and a new table with two chairs. The first two constructor
// numbers, 3 and 7, come back later as the table number in the result header and the room id in
// the result rows.
class GameTableTest : public ::testing::Test {
protected:
    void SetUp() override { table.SetEnvironment(env.Environment()); }

    // The table takes ownership of the player, so tests reach it afterwards through ChairPlayer. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void Seat(int chair, int32_t userId, int32_t score = 500, int32_t money = 1000) {
        auto p = std::make_unique<TablePlayer>();
        p->userId = userId;
        p->chair = chair;
        p->score = score;
        p->money = money;
        ASSERT_GT(table.SitDown(std::move(p)), 0);
    }

    // Both hand limits are far above what a test plays, so a refusal comes only from the one value
    // the test then changes.
    RoundStartParams Params() const {
        RoundStartParams p = WideRoundParams();
        p.playerHandLimit = 1000;
        p.tableHandLimit = 1000;
        p.baseScoreParam = 5;
        return p;
    }

    // Declared before the table and therefore destroyed after it, since the table is handed access
    // to this environment in SetUp.
    TestEnvironment env;
    CGameTable table{3, 7, 1, 2, 0, 0};
};

// A refused SitDown returns -1 and leaves no trace: user 12 is turned away from the taken chair 0
// and can still sit on chair 1 afterwards.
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
    // With a second argument StandUp hands the player back to the caller instead of dropping it,
    // and the chair reads as empty from then on.
    std::unique_ptr<TablePlayer> kept;
    EXPECT_EQ(table.StandUp(12, &kept), 1);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->userId, 12);
    EXPECT_EQ(table.ChairPlayer(1), nullptr);
    EXPECT_EQ(table.ChairPlayer(5), nullptr);
}

// Next steps down by one and Prev steps up, both modulo the number of chairs: with four chairs
// Next of 0 is 3 and Prev of 3 is 0. The result is never negative, so -2147483649 mod 4 counts as
// 3. The step at either end of the range does not fit 32 bits and must not wrap before the modulo.
TEST_F(GameTableTest, ChairOrder) {
    EXPECT_EQ(table.NextChair(0), 1);
    EXPECT_EQ(table.PrevChair(1), 0);
    CGameTable four(1, 1, 1, 4, 0, 0);
    EXPECT_EQ(four.NextChair(0), 3);
    EXPECT_EQ(four.PrevChair(3), 0);
    // Any chair word gives a chair, also at the ends of the range.
    EXPECT_EQ(table.NextChair(INT32_MAX), 0);  // 2147483646 mod 2
    EXPECT_EQ(table.PrevChair(INT32_MAX), 0);  // 2147483648 mod 2
    EXPECT_EQ(table.NextChair(INT32_MIN), 1);  // -2147483649 mod 2
    EXPECT_EQ(table.PrevChair(INT32_MIN), 1);  // -2147483647 mod 2
    EXPECT_EQ(four.NextChair(INT32_MAX), 2);
    EXPECT_EQ(four.PrevChair(INT32_MAX), 0);
    EXPECT_EQ(four.NextChair(INT32_MIN), 3);
    EXPECT_EQ(four.PrevChair(INT32_MIN), 1);
}

// The checks run in a fixed order: empty chairs, then scores, then hand limits. The out parameter
// names the chair that caused the refusal, here chair 1 both for the empty seat and for its 50
// points against a minimum of 100.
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
    // One hand after three attempts: the refusals for seating and score came before the counting,
    // so they cost the player nothing.
    EXPECT_EQ(table.ChairPlayer(0)->handsPlayed, 1);
    p = Params();
    p.tableHandLimit = 2;
    EXPECT_EQ(table.StartRound(&errorChair, p), START_TABLE_HAND_LIMIT);
}

// The limit is compared after counting: with a limit of 5 a player at 5 goes to 6 and is refused.
// Counting must finish for the whole table before the first refusal returns, otherwise the hand
// counts would depend on chair order.
TEST_F(GameTableTest, EveryPlayerIsCountedBeforeTheHandLimitRefuses) {
    Seat(0, 11);
    Seat(1, 12);
    RoundStartParams p = Params();
    p.playerHandLimit = 5;
    table.ChairPlayer(0)->handsPlayed = 5;
    int32_t errorChair = -1;
    EXPECT_EQ(table.StartRound(&errorChair, p), START_PLAYER_HAND_LIMIT);
    EXPECT_EQ(errorChair, 0);
    EXPECT_EQ(table.ChairPlayer(0)->handsPlayed, 6);
    EXPECT_EQ(table.ChairPlayer(1)->handsPlayed, 1);  // counted although chair 0 refused first

    // Now chair 0 passes with 1 and chair 1 is the one over the limit, so the reported chair has
    // to move with the cause.
    table.ChairPlayer(0)->handsPlayed = 0;
    table.ChairPlayer(1)->handsPlayed = 5;
    EXPECT_EQ(table.StartRound(&errorChair, p), START_PLAYER_HAND_LIMIT);
    EXPECT_EQ(errorChair, 1);
    EXPECT_EQ(table.ChairPlayer(0)->handsPlayed, 1);
    EXPECT_EQ(table.ChairPlayer(1)->handsPlayed, 6);
}

TEST_F(GameTableTest, StartRoundOpensTheHand) {
    Seat(0, 11);
    Seat(1, 12);
    int32_t errorChair = -1;
    ASSERT_EQ(table.StartRound(&errorChair, Params()), 1);
    EXPECT_EQ(table.GetHandNumber(), 1);
    EXPECT_EQ(table.IsPlaying(), 1);
    // The banker acts first in a new hand.
    EXPECT_EQ(table.GetActingChair(), table.GetBanker());
    EXPECT_EQ(std::string(table.GetHandId()).size(), 30u);
}

TEST_F(GameTableTest, TurnTimingFromTheInjectedClock) {
    Seat(0, 11);
    Seat(1, 12);
    table.SetTurn(0, 10);
    // A turn of 10 seconds runs out only at 11000 ms: at 10999 it still counts as in time, one
    // millisecond later it does not.
    env.clock.Advance(10999);
    EXPECT_EQ(table.IsTurnTimedOut(), 0);
    env.clock.Advance(1);
    EXPECT_EQ(table.IsTurnTimedOut(), 1);
    table.SetState(0);
    // One millisecond over two minutes, counted after the state was set to 0, is enough for the
    // table to be stale. A chair that does not exist never times out, as the last check shows with
    // chair 7.
    env.clock.Advance(120001);
    EXPECT_EQ(table.IsTableStale(), 1);
    EXPECT_EQ(table.ChairTimedOut(7), 0);
}

TEST_F(GameTableTest, KickTimeAndSeatNames) {
    EXPECT_EQ(table.ReadKickTime(), 120);
    // The value is looked up again on each call, so the entry replaces the default of 120 without
    // setting up the table again. Chairs outside the table get the plain seat name with no mark
    // behind it.
    env.serverIni.WriteInt("SoloAlone", "KickTime", 45);
    EXPECT_EQ(table.ReadKickTime(), 45);
    EXPECT_EQ(table.GetSeatName(0), "游戏玩家【甲】");
    EXPECT_EQ(table.GetSeatName(8), "游戏玩家");
    EXPECT_EQ(table.GetSeatName(-1), "游戏玩家");
}

// Opens the start parameters and the chair words, so a fee test can set just what it needs without
// starting a round.
class MoneyTable : public CGameTable {
public:
    using CGameTable::CGameTable;
    using CGameTable::chairInfo;
    using CGameTable::startParams;
    int Relief() { return ReliefForLoss(-100); }
};

// The option word 0x4000000 turns the cap on. Chair 0 owns 30 and cannot lose 100, so its loss
// shrinks to 30 and the winner's gain shrinks with it, which keeps the sum at zero.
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
    // Mode 6 charges per full hundred: 101 holds one hundred, times factor 2 gives 2, while 100
    // itself is still free. ComputeFee takes the fee out of the change array in place.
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
    // The rate counts in ten-thousandths, so 100 is 1 %, and fractions round up: 12345 gives
    // 123.45 and pays 124. 499 is below the threshold of 500 and pays nothing. Unlike ComputeFee,
    // this call leaves its input alone and writes the rest to a second array.
    const int32_t values[3] = {499, 1000, 12345};
    int32_t after[3] = {};
    EXPECT_EQ(table.ComputeFeeByRate(values, after, fees), 0 + 10 + 124);
    EXPECT_EQ(fees[0], 0);
    EXPECT_EQ(after[2], 12345 - 124);
}

TEST(GameTableMoney, FixedFeeTakesWhatAChairCanPayAndTheRestFromTheWinners) {
    MoneyTable table(1, 1, 1, 3, 0, 0);
    const int32_t money[3] = {10, 1000, 1000};
    for (int c = 0; c < 3; ++c) {
        auto p = std::make_unique<TablePlayer>();
        p->userId = 20 + c;
        p->chair = c;
        p->money = money[c];
        ASSERT_GT(table.SitDown(std::move(p)), 0);
    }
    table.startParams.feeMode = 1;
    table.startParams.fixedFee = 20;
    int32_t change[3] = {-5, 50, -45};
    int32_t fees[3] = {};
    // Chair 0 can pay 10 - 5 = 5 of its 20; the missing 15 come from chair 1, the only winner.
    EXPECT_EQ(table.ComputeFee(change, fees), 5 + 20 + 20 + 15);
    // Chair 0 ends at exactly minus its money, 10, and never below. The three fees still add up to
    // 60, three times the fixed 20, because the winner covers what is missing.
    EXPECT_EQ(change[0], -10);
    EXPECT_EQ(change[1], 50 - 20 - 15);
    EXPECT_EQ(change[2], -65);
    EXPECT_EQ(fees[0], 5);
    EXPECT_EQ(fees[1], 35);
    EXPECT_EQ(fees[2], 20);
}

// One row of the table below. In each row the change afterwards is the change minus the fee; money
// matters only to the fixed-fee rows, and the per-hundred rows leave it at 0.
struct OneChairFeeCase {
    int mode;
    int32_t money, change;
    int32_t fee, changeAfter;
};

TEST(GameTableMoney, OneChairFeeOfTheFixedAndPerHundredModes) {
    const OneChairFeeCase cases[] = {
        {1, 1000, 100, 20, 80},   // the whole fixed fee
        {1, 30, -20, 10, -30},    // only what is left after the loss
        {1, 10, -15, 0, -15},     // nothing left
        {6, 0, 100, 0, 100},      // up to 100 no fee
        {6, 0, 101, 2, 99},       // one hundred, factor 2
        {6, 0, 10000, 200, 9800},        // 100 hundreds * 2
        {6, 0, 30000, 1200, 28800},      // 300 hundreds * 2 * ceil(1.5), under 5 * 300
        {6, 0, 200000, 10000, 190000},   // above 100000: 2000 hundreds * 2 * 5, capped at 5 * 2000
        {6, 0, -500, 0, -500},    // a loss pays no fee
        {0, 1000, 100, 0, 100},   // no fee mode
    };
    for (const OneChairFeeCase& c : cases) {
        MoneyTable table(1, 1, 1, 2, 0, 0);
        table.startParams.feeMode = c.mode;
        table.startParams.fixedFee = 20;
        table.startParams.feeFactor = 2;
        // The fee starts at -1, so the rows that expect 0 also prove that the output is written
        // when nothing is charged.
        int32_t change = c.change, fee = -1;
        EXPECT_EQ(table.ApplyFee(c.money, &change, &fee), c.fee) << c.mode << " " << c.change;
        EXPECT_EQ(fee, c.fee) << c.mode << " " << c.change;
        EXPECT_EQ(change, c.changeAfter) << c.mode << " " << c.change;
    }
}

TEST(GameTableMoney, RateFeesOfTheArrayAndOfOneChair) {
    MoneyTable table(1, 1, 1, 3, 0, 0);
    table.startParams.feeRate = 100;  // 1 %
    table.startParams.feeThreshold = 400;
    table.startParams.fixedFee = 50;
    const int32_t values[3] = {2000, 500, 3};
    int32_t after[3] = {}, fees[3] = {};

    // Mode 8 lets the poorest value set one fee for all chairs. With 3 as the poorest, below the
    // threshold of 400, nobody pays, not even the chair with 2000.
    table.startParams.feeMode = 8;  // 1 % of the poorest (3 is below the threshold)
    EXPECT_EQ(table.ComputeFeeByRate(values, after, fees), 0);
    const int32_t richer[3] = {2000, 500, 450};
    EXPECT_EQ(table.ComputeFeeByRate(richer, after, fees), 5 + 5 + 5);  // ceil(4.5)
    EXPECT_EQ(after[0], 1995);

    // Mode 7 charges the fixed 50 but no more than the value, and ignores the threshold: 3 pays
    // all of its 3 and ends at 0.
    table.startParams.feeMode = 7;
    EXPECT_EQ(table.ComputeFeeByRate(values, after, fees), 50 + 50 + 3);
    EXPECT_EQ(after[2], 0);

    // With partial starts only the chairs that came with a user and money pay mode 8.
    MoneyTable partial(1, 1, 1, 3, 0, 0);
    partial.SetChairWords(0, 0, 0, 0x1000);
    partial.startParams = table.startParams;
    partial.startParams.feeMode = 8;
    // Word 0 of a chair's info is the user and word 6 the money it came with. Chair 0's own 2000
    // would give a fee of 20; the expected 5 shows that the values of chairs that do not pay still
    // count when the poorest is picked.
    partial.chairInfo[0][0] = 11;
    partial.chairInfo[0][6] = 2000;
    partial.chairInfo[1][0] = 12;
    partial.chairInfo[1][6] = 0;  // came without money
    EXPECT_EQ(partial.ComputeFeeByRate(richer, after, fees), 5);
    EXPECT_EQ(fees[0], 5);
    EXPECT_EQ(fees[1], 0);
    EXPECT_EQ(fees[2], 0);  // no user

    // One chair: mode 8 takes the poorest from the money the chairs came with.
    table.chairInfo[0][6] = 2000;
    table.chairInfo[1][6] = 450;
    table.chairInfo[2][6] = 0;  // an empty chair is not the poorest
    int32_t one = -1, fee = -1;
    table.startParams.feeMode = 8;
    // The fee comes from the poorest chair's 450, 1 % rounded up to 5, and not from the 3000 being
    // split. The threshold is likewise held against the 450, which is why a value of 3 still pays
    // below, whereas mode 9 compares the value itself.
    EXPECT_EQ(table.SplitFee(3000, &one, &fee), 5);
    EXPECT_EQ(one, 2995);
    EXPECT_EQ(fee, 5);
    EXPECT_EQ(table.SplitFee(3, &one, &fee), 3);  // never more than the value
    EXPECT_EQ(one, 0);
    table.chairInfo[1][6] = 399;  // the poorest is below the threshold
    EXPECT_EQ(table.SplitFee(3000, &one, &fee), 0);
    EXPECT_EQ(one, 3000);
    table.startParams.feeMode = 9;
    EXPECT_EQ(table.SplitFee(1001, &one, &fee), 11);  // ceil(10.01)
    EXPECT_EQ(table.SplitFee(399, &one, &fee), 0);    // below the threshold
    table.startParams.feeMode = 7;
    EXPECT_EQ(table.SplitFee(30, &one, &fee), 30);
    EXPECT_EQ(table.SplitFee(3000, &one, &fee), 50);
    EXPECT_EQ(one, 2950);
}

TEST(GameTableMoney, NoExtraScoresClearsItsThreeOutputs) {
    MoneyTable table(1, 1, 1, 2, 0, 0);
    int32_t x = 7, y = 8, z = 9;
    EXPECT_EQ(table.NoExtraScores(5, &x, &y, &z), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);
    // Each output may be null; the call then just returns 0.
    EXPECT_EQ(table.NoExtraScores(5, nullptr, nullptr, nullptr), 0);
}

// Relief draws random numbers, hence the seeded source in the environment. Zero and gains pass
// through unchanged without relief.
TEST(GameTableMoney, ReliefNeverWorsensALoss) {
    MoneyTable table(1, 1, 1, 2, 0, 0);
    SeededRandomSource random(5);
    TableEnvironment env;
    env.random = &random;
    table.SetEnvironment(env);
    EXPECT_EQ(table.ReliefForLoss(0), 0);
    EXPECT_EQ(table.ReliefForLoss(25), 25);
    // The amount is random, so many draws are checked against the bounds: a loss of 100 may shrink
    // to nothing but must neither grow nor turn into a gain.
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
    // Changes plus the total fee must cancel out: -100 + 90 + 10 is 0. The second array gives -100
    // + 100 + 10 = 10, and on such a mismatch both the values and the fees are cleared.
    EXPECT_EQ(table.CheckZeroSum(values, fees, 10), 1);
    int32_t bad[2] = {-100, 100};
    EXPECT_EQ(table.CheckZeroSum(bad, fees, 10), 0);
    EXPECT_EQ(bad[1], 0);
    EXPECT_EQ(fees[1], 0);
}

// The countdown needs the virtual switch, which the local class turns on. A length of 0 starts
// nothing, and a running countdown refuses a second start. The remaining time is computed from the
// tick passed in, so the clock need not move: 3 seconds in, 7 are left, and long after the end it
// still reports 2.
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

TEST_F(GameTableTest, ResultRowsFromAHandResult) {
    Seat(0, 11, 500, 1000);
    Seat(1, 12, 400, 2000);
    std::vector<int32_t> result(GAME_RESULT_WORDS, 0);
    // Per-chair words lie in runs indexed by chair: the score from 24, the score change from 40,
    // the fee from 56 and the level from 64. Chair 1's entries are the ones the second row has to
    // pick up.
    result[22] = 5;
    result[24] = 500;
    result[25] = 400;
    result[40] = -10;
    result[41] = 10;
    result[64 + 1] = 7;
    result[56 + 1] = 3;
    // Filled with 9 beforehand, so a word the call fails to write cannot pass for a correct 0 or
    // 1.
    std::vector<int32_t> header(RESULT_HEADER_WORDS, 9), rows(2 * RESULT_ROW_WORDS, 9);
    EXPECT_EQ(table.FillTableResult(result, 77, header, rows), 2);
    EXPECT_EQ(header[0], 2);
    EXPECT_EQ(header[1], 3);
    EXPECT_EQ(header[2], 77);
    EXPECT_EQ(header[4], 0x1);  // not every chair has option bit 0x4
    const int32_t* second = rows.data() + RESULT_ROW_WORDS;
    EXPECT_EQ(rows[0], 11);
    EXPECT_EQ(rows[14], 1);  // chair 0 lost
    EXPECT_EQ(second[0], 12);
    EXPECT_EQ(second[2], 7);    // room id
    EXPECT_EQ(second[3], 1);
    EXPECT_EQ(second[4], 77);
    EXPECT_EQ(second[7], 400);
    EXPECT_EQ(second[13], 1);
    EXPECT_EQ(second[16], 10);
    EXPECT_EQ(second[18], 7);
    EXPECT_EQ(second[23], 3);
    // A buffer for one row gets one row.
    std::vector<int32_t> oneRow(RESULT_ROW_WORDS, 0);
    EXPECT_EQ(table.FillSeatsResult(result, 0, header, oneRow), 1);
    // The same row layout for a single user: the id passed in, 99, replaces the seated player's,
    // and the header gets the bit 0x100.
    EXPECT_EQ(table.FillEnterRecord(99, result, 1, 0, header, oneRow), 1);
    EXPECT_EQ(oneRow[0], 99);
    EXPECT_EQ(header[4] & 0x100, 0x100);
}

// The framework level pays no units itself; this one scales them as a game level would.
class PayingTable : public CGameTable {
public:
    using CGameTable::CGameTable;
    // Turns the units in words 14 and up of the record into score and money, each with its own
    // factor.
    int ScaleScores(WordSpan record, int32_t* score, int32_t* money) override {
        for (int c = 0; c < chairCount; ++c) {
            score[c] = GetWord(record, 14 + c) * baseScore;
            money[c] = GetWord(record, 14 + c) * moneyRate;
        }
        return 0;
    }
};

TEST_F(GameTableTest, MoneyGameWithFixedFees) {
    PayingTable paying(3, 7, 1, 2, 0, 0);
    paying.SetEnvironment(env.Environment());
    for (int c = 0; c < 2; ++c) {
        auto player = std::make_unique<TablePlayer>();
        player->userId = 11 + c;
        player->chair = c;
        player->score = 500;
        player->money = 1000 * (c + 1);
        paying.SitDown(std::move(player));
        paying.SetChairWords(c, 0, 0x4, 0);
    }
    paying.SetChairWords(7, 0, 0, 0);  // no such chair: ignored
    RoundStartParams p = Params();
    p.moneyMultiplier = 1;
    p.feeMode = 7;
    p.fixedFee = 5;
    int32_t errorChair = -1;
    ASSERT_EQ(paying.StartRound(&errorChair, p), 1);
    std::vector<int32_t> result(GAME_RESULT_WORDS, 0);
    // Chair 0 loses three units to chair 1. At a money rate of 8 that is 24, and each chair also
    // pays the fixed fee of 5: chair 0 goes from 1000 by -29 to 971, chair 1 from 2000 by +19 to
    // 2019. The fee therefore deepens a loss as well as cutting a gain.
    result[14] = -3;
    result[15] = 3;
    paying.FinishHandRecord(result, 0, {});
    // Money rate: the poorer chair's 1000 is ten hundreds, 2^3, times (room 7 / 10 + 1).
    EXPECT_EQ(result[23], 8);
    EXPECT_EQ(result[48], -24 - 5);
    EXPECT_EQ(result[49], 24 - 5);
    EXPECT_EQ(result[56], 5);
    EXPECT_EQ(result[57], 5);
    EXPECT_EQ(paying.ChairPlayer(0)->money, 971);
    EXPECT_EQ(paying.ChairPlayer(1)->money, 2019);
    EXPECT_EQ(result[104], 8);
    EXPECT_EQ(result[105], 0);
}

TEST_F(GameTableTest, ReconnectWindowAndMarks) {
    Seat(0, 11);
    Seat(1, 12);
    EXPECT_EQ(table.IsWithinReconnectWindow(0, 30), 0);
    // Without this word and a stamp the window is closed, as the check above shows. Once open it
    // lasts less than 30 seconds: at exactly 30000 ms it is closed again. A chair that does not
    // exist has no window.
    table.SetReservedWord(2, 1);
    table.StampReconnect(0);
    EXPECT_EQ(table.IsWithinReconnectWindow(0, 30), 1);
    env.clock.Advance(30000);
    EXPECT_EQ(table.IsWithinReconnectWindow(0, 30), 0);
    EXPECT_EQ(table.IsWithinReconnectWindow(9, 30), 0);
    EXPECT_EQ(table.AllOthersMarked(0), 0);
    EXPECT_EQ(table.AllOthersMarked(-1), 0);
}

TEST_F(GameTableTest, BufferedResultTakesTheFinalRows) {
    Seat(0, 11, 500, 1000);
    Seat(1, 12, 400, 2000);
    std::vector<int32_t> rows(2 * RESULT_ROW_WORDS, 0);
    // With nothing buffered the call reports 0. Once a result is buffered it reports 1, even when
    // the rows are too few and no score changes, so the return value does not tell whether scores
    // were applied.
    EXPECT_EQ(table.ApplyBufferedResult(rows, {}), 0);
    std::vector<int32_t> result(GAME_RESULT_WORDS, 0);
    table.BufferHandResult(result, -1, 0);
    EXPECT_EQ(table.ApplyBufferedResult(std::vector<int32_t>(RESULT_ROW_WORDS, 0), {}), 1);
    EXPECT_EQ(table.ChairPlayer(0)->score, 500);  // one row for two chairs: nothing applied
    // The rows are in reverse chair order: word 3 names the chair, word 7 the score before and
    // word 16 the change. Chair 1 gets 400 - 30 = 370 and chair 0 gets 500 + 30 = 530, so rows are
    // matched by chair and not by position.
    rows[3] = 1;
    rows[7] = 400;
    rows[16] = -30;
    rows[RESULT_ROW_WORDS + 3] = 0;
    rows[RESULT_ROW_WORDS + 7] = 500;
    rows[RESULT_ROW_WORDS + 16] = 30;
    EXPECT_EQ(table.ApplyBufferedResult(rows, TitleMap{{6, "lv6"}}), 1);
    EXPECT_EQ(table.ChairPlayer(0)->score, 530);
    EXPECT_EQ(table.ChairPlayer(1)->score, 370);
    EXPECT_EQ(table.BufferedResult()[64], 6);  // 530 lies between the thresholds 400 and 640
    // The title is packed into a word, first character in the lowest byte; three characters leave
    // the top byte 0.
    EXPECT_EQ(table.BufferedResult()[72], 'l' | 'v' << 8 | '6' << 16);
}

TEST_F(GameTableTest, GeneratedPlayersShowTheSameValuesAgain) {
    Seat(0, 11);
    Seat(1, 12);
    // A head of 16 words, with the number of entries in word 2, then 34 words per entry, whose
    // word 4 is the seat.
    std::vector<int32_t> list(16 + 2 * 34, 0);
    list[2] = 2;
    list[3] = list[4] = 1;
    list[16 + 4] = 0;       // entry 0 describes seat 0 (the asking chair's own)
    list[16 + 34 + 4] = 1;  // entry 1 describes seat 1
    table.GeneratePlayerRecords(0, list);
    const int32_t* other = list.data() + 16 + 34;
    EXPECT_EQ(other[21], 1000);
    EXPECT_EQ(other[23], 100);
    // These words are generated, so only their range can be checked here; the loop below checks
    // that they stay the same.
    EXPECT_GE(other[6], 0);
    EXPECT_LE(other[6], 106);
    EXPECT_GE(other[7], 10);
    EXPECT_LE(other[7], 100);
    EXPECT_EQ(list[16 + 21], 0);  // the own entry is left alone
    // Asking twice must give what the list showed: the values are kept per seat and not drawn
    // anew, or a player would look different on each request.
    for (int i = 0; i < 2; ++i) {
        std::vector<int32_t> record(34, 0);
        record[4] = 1;
        table.GetPlayerRecordFor(0, record);
        EXPECT_EQ(record[5], other[5]);
        EXPECT_EQ(record[6], other[6]);
        EXPECT_EQ(record[8], other[8]);
    }
    table.StoreNames(list);
    EXPECT_EQ(table.GetStoredName(1), "游戏玩家【乙】");
    // A count larger than the list is cut to what the list holds.
    list[2] = 1000;
    // The list has 84 words, room for two entries. The call must stop there despite the count of
    // 1000; no value is checked, only that it returns.
    table.GeneratePlayerRecords(0, list);
}

TEST_F(GameTableTest, SeatListNeedsEveryChairReady) {
    Seat(0, 11, 100, 50);
    Seat(1, 12, 20, 60);
    // Five head words, then 13 words per seat. The fixture's chairs have not set their ready flag,
    // so the first request gives 0.
    std::vector<int32_t> out(5 + 13 * 2, 0);
    EXPECT_EQ(table.FillSeatList(out, {}), 0);
    // Chairs announce they can take the seat list through their flag 0x1.
    class ReadyTable : public CGameTable {
    public:
        using CGameTable::CGameTable;
        using CGameTable::chairFlags;
    };
    ReadyTable ready(3, 7, 1, 2, 0, 0);
    for (int c = 0; c < 2; ++c) {
        auto p = std::make_unique<TablePlayer>();
        p->userId = 20 + c;
        p->chair = c;
        p->level = c + 1;
        ready.SitDown(std::move(p));
        ready.chairFlags[c] = 0x1;
    }
    EXPECT_EQ(ready.FillSeatList(out, TitleMap{{2, "gold"}}), 1);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[5], 20);
    EXPECT_EQ(out[5 + 13], 21);
    EXPECT_EQ(out[5 + 13 + 4], 2);
    // Chair 1 has level 2, whose title fills all four bytes of the word, lowest byte first, with
    // no room for a closing zero.
    EXPECT_EQ(out[5 + 13 + 5], 'g' | 'o' << 8 | 'l' << 16 | 'd' << 24);
}

}  // namespace
}  // namespace rules
