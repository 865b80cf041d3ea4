/*
 * Holds the duo win evaluator against separate reference paths over seeded random hands. One test
 * builds four sets and a pair, evaluates the hand and scores the kept split again with CountFans;
 * total, row and detail must agree. The other deals hands that need not win and compares the
 * detail TestAnyWin leaves with what the seven-pairs check, then the regular check, leave. A
 * minimum number of hits at the end keeps a test from passing on hands that hardly ever reach the
 * case it is about.
 */
#include "rules/DuoWinEvaluator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "DuoFanTestSupport.h"

namespace rules {
namespace {

// Random winning hands with melds: the evaluator reuses the search's scoring of
// the split it keeps, which must be exactly what scoring that split anew gives
// (total, row and tier words), whatever flag words the caller lends.
TEST(DuoWinEvaluatorScoring, KeptSplitScoresAsIfScoredAnew) {
    static constexpr TileShape kKinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 32, 33, 34, 35, 36, 37};
    // The standard fixes this generator's sequence for a given seed, and the plain modulo avoids
    // library-dependent distributions, so a failing round number can be reproduced.
    std::mt19937 random(42);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    int wins = 0;
    for (int round = 0; round < 20000; ++round) {
        DuoFanView view = duotest::MidDealView();
        ShapeHistogram all{};
        std::vector<TileShape> concealed;
        const int melds = pick(4);
        for (int set = 0; set < 4; ++set) {
            DuoMeld meld;
            const bool chow = pick(2) == 0;
            const TileShape s = chow ? 1 + pick(7) : kKinds[pick(16)];
            for (int k = 0; k < 3; ++k) meld.shapes[k] = chow ? s + k : s;
            for (int k = 0; k < 3; ++k) ++all[meld.shapes[k]];
            if (set < melds) {
                (chow ? view.chows : view.pungs).Add(meld);
            } else {
                concealed.insert(concealed.end(), meld.shapes, meld.shapes + 3);
            }
        }
        const TileShape pair = kKinds[pick(16)];
        all[pair] += 2;
        concealed.insert(concealed.end(), {pair, pair});
        bool possible = true;
        // The sets are drawn independently, so a kind can come up too often: two pungs of 5 give
        // six tiles. Such a hand is dropped, with melded tiles counted too.
        for (int32_t c : all) possible &= c <= 4;
        if (!possible) continue;
        for (TileShape s : concealed) ++view.hand[s];
        const TileShape winning = concealed[static_cast<size_t>(pick(static_cast<int>(concealed.size())))];
        const uint32_t context = pick(2) ? WIN_SELF_DRAWN : WIN_ON_DISCARD;
        // A discard is not part of the hand yet, so the hand goes in one tile short; a self-drawn
        // tile stays counted in it.
        if (context == WIN_ON_DISCARD) --view.hand[winning];
        const TileId tile = winning < 30 ? winning - 1 : 108 + (winning - 31);

        DuoWinRules rules;
        FanRow row{};
        WinDetail detail;
        ClearWinDetail(detail);
        // Flag words lent by the caller: sometimes the seven-pairs bit.
        const bool lentSevenPairs = pick(4) == 0;
        detail.formBits = lentSevenPairs ? static_cast<int32_t>(WINRULE_SEVEN_PAIRS) : 0;
        detail.waitBits = pick(3);
        const int total = DuoWinEvaluator(view, rules, row).EvaluateWin(tile, detail, context);
        if (total <= 0) continue;
        ++wins;

        // The copy keeps the split and flag words the evaluator settled on; only its tiers are
        // cleared, and CountFans has to fill them again to the same bytes.
        WinDetail anew = detail;
        ClearFanTiers(anew);
        FanRow anewRow{};
        ASSERT_EQ(CountFans(view, tile, anew, context, anewRow, rules.totals), total) << "round " << round;
        ASSERT_EQ(anewRow, row) << "round " << round;
        ASSERT_EQ(std::memcmp(&anew, &detail, sizeof detail), 0) << "round " << round;

        if (lentSevenPairs) continue;
        FanRow testRow{};
        WinDetail tested;
        ClearWinDetail(tested);
        ASSERT_EQ(DuoWinEvaluator(view, rules, testRow).TestAnyWin(tile, tested, context), 8) << "round " << round;
    }
    EXPECT_GT(wins, 5000);
}

// What the evaluator's form search stands for: the seven-pairs check, then
// the regular check scoring every split.
class FanScorer : public SplitScorer {
public:
    FanScorer(const DuoFanView& view, TileId tile, uint32_t context) : view_(view), tile_(tile), context_(context) {}
    // One row serves all splits of a search and is not cleared here between calls; the total rules
    // are the defaults.
    int ScoreSplit(WinDetail& split) override { return CountFans(view_, tile_, split, context_, row_, FanTotalRules{}); }

private:
    const DuoFanView& view_;
    TileId tile_;
    uint32_t context_;
    FanRow row_{};
};

TEST(DuoWinEvaluatorScoring, FormSearchLeavesTheDetailAsBothChecksDo) {
    static constexpr TileShape kKinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 32, 33, 34, 35, 36, 37};
    std::mt19937 random(9);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    int sevenPairs = 0;
    for (int round = 0; round < 20000; ++round) {
        DuoFanView view = duotest::MidDealView();
        // Loose tiles, or pairs with one tile alone (seven pairs within reach).
        if (pick(2)) {
            // Nothing limits a kind to four tiles here, and the winning tile is drawn
            // independently, so the search also meets hands that cannot win.
            for (int n = 0; n < 13; ++n) ++view.hand[kKinds[pick(16)]];
        } else {
            for (int n = 0; n < 6; ++n) view.hand[kKinds[pick(16)]] += 2;
            ++view.hand[kKinds[pick(16)]];
        }
        const TileShape shape = kKinds[pick(16)];
        const TileId tile = shape < 30 ? shape - 1 : 108 + (shape - 31);
        DuoWinRules rules;
        if (pick(4) == 0) rules.tileSetFlags |= TILESET_NO_DISCARD_WIN;
        const uint32_t context = pick(4) ? WIN_ON_DISCARD : WIN_ROBBING_KONG;

        WinDetail lent;
        ClearWinDetail(lent);
        // The detail already holds a form bit and a pung before the search. Both sides start from
        // the same words, so any difference in clearing or keeping them shows in the byte
        // comparison.
        lent.formBits = 0x40;
        AddRawUnit(lent, UNIT_PUNG, 5, 5, 5);
        WinDetail actual = lent;
        FanRow row{};
        DuoWinEvaluator(view, rules, row).TestAnyWin(tile, actual, context);

        WinDetail expected = lent;
        FanScorer scorer(view, tile, context);
        // The regular check runs only when seven pairs fails; swapping the two would change which
        // form's words end up in the expected detail.
        if (CheckSevenPairsForm(WidenCounts(view.hand), tile, TILE_NONE, TILE_NONE, rules.tileSetFlags, rules.winRuleWord, expected,
                                context)) {
            ++sevenPairs;
        } else {
            CheckRegularWin(WidenCounts(view.hand), tile, TILE_NONE, TILE_NONE, rules.tileSetFlags, expected, context, scorer,
                            rules.stopScore);
        }
        ASSERT_EQ(std::memcmp(&actual, &expected, sizeof expected), 0) << "round " << round;
    }
    EXPECT_GT(sevenPairs, 100);
}

}  // namespace
}  // namespace rules
