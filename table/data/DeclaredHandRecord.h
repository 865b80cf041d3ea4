#pragma once
// The record of a declared ready hand, as the server sends it and the store
// keeps it: the declaring chair, the count of winning tiles, then ten shapes,
// ten unseen counts, ten fan totals and the room's minimum fans.

#include <cstddef>
#include <cstdint>

namespace table {

constexpr size_t DECLARED_CHAIR = 0;
constexpr size_t DECLARED_COUNT = 4;
constexpr size_t DECLARED_SHAPES = 8;
constexpr size_t DECLARED_UNSEEN = 48;
constexpr size_t DECLARED_FANS = 88;
constexpr size_t DECLARED_MINIMUM = 128;
constexpr int32_t DECLARED_MAX_TILES = 10;

}  // namespace table
