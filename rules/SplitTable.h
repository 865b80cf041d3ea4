#pragma once
// Hand splits answered from a table instead of a search. A suit splits on its
// own (no unit crosses suits), so a table over every pattern of counts a suit
// can hold lists, per pattern, whether it splits with and without its pair and
// which split the depth-first search would find first; honours split only one
// way. A hand is then answered by combining four entries.
//
// The table covers hands without jokers of at most fourteen tiles, no kind held
// more than four times (seven for the yes-or-no answers, from a second table
// built when first needed) and honour runs not allowed; anything else is
// answered TABLE_NOT_COVERED and left to the search.

#include <cstdint>

#include "rules/TileModel.h"
#include "rules/WinCheck.h"

namespace rules {

constexpr int TABLE_NOT_COVERED = -1;

// Whether the hand (no jokers; held: HeldShapes(hand)) splits into fours,
// pungs, chows and at most one pair (none when pairTaken): 1 when it does,
// with the units of the search's first split appended to out as the search
// appends them; 0 when it does not (out unchanged); TABLE_NOT_COVERED.
int SplitFromTable(const ShapeHistogram& hand, uint64_t held, bool pairTaken, uint32_t flags, WinDetail& out);

// Whether the hand (no jokers) and one more tile of shape extra (0: none)
// split into fours, pungs, chows and at most one pair: 1, 0 or
// TABLE_NOT_COVERED. held: HeldShapes of the hand with that tile.
int SplitsWithTile(const ShapeHistogram& hand, TileShape extra, uint64_t held, uint32_t flags);

// Whether the hand (no jokers) and one more tile of shape extra (0: none)
// split into pungs and chows with exactly one pair and no four: 1, 0 or
// TABLE_NOT_COVERED. held: HeldShapes of the hand with that tile.
int HasPungChowPairSplit(const ShapeHistogram& hand, uint64_t held, uint32_t flags, TileShape extra = 0);

// What the yes-or-no win tests ask of a hand (no jokers) and one more tile of
// shape extra (0: none), read in one pass. The counts may be bytes (a chair's
// view keeps them so) and are read in place. The answers fit one register.
struct WinFormAnswers {
    bool flower = false;                      // a shape from 40 up is held
    int8_t split = TABLE_NOT_COVERED;         // as SplitsWithTile
    int8_t pungChowPair = TABLE_NOT_COVERED;  // as HasPungChowPairSplit
    bool sevenPairs = false;                  // as IsSevenPairsWithTile
};
WinFormAnswers ReadWinForms(const ShapeHistogram& hand, TileShape extra, uint32_t flags);
WinFormAnswers ReadWinForms(const HandCounts& hand, TileShape extra, uint32_t flags);

}  // namespace rules
