#pragma once
// Whether a chair's hand wins with a tile under the two-player rules, and what
// it scores: the seven-pairs form first, else the best regular split; the
// ready-hand table of every discard and its winning tiles.

#include <cstdint>

#include "rules/DuoFanCounter.h"
#include "rules/DuoFanView.h"
#include "rules/DuoHandAnalysis.h"
#include "rules/WinCheck.h"

namespace rules {

struct DuoWinRules {
    TileId joker1 = TILE_NONE;
    TileId joker2 = TILE_NONE;
    uint32_t tileSetFlags = DUO_TILESET_FLAGS;
    uint32_t winRuleWord = DUO_WIN_RULES;
    int32_t minimumFans = 1;
    int32_t stopScore = ANALYSIS_STOP_SCORE;  // a split scoring this much ends the search
    FanTotalRules totals;
};

// One entry of the ready-hand table: a discard and the tiles that would then win.
struct TingEntry {
    static constexpr int MAX_WINNING = 10;
    int32_t winningCount;
    TileShape discardShape;
    TileShape winningShapes[MAX_WINNING];
    int32_t unseen[MAX_WINNING];
    int32_t fans[MAX_WINNING];
    int32_t minimumFans;
};
static_assert(sizeof(TingEntry) == 132);
constexpr int TING_MAX_ENTRIES = 13;

class DuoWinEvaluator : private SplitScorer {
public:
    // The view is the chair's; the evaluator keeps references to all three.
    DuoWinEvaluator(DuoFanView& view, const DuoWinRules& rules, FanRow& row);

    // 8 when the hand wins with the tile and scores at least the minimum; the
    // detail receives the decomposition without its tier words.
    int TestAnyWin(TileId tile, WinDetail& detail, uint32_t context);
    // The total of a win reaching the minimum (the scored detail then replaces
    // the caller's, which lends its context flags), else 0.
    int EvaluateWin(TileId tile, WinDetail& detail, uint32_t context);
    // The fans the hand would score on the tile (0 when it does not win); the
    // detail is replaced only when the total reaches the minimum.
    int CountFansForWinningTile(TileId tile, WinDetail& detail, uint32_t context);

    // For every kind of tile the chair could discard, the tiles that would then
    // win and their fans. unseen: per shape, the tiles the chair cannot see.
    // Answers 0 (and no entries) for a chair that has declared a ready hand or
    // holds a flower, else 1.
    int BuildTingTable(const ShapeHistogram& unseen, int32_t& entryCount, TingEntry (&entries)[TING_MAX_ENTRIES]);

    // Whether the hand wins with the tile in a form of the two-player game
    // (seven pairs, or pungs and chows with one pair), before any scoring: 1
    // or 0. Without jokers the hand is read in place and split from the table.
    int HasWinForm(TileId tile, uint32_t context);

    // The 72 tile ids of the two-player set in ascending order.
    static const std::array<TileId, 72>& DuoTileSet();

private:
    // What the form checks would find, known without scoring or copies.
    enum class FormAnswer {
        REFUSED,  // refused before any check (the detail is left untouched)
        NONE,     // no form fits (the checks clear the detail)
        FITS,
        UNKNOWN,  // jokers, other flower rules or a hand the table does not cover
    };
    FormAnswer QuickForm(TileId tile, uint32_t context) const;
    // HasWinForm for the hands QuickForm leaves open: the checks themselves,
    // out of the quick answer's path (they need a hand copy and a detail).
    __attribute__((noinline)) int SearchWinForm(TileId tile, uint32_t context) const;
    int ScoreSplit(WinDetail& split) override;
    // The hand copy the checks start from: with a self-drawn tile taken out.
    ShapeHistogram HandFor(TileId tile, uint32_t context) const;
    // Seven pairs, else the best regular split, into out; 0 when neither fits.
    int FindForm(const ShapeHistogram& hand, TileId tile, WinDetail& out, uint32_t context);
    // Scores the split FindForm kept (its tier words clear, flag words added).
    int ScoreKeptSplit(WinDetail& split, TileId tile, uint32_t context);

    DuoFanView& view_;
    const DuoWinRules& rules_;
    FanRow& row_;
    TileId scoringTile_ = TILE_NONE;
    uint32_t scoringContext_ = 0;
    // The search's best split as scored: FindForm kept it when keptFromSearch_.
    bool keptFromSearch_ = false;
    int bestTotal_ = 0;
    bool rowHoldsBest_ = false;  // row_ holds the best split's entries, bestRow_ may not
    FanRow bestRow_;
    int32_t bestTiers_[FAN_TIER_COUNT];  // the tier words the best split was given
};

}  // namespace rules
