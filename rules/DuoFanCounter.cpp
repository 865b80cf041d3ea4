/*
 * Scores one candidate decomposition of a hand and turns it into a total. The chair's melds are
 * appended to the detail's units, the pattern tests fill the row, the row is summed into the
 * detail's tier words, and the total is formed from those words and the table's multipliers. Each
 * stage reads what the one before wrote, so the order is fixed. Sums and products are widened to
 * 64 bits and clamped back to 32.
 */
#include "rules/DuoFanCounter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rules {

namespace {

int Count(const DuoFanView& view, TileId tile, WinDetail& detail, uint32_t context, FanRow& row,
          const FanTotalRules& rules, bool handFans) {
    // Must come before FanScoring is built, because its constructor gathers masks and counts from
    // the units once.
    AddExposedMelds(view, detail, MELD_MASK_ALL);
    row.fill(0);
    FanScoring scoring(view, detail, tile, context, handFans ? 1 : 0);
    if (detail.formBits & WINRULE_SEVEN_PAIRS) {
        // Decides the seven-pairs entry first: the later tests for 双龙会 and 四同顺 clear it, and some
        // tests read it to recognise this form.
        ScoreSevenPairsKind(scoring, row);
        RunSevenPairsOrder(scoring, row, handFans);
    } else {
        RunRegularOrder(scoring, row, handFans);
    }
    // Adds to the tier words already in the detail, so the caller has to hand over cleared ones.
    SumFanTiers(row, detail);
    return ComputeFanTotal(view, detail, FAN_TIER_COUNT, row, rules);
}

// Bit k: row[first + k] is not 0, for count entries (at most 64, four at a time).
uint64_t NonZeroEntries(const FanRow& row, int first, int count) {
    uint64_t bits = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (int k = 0; k < count; k += 4) {
        const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&row[first + k]));
        const int zeros = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(entries, zero)));
        // The compare marks zeros, so the mask is inverted: entries 0, 88, 0, 4 give zeros 0101
        // and the result 1010, lowest bit first.
        bits |= static_cast<uint64_t>(~zeros & 0xF) << k;
    }
#else
    for (int k = 0; k < count; ++k) bits |= static_cast<uint64_t>(row[first + k] != 0) << k;
#endif
    return bits;
}

int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Two to the power e, for e above 0; large powers saturate (2^31 and up are
// beyond any total the record can carry).
int64_t PowerOfTwo(int e) { return e >= 31 ? (int64_t{1} << 31) : (int64_t{1} << e); }

// Works on a copy so the view's meld keeps its own tile order.
DuoMeld SortedMeld(const DuoMeld& meld) {
    DuoMeld sorted = meld;
    std::sort(sorted.shapes, sorted.shapes + 3);
    return sorted;
}

}  // namespace

void ClearFanTiers(WinDetail& detail) { std::fill_n(FanTiers(detail), FAN_TIER_COUNT, 0); }

void AddExposedMelds(const DuoFanView& view, WinDetail& detail, int meldMask) {
    // A detail with five or more units, such as seven pairs, gets no melds added.
    if (detail.unitCount < 5) {
        auto add = [&](int32_t kind, const DuoMeld& meld, int places, int32_t exposed) {
            int32_t s[4] = {0, 0, 0, 0};
            std::copy_n(meld.shapes, places, s);
            // The flag is set only if the unit was appended, since otherwise the last unit would
            // be another one. It is 1 for chows alone, which keeps them out of the wait tests.
            if (AddRawUnit(detail, kind, s[0], s[1], s[2], s[3])) detail.units[detail.unitCount - 1].spare[0] = exposed;
        };
        if (meldMask & MELD_MASK_KONGS) {
            for (const DuoMeldList* kongs : {&view.concealedKongs, &view.exposedKongs, &view.addedKongs}) {
                for (const DuoMeld& kong : *kongs) add(UNIT_FOUR, kong, 4, 0);
            }
        }
        if (meldMask & MELD_MASK_PUNGS) {
            for (const DuoMeld& pung : view.pungs) {
                if (pung.open) add(UNIT_PUNG, pung, 3, 0);
            }
        }
        if (meldMask & MELD_MASK_CHOWS) {
            for (const DuoMeld& chow : view.chows) add(UNIT_RUN, SortedMeld(chow), 3, 1);
        }
    }
    // Runs even when nothing was added, because the chow tests take places[0] as the lowest tile.
    for (int i = 0; i < std::clamp(detail.unitCount, 0, WIN_UNIT_SLOTS); ++i) {
        if (detail.units[i].kind == UNIT_RUN) SortTiles(detail.units[i].places, 3);
    }
}

int CountFans(const DuoFanView& view, TileId tile, WinDetail& detail, uint32_t context, FanRow& row,
              const FanTotalRules& rules) {
    return Count(view, tile, detail, context, row, rules, false);
}

int CountHandFans(const DuoFanView& view, TileId tile, WinDetail& detail, uint32_t context, FanRow& row,
                  const FanTotalRules& rules) {
    return Count(view, tile, detail, context, row, rules, true);
}

void SumFanTiers(const FanRow& row, WinDetail& detail) {
    // Built once on first use, so the loop below needs only a table lookup per entry.
    static const auto kTierOf = [] {
        std::array<int8_t, FAN_PATTERN_COUNT> tiers{};
        for (int pattern = 0; pattern < FAN_PATTERN_COUNT; ++pattern)
            tiers[pattern] = static_cast<int8_t>(FanTierOfPattern(pattern));
        return tiers;
    }();
    int32_t* tiers = FanTiers(detail);
    // A row holds few entries: they are found from bit sets of the entries
    // that are not 0, in order, without a branch per entry or group.
    static_assert(FAN_PATTERN_COUNT % 4 == 0 && FAN_PATTERN_COUNT <= 128);
    for (int first = 0; first < FAN_PATTERN_COUNT; first += 64) {
        const int count = std::min(64, FAN_PATTERN_COUNT - first);
        // Clearing the lowest set bit each round visits the entries in ascending pattern order.
        for (uint64_t rest = NonZeroEntries(row, first, count); rest != 0; rest &= rest - 1) {
            const int pattern = first + std::countr_zero(rest);
            int32_t& tier = tiers[kTierOf[pattern]];
            tier = Saturate(int64_t{tier} + row[pattern]);
        }
    }
}

int ComputeFanTotal(const DuoFanView& view, const WinDetail& detail, int tierCount, const FanRow& row,
                    const FanTotalRules& rules) {
    const int32_t* tiers = FanTiers(detail);
    int64_t s = 0;
    for (int k = 0; k < std::clamp(tierCount, 0, FAN_TIER_COUNT); ++k) {
        if (tiers[k] > 0) s = std::min<int64_t>(s + tiers[k], std::numeric_limits<int32_t>::max());
        // A negative word multiplies only what the lower tiers have summed: words 3, -2, 4 give 3,
        // then 6, then 10. Widening before the negation keeps the smallest int32 from overflowing.
        if (tiers[k] < 0) s = Saturate(s * -int64_t{tiers[k]});
    }
    int64_t d = 2 * (rules.baseMultiplierFlags[0] != 0) + 2 * (rules.baseMultiplierFlags[1] != 0);
    // The winner test comes first, so the task is not examined for another chair.
    int64_t t = rules.chairIsWinner && IsDealTaskMet(rules.task, view, row, rules.doublingCount)
                    ? rules.task.multiplier : 0;
    int e = rules.doublingCount;
    // Without doublings the factor is 0, not 1, so the doubled term vanishes.
    int64_t p = e > 0 ? PowerOfTwo(e) : 0;
    // With no multiplier at all the plain sum is the total; the formula below would give 0.
    if (p == 0 && t == 0 && d == 0) return Saturate(s);
    // Every factor is saturated to 32 bits first, so no product leaves 64 bits.
    int64_t doubled = Saturate(s + 2 * int64_t{e}) * p;
    // With S = 10, two doublings and one base flag, this is (10 + 4) * 4 + 2 * 10 = 76.
    return Saturate(Saturate(doubled) + Saturate((t + d) * s));
}

int SumNegativeTiers(const WinDetail& detail, int n) {
    int64_t sum = 0;
    const int32_t* tiers = FanTiers(detail);
    for (int k = 0; k < std::clamp(n, 0, FAN_TIER_COUNT); ++k) {
        // Collects magnitudes, so words 3, -2, -5 give 7.
        if (tiers[k] < 0) sum -= tiers[k];
    }
    return Saturate(sum);
}

// Sorts in place, ascending; an n of 0 or 1 changes nothing.
void SortTiles(int32_t* list, int n) {
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (list[j] < list[i]) std::swap(list[i], list[j]);
        }
    }
}

}  // namespace rules
