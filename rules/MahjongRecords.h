#pragma once
// Records of the mahjong table model: a wall place, a meld and a banker bid,
// seven 32-bit words each.

#include <cstdint>
#include <tuple>

#include "rules/TileModel.h"

namespace rules {

// Tile states (WallRecord::state).
constexpr int32_t TILE_IN_WALL = 0;
constexpr int32_t TILE_IN_HAND = 1;
constexpr int32_t TILE_DISCARDED = -1;
constexpr int32_t TILE_PICKED = -2;
constexpr int32_t TILE_PUNG_HAND = 10;
constexpr int32_t TILE_PUNG_CLAIMED = 30;
constexpr int32_t TILE_CHOW_HAND = 14;
constexpr int32_t TILE_CHOW_CLAIMED = 34;
constexpr int32_t TILE_KONG_HAND = 12;
constexpr int32_t TILE_KONG_CLAIMED = 32;
constexpr int32_t TILE_DUO_CONCEALED_KONG = 22;
constexpr int32_t TILE_FLOWER_ASIDE = 16;
constexpr int32_t TILE_STATE_UNKNOWN = -999999;

struct WallRecord {
    TileId tile;
    int32_t colour;
    int32_t face;
    int32_t state;
    int32_t owner;  // chair, -1 none
    int32_t reserved[2];
};
static_assert(sizeof(WallRecord) == 28);

struct MeldRecord {
    TileId tiles[4];  // -1 where unused
    int32_t sourceChair;
    int32_t reserved[2];
    auto Fields() { return std::tie(tiles, sourceChair, reserved); }
};
static_assert(sizeof(MeldRecord) == 28);

struct BidRecord {
    int32_t chair;
    int32_t passed;
    int32_t value;
    int32_t unused[4];
};
static_assert(sizeof(BidRecord) == 28);

inline void ClearMeldTiles(MeldRecord& meld) {
    for (TileId& t : meld.tiles) t = TILE_NONE;
}

}  // namespace rules
