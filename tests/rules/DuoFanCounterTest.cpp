// Fan counting over whole hands: the order and exclusions together, the tier
// sums and the total formula, the best split, tasks and the ready-hand table.

#include "rules/DuoFanCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>

#include "rules/DuoDealTask.h"
#include "rules/DuoWinEvaluator.h"
#include "tests/rules/DuoFanTestSupport.h"

namespace {

using namespace rules;
using duotest::MidDealView;
using duotest::TileOf;

// Keeps only the non-zero patterns, so comparing the result with an expected map also proves that
// no unlisted pattern was earned.
std::map<int, int> Earned(const FanRow& row) {
    std::map<int, int> earned;
    for (int p = 0; p < FAN_PATTERN_SLOTS; ++p) {
        if (row[p] != 0) earned[p] = row[p];
    }
    return earned;
}

// Fills the tier words from index 0 in the order given; the clearing beforehand leaves the rest at
// zero. The list must not hold more than FAN_TIER_COUNT values, since nothing checks its length.
WinDetail WithTiers(std::initializer_list<int32_t> tiers) {
    WinDetail d;
    ClearWinDetail(d);
    int k = 0;
    for (int32_t t : tiers) FanTiers(d)[k++] = t;
    return d;
}

// With S = 3 and e doublings the total is (S + 2e) * 2^e: (3 + 2) * 2 = 10 for one and (3 + 4) * 4
// = 28 for two. Either flag alone doubles S, and both give 12. The task adds to the factor instead
// of multiplying it: alone it leaves 3, but with the first flag the result is 3 * (2 + 1) = 9.
TEST(DuoFanTotal, FormulaVectors) {
    DuoFanView view = MidDealView();
    FanRow row{};
    row[FAN_SEVEN_PAIRS] = 24;  // the task below asks for 七对
    WinDetail s3 = WithTiers({0, 1, 2});  // S = 3
    struct Case {
        int flags0, flags1, task, doubling, total;
    } cases[] = {
        {0, 0, 0, 0, 3},  {1, 0, 0, 0, 6},  {0, 1, 0, 0, 6}, {1, 1, 0, 0, 12},
        {0, 0, 1, 0, 3},  {1, 0, 1, 0, 9},  {0, 0, 0, 1, 10}, {0, 0, 0, 2, 28},
    };
    for (const Case& c : cases) {
        // Fresh rules for each case keep one row's flags, doublings or task from leaking into the
        // next.
        FanTotalRules rules;
        rules.baseMultiplierFlags[0] = c.flags0;
        rules.baseMultiplierFlags[1] = c.flags1;
        rules.doublingCount = c.doubling;
        rules.chairIsWinner = 1;
        rules.task.kind = c.task ? 32 : -1;  // kind 32: 七对
        EXPECT_EQ(ComputeFanTotal(view, s3, FAN_TIER_COUNT, row, rules), c.total)
            << c.flags0 << c.flags1 << c.task << c.doubling;
    }
}

// The row meets the task in both calls and only chairIsWinner changes, so the step from 3 to 6
// comes from the task's multiplier of 2 alone.
TEST(DuoFanTotal, TaskCountsOnlyForTheWinner) {
    DuoFanView view = MidDealView();
    FanRow row{};
    row[FAN_SEVEN_PAIRS] = 24;
    FanTotalRules rules;
    rules.task.kind = 32;
    rules.task.multiplier = 2;
    rules.chairIsWinner = 0;
    EXPECT_EQ(ComputeFanTotal(view, WithTiers({0, 3}), FAN_TIER_COUNT, row, rules), 3);
    rules.chairIsWinner = 1;
    EXPECT_EQ(ComputeFanTotal(view, WithTiers({0, 3}), FAN_TIER_COUNT, row, rules), 6);
}

TEST(DuoFanTotal, NegativeTiersMultiplyAndLargeDoublingsSaturate) {
    DuoFanView view = MidDealView();
    FanRow row{};
    FanTotalRules rules;
    EXPECT_EQ(ComputeFanTotal(view, WithTiers({0, 3, -2, 4}), FAN_TIER_COUNT, row, rules), 10);  // (3 * 2) + 4
    // The sum takes the magnitudes of the negative tiers, 2 + 5 = 7. The second argument limits
    // how many tiers are read: with 3, the -5 at index 4 is not reached and 2 remains.
    EXPECT_EQ(SumNegativeTiers(WithTiers({0, 3, -2, 4, -5}), FAN_TIER_COUNT), 7);
    EXPECT_EQ(SumNegativeTiers(WithTiers({0, 3, -2, 4, -5}), 3), 2);
    // At 30 doublings the total would be (3 + 60) * 2^30, already beyond 32 bits. From 31 on the
    // shift itself no longer fits an int32_t, and at the largest count even 2 * e overflows, so
    // the cap has to be decided before any of this is computed.
    for (int e : {30, 31, 40, 1000, std::numeric_limits<int32_t>::max()}) {
        rules.doublingCount = e;
        EXPECT_EQ(ComputeFanTotal(view, WithTiers({0, 3}), FAN_TIER_COUNT, row, rules),
                  std::numeric_limits<int32_t>::max());
    }
    // Back below the cap the plain formula holds: (3 + 2 * 4) * 2^4 = 176.
    rules.doublingCount = 4;
    EXPECT_EQ(ComputeFanTotal(view, WithTiers({0, 3}), FAN_TIER_COUNT, row, rules), (3 + 8) * 16);
}

TEST(DuoFanMelds, MeldsJoinTheSplitOnceAndChowsAreSorted) {
    DuoFanView view = MidDealView();
    duotest::AddMelds(view.chows, "546");
    duotest::AddMelds(view.pungs, "EEE");
    // The trailing 0 keeps the pung in the list but marks it as no longer standing; its tiles
    // count through the added kong on the next line.
    duotest::AddMelds(view.pungs, "222", 0);  // raised to an added kong
    duotest::AddMelds(view.addedKongs, "2222");
    duotest::AddMelds(view.concealedKongs, "CCCC");
    WinDetail d = duotest::Units("312 99");
    AddExposedMelds(view, d, MELD_MASK_ALL);
    // Two units from the hand and four melds: the concealed kong, the added kong, the east pung
    // and the chow. Counting the raised pung of 2s beside its kong would give seven.
    ASSERT_EQ(d.unitCount, 6);
    EXPECT_EQ(d.units[0].places[0], 1);  // the hand's chow, sorted
    EXPECT_EQ(d.units[2].kind, UNIT_FOUR);
    EXPECT_EQ(d.units[2].places[0], 35);  // concealed kongs first
    EXPECT_EQ(d.units[3].places[0], 2);   // then the added kong
    EXPECT_EQ(d.units[4].kind, UNIT_PUNG);
    EXPECT_EQ(d.units[4].places[0], 31);  // only the pung still standing
    EXPECT_EQ(d.units[5].kind, UNIT_RUN);
    EXPECT_EQ(d.units[5].places[0], 4);
    EXPECT_EQ(d.units[5].places[2], 6);
    EXPECT_EQ(d.units[5].spare[0], 1);  // exposed mark
    AddExposedMelds(view, d, MELD_MASK_ALL);
    EXPECT_EQ(d.unitCount, 6);  // five or more units: nothing added again
}

class DuoWinEvaluatorTest : public ::testing::Test {
protected:
    // The hand is given without the winning tile. On a discard the tile is passed only as an
    // argument; on a self-draw it must also be in the hand, which then holds 14 tiles instead of
    // 13. The view is rebuilt on each call, so melds or flowers set before it are lost; tests that
    // need them build the view themselves.
    int Evaluate(const char* hand, char winning, uint32_t context = WIN_ON_DISCARD) {
        view = MidDealView(hand);
        if (context & WIN_SELF_DRAWN) duotest::AddTiles(view.hand, std::string(1, winning));
        DuoWinEvaluator evaluator(view, rules, row);
        ClearWinDetail(detail);
        return evaluator.EvaluateWin(TileOf(winning), detail, context);
    }

    DuoFanView view;
    DuoWinRules rules;
    // Evaluate does not clear the row, so after a second call only the evaluator's own resetting
    // keeps old fans out of it.
    FanRow row{};
    WinDetail detail{};
};

// With the 9 the tiles read both as seven pairs and as 123 123 789 789 55. Twin dragons takes 64
// and the row holds neither seven pairs nor full flush, although the hand is of one suit.
TEST_F(DuoWinEvaluatorTest, TwinDragonsSevenPairsReplaceSevenPairs) {
    EXPECT_EQ(Evaluate("1122335577889", '9'), 64 + 4 + 1);
    EXPECT_EQ(Earned(row), (std::map<int, int>{{FAN_TWIN_DRAGONS, 64}, {FAN_NO_FLOWERS, 4}, {FAN_NO_HONOURS, 1}}));
    // formBits joins two kinds of flag: the form that was found and the way the win came about.
    EXPECT_TRUE(detail.formBits & WINRULE_SEVEN_PAIRS);
    EXPECT_TRUE(detail.formBits & WIN_ON_DISCARD);
}

TEST_F(DuoWinEvaluatorTest, ShiftedSevenPairsScoreNeitherSevenPairsNorFullFlush) {
    EXPECT_EQ(Evaluate("1122334455667", '7'), 88 + 4 + 1);
    EXPECT_EQ(Earned(row),
              (std::map<int, int>{{FAN_SEVEN_SHIFTED_PAIRS, 88}, {FAN_NO_FLOWERS, 4}, {FAN_NO_HONOURS, 1}}));
}

TEST_F(DuoWinEvaluatorTest, SevenPairsFormIsPreferredToAHigherRegularSplit) {
    // 11 22 33 44 55 66 EE: also 123 123 456 456 EE, yet seven pairs it is.
    Evaluate("11223344556EE", '6');
    // The form is settled before split scores matter, so this test looks at the form bit and
    // single patterns and leaves the total aside.
    EXPECT_TRUE(detail.formBits & WINRULE_SEVEN_PAIRS);
    EXPECT_EQ(row[FAN_SEVEN_PAIRS], 24);
    EXPECT_EQ(row[FAN_SHORT_STRAIGHT], 1);  // six consecutive pairs
    EXPECT_EQ(row[FAN_HALF_FLUSH], 0);      // not tested on seven pairs
}

TEST_F(DuoWinEvaluatorTest, BestOfTwoSplitsIsKept) {
    // 222 333 444 567 99 (71) against 234 234 234 567 99 (58).
    EXPECT_EQ(Evaluate("2223334445679", '9'), 71);
    EXPECT_EQ(Earned(row), (std::map<int, int>{{FAN_FULL_FLUSH, 24}, {FAN_THREE_SHIFTED_PUNGS, 24},
                                               {FAN_THREE_CONCEALED_PUNGS, 16}, {FAN_NO_FLOWERS, 4},
                                               {FAN_CONCEALED_HAND, 2}, {FAN_SINGLE_WAIT, 1}}));
    // The other split consists of runs and a pair, so a pung in first place shows which of the two
    // was kept.
    EXPECT_EQ(detail.units[0].kind, UNIT_PUNG);
    // The kept detail carries the tiers of its one scoring.
    EXPECT_EQ(FanTiers(detail)[8], 48);
    // Tier 8 holds the two 24s, full flush and shifted pungs, as 48, and tier 7 the 16 of the
    // concealed pungs. Had the search's scoring been added to a second one, both words would be
    // twice as large.
    EXPECT_EQ(FanTiers(detail)[7], 16);
}

TEST_F(DuoWinEvaluatorTest, BigFourWindsAgreesWithThePublishedRulesOnSharedPatterns) {
    // EEE SSS WWW NNN + 5, won on the 5: 大四喜 88, 四暗刻 64, 混一色 6 and
    // 单钓将 1 as published; 圈风刻 and 门风刻 also count here.
    EXPECT_EQ(Evaluate("EEESSSWWWNNN5", '5'), 88 + 64 + 6 + 1 + 2 + 2 + 4);
    // The discard completes only the pair, so all four pungs remain concealed and earn their 64
    // even though the win is not self-drawn.
    EXPECT_EQ(Earned(row), (std::map<int, int>{{FAN_BIG_FOUR_WINDS, 88}, {FAN_FOUR_CONCEALED_PUNGS, 64},
                                               {FAN_HALF_FLUSH, 6}, {FAN_SINGLE_WAIT, 1}, {FAN_PREVALENT_WIND, 2},
                                               {FAN_SEAT_WIND, 2}, {FAN_NO_FLOWERS, 4}}));
}

TEST_F(DuoWinEvaluatorTest, SelfDrawnEdgeWaitInAllChows) {
    // 12 + 3 (edge), 456 567 678, pair 99; self-drawn.
    EXPECT_EQ(Evaluate("1245566677899", '3', WIN_SELF_DRAWN), 24 + 16 + 2 + 4 + 4 + 1 + 1);
    // The tiles split as 123 456 567 678 99. FAN_FULLY_CONCEALED already covers the self-draw, so
    // neither FAN_SELF_DRAWN nor FAN_CONCEALED_HAND appears; the total is 52.
    EXPECT_EQ(Earned(row), (std::map<int, int>{{FAN_FULL_FLUSH, 24}, {FAN_THREE_SHIFTED_CHOWS, 16},
                                               {FAN_ALL_CHOWS, 2}, {FAN_FULLY_CONCEALED, 4}, {FAN_NO_FLOWERS, 4},
                                               {FAN_SHORT_STRAIGHT, 1}, {FAN_EDGE_WAIT, 1}}));
}

TEST_F(DuoWinEvaluatorTest, ClosedWaitOnADiscard) {
    // 13 + 2 (closed), 456 789, EEE, pair 99.
    // The east pung is the prevailing wind: no 幺九刻; 清龙 rules out 老少副 and 连六.
    EXPECT_EQ(Evaluate("13456789EEE99", '2'), 16 + 6 + 2 + 2 + 4 + 1);
    EXPECT_EQ(Earned(row), (std::map<int, int>{{FAN_PURE_STRAIGHT, 16}, {FAN_HALF_FLUSH, 6}, {FAN_PREVALENT_WIND, 2},
                                               {FAN_CONCEALED_HAND, 2}, {FAN_NO_FLOWERS, 4}, {FAN_CLOSED_WAIT, 1}}));
}

TEST_F(DuoWinEvaluatorTest, ExposedMeldsFlowersAndKongs) {
    // Melds take tiles away from the concealed part: seven tiles here, a pung and a kong on the
    // table, and the winning E still to come.
    view = MidDealView("E123456");
    duotest::AddMelds(view.pungs, "CCC");
    duotest::AddMelds(view.exposedKongs, "9999");
    view.flowerCount = 2;
    view.flowers[0] = 136;
    view.flowers[1] = 141;
    DuoWinEvaluator evaluator(view, rules, row);
    ClearWinDetail(detail);
    int total = evaluator.EvaluateWin(TileOf('E'), detail, WIN_ON_DISCARD);
    // 123 456 EE + 中 pung + 9 kong, won on 东 (single wait) from a discard.
    EXPECT_EQ(Earned(row), (std::map<int, int>{{FAN_HALF_FLUSH, 6}, {FAN_DRAGON_PUNG, 2}, {FAN_TERMINAL_PUNG, 2},
                                               {FAN_MELDED_KONG, 1}, {FAN_SHORT_STRAIGHT, 1}, {FAN_SINGLE_WAIT, 1},
                                               {FAN_FLOWER_TILES, 2}}));
    // 6 + 2 + 2 + 1 + 1 + 1 + 2. The terminal pungs' 2 is one each for the dragon pung and the
    // kong of 9s. The two flowers score one each and cost the hand the 4 for having none.
    EXPECT_EQ(total, 15);
    // 123, 456 and EE from the hand, then the two melds that the scoring joined to them.
    EXPECT_EQ(detail.unitCount, 5);
}

// The caller's detail lends its flag words; tier words left in it from an
// earlier scoring are not counted again, whether the search's scoring of the
// split is reused (melds already joined) or the form is scored anew (seven
// pairs).
TEST_F(DuoWinEvaluatorTest, LentTierWordsAreNotCountedAgain) {
    auto withMelds = [](DuoFanView& v) {
        v = MidDealView("E123456");
        duotest::AddMelds(v.pungs, "CCC");
        duotest::AddMelds(v.exposedKongs, "9999");
    };
    auto sevenPairs = [](DuoFanView& v) { v = MidDealView("1122334455667"); };
    const struct {
        std::function<void(DuoFanView&)> setup;
        char winning;
    } cases[] = {{withMelds, 'E'}, {sevenPairs, '7'}};
    for (const auto& c : cases) {
        c.setup(view);
        WinDetail clean;
        ClearWinDetail(clean);
        const int total = DuoWinEvaluator(view, rules, row).EvaluateWin(TileOf(c.winning), clean, WIN_ON_DISCARD);
        // Without this check two evaluations that both fail would agree on 0 and prove nothing.
        ASSERT_GT(total, 0) << c.winning;
        ClearWinDetail(detail);
        // A 7 in every tier would raise the total if any of the lent words were summed again.
        for (int k = 0; k < FAN_TIER_COUNT; ++k) FanTiers(detail)[k] = 7;
        EXPECT_EQ(DuoWinEvaluator(view, rules, row).EvaluateWin(TileOf(c.winning), detail, WIN_ON_DISCARD), total);
        // The tiers must match the clean run word for word, so the sevens have to be replaced and
        // not added to.
        for (int k = 0; k < FAN_TIER_COUNT; ++k) EXPECT_EQ(FanTiers(detail)[k], FanTiers(clean)[k]) << c.winning << k;
    }
}

// A view's hand is kept in bytes: counts beyond a byte saturate instead of
// wrapping into other counts.
TEST(DuoFanView, HandCountsSaturateToAByte) {
    ShapeHistogram counts{};
    counts[1] = 4;
    counts[2] = 200;
    counts[3] = -300;
    counts[63] = 127;
    // The limits are those of a signed byte, -128 to 127. A plain cast would turn 200 into -56 and
    // -300 into -44; the 4 and the 127 already fit and come back unchanged.
    const ShapeHistogram back = WidenCounts(NarrowCounts(counts));
    EXPECT_EQ(back[1], 4);
    EXPECT_EQ(back[2], 127);
    EXPECT_EQ(back[3], -128);
    EXPECT_EQ(back[63], 127);
    EXPECT_EQ(back[0], 0);
}

TEST_F(DuoWinEvaluatorTest, MinimumFansRefusesAWinButTheHandStillScores) {
    // The hand is worth 71 on this discard, so a minimum of 100 refuses it although its shape is
    // complete.
    rules.minimumFans = 100;
    view = MidDealView("2223334445679");
    DuoWinEvaluator evaluator(view, rules, row);
    WinDetail untouched = duotest::Units("55");
    EXPECT_EQ(evaluator.TestAnyWin(TileOf('9'), detail, WIN_ON_DISCARD), 0);
    // This count ignores the minimum and works without touching the caller's detail, which is why
    // a detail with a single pair is passed in and checked afterwards.
    int hand = evaluator.CountFansForWinningTile(TileOf('9'), untouched, WIN_ON_DISCARD);
    EXPECT_GT(hand, 40);
    EXPECT_LT(hand, 100);
    EXPECT_EQ(untouched.unitCount, 1);  // left as it was
    ClearWinDetail(detail);
    EXPECT_EQ(evaluator.EvaluateWin(TileOf('9'), detail, WIN_ON_DISCARD), 0);
    // The evaluator built above sees this change because it refers to the fixture's rules; it need
    // not be built again.
    rules.minimumFans = 1;
    // The 8 reports a winning shape and is not a fan count, as the same hand scores 71.
    EXPECT_EQ(evaluator.TestAnyWin(TileOf('9'), detail, WIN_ON_DISCARD), 8);
    for (int k = 0; k < FAN_TIER_COUNT; ++k) EXPECT_EQ(FanTiers(detail)[k], 0);  // decomposition only
}

TEST_F(DuoWinEvaluatorTest, HandFansAssumeTheReadyHandAndLeaveOutHowTheWinHappens) {
    view = MidDealView("123456789EEE5");
    view.discardCount = 0;
    DuoWinEvaluator evaluator(view, rules, row);
    EXPECT_GT(evaluator.CountFansForWinningTile(TileOf('5'), detail, WIN_ON_DISCARD), 0);
    // The test sets no ready declaration; the count supposes one. With the discard count at 0 and
    // no melds, the heavenly ready bonus comes on top.
    EXPECT_EQ(row[FAN_READY_DECLARED], 4);
    EXPECT_EQ(row[FAN_HEAVENLY_READY], 32);  // no melds, no discards
    // EvaluateWin gives a concealed hand 2 fans on a discard. Here such fans stay out, since they
    // depend on how the winning tile arrives.
    EXPECT_EQ(row[FAN_CONCEALED_HAND], 0);
    EXPECT_EQ(row[FAN_SELF_DRAWN], 0);
    EXPECT_EQ(row[FAN_PURE_STRAIGHT], 16);
}

TEST_F(DuoWinEvaluatorTest, FlowersAndBrokenHandsNeverWin) {
    view = MidDealView("123456789EEE5");
    // Shape 41 is a flower. The other tiles would still win on 5, so the flower alone causes the
    // refusal.
    view.hand[41] = 1;
    DuoWinEvaluator withFlower(view, rules, row);
    EXPECT_EQ(withFlower.TestAnyWin(TileOf('5'), detail, WIN_ON_DISCARD), 0);
    view = MidDealView("123456789EEE5");
    DuoWinEvaluator evaluator(view, rules, row);
    // A 6 leaves 5 and 6 as two single tiles beside the four complete sets, so there is no pair.
    EXPECT_EQ(evaluator.TestAnyWin(TileOf('6'), detail, WIN_ON_DISCARD), 0);
    DuoWinRules noDiscardWins = rules;
    noDiscardWins.tileSetFlags |= TILESET_NO_DISCARD_WIN;
    // The same hand and tile would win otherwise; only the flag in the copied rules forbids the
    // discard.
    DuoWinEvaluator refusing(view, noDiscardWins, row);
    EXPECT_EQ(refusing.TestAnyWin(TileOf('5'), detail, WIN_ON_DISCARD), 0);
}

// Whole hands with every fan they earn: discard and self-drawn wins, robbing a
// kong, flowers, kongs, melds and waits, and what the exclusions take away.
struct WholeHand {
    const char* name;
    const char* hand;  // concealed, without the winning tile
    char winning;
    uint32_t context;
    // Applied after the hand is built and a self-drawn tile added, so it can change the finished
    // view; null leaves the view as it is.
    std::function<void(DuoFanView&)> setup;
    // Lists the fans left after the exclusions, with their values; a pattern missing here must
    // stay at zero in the row.
    std::map<int, int> earned;
};

const WholeHand kWholeHands[] = {
    {"nine gates on a discard: no 清一色, 门前清 or 幺九刻", "1112345678999", '5', WIN_ON_DISCARD, nullptr,
     {{FAN_NINE_GATES, 88}, {FAN_NO_FLOWERS, 4}, {FAN_TWO_CONCEALED_PUNGS, 2}, {FAN_NO_HONOURS, 1},
      {FAN_SINGLE_WAIT, 1}}},
    {"kong replacement win with flowers: 杠上开花 rules out 自摸", "12378945SS", '6', WIN_SELF_DRAWN,
     [](DuoFanView& v) {
         duotest::AddMelds(v.concealedKongs, "EEEE");
         // Marks the draw as a kong's replacement tile, which earns 8 fans of its own beside the 2
         // for the concealed kong.
         v.replacementRun = 1;
         v.flowerCount = 2;
         v.flowers[0] = 136;
         v.flowers[1] = 140;
     },
     {{FAN_PURE_STRAIGHT, 16}, {FAN_HALF_FLUSH, 6}, {FAN_OUT_WITH_REPLACEMENT, 8}, {FAN_FULLY_CONCEALED, 4},
      {FAN_PREVALENT_WIND, 2}, {FAN_CONCEALED_KONG, 2}, {FAN_FLOWER_TILES, 2}}},
    {"robbing a kong of the last 1: 抢杠胡 rules out 和绝张", "23456789SSSPP", '1', WIN_ROBBING_KONG,
     [](DuoFanView& v) {
         // Hidden tiles are counted both by shape and by tile id, and the two must agree. The four
         // copies of shape 1 have ids 0, 9, 18 and 27, so the next line clears exactly those.
         v.hiddenByShape[1] = 0;
         for (TileId t : {0, 9, 18, 27}) v.hidden[t] = 0;
     },
     {{FAN_PURE_STRAIGHT, 16}, {FAN_HALF_FLUSH, 6}, {FAN_ROBBING_KONG, 8}, {FAN_CONCEALED_HAND, 2},
      {FAN_NO_FLOWERS, 4}, {FAN_TERMINAL_PUNG, 1}}},
    {"four concealed pungs: no 碰碰胡, 三暗刻 or 不求人", "1113335557779", '9', WIN_SELF_DRAWN, nullptr,
     {{FAN_FOUR_CONCEALED_PUNGS, 64}, {FAN_FULL_FLUSH, 24}, {FAN_NO_FLOWERS, 4}, {FAN_TERMINAL_PUNG, 1},
      {FAN_SINGLE_WAIT, 1}, {FAN_SELF_DRAWN, 1}}},
    {"big three dragons in all honours", "CCCFFFPPEEESS", 'P', WIN_ON_DISCARD, nullptr,
     {{FAN_BIG_THREE_DRAGONS, 88}, {FAN_ALL_HONOURS, 64}, {FAN_FOUR_CONCEALED_PUNGS, 64},
      {FAN_PREVALENT_WIND, 2}, {FAN_NO_FLOWERS, 4}}},
    {"seven pairs with four 1s, a flower, self-drawn", "1111335577EE9", '9', WIN_SELF_DRAWN,
     [](DuoFanView& v) {
         // The flower adds 1 and takes away the 4 for no flowers. The four 1s serve as two of the
         // seven pairs and still earn the tile hog.
         v.flowerCount = 1;
         v.flowers[0] = 137;
     },
     {{FAN_SEVEN_PAIRS, 24}, {FAN_TILE_HOG, 2}, {FAN_SELF_DRAWN, 1}, {FAN_FLOWER_TILES, 1}}},
    {"melded hand: 全求人 rules out 单钓将, 双明杠 rules out 明杠", "5", '5', WIN_ON_DISCARD,
     [](DuoFanView& v) {
         duotest::AddMelds(v.chows, "123");
         duotest::AddMelds(v.pungs, "EEE");
         // The 7s are entered twice, as a pung struck out with 0 and as the kong it became. Only
         // the kong counts, and with the 9s it makes the two melded kongs.
         duotest::AddMelds(v.pungs, "777", 0);
         duotest::AddMelds(v.addedKongs, "7777");
         duotest::AddMelds(v.exposedKongs, "9999");
     },
     {{FAN_HALF_FLUSH, 6}, {FAN_MELDED_HAND, 6}, {FAN_TWO_MELDED_KONGS, 4}, {FAN_NO_FLOWERS, 4},
      {FAN_PREVALENT_WIND, 2}, {FAN_TERMINAL_PUNG, 1}}},
    {"human hand on the banker's first discard", "123456789EESS", 'E', WIN_ON_DISCARD,
     [](DuoFanView& v) {
         // These four values together describe the situation: this side has neither drawn nor
         // discarded, and the banker's single discard is the very tile won on.
         v.discardCount = 0;
         v.drawCount = 0;
         v.bankerDiscardCount = 1;
         v.bankerFirstDiscard = TileOf('E');
     },
     {{FAN_HUMAN_HAND, 24}, {FAN_PURE_STRAIGHT, 16}, {FAN_HALF_FLUSH, 6}, {FAN_CONCEALED_HAND, 2},
      {FAN_NO_FLOWERS, 4}, {FAN_PREVALENT_WIND, 2}}},
};

TEST(DuoWholeHands, EveryFanAndEveryExclusion) {
    for (const WholeHand& h : kWholeHands) {
        DuoFanView view = MidDealView(h.hand);
        if (h.context & WIN_SELF_DRAWN) duotest::AddTiles(view.hand, std::string(1, h.winning));
        if (h.setup) h.setup(view);
        DuoWinRules rules;
        FanRow row{};
        WinDetail detail;
        ClearWinDetail(detail);
        int total = DuoWinEvaluator(view, rules, row).EvaluateWin(TileOf(h.winning), detail, h.context);
        int sum = 0;
        // With default rules there is no doubling, flag or task, so the total must equal the plain
        // sum of the listed fans.
        for (const auto& [pattern, value] : h.earned) sum += value;
        EXPECT_EQ(Earned(row), h.earned) << h.name;
        EXPECT_EQ(total, sum) << h.name;
    }
}

// A scorer that counts fans and reports the scores it handed out.
class CountingScorer : public SplitScorer {
public:
    explicit CountingScorer(DuoFanView& view) : view_(view) {}
    // The search calls this for each split it finds and keeps the one with the highest return
    // value. Tile 9 and a win on a discard are fixed here, so the scorer suits only searches for
    // that win.
    int ScoreSplit(WinDetail& split) override {
        last = CountFans(view_, TileOf('9'), split, WIN_ON_DISCARD, row, FanTotalRules{});
        ++splits;
        return last;
    }
    // Holds the fans of the split scored last, which need not be the one the search keeps.
    FanRow row{};
    int last = 0;
    int splits = 0;

private:
    DuoFanView& view_;
};

TEST(DuoHandAnalysis, EarlyStopHandsBackAKeptSplitWithoutTierWords) {
    DuoFanView view = MidDealView("2223334445679");
    CountingScorer scorer(view);
    WinDetail best;
    // The stop score of 60 lies between the two splits' 58 and 71, so only the pungs can end the
    // search. It then returns 8, the plain sign of a win, and not the score.
    EXPECT_EQ(CheckRegularWin(WidenCounts(view.hand), TileOf('9'), TILE_NONE, TILE_NONE, DUO_TILESET_FLAGS, best, WIN_ON_DISCARD,
                              scorer, 60),
              8);
    EXPECT_EQ(scorer.splits, 1);  // the pungs, found first, reach the stop score
    for (int k = 0; k < FAN_TIER_COUNT; ++k) EXPECT_EQ(FanTiers(best)[k], 0) << k;
    // Scoring the kept split again counts its fans once.
    EXPECT_EQ(CountFans(view, TileOf('9'), best, WIN_ON_DISCARD, scorer.row, FanTotalRules{}), 71);
}

TEST(DuoHandAnalysis, FullSearchScoresEverySplit) {
    DuoFanView view = MidDealView("2223334445679");
    CountingScorer scorer(view);
    WinDetail best;
    // Without a stop score the result is the best split's score itself, and both readings of
    // 222333444 are tried.
    EXPECT_EQ(CheckRegularWin(WidenCounts(view.hand), TileOf('9'), TILE_NONE, TILE_NONE, DUO_TILESET_FLAGS, best, WIN_ON_DISCARD,
                              scorer),
              71);
    EXPECT_EQ(scorer.splits, 2);
    EXPECT_EQ(best.units[0].kind, UNIT_PUNG);
}

TEST(DuoHandAnalysis, NoPairNoWin) {
    DuoFanView view = MidDealView("111222333444");  // four pungs, no pair, tile 5 cannot pair
    CountingScorer scorer(view);
    WinDetail best;
    EXPECT_EQ(CheckRegularWin(WidenCounts(view.hand), TileOf('6'), TILE_NONE, TILE_NONE, DUO_TILESET_FLAGS, best, WIN_ON_DISCARD,
                              scorer),
              0);
    // Without a pair no split is complete, so the scorer is not called and its fixed tile 9 plays
    // no part.
    EXPECT_EQ(scorer.splits, 0);
}

TEST(DuoHandAnalysis, UnitsEqualComparesMelds) {
    WinDetail a = duotest::Units("321 55 EEE 1111");
    WinDetail b = duotest::Units("123 55 EEE 1111");
    for (int k = 0; k < 4; ++k) EXPECT_EQ(UnitsEqual(a.units[k], b.units[k]), 1) << k;
    EXPECT_EQ(UnitsEqual(a.units[0], b.units[1]), 0);
    WinUnit special{UNIT_KNITTED, {0, 0, 0, 0}, {0, 0}};
    // Only ordinary melds can be equal: a knitted unit does not match even itself.
    EXPECT_EQ(UnitsEqual(special, special), 0);
}

TEST(DuoDealTask, KindsByMeldsPatternsAndDoublings) {
    DuoFanView view = MidDealView();
    duotest::AddMelds(view.pungs, "EEE 333");
    duotest::AddMelds(view.concealedKongs, "SSSS");
    FanRow row{};
    row[FAN_TWIN_DRAGONS] = 64;
    // Captures view and row by reference and sets the task's multiplier to 1; doublings matter
    // only to kinds that ask for them, such as 66, which needs three.
    auto met = [&](int kind, int doublings = 0) { return IsDealTaskMet(DuoDealTask{kind, 1}, view, row, doublings); };
    EXPECT_EQ(met(-1), 0);
    EXPECT_EQ(met(69), 0);
    EXPECT_EQ(met(2), 1);    // pung of 3
    EXPECT_EQ(met(3), 0);
    EXPECT_EQ(met(9), 1);    // pung of east
    EXPECT_EQ(met(10), 0);   // a kong of south is no pung
    EXPECT_EQ(met(58), 1);   // kong of south
    EXPECT_EQ(met(57), 0);   // no kong of east
    EXPECT_EQ(met(26), 1);   // 双龙会
    EXPECT_EQ(met(32), 0);   // 七对 was cleared by it
    EXPECT_EQ(met(66, 2), 0);
    EXPECT_EQ(met(66, 3), 1);
    EXPECT_EQ(DealTaskPattern(45), FAN_ALL_CHOWS);
    // Kind 15 has no fan pattern behind it, which the lookup reports as -1.
    EXPECT_EQ(DealTaskPattern(15), -1);
}

TEST(DuoTingTable, ListsWinningTilesPerDiscard) {
    // Fourteen tiles, so one must go: without the E the rest is nine gates and waits on 1 to 9.
    DuoFanView view = MidDealView("1112345678999E");
    DuoWinRules rules;
    rules.minimumFans = 100;
    FanRow row{};
    DuoWinEvaluator evaluator(view, rules, row);
    ShapeHistogram unseen{};
    for (int s = 1; s <= 9; ++s) unseen[s] = 2;
    unseen[3] = 0;  // nothing left of 3: not listed
    for (int s = 31; s <= 37; ++s) unseen[s] = 3;
    TingEntry entries[TING_MAX_ENTRIES];
    TingEntry stale{};
    // An impossible count in every entry shows later whether the one behind the last result was
    // really cleared.
    stale.winningCount = -7;
    std::fill(std::begin(entries), std::end(entries), stale);
    int32_t count = -1;
    EXPECT_EQ(evaluator.BuildTingTable(unseen, count, entries), 1);
    ASSERT_GE(count, 1);
    const TingEntry* east = nullptr;
    // The entry is looked up by its discard, so the test does not depend on the order of the
    // table.
    for (int i = 0; i < count; ++i) {
        if (entries[i].discardShape == 31) east = &entries[i];
    }
    ASSERT_NE(east, nullptr);
    EXPECT_EQ(east->winningCount, 8);  // 1-9 but 3
    EXPECT_EQ(east->winningShapes[0], 1);
    // Winning shapes are packed in rising order: with 3 left out they run 1, 2, 4, and unseen and
    // fans use the same index.
    EXPECT_EQ(east->winningShapes[2], 4);
    EXPECT_EQ(east->unseen[0], 2);
    EXPECT_GT(east->fans[0], 88);  // 九莲宝灯 at least
    EXPECT_EQ(east->minimumFans, 100);
    // A full table has no entry behind the last one, and reading it would run past the array.
    if (count < TING_MAX_ENTRIES) {
        EXPECT_EQ(entries[count].winningCount, 0);  // the next entry is cleared
    }
    // The search takes each discard out of the view's own hand, so it has to put the tile back
    // before returning.
    EXPECT_EQ(view.hand[31], 1);  // the hand is put back

    // Once ready is declared there is no discard left to choose, so the call returns 0 and also
    // resets the count, which still held the earlier result.
    view.readyDeclared = 1;
    EXPECT_EQ(evaluator.BuildTingTable(unseen, count, entries), 0);
    EXPECT_EQ(count, 0);
    // Taken back so that the last refusal can come only from the flower, shape 42, in the hand.
    view.readyDeclared = 0;
    view.hand[42] = 1;
    EXPECT_EQ(evaluator.BuildTingTable(unseen, count, entries), 0);
}

}  // namespace
