#include "rules/DuoHandAnalysis.h"

#include <algorithm>
#include <bit>

#include "rules/DuoFanCounter.h"
#include "rules/HandFunctions.h"
#include "rules/SplitTable.h"

namespace rules {

namespace {

constexpr int FOUND_STOP = 8;
constexpr TileShape JOKER = 0;

// Honour runs (only with TILESET_HONOUR_RUNS): the four wind groups and the
// dragons, then the pairs of a group that a joker completes.
constexpr TileShape kHonourRuns[5][3] = {{31, 32, 33}, {31, 32, 34}, {32, 33, 34}, {31, 33, 34}, {35, 36, 37}};
constexpr TileShape kHonourPairs[9][2] = {{31, 32}, {31, 33}, {31, 34}, {32, 33}, {32, 34},
                                          {33, 34}, {35, 36}, {35, 37}, {36, 37}};

class Analysis {
public:
    // held: HeldShapes(histogram).
    Analysis(ShapeHistogram& histogram, uint64_t held, int32_t pool1, int32_t pool2, TileShape jokerShape1,
             TileShape jokerShape2, uint32_t flags, WinDetail& best, SplitScorer& scorer, int stopScore)
        : hist_(histogram), held_(held), pools_{pool1, pool2}, jokerShapes_{jokerShape1, jokerShape2}, flags_(flags),
          best_(best), scorer_(scorer), stop_(stopScore) {
        ClearWinDetail(working_);
    }

    int Run() { return Level(0, 1); }

private:
    int Jokers() const { return pools_[0] + pools_[1]; }

    // A tile of shape s taken from the histogram or put back, the held bits
    // kept with the counts.
    void Take(TileShape s) {
        if (--hist_[s] <= 0) held_ &= ~(uint64_t{1} << s);
    }
    void PutBack(TileShape s) {
        if (++hist_[s] > 0) held_ |= uint64_t{1} << s;
    }

    // A joker from the smaller non-empty pool (the first on a tie), as its
    // shape negated, the way a unit place records it.
    int32_t TakeJoker() {
        int k = pools_[0] > 0 && (pools_[1] == 0 || pools_[0] <= pools_[1]) ? 0 : 1;
        --pools_[k];
        return -jokerShapes_[k];
    }

    // Takes the unit's tiles (JOKER marks a place a joker fills), adds the
    // unit, searches on from the lowest shape the unit could leave, and puts
    // everything back.
    int Move(int32_t kind, std::initializer_list<TileShape> members, int pairTaken, TileShape from) {
        if (working_.unitCount >= WIN_UNIT_SLOTS) return 0;
        int32_t saved[2] = {pools_[0], pools_[1]};
        int32_t places[4] = {0, 0, 0, 0};
        int n = 0;
        for (TileShape s : members) {
            if (s == JOKER) {
                places[n++] = TakeJoker();
            } else {
                Take(s);
                places[n++] = s;
            }
        }
        AddRawUnit(working_, kind, places[0], places[1], places[2], places[3]);
        int result = Level(pairTaken, from);
        --working_.unitCount;
        for (TileShape s : members) {
            if (s != JOKER) PutBack(s);
        }
        pools_[0] = saved[0];
        pools_[1] = saved[1];
        return result;
    }

    int ScoreComplete() {
        // The split starts as the working split. Only its units are ever
        // written (its other words stay clear), so it is built from a clear
        // detail and the units: a copy of the whole detail had to wait for the
        // unit just written to reach the cache.
        WinDetail split;
        ClearWinDetail(split);
        split.unitCount = working_.unitCount;
        for (int i = 0; i < WIN_UNIT_SLOTS; ++i) split.units[i] = working_.units[i];
        int score = scorer_.ScoreSplit(split);
        if (score > bestScore_) {
            bestScore_ = score;
            best_ = split;
        }
        return score >= stop_ ? FOUND_STOP : 0;
    }

    // from: no shape below it is held.
    int Level(int pairTaken, TileShape from) {
        if (depth_ > ANALYSIS_DEPTH_LIMIT) return 0;
        bool top = ++depth_ == 1;
        int found = Search(pairTaken, from);
        if (found == FOUND_STOP) {
            // A kept split hands back no tier words, as after a full search.
            if (top) ClearFanTiers(best_);
            return FOUND_STOP;
        }
        --depth_;
        if (!top) return 0;
        ClearFanTiers(best_);
        return bestScore_;
    }

    int Search(int pairTaken, TileShape from) {
        // The lowest shape held from `from` on, from the held bits rather
        // than a walk over the counts: the walk crossed every empty slot
        // between the suits and the honours at each level.
        const uint64_t rest = held_ >> from << from;
        if (rest == 0) {
            if (Jokers() == 0 && pairTaken) return ScoreComplete();
            if (Jokers() >= 3 && Move(UNIT_PUNG, {JOKER, JOKER, JOKER}, pairTaken, from) == FOUND_STOP)
                return FOUND_STOP;
            if (!pairTaken && Jokers() >= 2 && Move(UNIT_PAIR, {JOKER, JOKER}, 1, from) == FOUND_STOP)
                return FOUND_STOP;
            return 0;
        }
        TileShape s = std::countr_zero(rest);
        for (int k = 0; k < 2; ++k) {
            if (pools_[k] == 0) continue;
            // A joker standing as its own face may sit below the lowest shape.
            --pools_[k];
            PutBack(jokerShapes_[k]);
            int found = Level(pairTaken, std::max(1, std::min(s, jokerShapes_[k])));
            Take(jokerShapes_[k]);
            ++pools_[k];
            if (found == FOUND_STOP) return FOUND_STOP;
        }
        int32_t count = hist_[s];
        int jokers = Jokers();
        if (count >= 3 && Move(UNIT_PUNG, {s, s, s}, pairTaken, s) == FOUND_STOP) return FOUND_STOP;
        if (count >= 2 && jokers >= 1 && Move(UNIT_PUNG, {s, s, JOKER}, pairTaken, s) == FOUND_STOP) return FOUND_STOP;
        if (jokers >= 2 && Move(UNIT_PUNG, {s, JOKER, JOKER}, pairTaken, s) == FOUND_STOP) return FOUND_STOP;
        if (!pairTaken) {
            if (count >= 2 && Move(UNIT_PAIR, {s, s}, 1, s) == FOUND_STOP) return FOUND_STOP;
            if (jokers >= 1 && Move(UNIT_PAIR, {s, JOKER}, 1, s) == FOUND_STOP) return FOUND_STOP;
        }
        if (s < 30) return SuitRuns(s, pairTaken);
        if (flags_ & TILESET_HONOUR_RUNS) return HonourRuns(s, pairTaken);
        return 0;
    }

    bool Held(TileShape s) const { return s > 0 && s < SHAPE_SLOTS && hist_[s] > 0; }

    int SuitRuns(TileShape s, int pairTaken) {
        int face = s % 10;
        if (face <= 7 && Held(s + 1) && Held(s + 2) &&
            Move(UNIT_RUN, {s, s + 1, s + 2}, pairTaken, s) == FOUND_STOP) {
            return FOUND_STOP;
        }
        if (face <= 8 && Held(s + 1) && Jokers() >= 1 &&
            Move(UNIT_RUN, {s, s + 1, JOKER}, pairTaken, s) == FOUND_STOP) {
            return FOUND_STOP;
        }
        if (face <= 7 && Held(s + 2) && Jokers() >= 1 &&
            Move(UNIT_RUN, {s, JOKER, s + 2}, pairTaken, s) == FOUND_STOP) {
            return FOUND_STOP;
        }
        return 0;
    }

    int HonourRuns(TileShape s, int pairTaken) {
        for (const auto& run : kHonourRuns) {
            if (run[0] == s && Held(run[1]) && Held(run[2]) &&
                Move(UNIT_RUN, {run[0], run[1], run[2]}, pairTaken, s) == FOUND_STOP) {
                return FOUND_STOP;
            }
        }
        if (Jokers() < 1) return 0;
        for (const auto& pair : kHonourPairs) {
            if (pair[0] == s && Held(pair[1]) &&
                Move(UNIT_RUN, {pair[0], pair[1], JOKER}, pairTaken, s) == FOUND_STOP) {
                return FOUND_STOP;
            }
        }
        return 0;
    }

    ShapeHistogram& hist_;
    uint64_t held_;  // bit s: hist_[s] > 0
    int32_t pools_[2];
    TileShape jokerShapes_[2];
    uint32_t flags_;
    WinDetail& best_;
    SplitScorer& scorer_;
    int stop_;
    WinDetail working_;
    int bestScore_ = 0;
    int depth_ = 0;
};

}  // namespace

int CheckRegularWin(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                    WinDetail& best, uint32_t context, SplitScorer& scorer, int stopScore) {
    if ((flags & TILESET_NO_DISCARD_WIN) && (context & WIN_ON_DISCARD)) return 0;
    if ((flags & TILESET_NO_KONG_ROB_WIN) && (context & WIN_ROBBING_KONG)) return 0;
    ShapeHistogram copy = histogram;
    TileShape jokerShape1 = 0, jokerShape2 = 0, tileShape = 0;
    GetJokerShapes(joker1, joker2, flags, &jokerShape1, &jokerShape2);
    int32_t pool2 = 0;
    int32_t pool1 = PrepareJokerPools(copy, tile, joker1, joker2, &tileShape, flags, 0, &pool2);
    const uint64_t held = HeldShapes(copy);
    if (HoldsFlowers(copy, held, joker1, joker2, flags)) return 0;
    ClearWinDetail(best);
    // Most hands tested do not win: the table answers those without a search.
    if (pool1 == 0 && pool2 == 0 && HasPungChowPairSplit(copy, held, flags) == 0) return 0;
    Analysis analysis(copy, held, pool1, pool2, jokerShape1, jokerShape2, flags, best, scorer, stopScore);
    return analysis.Run();
}

int UnitsEqual(const WinUnit& a, const WinUnit& b) {
    if (a.kind != b.kind) return 0;
    if (a.kind == UNIT_RUN) {
        int32_t x[3] = {a.places[0], a.places[1], a.places[2]};
        int32_t y[3] = {b.places[0], b.places[1], b.places[2]};
        SortTiles(x, 3);
        SortTiles(y, 3);
        return std::equal(x, x + 3, y) ? 1 : 0;
    }
    if (a.kind == UNIT_PUNG || a.kind == UNIT_PAIR || a.kind == UNIT_FOUR) return a.places[0] == b.places[0] ? 1 : 0;
    return 0;
}

}  // namespace rules
