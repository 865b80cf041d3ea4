#pragma once
// The level ladder of the two-player table: the experience each level needs
// and how many levels a round's experience gain passes.

#include <cstdint>

namespace activities {

// Experience needed to pass `level`. Above level 10 the need doubles every
// ten levels, so it is figured in 64 bits and saturates at the largest value:
// a far level can never be passed, and the gain loop below always ends.
int64_t ExperienceForLevel(int64_t level);

struct LevelGain {
  int32_t levels = 0;      // levels passed
  int32_t difference = 0;  // experience before the gain minus what is left after the last pass
};

// From the own player's level and experience and the experience gained.
LevelGain ComputeLevelGain(int32_t level, int32_t experience, int32_t gain);

}  // namespace activities
