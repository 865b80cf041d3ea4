/*
 * Checks the rules behind the lottery box on plain values, without a view or a server. Seven
 * little-endian words become counters, from which progress, today's remaining draws and the draws
 * that can be started follow. Free functions give the start delay, the cells a prize may stop on
 * and the phone number check. Each test builds its own input, so their order doesn't matter.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <string_view>

#include "activities/LotteryCounters.h"
#include "platform/LittleEndian.h"

namespace activities {
namespace {

constexpr int32_t MIN32 = std::numeric_limits<int32_t>::min();
constexpr int32_t MAX32 = std::numeric_limits<int32_t>::max();

TEST(LotteryCounters, ReadsTheSevenWords) {
  std::array<uint8_t, LotteryCounters::BYTES> block{};
  // The values all differ, so a field read from the wrong word fails. No field is compared with
  // the 999 at offset 16; a reader that didn't skip it would report it as roundsPlayed.
  const int32_t words[] = {3, 5, 10, 4, 999, 12, 1};
  for (size_t i = 0; i < 7; ++i) platform::WriteLe32(block.data() + 4 * i, uint32_t(words[i]));
  const LotteryCounters c = LotteryCounters::Read(block.data());
  EXPECT_EQ(c.minDelay, 3);
  EXPECT_EQ(c.delay, 5);
  EXPECT_EQ(c.dailyMaxDraws, 10);
  EXPECT_EQ(c.roundsPerDraw, 4);
  EXPECT_EQ(c.roundsPlayed, 12);
  EXPECT_EQ(c.drawsUsed, 1);
}

// Progress is the smaller of played - used x perDraw and perDraw x remaining: 12 - 5 = 7 against 5
// x 9 = 45 gives 7, and 7 / 5 gives one draw.
TEST(LotteryCounters, DerivedValues) {
  const struct {
    int32_t dailyMax, perDraw, played, used;
    int32_t progress, remaining, draws;
  } cases[] = {
      {10, 5, 12, 1, 7, 9, 1},
      {10, 5, 3, 0, 3, 10, 0},
      {10, 5, 5, 0, 5, 10, 1},
      // Capped by what today's remaining draws can use: min(40, 5 x 2).
      {10, 5, 80, 8, 10, 2, 2},
      // All draws used.
      {10, 5, 60, 10, 0, 0, 0},
      // No positive rounds per draw: no draws, no division.
      {10, 0, 12, 1, 0, 9, 0},
      {10, -5, 12, 1, -45, 9, 0},
      // Hostile words stay within 32 bits,
      // and a negative progress gives no draws rather than a negative count.
      {MAX32, MAX32, MIN32, MAX32, MIN32, 0, 0},
      {MIN32, MAX32, MAX32, MIN32, 0, 0, 0},
      {10, 5, -7, 0, -7, 10, 0},
  };
  for (const auto& c : cases) {
    LotteryCounters counters;
    counters.dailyMaxDraws = c.dailyMax;
    counters.roundsPerDraw = c.perDraw;
    counters.roundsPlayed = c.played;
    counters.drawsUsed = c.used;
    SCOPED_TRACE(testing::Message() << c.dailyMax << " " << c.perDraw << " " << c.played << " " << c.used);
    EXPECT_EQ(counters.Progress(), c.progress);
    EXPECT_EQ(counters.RemainingToday(), c.remaining);
    EXPECT_EQ(counters.DrawsAvailable(), c.draws);
    EXPECT_EQ(counters.CanStart(), c.draws > 0);
  }
}

// The larger delay is taken first, then held to 0..3600: -5 and -1 give -1, hence 0.
TEST(StartDelaySeconds, SignedAndBoundedToAnHour) {
  const struct {
    int32_t delay, minDelay, seconds;
  } cases[] = {{5, 3, 5},  {1, 3, 3},       {-1, 3, 3},      {-5, -1, 0},
               // Compared as unsigned, this one would have won the comparison.
               {MIN32, 3, 3}, {3600, 0, 3600}, {3601, 0, 3600}, {MAX32, MAX32, 3600}};
  for (const auto& c : cases) EXPECT_EQ(StartDelaySeconds(c.delay, c.minDelay), c.seconds) << c.delay << " " << c.minDelay;
}

TEST(PrizeCells, SilverLandsOnItsTwoCellsOnly) {
  const struct {
    int32_t kind, amount;
    std::set<int> cells;
  } cases[] = {{1, 188, {0, 6}},   {1, 500, {1, 7}},    {1, 1000, {2, 8}}, {1, 5000, {3, 9}},
               {1, 10000, {4, 10}}, {1, 30000, {5, 11}}, {2, 5000, {}},     {0, 188, {}},
               {1, 777, {}},       {1, -188, {}}};
  for (const auto& c : cases) {
    const std::vector<int> found = PrizeCellCandidates(c.kind, c.amount);
    EXPECT_EQ(std::set<int>(found.begin(), found.end()), c.cells) << c.kind << " " << c.amount;
  }
  // The fixed seed makes the picks repeatable. Both cells must turn up, so always taking the first
  // candidate would fail.
  std::mt19937 random(7);
  std::set<int> seen;
  for (int i = 0; i < 64; ++i) seen.insert(FindPrizeCell(1, 5000, random));
  EXPECT_EQ(seen, (std::set<int>{3, 9}));
  // With no candidate cell the result is -1, which is not a cell index.
  EXPECT_EQ(FindPrizeCell(2, 50, random), -1);
}

// The letter and the space stand in texts of eleven characters, so length alone can't reject them.
TEST(PhoneNumber, ElevenDigitsExactly) {
  const struct {
    std::string_view text;
    bool valid;
  } cases[] = {{"13800138000", true}, {"1380013800", false}, {"138001380001", false},
               {"1380013800a", false}, {"", false},         {"13800 38000", false}};
  for (const auto& c : cases) EXPECT_EQ(IsValidPhoneNumber(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace activities
