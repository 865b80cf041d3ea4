/*
 * Decides whether a mahjong hand can claim a tile or declare a kong or flower, and picks the hand
 * tiles involved. Tiles are first counted into a histogram by shape; the tests work on those
 * counts, and the collectors then go back to the tile ids. For a chow, PrepareJokerPools adds the
 * offered tile and adjusts the joker slots before CanFormRun looks for a run, so the two must stay
 * in that order. Tile attributes come from replaceable callbacks, with shortcuts where the
 * standard ones are installed.
 */
#include "rules/HandFunctions.h"

#include <array>
#include <bit>

#include "rules/TableHelpers.h"

namespace rules {

namespace {
int CountOfShape(const ShapeHistogram& histogram, TileShape shape) {
    const int slot = ShapeSlot(shape);
    return slot < 0 ? 0 : histogram[slot];
}

// With jokers in play and not natural, a joker tile cannot be claimed by pung, kong or chow.
bool JokerRefused(TileId tile, TileId joker1, TileId joker2, uint32_t flags) {
    return (flags & TILESET_JOKERS) && !(flags & TILESET_JOKER_NATURAL) && IsJokerTile(tile, joker1, joker2, flags);
}

// The honour-run flag changes which joker settings allow a chow: jokers with a substitute pass
// without it and are refused with it.
bool ChowGateOpen(uint32_t flags) {
    const bool jokers = flags & TILESET_JOKERS;
    const bool substitute = flags & TILESET_SUBSTITUTE;
    const bool natural = flags & TILESET_JOKER_NATURAL;
    if (!(flags & TILESET_HONOUR_RUNS)) return jokers || (!substitute && !natural);
    return !substitute && (!natural || jokers);
}

using ClaimTest = int (*)(const ShapeHistogram&, TileId, TileId, TileId, uint32_t);

// The claim test on the hand, then the first `count` hand tiles of the tile's shape.
int FindSameShapeClaim(const TileId* hand, int n, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                       TileId* out, ClaimTest test, int count) {
    // Clearing comes before the test, so a refused claim leaves only -1 in out.
    FillMinusOne(out, n);
    ShapeHistogram histogram{};
    BuildShapeHistogram(hand, n, histogram, flags);
    const int r = test(histogram, tile, joker1, joker2, flags);
    if (r) CollectTilesOfShape(hand, n, GetTileShape(tile, flags), out, count, flags);
    return r;
}
}  // namespace

// Adds to the histogram without clearing it, so callers start from a zeroed one; FindChowTiles
// relies on this to count two tiles in two calls. Negative ids and shapes without a slot are
// skipped, so the return value can be below n.
int BuildShapeHistogram(const TileId* tiles, int n, ShapeHistogram& histogram, uint32_t flags) {
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        if (tiles[i] < 0) continue;
        const int slot = ShapeSlot(GetTileShape(tiles[i], flags));
        if (slot < 0) continue;
        ++histogram[slot];
        ++counted;
    }
    return counted;
}

// The histogram must not include the offered tile: two in the hand plus that tile make the three.
// CanKong works alike with three in the hand.
int CanPung(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags) {
    if (JokerRefused(tile, joker1, joker2, flags)) return 0;
    return CountOfShape(histogram, GetTileShape(tile, flags)) >= 2 ? CLAIM_PUNG : 0;
}

int CanKong(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags) {
    if (JokerRefused(tile, joker1, joker2, flags)) return 0;
    return CountOfShape(histogram, GetTileShape(tile, flags)) >= 3 ? CLAIM_KONG : 0;
}

int CanChow(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags) {
    if (flags & TILESET_NO_CHOW) return 0;
    if (JokerRefused(tile, joker1, joker2, flags)) return 0;
    if (!ChowGateOpen(flags)) return 0;
    // The preparation adds the tile and may empty or move slots, so it works on a copy.
    ShapeHistogram copy = histogram;
    TileShape shape = 0;
    int32_t pool2 = 0;
    // The pool sizes are not used: jokers taken out of the histogram do not fill gaps in a chow.
    // Natural jokers stay in their slot and count as their own shape.
    PrepareJokerPools(copy, tile, joker1, joker2, &shape, flags, 1, &pool2);
    return CanFormRun(copy, shape, joker1, joker2, flags) ? CLAIM_CHOW : 0;
}

// Reports the lowest shape held exactly four times, or shape 0 if there is none. The offered tile
// plays no part, which is why GetConcealedKongTiles can pass TILE_NONE.
int FindConcealedKong(const ShapeHistogram& histogram, TileId, TileId joker1, TileId joker2, uint32_t flags,
                      TileShape* shapeOut) {
    *shapeOut = 0;
    const bool skipJokers = (flags & TILESET_JOKERS) && !(flags & TILESET_JOKER_NATURAL);
    for (TileShape s = 1; s < SHAPE_SLOTS; ++s) {
        if (histogram[s] != 4) continue;
        if (skipJokers && GetTileCallbacks().joker(s, joker1, joker2, flags)) continue;
        *shapeOut = s;
        return CLAIM_KONG;
    }
    return 0;
}

int CanDeclareFlower(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags) {
    const TileShape shape = GetTileShape(tile, flags);
    if (!GetTileCallbacks().flower(shape, joker1, joker2, flags)) return 0;
    // Unlike the pung and kong tests, this needs a tile of the shape already counted in the
    // histogram.
    return CountOfShape(histogram, shape) >= 1 ? CLAIM_FLOWER : 0;
}

// Takes matches in list order and stops at max; places of out after the returned count are left
// untouched.
int CollectTilesOfShape(const TileId* list, int n, TileShape shape, TileId* out, int max, uint32_t flags) {
    int count = 0;
    for (int i = 0; i < n && count < max; ++i)
        if (list[i] >= 0 && GetTileShape(list[i], flags) == shape) out[count++] = list[i];
    return count;
}

int CollectSameShapeTiles(const TileId* list, int n, TileId tile, TileId* out, int max, uint32_t flags) {
    return CollectTilesOfShape(list, n, GetTileShape(tile, flags), out, max, flags);
}

int FindPungTiles(const TileId* hand, int n, TileId tile, TileId joker1, TileId joker2, uint32_t flags, TileId* out) {
    return FindSameShapeClaim(hand, n, tile, joker1, joker2, flags, out, CanPung, 2);
}

int FindKongTiles(const TileId* hand, int n, TileId tile, TileId joker1, TileId joker2, uint32_t flags, TileId* out) {
    return FindSameShapeClaim(hand, n, tile, joker1, joker2, flags, out, CanKong, 3);
}

int FindChowTiles(const TileId* hand, int n, TileId tile, TileId joker1, TileId joker2, uint32_t flags, TileId* out) {
    FillMinusOne(out, n);
    ShapeHistogram histogram{};
    BuildShapeHistogram(hand, n, histogram, flags);
    const int r = CanChow(histogram, tile, joker1, joker2, flags);
    // A pair is part of the hand: where the whole hand makes no run with the
    // tile, no pair of it does, and most discards make none.
    if (!r) return 0;
    int written = 0;
    // With flags 0, a hand of faces 3, 4, 6, 7 in one colour and an offered 5 has the pairs 3-4,
    // 4-6 and 6-7. Out has only n = 4 places, so the first two pairs are written and the third is
    // dropped.
    for (int i = 0; i < n; ++i) {
        if (hand[i] < 0) continue;
        for (int j = i + 1; j < n && written + 2 <= n; ++j) {
            if (hand[j] < 0) continue;
            ShapeHistogram pair{};
            BuildShapeHistogram(&hand[i], 1, pair, flags);
            BuildShapeHistogram(&hand[j], 1, pair, flags);
            if (!CanChow(pair, tile, joker1, joker2, flags)) continue;
            out[written++] = hand[i];
            out[written++] = hand[j];
        }
    }
    return r;
}

int GetConcealedKongTilesFor(const TileId* hand, int n, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                             TileId* out) {
    FillMinusOne(out, n);
    ShapeHistogram histogram{};
    BuildShapeHistogram(hand, n, histogram, flags);
    TileShape shape = 0;
    const int r = FindConcealedKong(histogram, tile, joker1, joker2, flags, &shape);
    // The shape was counted four times in this hand, so all four places get filled.
    if (r) CollectTilesOfShape(hand, n, shape, out, 4, flags);
    return r;
}

int GetConcealedKongTiles(const TileId* hand, int n, TileId joker1, TileId joker2, uint32_t flags, TileId* out) {
    return GetConcealedKongTilesFor(hand, n, TILE_NONE, joker1, joker2, flags, out);
}

int IsTwoFiveEight(TileShape shape) {
    // Only the suited shapes 1 to 29 qualify: 15 has face 5 and gives 1, while 32 gives 0 although
    // it ends in 2.
    if (shape < 1 || shape >= 30) return 0;
    const int face = shape % 10;
    return face == 2 || face == 5 || face == 8 ? 1 : 0;
}

// Takes places from the tail in pairs, the lower one first: with tailBase 10, counts 0 to 3 give
// 8, 9, 6, 7. An empty wall returns -1 and leaves the count alone.
int NextWallTailPosition(int tailBase, int avoid, int wallSize, int32_t* tailCount, int32_t* hit) {
    if (wallSize < 1) {
        *hit = 0;
        return -1;
    }
    const int n = *tailCount;
    // The remainder of a negative number is negative in C++, so the wall size is added before a
    // second remainder: tailBase 1 with 136 places gives -1, then 135.
    int position = ((tailBase - 2 + n % 2 - 2 * (n / 2)) % wallSize + wallSize) % wallSize;
    *hit = 0;
    if (position == avoid) {
        // Step over the indicator, wrapping at the wall's end.
        position = (position + 1) % wallSize;
        *hit = 1;
        // With tailBase 10, count 0 and avoid 8, place 9 is handed out. That is also the place of
        // count 1, so the count goes up twice and the next call gives 6.
        ++*tailCount;
    }
    ++*tailCount;
    return position;
}

namespace {
TileShape SlotOf(int colour, int face) {
    const int slot = ShapeSlot(colour * 10 + face);
    // Slot 0 means no tile: it is returned for colour -1, for face 0 and for shapes without a
    // slot. Colour 1 with face 5 looks up shape 15.
    return colour != -1 && face != 0 && slot > 0 ? slot : 0;
}
}  // namespace

TileShape WinningTileSlot(TileId tile, uint32_t flags) {
    const auto& callbacks = GetTileCallbacks();
    // The standard attributes ignore the flags and know no tile past 151: the
    // win tests ask for every tile offered, so their slots are looked up.
    if (callbacks.colour == TileColourAdapter && callbacks.face == TileFaceAdapter) {
        constexpr TileId STANDARD_TILES = 152;
        // Built once on the first call; C++ makes the initialisation of a local static
        // thread-safe. Replaced callbacks never reach this table, as their answers may depend on
        // the flags.
        static const std::array<TileShape, STANDARD_TILES> slots = [] {
            std::array<TileShape, STANDARD_TILES> table{};
            for (TileId id = 0; id < STANDARD_TILES; ++id)
                table[id] = SlotOf(TileColourAdapter(id, 0), TileFaceAdapter(id, 0));
            return table;
        }();
        return tile >= 0 && tile < STANDARD_TILES ? slots[tile] : 0;
    }
    return SlotOf(callbacks.colour(tile, flags), callbacks.face(tile, flags));
}

namespace {
template <class Counts>
uint64_t HeldWithTile(const Counts& counts, TileShape extra) {
    // Works out the mask without changing the counts, so a tile can be tried on a hand without
    // copying its histogram.
    const uint64_t held = HeldShapes(counts);
    // Slot 0 is no tile; a count of -1 made 0 by the tile stays unheld.
    return extra > 0 && counts[extra] >= 0 ? held | uint64_t{1} << extra : held;
}
}  // namespace

uint64_t HeldShapesWithTile(const ShapeHistogram& histogram, TileShape extra) { return HeldWithTile(histogram, extra); }

uint64_t HeldShapesWithTile(const HandCounts& counts, TileShape extra) { return HeldWithTile(counts, extra); }

int PrepareJokerPools(ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, TileShape* tileShapeOut,
                      uint32_t flags, int keepJokers, int32_t* pool2Out) {
    TileShape jokerShape1 = 0, jokerShape2 = 0;
    GetJokerShapes(joker1, joker2, flags, &jokerShape1, &jokerShape2);
    const TileShape tileSlot = WinningTileSlot(tile, flags);
    // Counted before the jokers are taken out, so an offered joker goes into the pool with those
    // in the hand.
    if (tileSlot > 0) ++histogram[tileSlot];
    *tileShapeOut = tileSlot;
    int pool1 = 0;
    *pool2Out = 0;
    // Without jokers the tile is still counted and its slot reported; only the pools stay 0.
    if (!(flags & TILESET_JOKERS)) return 0;
    const int slot1 = ShapeSlot(jokerShape1);
    const int slot2 = ShapeSlot(jokerShape2);
    if (!((flags & TILESET_JOKER_NATURAL) && keepJokers)) {
        if (joker1 >= 0 && slot1 > 0) {
            pool1 = histogram[slot1];
            histogram[slot1] = 0;
        }
        // If both jokers share a shape, the first step has already emptied the slot, so none is
        // counted twice.
        if (joker2 >= 0 && slot2 > 0) {
            *pool2Out += histogram[slot2];
            histogram[slot2] = 0;
        }
    }
    if (flags & TILESET_SUBSTITUTE) {
        const int substitute = ShapeSlot(GetJokerSubstituteShape(joker1, joker2, flags));
        if (slot1 > 0 && substitute > 0) {
            // The substitute tiles move to the joker's own shape and play as it. The assignment
            // overwrites that slot, so taking the jokers out has to come first.
            histogram[slot1] = histogram[substitute];
            histogram[substitute] = 0;
        }
    }
    return pool1;
}

// Expects the shape itself to be counted already, as PrepareJokerPools does; the suited tests
// check it along with its neighbours.
int CanFormRun(const ShapeHistogram& histogram, TileShape shape, TileId joker1, TileId joker2, uint32_t flags) {
    // The preparation moved the substitute's count to the first joker's shape, so the search must
    // follow it there.
    if ((flags & TILESET_SUBSTITUTE) && shape == GetJokerSubstituteShape(joker1, joker2, flags)) {
        TileShape jokerShape1 = 0, jokerShape2 = 0;
        GetJokerShapes(joker1, joker2, flags, &jokerShape1, &jokerShape2);
        shape = jokerShape1;
    }
    if (ShapeSlot(shape) <= 0) return 0;
    if (GetTileCallbacks().honour(shape, joker1, joker2, flags)) {
        if (!(flags & TILESET_HONOUR_RUNS)) return 0;
        const bool wind = IsWindShape(shape);
        const TileShape first = wind ? 31 : 35;
        const TileShape last = wind ? 34 : 37;
        int others = 0;
        // Counts different shapes, not copies. For 31 with 32 and 34 held the sum is 2, which
        // makes a run; two copies of 32 alone give 1. Winds need any three of four, shapes 35 to
        // 37 all three.
        for (TileShape s = first; s <= last; ++s) others += s != shape && histogram[s] > 0;
        return others >= 2 ? 1 : 0;
    }
    if (shape >= 30) return 0;
    const int face = shape % 10;
    auto held = [&](TileShape s) { return histogram[s] > 0; };
    // The face limits keep a run inside one colour: without them, face 9 could reach shapes 10 and
    // 11 of the next. The three tests place the tile last, in the middle and first.
    if (face >= 3 && held(shape - 2) && held(shape - 1) && held(shape)) return 1;
    if (face >= 2 && face <= 8 && held(shape - 1) && held(shape) && held(shape + 1)) return 1;
    if (face >= 1 && face <= 7 && held(shape) && held(shape + 1) && held(shape + 2)) return 1;
    return 0;
}

int CountFlowersInHistogram(const ShapeHistogram& histogram, TileId joker1, TileId joker2, uint32_t flags) {
    const ShapeTest flower = GetTileCallbacks().flower;
    int count = 0;
    // Negative counts are taken as 0 so that they cannot lower the sum.
    if (flower == IsFlowerShape) {
        // The standard set: the flowers are the shapes from 40 up.
        for (TileShape s = 40; s < SHAPE_SLOTS; ++s) count += histogram[s] > 0 ? histogram[s] : 0;
        return count;
    }
    // Visits only held shapes, lowest first; held & (held - 1) clears the bit just handled.
    for (uint64_t held = HeldShapes(histogram); held != 0; held &= held - 1) {
        const TileShape s = std::countr_zero(held);
        if (flower(s, joker1, joker2, flags)) count += histogram[s];
    }
    return count;
}

// The mask must belong to this same histogram. With a replaced flower test it is ignored and the
// flowers are counted instead.
bool HoldsFlowers(const ShapeHistogram& histogram, uint64_t held, TileId joker1, TileId joker2, uint32_t flags) {
    // The standard set: the flowers are the shapes from 40 up.
    if (GetTileCallbacks().flower == IsFlowerShape) return (held >> 40) != 0;
    return CountFlowersInHistogram(histogram, joker1, joker2, flags) > 0;
}

}  // namespace rules
