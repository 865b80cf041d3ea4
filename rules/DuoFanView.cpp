/*
 * Converts tile counts between the bytes a view stores and the ints scoring works on, and rebuilds
 * a whole hand by widening the concealed counts and adding the chosen melds' tiles.
 */
#include "rules/DuoFanView.h"

#include <algorithm>

namespace rules {

HandCounts NarrowCounts(const ShapeHistogram& histogram) {
    HandCounts counts;
    // Clamped before the cast so that a count saturates (200 gives 127) rather than wrapping to
    // -56.
    for (int s = 0; s < SHAPE_SLOTS; ++s) counts[s] = static_cast<int8_t>(std::clamp(histogram[s], -128, 127));
    return counts;
}

ShapeHistogram WidenCounts(const HandCounts& counts) {
    ShapeHistogram histogram;
    for (int s = 0; s < SHAPE_SLOTS; ++s) histogram[s] = counts[s];
    return histogram;
}

bool DuoMeldList::Add(const DuoMeld& meld) {
    if (count < 0 || count >= CAPACITY) return false;
    items[count++] = meld;
    return true;
}

namespace {

void AddShapes(ShapeHistogram& out, const DuoMeld& meld, int tiles) {
    for (int p = 0; p < tiles; ++p) {
        // Shape 0 is an unused place and must not be counted as a tile.
        if (meld.shapes[p] > 0 && meld.shapes[p] < SHAPE_SLOTS) ++out[meld.shapes[p]];
    }
}

}  // namespace

void BuildFullHistogram(const DuoFanView& view, ShapeHistogram& out, int meldMask) {
    out = WidenCounts(view.hand);
    if (meldMask & MELD_MASK_PUNGS) {
        for (const DuoMeld& pung : view.pungs) {
            // A raised pung comes in with addedKongs instead; taking both would count seven tiles
            // for four.
            if (pung.open) AddShapes(out, pung, 3);
        }
    }
    if (meldMask & MELD_MASK_KONGS) {
        for (const DuoMeldList* kongs : {&view.exposedKongs, &view.concealedKongs, &view.addedKongs}) {
            for (const DuoMeld& kong : *kongs) AddShapes(out, kong, 4);
        }
    }
    if (meldMask & MELD_MASK_CHOWS) {
        for (const DuoMeld& chow : view.chows) AddShapes(out, chow, 3);
    }
}

}  // namespace rules
