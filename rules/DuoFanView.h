#pragma once
// What the fan patterns of the two-player game read about the winning chair
// and the table, gathered once per evaluation so that the hand analysis can
// score every split of a hand without going back to the table's arrays.

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>

#include "rules/TileModel.h"

namespace rules {

// One meld of the chair, by the shapes of its tiles (0 where a place is
// unused; a shape is below SHAPE_SLOTS, so a byte holds it).
struct DuoMeld {
    uint8_t shapes[4] = {0, 0, 0, 0};
    // Pungs only: the pung still stands as a pung (its first tile is in the
    // pung states 10 or 30, not raised to an added kong).
    uint8_t open = 1;
};

// A chair's melds of one kind. Thirteen tiles make at most four melds.
struct DuoMeldList {
    static constexpr int CAPACITY = 4;
    int8_t count = 0;
    DuoMeld items[CAPACITY];

    // Refused (false) when full.
    bool Add(const DuoMeld& meld);
    const DuoMeld* begin() const { return items; }
    const DuoMeld* end() const { return items + std::clamp<int>(count, 0, CAPACITY); }
};

constexpr int DUO_FLOWER_CAPACITY = 8;
constexpr int DUO_TILE_SLOTS = 152;

// Melds that scoring adds to a decomposition (AddExposedMelds, BuildFullHistogram).
constexpr int MELD_MASK_PUNGS = 0x1;
constexpr int MELD_MASK_KONGS = 0x2;
constexpr int MELD_MASK_CHOWS = 0x4;
constexpr int MELD_MASK_ALL = 0x7;

HandCounts NarrowCounts(const ShapeHistogram& histogram);
ShapeHistogram WidenCounts(const HandCounts& counts);

// Callers keep a view per chair and the yes-or-no win tests read it cold, so
// it is kept small (bytes and bits where counts, shapes and flags fit them):
// with a view of 1.2 KB, the tests over many views waited on the memory and
// its page tables. The hand, the part those tests read, starts the view and
// fills one cache line.
struct alignas(64) DuoFanView {
    // The chair's concealed hand (holding the winning tile when self-drawn).
    HandCounts hand{};
    DuoMeldList pungs;           // every exposed pung, also those raised to a kong
    DuoMeldList chows;
    DuoMeldList exposedKongs;    // claimed from a discard
    DuoMeldList concealedKongs;
    DuoMeldList addedKongs;      // an exposed pung raised to a kong
    // The flower tiles' ids (a byte each: an id beyond a byte is kept as 255,
    // which is no flower).
    uint8_t flowers[DUO_FLOWER_CAPACITY] = {};
    int32_t flowerCount = 0;
    int32_t discardCount = 0;    // the chair's discards still on the table
    int32_t drawCount = 0;       // tiles the chair drew this hand

    TileShape seatWind = 31;
    TileShape prevailingWind = 31;

    int32_t actionsAtDeclaration = 0;
    int32_t actionsNow = 0;      // melds of every kind, flowers and discards of all chairs

    int32_t bankerDiscardCount = 0;
    TileId bankerFirstDiscard = TILE_NONE;

    int32_t replacementRun = 0;

    // Flags, 0 or 1 (kept together, so that they take a byte each).
    uint8_t isBanker = 0;
    uint8_t readyDeclared = 0;
    uint8_t firstTurnReady = 0;
    uint8_t tableHasMeldOrDiscard = 0;  // some chair has a pung, chow, kong or discard
    uint8_t wallExhausted = 0;

    // Set for each tile id still hidden (in the wall or in a hand), and the
    // number of hidden tiles of each shape.
    std::bitset<DUO_TILE_SLOTS> hidden;
    std::array<uint8_t, SHAPE_SLOTS> hiddenByShape{};

    int32_t HasMelds() const {
        return pungs.count + chows.count + exposedKongs.count + concealedKongs.count + addedKongs.count > 0;
    }
    int32_t KongCount() const { return exposedKongs.count + concealedKongs.count + addedKongs.count; }
};

// The chair's hand with the tiles of its melds by the mask (pungs only while
// they still stand as pungs, every kong with four tiles, chows with three).
void BuildFullHistogram(const DuoFanView& view, ShapeHistogram& out, int meldMask);

}  // namespace rules
