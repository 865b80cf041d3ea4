#pragma once
// Names and values of the fan patterns and the tile-exchange fee multiplier.

#include <array>
#include <cstdint>

namespace rules {

constexpr int FAN_PATTERN_SLOTS = 100;
constexpr int FAN_PATTERN_COUNT = 72;
constexpr int FAN_NAME_BYTES = 16;

// 100 names of 16 bytes (GBK, NUL-padded); 72-99 are empty.
extern const char FanPatternNames[FAN_PATTERN_SLOTS][FAN_NAME_BYTES];
extern const std::array<int32_t, 12> FanValueSteps;
// Value of each pattern (0 for the base pattern 0); for the counted patterns
// (57, 61, 64, 71) the value of one counted item.
extern const std::array<int32_t, FAN_PATTERN_COUNT> FanPatternValues;

// Per chair (four), the fan value of every pattern number; 0 = not earned.
using FanTable = std::array<std::array<int32_t, FAN_PATTERN_SLOTS>, 4>;

int GetExchangeFeeFactor(int n);

}  // namespace rules
