#pragma once
// Fan counting of the two-player game: adds the chair's melds to a candidate
// decomposition, runs the pattern tests in their fixed order, sums the earned
// entries into value tiers and forms the total with the base multiplier, the
// deal task and the doublings.

#include <cstdint>

#include "rules/DuoDealTask.h"
#include "rules/DuoFanPatterns.h"
#include "rules/DuoFanView.h"
#include "rules/WinCheck.h"

namespace rules {

constexpr int FAN_TIER_COUNT = 13;

// The multiplier state of the table that the total reads.
struct FanTotalRules {
    int32_t baseMultiplierFlags[2] = {0, 0};  // each set flag adds 2 to the base multiplier
    DuoDealTask task;
    int32_t chairIsWinner = 0;  // the deal task only counts for the deal's winner
    int32_t doublingCount = 0;  // of the chair being scored
};

// Tier words: the first thirteen words of the detail's first count block.
inline int32_t* FanTiers(WinDetail& detail) { return detail.countersA; }
inline const int32_t* FanTiers(const WinDetail& detail) { return detail.countersA; }
void ClearFanTiers(WinDetail& detail);

// Appends the chair's melds as units (mask: MELD_MASK_*) unless the detail
// already holds five units; then sorts the places of every chow unit.
void AddExposedMelds(const DuoFanView& view, WinDetail& detail, int meldMask);

// Scores a candidate win: fills the row and the detail's tier words, answers the total.
int CountFans(const DuoFanView& view, TileId tile, WinDetail& detail, uint32_t context, FanRow& row,
              const FanTotalRules& rules);
// The fans a hand would score on the tile: 报听 and 天听 assumed, and the
// patterns of how and when the win happens left out.
int CountHandFans(const DuoFanView& view, TileId tile, WinDetail& detail, uint32_t context, FanRow& row,
                  const FanTotalRules& rules);

void SumFanTiers(const FanRow& row, WinDetail& detail);
// S from the tier words (a positive word adds, a negative one multiplies);
// then (S + 2E) * 2^E + (T + D) * S when any of 2^E, T and D applies.
// Saturates at the int32 range instead of overflowing.
int ComputeFanTotal(const DuoFanView& view, const WinDetail& detail, int tierCount, const FanRow& row,
                    const FanTotalRules& rules);
int SumNegativeTiers(const WinDetail& detail, int n);

// The sorting of the rules class: each position in turn receives the smallest
// of the values from it to the end.
void SortTiles(int32_t* list, int n);

}  // namespace rules
