// The client's own table drawn as a player sees it late in a hand
// (tests/table_window/LateHandTable.h):
//
//   BM_RealTableRedrawn       the whole screen drawn again
//   BM_RealTableDiscardFrame  the frame after the other chair's discard: the
//                             notification handled and only what changed
//                             drawn (the thrown tile, the tile it pushes into
//                             the river, the hand, the clock)
//   BM_RealTableRestingTurn   one turn of the engine at the dealt table with
//                             nothing told, a tenth of a second after the
//                             last: what a resting client's wake-up costs the
//                             engine (its instructions have a budget)
//   BM_RealFrameCopy          a copy of a 1366 x 768 frame, the yardstick
//
// Before timing, each table benchmark checks its frame against the same
// table drawn whole on a second engine, and the discard frames again before
// each new deal: a frame that differs reports an error instead of a time.
// The copy checks its destination.
//
// bench/run.sh runs this pinned to one core and prints the ratios.

#include <benchmark/benchmark.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "bench/CountedStep.h"
#include "tests/table_window/LateHandTable.h"

namespace {

using namespace latehand;

// The table drawn whole after `discards` of the other chair's discards, on
// an engine of its own that is gone before the timed one is made (the
// program has one frame at a time).
std::vector<uint32_t> DrawnWhole(int discards) {
  LateHandTable table;
  for (int i = 0; i < discards; ++i) {
    table.Draws(kOther);
    table.Discards(kOther);
  }
  table.RedrawAll();
  return table.Shown();
}

// Reports the table's size; false (with the error set) when `frame` is not the whole drawing.
bool SameAsWhole(benchmark::State& state, const LateHandTable& table, const std::vector<uint32_t>& frame,
                 const std::vector<uint32_t>& whole) {
  state.counters["objects"] = double(table.ObjectCount());
  state.counters["tiles"] = table.TilesOnTable();
  if (frame == whole) return true;
  state.SkipWithError("the frame differs from the table drawn whole");
  return false;
}

void BM_RealTableRedrawn(benchmark::State& state) {
  const std::vector<uint32_t> whole = DrawnWhole(0);
  LateHandTable table;
  table.RedrawAll();
  if (!SameAsWhole(state, table, table.Shown(), whole)) return;
  bench_count::Steps steps("BM_RealTableRedrawn");
  for (auto _ : state) steps([&] { table.RedrawAll(); });
}
BENCHMARK(BM_RealTableRedrawn)->Apply(bench_count::CountTwoSteps);

// Each timed frame follows the other chair's draw, made with the clock
// stopped; the table is dealt again, with the clock stopped, when the river
// has taken its share.
void BM_RealTableDiscardFrame(benchmark::State& state) {
  const std::vector<uint32_t> whole = DrawnWhole(kDiscardsPerDeal);
  LateHandTable table;
  for (int i = 0; i < kDiscardsPerDeal; ++i) {
    table.Draws(kOther);
    table.Discards(kOther);
  }
  if (!SameAsWhole(state, table, table.Shown(), whole)) return;
  bench_count::Steps steps("BM_RealTableDiscardFrame");
  for (auto _ : state) {
    state.PauseTiming();
    if (table.DealDue()) {
      // Each deal's last frame too: a table dealt again must show what a
      // fresh one shows after the same discards.
      if (!SameAsWhole(state, table, table.Shown(), whole)) return;
      table.Deal();
    }
    table.Draws(kOther);
    state.ResumeTiming();
    steps([&] { table.Discards(kOther); });
  }
}
BENCHMARK(BM_RealTableDiscardFrame)->Apply(bench_count::CountTwoSteps);

void BM_RealTableRestingTurn(benchmark::State& state) {
  LateHandTable table;
  // Five seconds of turns first: what the deal started has settled.
  for (int turn = 0; turn < 50; ++turn) table.Rests(100);
  bench_count::Steps steps("BM_RealTableRestingTurn");
  for (auto _ : state) steps([&] { table.Rests(100); });
}
BENCHMARK(BM_RealTableRestingTurn)->Apply(bench_count::CountTwoSteps);

void BM_RealFrameCopy(benchmark::State& state) {
  std::vector<uint32_t> from(size_t(kScreenW) * kScreenH), to(from.size());
  std::iota(from.begin(), from.end(), 0u);
  std::memcpy(to.data(), from.data(), from.size() * 4);
  if (to != from) {
    state.SkipWithError("the copy differs");
    return;
  }
  bench_count::Steps steps("BM_RealFrameCopy");
  for (auto _ : state) {
    steps([&] { std::memcpy(to.data(), from.data(), from.size() * 4); });
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RealFrameCopy)->Apply(bench_count::CountTwoSteps);

}  // namespace
