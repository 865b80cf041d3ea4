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

struct FanStep {
    int8_t pattern;
    int8_t onlyWithout = -1;  // run only while this entry is 0
    int8_t onlyWith = -1;     // run only when this entry is set
    bool handFans = true;     // also run when scoring the fans a hand would score
};

constexpr bool WHEN_WON = false;

// The regular form, in counting order.
constexpr FanStep kRegularOrder[] = {
    {FAN_HEAVENLY_HAND, -1, -1, WHEN_WON}, {FAN_EARTHLY_HAND, -1, -1, WHEN_WON}, {FAN_HUMAN_HAND, -1, -1, WHEN_WON},
    {FAN_HEAVENLY_READY}, {FAN_BIG_FOUR_WINDS}, {FAN_BIG_THREE_DRAGONS}, {FAN_NINE_GATES}, {FAN_FOUR_KONGS},
    {FAN_LITTLE_FOUR_WINDS}, {FAN_LITTLE_THREE_DRAGONS}, {FAN_ALL_HONOURS}, {FAN_FOUR_CONCEALED_PUNGS},
    {FAN_TWIN_DRAGONS}, {FAN_QUADRUPLE_CHOW}, {FAN_FOUR_SHIFTED_PUNGS}, {FAN_FOUR_SHIFTED_CHOWS},
    {FAN_THREE_KONGS}, {FAN_TERMINALS_AND_HONOURS}, {FAN_FULL_FLUSH}, {FAN_TRIPLE_CHOW},
    {FAN_THREE_SHIFTED_PUNGS}, {FAN_PURE_STRAIGHT}, {FAN_THREE_SHIFTED_CHOWS}, {FAN_THREE_CONCEALED_PUNGS},
    {FAN_UPPER_FOUR}, {FAN_LOWER_FOUR}, {FAN_BIG_THREE_WINDS}, {FAN_LAST_TILE_DRAW, -1, -1, WHEN_WON},
    {FAN_LAST_TILE_CLAIM, -1, -1, WHEN_WON}, {FAN_OUT_WITH_REPLACEMENT, -1, -1, WHEN_WON},
    {FAN_ROBBING_KONG, -1, -1, WHEN_WON}, {FAN_ALL_PUNGS}, {FAN_HALF_FLUSH}, {FAN_MELDED_HAND, -1, -1, WHEN_WON},
    {FAN_TWO_CONCEALED_KONGS}, {FAN_TWO_DRAGON_PUNGS}, {FAN_LITTLE_THREE_WINDS}, {FAN_OUTSIDE_HAND},
    {FAN_FULLY_CONCEALED, -1, -1, WHEN_WON}, {FAN_TWO_MELDED_KONGS}, {FAN_LAST_OF_KIND},
    {FAN_READY_FIRST_ROUND, -1, -1, WHEN_WON}, {FAN_NO_FLOWERS}, {FAN_READY_DECLARED}, {FAN_SEASON_FLOWERS},
    {FAN_PLANT_FLOWERS}, {FAN_DRAGON_PUNG}, {FAN_PREVALENT_WIND}, {FAN_SEAT_WIND},
    {FAN_CONCEALED_HAND, -1, -1, WHEN_WON}, {FAN_ALL_CHOWS}, {FAN_TILE_HOG}, {FAN_TWO_CONCEALED_PUNGS},
    {FAN_CONCEALED_KONG}, {FAN_ALL_SIMPLES}, {FAN_PURE_DOUBLE_CHOW}, {FAN_SHORT_STRAIGHT},
    {FAN_TWO_TERMINAL_CHOWS}, {FAN_TERMINAL_PUNG}, {FAN_MELDED_KONG}, {FAN_NO_HONOURS}, {FAN_EDGE_WAIT},
    {FAN_CLOSED_WAIT}, {FAN_SINGLE_WAIT}, {FAN_SELF_DRAWN, -1, -1, WHEN_WON}, {FAN_FLOWER_TILES},
};

// The seven-pairs form, after the step that decides its seven-pairs entry.
constexpr FanStep kSevenPairsOrder[] = {
    {FAN_HEAVENLY_HAND, -1, -1, WHEN_WON}, {FAN_EARTHLY_HAND, -1, -1, WHEN_WON}, {FAN_HUMAN_HAND, -1, -1, WHEN_WON},
    {FAN_HEAVENLY_READY}, {FAN_TWIN_DRAGONS}, {FAN_QUADRUPLE_CHOW}, {FAN_FULL_FLUSH, FAN_SEVEN_SHIFTED_PAIRS},
    {FAN_UPPER_FOUR}, {FAN_LOWER_FOUR}, {FAN_LAST_TILE_DRAW, -1, -1, WHEN_WON},
    {FAN_LAST_TILE_CLAIM, -1, -1, WHEN_WON}, {FAN_OUT_WITH_REPLACEMENT, -1, -1, WHEN_WON},
    {FAN_ROBBING_KONG, -1, -1, WHEN_WON}, {FAN_LAST_OF_KIND}, {FAN_READY_FIRST_ROUND, -1, -1, WHEN_WON},
    {FAN_NO_FLOWERS}, {FAN_READY_DECLARED}, {FAN_SEASON_FLOWERS}, {FAN_PLANT_FLOWERS}, {FAN_DRAGON_PUNG},
    {FAN_TILE_HOG}, {FAN_ALL_SIMPLES}, {FAN_SHORT_STRAIGHT}, {FAN_ALL_CHOWS, -1, FAN_QUADRUPLE_CHOW},
    {FAN_NO_HONOURS}, {FAN_SELF_DRAWN, -1, -1, WHEN_WON}, {FAN_FLOWER_TILES},
};

// A step with its test looked up once: a count runs some seventy steps, most
// finding nothing, and the lookup per step cost more than many tests.
struct ResolvedStep {
    FanTest test;
    FanStep step;
};

template <size_t N>
std::array<ResolvedStep, N> Resolve(const FanStep (&steps)[N]) {
    std::array<ResolvedStep, N> resolved;
    for (size_t k = 0; k < N; ++k) resolved[k] = {FanPatternTest(steps[k].pattern), steps[k]};
    return resolved;
}

const auto& RegularSteps() {
    static const auto steps = Resolve(kRegularOrder);
    return steps;
}

const auto& SevenPairsSteps() {
    static const auto steps = Resolve(kSevenPairsOrder);
    return steps;
}

// As RunFanPattern for each step in turn.
template <size_t N>
void RunSteps(const std::array<ResolvedStep, N>& steps, const FanScoring& scoring, FanRow& row, bool handFans) {
    for (const auto& [test, step] : steps) {
        if (handFans && !step.handFans) continue;
        if (step.onlyWithout >= 0 && row[step.onlyWithout] != 0) continue;
        if (step.onlyWith >= 0 && row[step.onlyWith] == 0) continue;
        const int count = test(scoring, row);
        if (count > 0) WriteFanMatch(step.pattern, count, scoring, row);
    }
}

int Count(const DuoFanView& view, TileId tile, WinDetail& detail, uint32_t context, FanRow& row,
          const FanTotalRules& rules, bool handFans) {
    AddExposedMelds(view, detail, MELD_MASK_ALL);
    row.fill(0);
    FanScoring scoring(view, detail, tile, context, handFans ? 1 : 0);
    if (detail.formBits & WINRULE_SEVEN_PAIRS) {
        ScoreSevenPairsKind(scoring, row);
        RunSteps(SevenPairsSteps(), scoring, row, handFans);
    } else {
        RunSteps(RegularSteps(), scoring, row, handFans);
    }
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

DuoMeld SortedMeld(const DuoMeld& meld) {
    DuoMeld sorted = meld;
    std::sort(sorted.shapes, sorted.shapes + 3);
    return sorted;
}

}  // namespace

void ClearFanTiers(WinDetail& detail) { std::fill_n(FanTiers(detail), FAN_TIER_COUNT, 0); }

void AddExposedMelds(const DuoFanView& view, WinDetail& detail, int meldMask) {
    if (detail.unitCount < 5) {
        auto add = [&](int32_t kind, const DuoMeld& meld, int places, int32_t exposed) {
            int32_t s[4] = {0, 0, 0, 0};
            std::copy_n(meld.shapes, places, s);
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
        if (tiers[k] < 0) s = Saturate(s * -int64_t{tiers[k]});
    }
    int64_t d = 2 * (rules.baseMultiplierFlags[0] != 0) + 2 * (rules.baseMultiplierFlags[1] != 0);
    int64_t t = rules.chairIsWinner && IsDealTaskMet(rules.task, view, row, rules.doublingCount)
                    ? rules.task.multiplier : 0;
    int e = rules.doublingCount;
    int64_t p = e > 0 ? PowerOfTwo(e) : 0;
    if (p == 0 && t == 0 && d == 0) return Saturate(s);
    // Every factor is saturated to 32 bits first, so no product leaves 64 bits.
    int64_t doubled = Saturate(s + 2 * int64_t{e}) * p;
    return Saturate(Saturate(doubled) + Saturate((t + d) * s));
}

int SumNegativeTiers(const WinDetail& detail, int n) {
    int64_t sum = 0;
    const int32_t* tiers = FanTiers(detail);
    for (int k = 0; k < std::clamp(n, 0, FAN_TIER_COUNT); ++k) {
        if (tiers[k] < 0) sum -= tiers[k];
    }
    return Saturate(sum);
}

void SortTiles(int32_t* list, int n) {
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (list[j] < list[i]) std::swap(list[i], list[j]);
        }
    }
}

}  // namespace rules
