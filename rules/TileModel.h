#pragma once
// Tile numbers, tile kinds and the process-wide classification callbacks.
// Every tile and hand function asks the installed callbacks, never the tables
// directly, so a rules object can change how tiles classify for the process.

#include <array>
#include <cstdint>

namespace rules {

using TileId = int32_t;     // 0-151 are tiles; anything else (200 = empty place) is none
using TileShape = int32_t;  // colour * 10 + face

constexpr TileId TILE_NONE = -1;
constexpr TileId TILE_EMPTY_PLACE = 200;
constexpr int SHAPE_SLOTS = 64;

// Counts of tiles by TileShape 0-63.
using ShapeHistogram = std::array<int32_t, SHAPE_SLOTS>;
// The same counts in bytes: a hand holds a few tiles of a kind, so a byte
// keeps every count a real hand can have (wider counts saturate).
using HandCounts = std::array<int8_t, SHAPE_SLOTS>;

// TileSetFlags bits.
constexpr uint32_t TILESET_JOKERS = 0x1;
constexpr uint32_t TILESET_JOKER_AFTER_INDICATOR = 0x2;
constexpr uint32_t TILESET_SUBSTITUTE = 0x4;
constexpr uint32_t TILESET_JOKER_NATURAL = 0x8;
constexpr uint32_t TILESET_HAND16 = 0x10;
constexpr uint32_t TILESET_HONOUR_RUNS = 0x20;
constexpr uint32_t TILESET_NO_CHOW = 0x100;
constexpr uint32_t TILESET_NO_DISCARD_WIN = 0x200;
constexpr uint32_t TILESET_NO_KONG_ROB_WIN = 0x400;
constexpr uint32_t TILESET_WIN_ON_KONGED_DISCARD = 0x1000;
constexpr uint32_t TILESET_ROB_ADDED_KONG = 0x2000;
constexpr uint32_t TILESET_JOKER_LOCK = 0x20000;
constexpr uint32_t TILESET_MULTI_WINNERS = 0x40000;
constexpr uint32_t TILESET_THREE_CLAIMS_PAY = 0x80000;
constexpr uint32_t TILESET_BID_ALL = 0x100000;
constexpr uint32_t TILESET_BID_DESCENDING = 0x200000;
constexpr uint32_t TILESET_NO_JOKER_HONOUR_KIND = 0x400000;
constexpr uint32_t TILESET_EXTRA_DICE = 0x10000000;
// The flags of the two-player game: no jokers, robbing kongs allowed.
constexpr uint32_t DUO_TILESET_FLAGS = 0x80003000;

using ShapeTest = int (*)(TileShape shape, TileId joker1, TileId joker2, uint32_t flags);
using SubstituteShapeFn = int (*)(TileShape jokerShape1, TileShape jokerShape2, uint32_t flags);
using TileAttributeFn = int (*)(TileId tile, uint32_t flags);

struct TileCallbacks {
    TileAttributeFn colour;
    TileAttributeFn face;
    ShapeTest flower;
    ShapeTest honour;
    ShapeTest joker;
    SubstituteShapeFn substitute;
};

// The callbacks every tile function uses. They start as the standard set (the
// one the two-player rules install), so no function ever calls through null.
void InstallTileCallbacks(const TileCallbacks& callbacks);
const TileCallbacks& GetTileCallbacks();
TileCallbacks StandardTileCallbacks();

int GetTileIdColour(TileId tile, uint32_t flags);
int GetTileIdFace(TileId tile);
TileShape GetTileShape(TileId tile, uint32_t flags);
TileShape MakeTileShape(int colour, int face);
TileId FindTileIdByShape(TileShape shape, uint32_t flags);
int IsSameShape(TileId a, TileId b, uint32_t flags);
int IsWindShape(TileShape shape, uint32_t flags = 0);
int IsDragonShape(TileShape shape, uint32_t flags = 0);

// Standard callbacks.
int IsFlowerShape(TileShape shape, TileId joker1, TileId joker2, uint32_t flags);
int IsHonourShape(TileShape shape, TileId joker1, TileId joker2, uint32_t flags);
int IsJokerShape(TileShape shape, TileId joker1, TileId joker2, uint32_t flags);
int JokerSubstituteShape(TileShape jokerShape1, TileShape jokerShape2, uint32_t flags);
int TileColourAdapter(TileId tile, uint32_t flags);
int TileFaceAdapter(TileId tile, uint32_t flags);

int IsFlowerTile(TileId tile, TileId joker1, TileId joker2, uint32_t flags);
int IsJokerTile(TileId tile, TileId joker1, TileId joker2, uint32_t flags);
int IsJokerSubstituteTile(TileId tile, TileId joker1, TileId joker2, uint32_t flags);
int IsJokerSubstituteShape(TileShape shape, TileId joker1, TileId joker2, uint32_t flags);
TileShape GetJokerSubstituteShape(TileId joker1, TileId joker2, uint32_t flags);
int CountJokersInHistogram(const ShapeHistogram& histogram, TileId joker1, TileId joker2, uint32_t flags,
                           int32_t* extra);
int GetJokerShapes(TileId joker1, TileId joker2, uint32_t flags, TileShape* shape1, TileShape* shape2);

// Histogram slot of a shape, or -1 when the shape has no slot.
inline int ShapeSlot(TileShape shape) { return shape >= 0 && shape < SHAPE_SLOTS ? shape : -1; }

// Bit s is set when the histogram holds shape s (a count above zero); hot
// loops visit the kinds held through it instead of all 64 slots.
uint64_t HeldShapes(const ShapeHistogram& histogram);
uint64_t HeldShapes(const HandCounts& counts);

int AddIfNonNegative(int a, int b);
int SetPair(int a, int b, int* outA, int* outB);

}  // namespace rules
