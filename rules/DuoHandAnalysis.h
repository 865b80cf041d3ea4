#pragma once
// The regular win check of the two-player game: every way of splitting a hand
// into pungs, chows and one pair (jokers filling gaps) is scored, and the best
// split is kept.

#include <cstdint>

#include "rules/TileModel.h"
#include "rules/WinCheck.h"

namespace rules {

// Scores one complete split (adds the melds, fills the fan row and the split's
// tier words) and answers its total.
class SplitScorer {
public:
    virtual ~SplitScorer() = default;
    virtual int ScoreSplit(WinDetail& split) = 0;
};

constexpr int ANALYSIS_STOP_SCORE = 10000;
constexpr int ANALYSIS_DEPTH_LIMIT = 10000;

// histogram: the concealed hand without the winning tile. Answers the best
// total of a regular split (8 when a split reached stopScore and ended the
// search at once), 0 when the hand cannot be split; best receives the kept
// split, its tier words always cleared so that scoring it again counts its
// fans once.
int CheckRegularWin(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                    WinDetail& best, uint32_t context, SplitScorer& scorer, int stopScore = ANALYSIS_STOP_SCORE);

// 1 when two units are the same meld: same kind and, for chows, the same three
// shapes in any order, for pungs, pairs and kongs the same first shape.
int UnitsEqual(const WinUnit& a, const WinUnit& b);

}  // namespace rules
