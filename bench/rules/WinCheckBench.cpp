// The win tests run for every chair after every discard and draw; the chow
// collector runs on every discard the own hand may claim.
#include <benchmark/benchmark.h>

#include <vector>

#include "rules/HandFunctions.h"
#include "rules/WinCheck.h"

namespace {

using namespace rules;

ShapeHistogram Hand(const std::vector<TileShape>& shapes) {
    ShapeHistogram h{};
    for (TileShape s : shapes) ++h[s];
    return h;
}

void BM_CanWinWaitingHand(benchmark::State& state) {
    // Many splits: a long run structure waiting on several tiles.
    const ShapeHistogram h = Hand({1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9});
    WinDetail detail{};
    for (auto _ : state)
        for (TileId tile = 0; tile < 9; ++tile)
            benchmark::DoNotOptimize(CanWin(h, tile, -1, -1, DUO_TILESET_FLAGS, DUO_WIN_RULES, detail, WIN_ON_DISCARD, 0));
}
BENCHMARK(BM_CanWinWaitingHand);

void BM_CheckWinFormWithJokers(benchmark::State& state) {
    const ShapeHistogram h = Hand({1, 2, 6, 6, 4, 4, 7, 7, 9, 31, 31, 35, 6});
    WinDetail detail{};
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckWinForm(h, 112, 5, 14, TILESET_JOKERS, DUO_WIN_RULES, detail, WIN_SELF_DRAWN));
}
BENCHMARK(BM_CheckWinFormWithJokers);

void BM_FindChowTiles(benchmark::State& state) {
    std::vector<TileId> hand = {0, 1, 3, 4, 9, 10, 12, 13, 18, 19, 21, 22, 27, 28};
    hand.resize(32, -1);
    std::vector<TileId> out(32);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindChowTiles(hand.data(), 32, 2, -1, -1, DUO_TILESET_FLAGS, out.data()));
}
BENCHMARK(BM_FindChowTiles);

}  // namespace
