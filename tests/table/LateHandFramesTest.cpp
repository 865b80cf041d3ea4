// Random turns of both chairs on the table late in a hand, and seconds of the
// clock between them. Each frame, drawn
// only where something changed, shows what the same table drawn whole shows;
// and the table at the end shows what a fresh table shows after the same
// turns since the last deal. A chair that discards again while its last
// discard still lies at the discard point hands the plate under that tile on
// to the new one; the other chair's draw, which sends the tile to the river
// first, comes in between or not, at random. And the table holds no more
// memory hand after hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/HeapInUse.h"
#include "tests/table_window/LateHandTable.h"

namespace {

using latehand::LateHandTable;

constexpr int kDeal = -1;  // a turn that deals the table again
constexpr int kTick = -2;  // a turn in which a second of the clock passes

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t differing = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) differing += a[i] != b[i];
  return differing + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// How many pixels of the frame just drawn differ from the table drawn whole.
size_t DifferingFromWhole(LateHandTable& table) {
  const std::span<const uint32_t> screen = table.Screen();
  const std::vector<uint32_t> frame(screen.begin(), screen.end());
  table.RedrawAll();
  return Differing(frame, table.Shown());
}

// The chair of each turn, or a deal: the deals come when the rivers are full
// and now and then before.
std::vector<int> RandomTurns(uint32_t seed, bool seconds) {
  std::mt19937 random(seed);
  std::vector<int> turns;
  int discards = 0;
  for (int step = 0; step < 16; ++step) {
    if (discards == latehand::kDiscardsPerDeal || random() % 8 == 0) {
      turns.push_back(kDeal);
      discards = 0;
      continue;
    }
    if (seconds && random() % 3 == 0) {
      turns.push_back(kTick);
      continue;
    }
    turns.push_back(random() % 2 == 0 ? latehand::kOwn : latehand::kOther);
    ++discards;
  }
  return turns;
}

void Take(LateHandTable& table, int turn) {
  if (turn == kDeal) return table.Deal();
  if (turn == kTick) return table.Rests(1000);
  table.Draws(turn);
  table.Discards(turn);
}

TEST(LateHandFrames, RandomTurnsDrawEachFrameAndTheLastTableAsTheTableDrawnWhole) {
  // Seeds 6 and 7 let seconds of the clock pass between the turns.
  for (uint32_t seed = 1; seed <= 7; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<int> turns = RandomTurns(seed, seed > 5);
    std::vector<uint32_t> last;
    {
      LateHandTable table;
      for (size_t i = 0; i < turns.size(); ++i) {
        if (turns[i] == kDeal || turns[i] == kTick) {
          Take(table, turns[i]);
          ASSERT_EQ(DifferingFromWhole(table), 0u) << "turn " << i << (turns[i] == kDeal ? ": dealt again" : ": a second");
          continue;
        }
        table.Draws(turns[i]);
        ASSERT_EQ(DifferingFromWhole(table), 0u) << "turn " << i << ": chair " << turns[i] << " drew";
        table.Discards(turns[i]);
        ASSERT_EQ(DifferingFromWhole(table), 0u) << "turn " << i << ": chair " << turns[i] << " discarded";
      }
      last = table.Shown();
    }
    // The program has one table at a time: the fresh one comes after.
    // What the clock's seconds leave outlasts a deal: a fresh table would need the same past.
    if (std::find(turns.begin(), turns.end(), kTick) != turns.end()) continue;
    LateHandTable fresh;
    const auto lastDeal = std::find(turns.rbegin(), turns.rend(), kDeal).base();
    for (auto turn = lastDeal; turn != turns.end(); ++turn) Take(fresh, *turn);
    fresh.RedrawAll();
    EXPECT_EQ(Differing(last, fresh.Shown()), 0u);
  }
}

// The table holds no more memory hand after hand: ten hands dealt on one
// table, each played by both chairs to the river's share, and the bytes the
// allocator has handed out after the tenth within 256 KB of those after the
// first (the resident size would hide such growth in the huge-page heap).
void PlayHand(LateHandTable& table) {
  table.Deal();
  for (int turn = 0; turn < latehand::kDiscardsPerDeal; ++turn) {
    const int chair = turn % 2 == 0 ? latehand::kOther : latehand::kOwn;
    table.Draws(chair);
    table.Discards(chair);
  }
  table.Rests(1000);
}

TEST(TableHeap, TenHandsHoldNoMoreThanTheFirstWithin256KB) {
  LateHandTable table;
  PlayHand(table);
  const uint64_t afterFirst = testsupport::HeapBytesInUse();
  for (int hand = 2; hand <= 10; ++hand) PlayHand(table);
  const uint64_t afterTenth = testsupport::HeapBytesInUse();
  EXPECT_LE(afterTenth, afterFirst + 256 * 1024) << "grew by " << afterTenth - afterFirst << " bytes";
}

}  // namespace
