// The win tests and the full fan count of the two-player rules over a fixed
// set of random winning hands, and the same hands with a tile that does not
// complete them (goals: 50 ns a yes-or-no win test, winning or not, and a win
// offer that is refused; 2 us a fan count). The full check, which fills the
// detail for scoring, is measured too. The hot runs cycle through 256 hands,
// which stay in the first-level cache with everything the tests read; the
// cold runs (…Cold) visit 65,536 hands in a random order, so that each test
// starts with its hand and its table entries out of the nearer caches, as
// after a round of other work.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "rules/DuoWinEvaluator.h"
#include "rules/WinCheck.h"

namespace {

using namespace rules;

struct WinningHand {
    ShapeHistogram hand;  // without the winning tile
    TileId tile;
};

TileId TileOfShape(TileShape s) { return s < 30 ? s - 1 : 108 + (s - 31); }

// Four sets (chows of the suit, pungs of any kind) and a pair, no kind held
// more than four times; the winning tile is one of the fourteen.
std::vector<WinningHand> MakeHands(int count) {
    std::mt19937 random(20261214);
    std::vector<WinningHand> hands;
    const TileShape kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 32, 33, 34, 35, 36, 37};
    while (static_cast<int>(hands.size()) < count) {
        ShapeHistogram h{};
        std::vector<TileShape> tiles;
        auto add = [&](TileShape s) { ++h[s]; tiles.push_back(s); };
        for (int set = 0; set < 4; ++set) {
            if (random() % 2) {
                TileShape s = 1 + random() % 7;
                add(s), add(s + 1), add(s + 2);
            } else {
                TileShape s = kinds[random() % 16];
                add(s), add(s), add(s);
            }
        }
        TileShape pair = kinds[random() % 16];
        add(pair), add(pair);
        bool valid = true;
        for (int32_t c : h) valid = valid && c <= 4;
        if (!valid) continue;
        TileShape winning = tiles[random() % tiles.size()];
        --h[winning];
        hands.push_back({h, TileOfShape(winning)});
    }
    return hands;
}

constexpr int kHotHands = 256;
constexpr int kColdHands = 65536;

const std::vector<WinningHand>& Hands() {
    static const std::vector<WinningHand> hot = MakeHands(kHotHands);
    return hot;
}

const std::vector<WinningHand>& ColdHands() {
    static const std::vector<WinningHand> cold = MakeHands(kColdHands);
    return cold;
}

// The order the timed loop visits the hands in: in turn for the hot set, a
// random permutation for the cold one (no stride for the prefetcher to follow).
std::vector<uint32_t> VisitOrder(size_t count) {
    std::vector<uint32_t> order(count);
    for (size_t k = 0; k < count; ++k) order[k] = uint32_t(k);
    if (count == size_t(kColdHands)) std::shuffle(order.begin(), order.end(), std::mt19937(20261215));
    return order;
}

// The full check, which fills the detail the scoring needs.
void BM_WinCheckDetail(benchmark::State& state) {
    const auto& hands = Hands();
    WinDetail detail;
    size_t i = 0;
    for (auto _ : state) {
        const WinningHand& h = hands[i++ % hands.size()];
        benchmark::DoNotOptimize(
            CheckWinForm(h.hand, h.tile, TILE_NONE, TILE_NONE, DUO_TILESET_FLAGS, DUO_WIN_RULES, detail, WIN_ON_DISCARD));
    }
}
BENCHMARK(BM_WinCheckDetail);

// Per hand, the lowest tile of the two-player set that does not complete it.
std::vector<TileId> MissingTiles(const std::vector<WinningHand>& hands) {
    std::vector<TileId> misses(hands.size(), TILE_NONE);
    WinDetail detail;
    for (size_t k = 0; k < hands.size(); ++k) {
        for (TileShape s = 1; s <= 37 && misses[k] == TILE_NONE; ++s) {
            if (s % 10 == 0 || (s > 9 && s < 31)) continue;
            if (!CheckWinForm(hands[k].hand, TileOfShape(s), TILE_NONE, TILE_NONE, DUO_TILESET_FLAGS, DUO_WIN_RULES,
                              detail, WIN_ON_DISCARD))
                misses[k] = TileOfShape(s);
        }
    }
    return misses;
}

void BM_WinCheckDetailWithoutWin(benchmark::State& state) {
    const auto& hands = Hands();
    const std::vector<TileId> misses = MissingTiles(hands);
    WinDetail detail;
    size_t i = 0;
    for (auto _ : state) {
        size_t k = i++ % hands.size();
        benchmark::DoNotOptimize(CheckWinForm(hands[k].hand, misses[k], TILE_NONE, TILE_NONE, DUO_TILESET_FLAGS,
                                              DUO_WIN_RULES, detail, WIN_ON_DISCARD));
    }
}
BENCHMARK(BM_WinCheckDetailWithoutWin);

// The yes-or-no win test over the hands with these tiles, after checking once
// that it answers as the full check does.
void RunWinTest(benchmark::State& state, const std::vector<WinningHand>& hands, const std::vector<TileId>& tiles) {
    WinDetail detail;
    for (size_t k = 0; k < hands.size(); ++k) {
        const int full = CheckWinForm(hands[k].hand, tiles[k], TILE_NONE, TILE_NONE, DUO_TILESET_FLAGS, DUO_WIN_RULES,
                                      detail, WIN_ON_DISCARD);
        if (IsWinningTile(hands[k].hand, tiles[k], TILE_NONE, TILE_NONE, DUO_TILESET_FLAGS, DUO_WIN_RULES,
                          WIN_ON_DISCARD) != full) {
            state.SkipWithError("the win test and the full check differ");
            return;
        }
    }
    const std::vector<uint32_t> order = VisitOrder(hands.size());
    size_t i = 0;
    for (auto _ : state) {
        const uint32_t k = order[i++ % order.size()];
        benchmark::DoNotOptimize(IsWinningTile(hands[k].hand, tiles[k], TILE_NONE, TILE_NONE, DUO_TILESET_FLAGS,
                                               DUO_WIN_RULES, WIN_ON_DISCARD));
    }
}

std::vector<TileId> WinningTiles(const std::vector<WinningHand>& hands) {
    std::vector<TileId> tiles;
    for (const WinningHand& h : hands) tiles.push_back(h.tile);
    return tiles;
}

void BM_WinTest(benchmark::State& state) { RunWinTest(state, Hands(), WinningTiles(Hands())); }
BENCHMARK(BM_WinTest);

void BM_WinTestWithoutWin(benchmark::State& state) { RunWinTest(state, Hands(), MissingTiles(Hands())); }
BENCHMARK(BM_WinTestWithoutWin);

void BM_WinTestCold(benchmark::State& state) {
    RunWinTest(state, ColdHands(), WinningTiles(ColdHands()));
}
BENCHMARK(BM_WinTestCold);

void BM_WinTestColdWithoutWin(benchmark::State& state) {
    RunWinTest(state, ColdHands(), MissingTiles(ColdHands()));
}
BENCHMARK(BM_WinTestColdWithoutWin);

std::vector<DuoFanView> ViewsOf(const std::vector<WinningHand>& hands) {
    std::vector<DuoFanView> views(hands.size());
    for (size_t k = 0; k < hands.size(); ++k) {
        views[k].hand = NarrowCounts(hands[k].hand);
        views[k].discardCount = 3;
        views[k].drawCount = 4;
        views[k].tableHasMeldOrDiscard = 1;
        views[k].seatWind = 33;
    }
    return views;
}

void BM_FullFanCount(benchmark::State& state) {
    const auto& hands = Hands();
    std::vector<DuoFanView> views = ViewsOf(hands);
    DuoWinRules rules;
    FanRow row{};
    WinDetail detail;
    size_t i = 0;
    for (auto _ : state) {
        size_t k = i++ % hands.size();
        DuoWinEvaluator evaluator(views[k], rules, row);
        ClearWinDetail(detail);
        benchmark::DoNotOptimize(evaluator.EvaluateWin(hands[k].tile, detail, WIN_ON_DISCARD));
    }
}
BENCHMARK(BM_FullFanCount);

// Per hand, the lowest tile of the two-player set that the evaluator does not
// let win.
std::vector<TileId> TilesWithoutWin(std::vector<DuoFanView>& views, const DuoWinRules& rules) {
    FanRow row{};
    WinDetail detail;
    std::vector<TileId> misses(views.size(), TILE_NONE);
    for (size_t k = 0; k < views.size(); ++k) {
        for (TileShape s = 1; s <= 37 && misses[k] == TILE_NONE; ++s) {
            if (s % 10 == 0 || (s > 9 && s < 31)) continue;
            if (!DuoWinEvaluator(views[k], rules, row).TestAnyWin(TileOfShape(s), detail, WIN_ON_DISCARD))
                misses[k] = TileOfShape(s);
        }
    }
    return misses;
}

// The win offer after a discard that does not complete the hand: the common
// case of the claim mask.
void BM_DuoTestAnyWinWithoutWin(benchmark::State& state) {
    std::vector<DuoFanView> views = ViewsOf(Hands());
    DuoWinRules rules;
    FanRow row{};
    WinDetail detail;
    const std::vector<TileId> misses = TilesWithoutWin(views, rules);
    size_t i = 0;
    for (auto _ : state) {
        size_t k = i++ % views.size();
        benchmark::DoNotOptimize(DuoWinEvaluator(views[k], rules, row).TestAnyWin(misses[k], detail, WIN_ON_DISCARD));
    }
}
BENCHMARK(BM_DuoTestAnyWinWithoutWin);

// The two-player yes-or-no test (seven pairs, or pungs and chows with a
// pair), after checking once that it agrees with the evaluator's forms.
void RunDuoWinForm(benchmark::State& state, const std::vector<WinningHand>& hands, bool winning) {
    std::vector<DuoFanView> views = ViewsOf(hands);
    DuoWinRules rules;
    FanRow row{};
    std::vector<TileId> tiles = TilesWithoutWin(views, rules);
    if (winning)
        for (size_t k = 0; k < hands.size(); ++k) tiles[k] = hands[k].tile;
    for (size_t k = 0; k < hands.size(); ++k) {
        WinDetail detail;
        ClearWinDetail(detail);
        const bool full = DuoWinEvaluator(views[k], rules, row).CountFansForWinningTile(tiles[k], detail,
                                                                                          WIN_ON_DISCARD) > 0;
        if ((DuoWinEvaluator(views[k], rules, row).HasWinForm(tiles[k], WIN_ON_DISCARD) != 0) != full) {
            state.SkipWithError("the form test and the evaluator differ");
            return;
        }
    }
    const std::vector<uint32_t> order = VisitOrder(hands.size());
    size_t i = 0;
    for (auto _ : state) {
        const uint32_t k = order[i++ % order.size()];
        benchmark::DoNotOptimize(DuoWinEvaluator(views[k], rules, row).HasWinForm(tiles[k], WIN_ON_DISCARD));
    }
}

void BM_DuoWinForm(benchmark::State& state) { RunDuoWinForm(state, Hands(), true); }
BENCHMARK(BM_DuoWinForm);

void BM_DuoWinFormWithoutWin(benchmark::State& state) { RunDuoWinForm(state, Hands(), false); }
BENCHMARK(BM_DuoWinFormWithoutWin);

void BM_DuoWinFormCold(benchmark::State& state) { RunDuoWinForm(state, ColdHands(), true); }
BENCHMARK(BM_DuoWinFormCold);

void BM_DuoWinFormColdWithoutWin(benchmark::State& state) { RunDuoWinForm(state, ColdHands(), false); }
BENCHMARK(BM_DuoWinFormColdWithoutWin);

}  // namespace
