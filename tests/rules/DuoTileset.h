#pragma once
// The two-player game's tile set, the one most rules tests deal from.

#include <cstdint>

#include "rules/TileModel.h"

namespace rules {

constexpr uint32_t kDuo = DUO_TILESET_FLAGS;

}  // namespace rules
