#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "activities/LevelRules.h"

namespace activities {
namespace {

TEST(ExperienceForLevel, FollowsTheLadder) {
  const struct {
    int64_t level, need;
  } cases[] = {{-3, 100},  {0, 100},    {1, 100},    {2, 100},   {3, 200},   {4, 300},   {5, 400},
               {6, 500},   {7, 700},    {8, 900},    {9, 1100},  {10, 1300}, {11, 4400}, {12, 4800},
               {19, 7600}, {20, 8000},  {29, 15200}, {30, 16000},
               // Beyond 32 bits: 2^22 x 100 x 10.
               {210, 4194304000LL},
               // The last one that fits: 2^53 x 100 x 10.
               {520, 9007199254740992000LL}};
  for (const auto& c : cases) EXPECT_EQ(ExperienceForLevel(c.level), c.need) << "level " << c.level;
}

TEST(ExperienceForLevel, SaturatesFarLevels) {
  constexpr int64_t top = std::numeric_limits<int64_t>::max();
  for (int64_t level : {529LL, 600LL, 629LL, 630LL, 2147483647LL, 9000000000000000000LL}) {
    EXPECT_EQ(ExperienceForLevel(level), top) << "level " << level;
  }
}

TEST(ComputeLevelGain, CountsPassedLevelsAndTheDifference) {
  const struct {
    int32_t level, experience, gain, levels, difference;
  } cases[] = {
      {1, 50, 100, 1, 0},
      {1, 50, 40, 0, 0},
      {1, 0, 100, 1, 0},
      {1, 0, 99, 0, 0},
      // 1300 to pass 10, 4400 to pass 11, 300 left.
      {10, 1000, 5000, 2, 700},
      // The difference is taken only on a pass that leaves less than that
      // pass's need: passing levels 1 and 2 with exactly 100 left keeps 0.
      {1, 0, 300, 2, 0},
      // A negative gain passes nothing.
      {3, 100, -500, 0, 0},
      // The sum of the two words and the need of level 205 pass 32 bits:
      // 4294967294 - 3145728000 = 1149239294 left, below 3355443200.
      {205, 2147483647, 2147483647, 1, 998244353},
      // A level whose need saturates is never passed.
      {2147483647, 2147483647, 2147483647, 0, 0},
  };
  for (const auto& c : cases) {
    const LevelGain gain = ComputeLevelGain(c.level, c.experience, c.gain);
    EXPECT_EQ(gain.levels, c.levels) << c.level << " " << c.experience << " " << c.gain;
    EXPECT_EQ(gain.difference, c.difference) << c.level << " " << c.experience << " " << c.gain;
  }
}

}  // namespace
}  // namespace activities
