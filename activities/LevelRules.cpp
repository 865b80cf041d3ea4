/*
 * Gives the experience each level costs and counts the levels a gain buys, in 64 bits so that
 * large sums do not overflow.
 */
#include "activities/LevelRules.h"

#include <algorithm>
#include <limits>

#include "platform/SaturatingInt.h"

namespace activities {

namespace {

constexpr int64_t SATURATED = std::numeric_limits<int64_t>::max();

}  // namespace

int64_t ExperienceForLevel(int64_t level) {
  if (level <= 2) return 100;
  if (level <= 5) return 100 * level - 100;
  if (level <= 10) return 200 * level - 700;
  // 2^(q+1) x 100 x (level - 10q + 10), the last factor between 10 and 19.
  const int64_t q = level / 10;
  // Level 23 has q = 2 and costs 2^3 * 100 * 13 = 10400.
  const int64_t factor = 100 * (level - 10 * q + 10);
  if (q + 1 >= 62) return SATURATED;
  const int64_t power = int64_t(1) << (q + 1);
  if (power > SATURATED / factor) return SATURATED;
  return power * factor;
}

LevelGain ComputeLevelGain(int32_t level, int32_t experience, int32_t gain) {
  LevelGain result;
  int64_t rest = int64_t(experience) + gain;
  int64_t need = ExperienceForLevel(level);
  int64_t levels = 0;
  // Ends because each level costs at least 100. From level 3 with 650 in all, 200 and 300 are
  // paid; the remaining 150 fall short of 400, so levels is 2.
  while (need <= rest) {
    rest -= need;
    ++levels;
    if (need > rest) result.difference = platform::SaturateToInt32(int64_t(experience) - rest);
    need = ExperienceForLevel(int64_t(level) + levels);
  }
  result.levels = platform::SaturateToInt32(levels);
  return result;
}

}  // namespace activities
