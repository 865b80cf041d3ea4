#pragma once
// Shapes and a plain reference rule shared by the randomised win tests.

#include <initializer_list>
#include <iterator>

#include "rules/TileModel.h"

namespace rules {

// Every suit and honour kind of the two-player tile set.
constexpr TileShape kKinds[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14, 15, 16, 17, 18,
                                19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 34, 35, 36, 37};
constexpr int kKindCount = static_cast<int>(std::size(kKinds));

// Pungs and chows with exactly one pair (no four): the two-player game's
// regular form, by a plain recursive search.
inline bool PlainPungChowPair(ShapeHistogram& h, bool pairTaken) {
    TileShape s = 1;
    while (s < SHAPE_SLOTS && h[s] <= 0) ++s;
    if (s == SHAPE_SLOTS) return pairTaken;
    auto tryUnit = [&](std::initializer_list<TileShape> members, bool pair) {
        for (TileShape m : members)
            if (h[m] <= 0) return false;
        for (TileShape m : members) --h[m];
        const bool found = PlainPungChowPair(h, pairTaken || pair);
        for (TileShape m : members) ++h[m];
        return found;
    };
    if (h[s] >= 3 && tryUnit({s, s, s}, false)) return true;
    if (!pairTaken && h[s] >= 2 && tryUnit({s, s}, true)) return true;
    return s < 30 && s % 10 <= 7 && tryUnit({s, s + 1, s + 2}, false);
}

}  // namespace rules
