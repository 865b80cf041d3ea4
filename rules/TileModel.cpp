/*
 * Turns tile numbers into shapes and answers what kind of tile a shape is. Colour, face, flower,
 * joker and substitute questions go through one process-wide set of callbacks, which starts as the
 * standard functions; installing another set changes the answers of later calls. The HeldShapes
 * functions condense a histogram into a 64-bit mask with one bit per shape.
 */
#include "rules/TileModel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rules {

namespace {
TileCallbacks g_callbacks = StandardTileCallbacks();

// Shape of a joker tile through the callbacks; 0 when it is no tile.
TileShape CallbackShape(TileId tile, uint32_t flags) {
    const int colour = g_callbacks.colour(tile, flags);
    const int face = g_callbacks.face(tile, flags);
    return colour < 0 || face < 1 ? 0 : colour * 10 + face;
}
}  // namespace

TileCallbacks StandardTileCallbacks() {
    return {TileColourAdapter, TileFaceAdapter, IsFlowerShape, IsHonourShape, IsJokerShape, JokerSubstituteShape};
}

// A null member falls back to the standard function, not to the one installed before, so passing a
// set of nulls restores the standard behaviour.
void InstallTileCallbacks(const TileCallbacks& callbacks) {
    const TileCallbacks standard = StandardTileCallbacks();
    g_callbacks.colour = callbacks.colour ? callbacks.colour : standard.colour;
    g_callbacks.face = callbacks.face ? callbacks.face : standard.face;
    g_callbacks.flower = callbacks.flower ? callbacks.flower : standard.flower;
    g_callbacks.honour = callbacks.honour ? callbacks.honour : standard.honour;
    g_callbacks.joker = callbacks.joker ? callbacks.joker : standard.joker;
    g_callbacks.substitute = callbacks.substitute ? callbacks.substitute : standard.substitute;
}

const TileCallbacks& GetTileCallbacks() { return g_callbacks; }

// Ids 0-107 hold three suits of 36 tiles, 108-135 the honours and 136-151 the flowers. Tile 40
// gives 40 / 36 = 1.
int GetTileIdColour(TileId tile, uint32_t) {
    if (tile < 0 || tile > 151) return -1;
    if (tile < 108) return tile / 36;
    return tile < 136 ? 3 : 4;
}

// Tile 40 gives 40 % 9 + 1 = 5, so its shape is 15; tile 120 gives 12 % 7 + 1 = 6, shape 36. The
// last group counts straight up from 1 to 16, which takes its shapes from 41 to 56.
int GetTileIdFace(TileId tile) {
    if (tile < 0 || tile > 151) return 0;
    if (tile < 108) return tile % 9 + 1;
    if (tile < 136) return (tile - 108) % 7 + 1;
    return tile - 135;
}

int TileColourAdapter(TileId tile, uint32_t flags) { return GetTileIdColour(tile, flags); }
int TileFaceAdapter(TileId tile, uint32_t) { return GetTileIdFace(tile); }

// Unlike CallbackShape this does not turn a missing tile into 0: with the standard callbacks it
// gives -1 * 10 + 0 = -10.
TileShape GetTileShape(TileId tile, uint32_t flags) {
    return g_callbacks.colour(tile, flags) * 10 + g_callbacks.face(tile, flags);
}

TileShape MakeTileShape(int colour, int face) { return colour < 0 || face < 1 ? 0 : colour * 10 + face; }

// Answers the lowest id with the shape. The scan goes on past 151, so installed callbacks may give
// shapes to ids up to 167.
TileId FindTileIdByShape(TileShape shape, uint32_t flags) {
    for (TileId id = 0; id < 168; ++id)
        if (GetTileShape(id, flags) == shape) return id;
    return TILE_NONE;
}

// Two ids that are no tiles compare as equal under the standard callbacks, since both read -10.
int IsSameShape(TileId a, TileId b, uint32_t flags) { return GetTileShape(a, flags) == GetTileShape(b, flags); }

// Answers the shape itself rather than 1, so the result serves both as a test and as a value.
int IsWindShape(TileShape shape, uint32_t) { return shape >= 31 && shape <= 34 ? shape : 0; }
int IsDragonShape(TileShape shape, uint32_t) { return shape >= 35 && shape <= 37 ? shape : 0; }

int IsFlowerShape(TileShape shape, TileId, TileId, uint32_t) { return shape / 10 >= 4 ? 1 : 0; }

uint64_t HeldShapes(const ShapeHistogram& histogram) {
    uint64_t held = 0;
#if defined(__SSE2__)
    // Sixteen counts narrowed to bytes (saturating, so every sign is kept) and
    // compared at once: no branch per slot.
    const __m128i zero = _mm_setzero_si128();
    // An unaligned load, because the array is only sure to have the alignment of its elements.
    auto load = [&](int s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&histogram[s])); };
    for (int s = 0; s < SHAPE_SLOTS; s += 16) {
        // The packs keep slot order, so bit i of the final mask belongs to slot s + i.
        const __m128i low = _mm_packs_epi32(load(s), load(s + 4));
        const __m128i high = _mm_packs_epi32(load(s + 8), load(s + 12));
        const int bits = _mm_movemask_epi8(_mm_cmpgt_epi8(_mm_packs_epi16(low, high), zero));
        held |= static_cast<uint64_t>(static_cast<uint16_t>(bits)) << s;
    }
#else
    for (TileShape s = 0; s < SHAPE_SLOTS; ++s) held |= static_cast<uint64_t>(histogram[s] > 0) << s;
#endif
    return held;
}

// The counts are bytes already, so one compare per sixteen slots is enough and no narrowing is
// needed.
uint64_t HeldShapes(const HandCounts& counts) {
    uint64_t held = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (int s = 0; s < SHAPE_SLOTS; s += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&counts[s]));
        held |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(bytes, zero)))) << s;
    }
#else
    for (TileShape s = 0; s < SHAPE_SLOTS; ++s) held |= static_cast<uint64_t>(counts[s] > 0) << s;
#endif
    return held;
}

int IsHonourShape(TileShape shape, TileId, TileId, uint32_t flags) {
    return IsWindShape(shape, flags) || IsDragonShape(shape, flags) ? 1 : 0;
}

// A missing first joker switches the test off even when a second one is given. Tens and units are
// compared separately: joker tile 40 has colour 1 and face 5 and matches shape 15, while under the
// standard callbacks a joker with a face of 10 or more matches no shape.
int IsJokerShape(TileShape shape, TileId joker1, TileId joker2, uint32_t flags) {
    if (shape < 1 || !(flags & TILESET_JOKERS) || joker1 == TILE_NONE) return 0;
    const int tens = shape / 10;
    const int units = shape % 10;
    auto matches = [&](TileId joker) {
        return joker >= 0 && g_callbacks.colour(joker, flags) == tens && g_callbacks.face(joker, flags) == units;
    };
    return matches(joker1) || matches(joker2) ? 1 : 0;
}

int JokerSubstituteShape(TileShape, TileShape, uint32_t) { return 37; }

int IsFlowerTile(TileId tile, TileId joker1, TileId joker2, uint32_t flags) {
    return g_callbacks.flower(GetTileShape(tile, flags), joker1, joker2, flags);
}

int IsJokerTile(TileId tile, TileId joker1, TileId joker2, uint32_t flags) {
    if (tile < 0) return 0;
    return g_callbacks.joker(GetTileShape(tile, flags), joker1, joker2, flags);
}

int IsJokerSubstituteTile(TileId tile, TileId joker1, TileId joker2, uint32_t flags) {
    return IsJokerSubstituteShape(GetTileShape(tile, flags), joker1, joker2, flags);
}

int IsJokerSubstituteShape(TileShape shape, TileId joker1, TileId joker2, uint32_t flags) {
    return GetJokerSubstituteShape(joker1, joker2, flags) == shape ? shape : 0;
}

TileShape GetJokerSubstituteShape(TileId joker1, TileId joker2, uint32_t flags) {
    return g_callbacks.substitute(CallbackShape(joker1, flags), CallbackShape(joker2, flags), flags);
}

// The first joker's count is the result; the second's is added to *extra, not stored, so the
// caller must set it to zero beforehand. Slot 0 means no tile and is left out.
int CountJokersInHistogram(const ShapeHistogram& histogram, TileId joker1, TileId joker2, uint32_t flags,
                           int32_t* extra) {
    if (!(flags & TILESET_JOKERS) || joker1 == TILE_NONE) return 0;
    const int slot1 = ShapeSlot(CallbackShape(joker1, flags));
    const int slot2 = ShapeSlot(CallbackShape(joker2, flags));
    if (slot2 > 0 && extra) *extra += histogram[slot2];
    return slot1 > 0 ? histogram[slot1] : 0;
}

// The output of an absent joker stays untouched, so callers preset both shapes to 0.
int GetJokerShapes(TileId joker1, TileId joker2, uint32_t flags, TileShape* shape1, TileShape* shape2) {
    int count = 0;
    if (joker1 >= 0) {
        *shape1 = MakeTileShape(g_callbacks.colour(joker1, flags), g_callbacks.face(joker1, flags));
        ++count;
    }
    if (joker2 >= 0) {
        *shape2 = MakeTileShape(g_callbacks.colour(joker2, flags), g_callbacks.face(joker2, flags));
        ++count;
    }
    return count;
}

// One negative operand makes the result 0: 3 and -1 give 0, not 2.
int AddIfNonNegative(int a, int b) { return a >= 0 && b >= 0 ? a + b : 0; }

int SetPair(int a, int b, int* outA, int* outB) {
    *outA = a;
    *outB = b;
    return 1;
}

}  // namespace rules
