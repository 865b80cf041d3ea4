#pragma once
// Amounts taken from the wire are added in 64 bits and kept in the 32-bit
// fields of the records they belong to: a sum beyond that range sticks at its
// end instead of overflowing.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform {

constexpr int32_t SaturateToInt32(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

constexpr int32_t SaturatingAdd(int32_t a, int32_t b) { return SaturateToInt32(int64_t{a} + b); }

constexpr int32_t SaturatingSubtract(int32_t a, int32_t b) { return SaturateToInt32(int64_t{a} - b); }

}  // namespace platform
