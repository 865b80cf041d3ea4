/*
 * Decides whether a tile completes a hand and records in a WinDetail how the hand divides.
 * CheckWinForm settles whether jokers count as their own faces or go into pools; CheckWinForms
 * then tries the special forms before the regular split, which comes from a table or from the
 * Splitter search. The wait checks go through RunWait and TryWait, which fix the unit the winning
 * tile completes and split the remainder. CanWin runs waits and forms in a set order and keeps the
 * first hit. These checks answer 8 or 0, and the detail counts only after success.
 */
#include "rules/WinCheck.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "rules/HandFunctions.h"
#include "rules/SplitTable.h"

namespace rules {

namespace {

constexpr TileShape JOKER = 0;  // a unit member that is a joker from the pools

// Jokers taken out of a hand: one count per joker kind.
struct JokerPools {
    // How many jokers of each kind are left. The struct travels by value through the search, so a
    // branch that fails costs the caller's pools nothing.
    int32_t pool1 = 0;
    int32_t pool2 = 0;
    TileShape shape1 = 0;
    TileShape shape2 = 0;

    int Total() const { return pool1 + pool2; }
    // Takes from the smaller non-empty pool (the first on a tie) and answers the
    // place value of that joker: its shape negated.
    int32_t Take() {
        // With pools of 3 and 1 the second is drained first; with 2 and 2 the first one gives.
        if (pool1 > 0 && (pool2 <= 0 || pool1 <= pool2)) {
            --pool1;
            return -shape1;
        }
        if (pool2 > 0) {
            --pool2;
            return -shape2;
        }
        // Empty pools yield 0, the value of an empty place, so callers compare their need with
        // Total before taking.
        return 0;
    }
};

JokerPools MakePools(int32_t pool1, int32_t pool2, TileShape shape1, TileShape shape2) {
    JokerPools pools;
    pools.pool1 = pool1;
    pools.pool2 = pool2;
    pools.shape1 = shape1;
    pools.shape2 = shape2;
    return pools;
}

// Skips slot 0, which is no tile, and negative counts, which would otherwise lower the sum.
int TilesHeld(const ShapeHistogram& h) {
    int total = 0;
    for (TileShape s = 1; s < SHAPE_SLOTS; ++s) total += h[s] > 0 ? h[s] : 0;
    return total;
}

// Undoes the latest AddRawUnit. The slot is blanked as well, so a failed branch leaves no stale
// unit behind the count.
void DropLastUnit(WinDetail& out) {
    --out.unitCount;
    out.units[out.unitCount] = WinUnit{};
}

// The depth-first split search into fours, pungs, runs and at most one pair,
// jokers filling gaps; the first complete split wins. It works on the one
// histogram in place: a unit's tiles are taken out while the search goes on
// and put back when it fails, so a failed search leaves the histogram as it
// was and a successful one leaves it emptied. No unit takes a tile below the
// lowest one held, so each level looks on from there, in a mask of the shapes
// held.
class Splitter {
public:
    // held: HeldShapes(h).
    Splitter(ShapeHistogram& h, uint64_t held, uint32_t flags, WinDetail& out)
        : h_(h), flags_(flags), out_(out), held_(held & ~Bit(0)) {}

    // The lowest tile held must belong to some unit, so trying the units that can take it covers
    // the choices at this level. The order decides which split is reported: three each of 11, 12
    // and 13 come out as three pungs, not three runs. A pair is allowed but not demanded; callers
    // that have placed the pair already pass pairTaken.
    bool Split(JokerPools pools, bool pairTaken, TileShape from = 1) {
        const TileShape s = LowestHeld(from);
        const int jokers = pools.Total();
        if (s < 0) {
            if (jokers == 0) return true;
            // With no tiles left, the remaining jokers must form units among themselves: five make
            // a pung and then a pair, while four fail. Starting at SHAPE_SLOTS keeps the next
            // level in this branch.
            if (jokers >= 3 && Try(pools, pairTaken, SHAPE_SLOTS, UNIT_PUNG, {JOKER, JOKER, JOKER})) return true;
            return !pairTaken && jokers >= 2 && Try(pools, pairTaken, SHAPE_SLOTS, UNIT_PAIR, {JOKER, JOKER});
        }
        const int32_t count = h_[s];
        if (count >= 4 && Try(pools, pairTaken, s, UNIT_FOUR, {s, s, s, s})) return true;
        if (count >= 3 && Try(pools, pairTaken, s, UNIT_PUNG, {s, s, s})) return true;
        // Natural tiles come before jokers, so jokers are spent where the hand's own tiles have
        // not led to a split. A four is built from natural tiles alone in this search.
        if (count >= 2 && jokers >= 1 && Try(pools, pairTaken, s, UNIT_PUNG, {s, s, JOKER})) return true;
        if (jokers >= 2 && Try(pools, pairTaken, s, UNIT_PUNG, {s, JOKER, JOKER})) return true;
        if (!pairTaken) {
            if (count >= 2 && Try(pools, pairTaken, s, UNIT_PAIR, {s, s})) return true;
            if (jokers >= 1 && Try(pools, pairTaken, s, UNIT_PAIR, {s, JOKER})) return true;
        }
        // Shapes below 30 are the suits. Since s is the lowest tile held, runs are tried from s
        // upwards.
        if (s < 30) {
            const int face = s % 10;
            if (face <= 7 && Try(pools, pairTaken, s, UNIT_RUN, {s, s + 1, s + 2})) return true;
            if (jokers == 0) return false;
            // Face 8 is allowed here because the joker can stand below the two tiles: 18 and 19
            // with a joker stand for 17, 18, 19. The joker is still listed last.
            if (face <= 8 && Try(pools, pairTaken, s, UNIT_RUN, {s, s + 1, JOKER})) return true;
            return face <= 7 && Try(pools, pairTaken, s, UNIT_RUN, {s, JOKER, s + 2});
        }
        // Honours form runs only when the tile set allows it; the two -1 arguments mean that no
        // jokers are named.
        if (GetTileCallbacks().honour(s, -1, -1, flags_) && (flags_ & TILESET_HONOUR_RUNS))
            return TryHonourRuns(pools, pairTaken, s);
        return false;
    }

private:
    static uint64_t Bit(TileShape s) { return uint64_t{1} << s; }

    TileShape LowestHeld(TileShape from) const {
        // Shifting right and back clears the bits below from. The test against SHAPE_SLOTS is
        // needed because shifting a 64-bit value by 64 is undefined.
        const uint64_t rest = from < SHAPE_SLOTS ? held_ >> from << from : 0;
        return rest != 0 ? std::countr_zero(rest) : -1;
    }

    void TakeTile(TileShape s) {
        // The mask must follow the counts exactly, since LowestHeld looks at nothing else; the bit
        // goes when the last tile of the kind goes.
        if (--h_[s] == 0) held_ &= ~Bit(s);
    }

    void ReturnTile(TileShape s) {
        if (++h_[s] == 1) held_ |= Bit(s);
    }

    // The unit of these members (naturals from the hand, jokers from the
    // pools), then the rest; everything is put back when that fails.
    bool Try(JokerPools pools, bool pairTaken, TileShape from, int32_t kind,
             std::initializer_list<TileShape> members) {
        // Refusing a full detail before any tile is taken leaves nothing to undo, and it means
        // that AddRawUnit below has room, which is why its answer is not tested.
        if (out_.unitCount < 0 || out_.unitCount >= WIN_UNIT_SLOTS) return false;
        int jokers = 0;
        for (TileShape m : members) jokers += m == JOKER;
        // Checked before any tile leaves the hand, so the Take calls further down do not meet
        // empty pools.
        if (pools.Total() < jokers) return false;
        std::array<int32_t, 4> places{};
        size_t taken = 0;
        for (TileShape m : members) {
            if (m != JOKER) {
                // The count is read anew for each member, after earlier members have been taken
                // out, so {s, s, s} fails at the third member when two tiles are held.
                if (ShapeSlot(m) <= 0 || h_[m] <= 0) {
                    // taken counts joker members too, so it is the length of the part of the
                    // member list dealt with so far.
                    PutBack(members, taken);
                    return false;
                }
                TakeTile(m);
            }
            places[taken++] = m;
        }
        // Jokers leave the pools once the natural tiles are known to be there. The loop stops at
        // the member count: a pair's third and fourth places are 0 as well, but they are empty
        // places and must not draw jokers.
        for (size_t i = 0; i < members.size(); ++i)
            if (places[i] == JOKER) places[i] = pools.Take();
        AddRawUnit(out_, kind, places[0], places[1], places[2], places[3]);
        // The search goes on from the same shape, as more tiles of that kind may be left. pools is
        // this call's own copy, so on failure just the unit and the natural tiles have to be
        // restored.
        if (Split(pools, pairTaken || kind == UNIT_PAIR, from)) return true;
        DropLastUnit(out_);
        PutBack(members, members.size());
        return false;
    }

    // Returns the natural tiles among the first count members. Jokers were not taken from the
    // histogram and are skipped.
    void PutBack(std::initializer_list<TileShape> members, size_t count) {
        for (TileShape m : members) {
            if (count-- == 0) return;
            if (m != JOKER) ReturnTile(m);
        }
    }

    // Any three different winds make a run, and so do the three dragons. Runs without jokers are
    // tried first, then each group with one member replaced. A group need not contain the lowest
    // tile held: the search resumes at from, so a tile left out here is met again on the next
    // level.
    bool TryHonourRuns(const JokerPools& pools, bool pairTaken, TileShape from) {
        static constexpr TileShape groups[5][3] = {
            {31, 32, 33}, {31, 32, 34}, {32, 33, 34}, {31, 33, 34}, {35, 36, 37}};
        for (const auto& g : groups)
            if (Try(pools, pairTaken, from, UNIT_RUN, {g[0], g[1], g[2]})) return true;
        for (const auto& g : groups) {
            if (Try(pools, pairTaken, from, UNIT_RUN, {JOKER, g[1], g[2]})) return true;
            if (Try(pools, pairTaken, from, UNIT_RUN, {g[0], JOKER, g[2]})) return true;
            if (Try(pools, pairTaken, from, UNIT_RUN, {g[0], g[1], JOKER})) return true;
        }
        return false;
    }

    ShapeHistogram& h_;
    const uint32_t flags_;
    WinDetail& out_;
    uint64_t held_;  // bit s: h_[s] > 0 (slot 0 is no tile)
};

// The split of a hand: from the table when it covers the hand (no jokers),
// else by the search on a copy.
bool SplitHand(const ShapeHistogram& h, uint64_t held, const JokerPools& pools, uint32_t flags, WinDetail& out,
               bool pairTaken) {
    // The table is asked just for hands without jokers. It answers 1 for a split and
    // TABLE_NOT_COVERED when it cannot tell; other answers mean that there is no split, and the
    // search is not run.
    if (pools.pool1 == 0 && pools.pool2 == 0) {
        const int answer = SplitFromTable(h, held, pairTaken, flags, out);
        if (answer != TABLE_NOT_COVERED) return answer == 1;
    }
    // The search empties the histogram it works on when it succeeds, so it gets a copy.
    ShapeHistogram rest = h;
    return Splitter(rest, held, flags, out).Split(pools, pairTaken);
}

// --- special forms on a hand that holds the winning tile ---------------------

bool SevenPairs(const ShapeHistogram& h, uint64_t held, JokerPools pools, uint32_t winRules, WinDetail& out) {
    if (!(winRules & WINRULE_SEVEN_PAIRS)) return false;
    // Slot 0 is no tile and must not count as a kind.
    held &= ~uint64_t{1};
    // Each kind fills a unit of two or four of at most fourteen places.
    if (std::popcount(held) > 7) return false;
    // The hand's size, the kinds held an odd number of times (each needs a
    // joker) and any kind held more than four times.
    int total = pools.Total();
    int odd = 0;
    int overfull = 0;
    // rest & (rest - 1) drops the lowest set bit, so the loop visits the kinds held and no empty
    // slots.
    for (uint64_t rest = held; rest != 0; rest &= rest - 1) {
        const int32_t c = h[std::countr_zero(rest)];
        total += c;
        odd += c == 1 || c == 3;
        overfull += c > 4;
    }
    // Six pairs and a single tile with one joker give a total of 14 and odd = 1, which passes. Two
    // singles with one joker fail, because each needs a joker of its own.
    if ((total != 12 && total != 14) || overfull > 0 || odd > pools.Total()) return false;
    for (TileShape s = 1; s < SHAPE_SLOTS; ++s) {
        bool added = true;
        // Three or four of a kind are recorded as one four, standing for two pairs. The joker test
        // above covers the Take calls here.
        switch (h[s]) {
            case 1: added = AddRawUnit(out, UNIT_PAIR, s, pools.Take()); break;
            case 2: added = AddRawUnit(out, UNIT_PAIR, s, s); break;
            case 3: added = AddRawUnit(out, UNIT_FOUR, s, s, s, pools.Take()); break;
            case 4: added = AddRawUnit(out, UNIT_FOUR, s, s, s, s); break;
            default: break;
        }
        if (!added) return false;
    }
    // The total is even and each odd kind has used one joker, so the jokers left over are even in
    // number and pair up among themselves.
    while (pools.Total() >= 2) {
        // The first joker is taken in its own statement, because the order in which two Take calls
        // in one argument list run is not fixed.
        const int32_t a = pools.Take();
        if (!AddRawUnit(out, UNIT_PAIR, a, pools.Take())) return false;
    }
    return true;
}

// Wants fourteen tiles, jokers included, with no kind held twice and suit tiles at least three
// faces apart: 11, 14 and 17 pass, 11 and 13 do not. Jokers merely add to the total. The unit
// recorded carries no tiles.
bool Knitted(const ShapeHistogram& h, const JokerPools& pools, uint32_t winRules, WinDetail& out) {
    if (!(winRules & WINRULE_KNITTED)) return false;
    if (TilesHeld(h) + pools.Total() != 14) return false;
    for (TileShape s = 1; s < SHAPE_SLOTS; ++s) {
        if (h[s] >= 2) return false;
        // Looking upwards is enough, since the lower tile of a close pair is met first. Face 9 has
        // no higher neighbours in its suit and is skipped.
        if (h[s] == 1 && s < 30 && s % 10 < 9 && (h[s + 1] > 0 || h[s + 2] > 0)) return false;
    }
    return AddRawUnit(out, UNIT_KNITTED, 0);
}

// Looks at the seven honour kinds alone and lets jokers fill the gaps: 31 to 36 with one joker
// pass with missing = 1. TILESET_NO_JOKER_HONOUR_KIND requires all seven to be natural.
bool HonourKinds(const ShapeHistogram& h, const JokerPools& pools, uint32_t flags, uint32_t winRules, WinDetail& out) {
    if (!(winRules & WINRULE_HONOUR_KINDS)) return false;
    int missing = 0;
    for (TileShape s = 31; s <= 37; ++s) missing += h[s] <= 0;
    if (missing > 0 && (flags & TILESET_NO_JOKER_HONOUR_KIND)) return false;
    if (missing > pools.Total()) return false;
    return AddRawUnit(out, UNIT_HONOUR_KINDS, 0);
}

// An empty hand is refused explicitly, because the loop would find nothing to object to. Jokers
// moved into pools are not in h and so are not tested.
bool AllHonours(const ShapeHistogram& h, uint32_t flags, uint32_t winRules, WinDetail& out) {
    if (!(winRules & WINRULE_ALL_HONOURS) || TilesHeld(h) == 0) return false;
    for (TileShape s = 1; s < SHAPE_SLOTS; ++s)
        if (h[s] > 0 && !GetTileCallbacks().honour(s, -1, -1, flags)) return false;
    return AddRawUnit(out, UNIT_ALL_HONOURS, 0);
}

// held: HeldShapes of the hand.
bool TwoFiveEight(uint64_t held, uint32_t winRules, WinDetail& out) {
    // Built on the first call and kept, so that later calls test the whole hand with one mask
    // operation.
    static const uint64_t twoFiveEight = [] {
        uint64_t shapes = 0;
        for (TileShape s = 1; s < SHAPE_SLOTS; ++s) shapes |= static_cast<uint64_t>(IsTwoFiveEight(s) != 0) << s;
        return shapes;
    }();
    held &= ~uint64_t{1};
    // held == 0 has to be refused, as an empty hand has no shape outside the mask and would pass.
    if (!(winRules & WINRULE_TWO_FIVE_EIGHT) || held == 0 || (held & ~twoFiveEight) != 0) return false;
    return AddRawUnit(out, UNIT_TWO_FIVE_EIGHT, 0);
}

// With substitute tiles, a winning tile of the substitute shape held once is
// tried once more as a tile of joker 1's shape.
template <class Form>
bool WithSubstituteRetry(const ShapeHistogram& h, TileShape tileShape, TileId joker1, TileId joker2, uint32_t flags,
                         WinDetail& out, Form form) {
    if (form(h)) return true;
    // A count of exactly one means that the tile has no second copy in the hand; with more copies
    // no retry is made.
    if (!(flags & TILESET_SUBSTITUTE) || ShapeSlot(tileShape) <= 0 || h[tileShape] != 1) return false;
    if (tileShape != GetJokerSubstituteShape(joker1, joker2, flags)) return false;
    TileShape jokerShape1 = 0, jokerShape2 = 0;
    GetJokerShapes(joker1, joker2, flags, &jokerShape1, &jokerShape2);
    // Slot 0 or no slot at all means that there is no usable first joker to move the tile to.
    if (ShapeSlot(jokerShape1) <= 0) return false;
    ShapeHistogram moved = h;
    --moved[tileShape];
    ++moved[jokerShape1];
    // The first attempt may have left units behind, and the second must start from a clear detail.
    ClearWinDetail(out);
    return form(moved);
}

// --- waits ------------------------------------------------------------------

// The hand without the winning tile, its jokers taken into pools.
struct WaitHand {
    ShapeHistogram hand;
    JokerPools pools;
};

// TILE_NONE goes in place of the winning tile, as the wait checks place that tile themselves; the
// shape reported for it is ignored. s1 and s2 start at 0 because GetJokerShapes skips absent
// jokers.
WaitHand PrepareWaitHand(const ShapeHistogram& histogram, TileId joker1, TileId joker2, uint32_t flags) {
    WaitHand w{histogram, {}};
    TileShape ignored = 0;
    int32_t pool2 = 0;
    const int32_t pool1 = PrepareJokerPools(w.hand, TILE_NONE, joker1, joker2, &ignored, flags, 0, &pool2);
    TileShape s1 = 0, s2 = 0;
    GetJokerShapes(joker1, joker2, flags, &s1, &s2);
    w.pools = MakePools(pool1, pool2, s1, s2);
    return w;
}

struct WaitRule {
    // The bit set in waitBits on success; kind is the kind of the unit that the winning tile
    // completes.
    int32_t waitBit;
    int32_t kind;
    int maxJokers;            // jokers that may stand in for missing members
    uint32_t refuseUnlessSelfDrawn;  // tile-set bit refusing a joker-completed wait off a discard
    bool pairTaken;           // the wait's unit is the pair
};

// The wait's unit is members (the winning tile at tileIndex), the rest of the
// hand must split completely. The wait's unit comes last.
bool TryWait(const WaitHand& w, const WaitRule& rule, std::initializer_list<TileShape> members, size_t tileIndex,
             TileId joker1, TileId joker2, uint32_t flags, uint32_t context, WinDetail& out) {
    const uint64_t held = HeldShapes(w.hand);
    // This refusal and those before the first ClearWinDetail leave out as it was, so callers must
    // go by the result and not by the detail.
    if (HoldsFlowers(w.hand, held, joker1, joker2, flags)) return false;
    ShapeHistogram hand = w.hand;
    JokerPools pools = w.pools;
    std::array<int32_t, 4> places{};
    int jokersUsed = 0;
    size_t i = 0;
    for (TileShape m : members) {
        // The winning tile is not part of the hand, so its place is filled without taking a tile.
        if (i == tileIndex) {
            places[i++] = m;
            continue;
        }
        // A natural tile is used when held, and a joker stands in otherwise. A member given as
        // JOKER goes straight to the pools even if the hand could supply a tile.
        if (m != JOKER && ShapeSlot(m) > 0 && hand[m] > 0) {
            --hand[m];
            places[i++] = m;
            continue;
        }
        // maxJokers limits just this unit; jokers still in the pools remain free for the split of
        // the rest.
        if (jokersUsed >= rule.maxJokers || pools.Total() == 0) return false;
        ++jokersUsed;
        places[i++] = pools.Take();
    }
    // A unit made of natural tiles, or a self-drawn win, passes these refusals. The second test
    // applies to a pair wait won by robbing a kong.
    if (jokersUsed > 0 && !(context & WIN_SELF_DRAWN)) {
        if (flags & rule.refuseUnlessSelfDrawn) return false;
        if (rule.waitBit == WAIT_PAIR && (context & WIN_ROBBING_KONG) && (flags & 0x4000)) return false;
    }
    // out may still hold the result of an earlier check, and SplitHand appends its units to what
    // is there.
    ClearWinDetail(out);
    // pairTaken is true when the wait's own unit is the pair, so the rest must then divide without
    // one.
    if (!SplitHand(hand, HeldShapes(hand), pools, flags, out, rule.pairTaken)) {
        ClearWinDetail(out);
        return false;
    }
    if (!AddRawUnit(out, rule.kind, places[0], places[1], places[2], places[3])) return false;
    // Set last, because clearing the detail earlier would have wiped it.
    out.waitBits |= rule.waitBit;
    return true;
}

// Runs a wait for the winning tile; a winning joker is tried as its own face
// (tile-set bit 0x8) and, self-drawn, as every shape the hand holds.
template <class Attempt>
int RunWait(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
            uint32_t context, bool substituteCountsAsJoker, Attempt attempt) {
    // One prepared hand serves all attempts; TryWait works on copies of its histogram and pools.
    const WaitHand w = PrepareWaitHand(histogram, joker1, joker2, flags);
    const bool jokers = flags & TILESET_JOKERS;
    if (!jokers || !IsJokerTile(tile, joker1, joker2, flags)) {
        TileShape shape = GetTileShape(tile, flags);
        // For the waits that ask for it, a substitute tile is played as a tile of the first
        // joker's shape, which lets it complete runs there.
        if (jokers && substituteCountsAsJoker && (flags & TILESET_SUBSTITUTE) &&
            IsJokerSubstituteTile(tile, joker1, joker2, flags))
            shape = w.pools.shape1;
        // The last argument tells the attempt whether jokers may fill the wait's unit. It is false
        // in the attempts below, where the winning tile is itself a joker.
        return attempt(w, shape, jokers) ? 8 : 0;
    }
    if ((flags & TILESET_JOKER_NATURAL) && attempt(w, GetTileShape(tile, flags), false)) return 8;
    // A joker that was not self-drawn can stand for its own face and nothing else.
    if (!(context & WIN_SELF_DRAWN)) return 0;
    for (TileShape s = 1; s < SHAPE_SLOTS; ++s)
        if (w.hand[s] > 0 && attempt(w, s, false)) return 8;
    return 0;
}

// The callbacks are asked even below 30, because an installed set may class a suit shape as an
// honour or a flower.
bool IsPlainSuitShape(TileShape s, uint32_t flags) {
    const auto& cb = GetTileCallbacks();
    return s > 0 && s < 30 && !cb.honour(s, -1, -1, flags) && !cb.flower(s, -1, -1, flags);
}

int SpecialForm(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                uint32_t winRules, WinDetail& out, uint32_t context, uint32_t formBit) {
    // The form bit in the context makes CheckWinForms test that one form and skip the regular
    // split. winRules must allow the form as well, since the form tests look there.
    if (!CheckWinForm(histogram, tile, joker1, joker2, flags, winRules, out, context | formBit)) return 0;
    // Added after the check, because CheckWinForms clears the detail on its way.
    out.formBits |= static_cast<int32_t>(formBit);
    return 8;
}

}  // namespace

#if defined(__SSE2__)
// Sixteen zero bytes at each of the blocks: a sequence of plain stores (a
// loop or one memset is turned into a string instruction, whose start-up
// costs more than the rest of a claim check).
template <size_t... Block>
void ZeroBlocks(unsigned char* bytes, std::index_sequence<Block...>) {
    const __m128i zero = _mm_setzero_si128();
    (_mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 16 * Block), zero), ...);
}
#endif

void ClearWinDetail(WinDetail& detail) {
    // The claim checks clear a detail for every hand that does not win.
    static_assert(std::is_trivially_copyable_v<WinDetail>);
    // Writing zero bytes over the object is valid because the type is trivially copyable, which
    // the assertion holds in place.
    auto* bytes = reinterpret_cast<unsigned char*>(&detail);
    size_t cleared = 0;
#if defined(__SSE2__)
    ZeroBlocks(bytes, std::make_index_sequence<sizeof(WinDetail) / 16>{});
    // The blocks cover whole multiples of sixteen and memset does the remainder: a size of 40
    // would give two blocks and 8 bytes. Without SSE2 cleared stays 0 and memset does it all.
    cleared = sizeof(WinDetail) / 16 * 16;
#endif
    std::memset(bytes + cleared, 0, sizeof(WinDetail) - cleared);
}

// Answers 0 and writes nothing when the slots are full. A place holds a shape, a negated joker
// shape, or 0 when it is empty; the readers below rely on that sign.
int AddRawUnit(WinDetail& out, int32_t kind, int32_t p0, int32_t p1, int32_t p2, int32_t p3) {
    if (out.unitCount < 0 || out.unitCount >= WIN_UNIT_SLOTS) return 0;
    WinUnit& unit = out.units[out.unitCount++];
    unit = WinUnit{kind, {p0, p1, p2, p3}, {0, 0}};
    return 1;
}

// Bits are united and counters summed. The unit list of from is not carried over, so into keeps
// its own split.
void MergeWinDetails(WinDetail& into, const WinDetail& from) {
    into.formBits |= from.formBits;
    into.waitBits |= from.waitBits;
    into.extraBits[0] |= from.extraBits[0];
    into.extraBits[1] |= from.extraBits[1];
    for (int i = 0; i < 32; ++i) {
        into.countersA[i] += from.countersA[i];
        into.countersB[i] += from.countersB[i];
    }
}

namespace {
// Clamps the count to the array, so that the loops below stay inside units whatever the field
// holds.
int UnitCount(const WinDetail& detail) {
    return detail.unitCount < 0 ? 0 : (detail.unitCount > WIN_UNIT_SLOTS ? WIN_UNIT_SLOTS : detail.unitCount);
}
}  // namespace

int CountFourTileUnits(const WinDetail& detail) {
    int count = 0;
    for (int i = 0; i < UnitCount(detail); ++i) count += detail.units[i].kind == UNIT_FOUR;
    return count;
}

int CountJokerPlaces(const WinDetail& detail) {
    int count = 0;
    for (int i = 0; i < UnitCount(detail); ++i)
        for (int32_t place : detail.units[i].places) count += place < 0;
    return count;
}

// Answers how many units contain jokers, or 0 as soon as one of them does not hold with the jokers
// read as their own faces. A pung of 15, 15, -15 is valid and 15, 15, -37 is not. A result of 0
// therefore also stands for a hand without jokers in its units.
int ValidateJokerUnits(const WinDetail& detail, TileId joker1, TileId joker2, uint32_t flags) {
    int withJokers = 0;
    for (int i = 0; i < UnitCount(detail); ++i) {
        const WinUnit& unit = detail.units[i];
        bool hasJoker = false;
        for (int32_t place : unit.places) hasJoker |= place < 0;
        if (!hasJoker) continue;
        ++withJokers;
        const int size = unit.kind == UNIT_PAIR ? 2 : unit.kind == UNIT_FOUR ? 4 : 3;
        int32_t faces[4];
        // Dropping the sign turns a joker's place into the joker's own shape.
        for (int k = 0; k < 4; ++k) faces[k] = std::abs(unit.places[k]);
        bool valid = true;
        // The three faces make a small histogram of their own, so CanFormRun judges this unit and
        // not the whole hand.
        if (unit.kind == UNIT_RUN) {
            ShapeHistogram h{};
            for (int k = 0; k < 3; ++k)
                if (ShapeSlot(faces[k]) > 0) ++h[faces[k]];
            valid = CanFormRun(h, faces[0], joker1, joker2, flags) != 0;
        } else if (unit.kind == UNIT_PAIR || unit.kind == UNIT_PUNG || unit.kind == UNIT_FOUR) {
            // size keeps the comparison off the empty places, whose 0 would differ from the first
            // face.
            for (int k = 1; k < size; ++k) valid &= faces[k] == faces[0];
        } else {
            // The remaining kinds, such as those of the special forms, do not hold up with a joker
            // in them.
            valid = false;
        }
        if (!valid) return 0;
    }
    return withJokers;
}

int IsHonourOrJokerFacePung(const WinUnit& unit, TileId joker1, TileId joker2, uint32_t flags) {
    if (unit.kind != UNIT_PUNG && unit.kind != UNIT_FOUR) return 0;
    TileShape jokerShape1 = 0, jokerShape2 = 0;
    GetJokerShapes(joker1, joker2, flags, &jokerShape1, &jokerShape2);
    for (int32_t place : unit.places) {
        // Empty places are skipped so that the callback is not asked about shape 0, and so that a
        // missing first joker, whose shape is 0, cannot match one.
        if (place == 0) continue;
        if (GetTileCallbacks().honour(place, joker1, joker2, flags)) return 1;
        // A joker out of the pools has a negative place and does not match here; this catches a
        // tile placed under the first joker's positive shape.
        if ((flags & TILESET_SUBSTITUTE) && place == jokerShape1) return 1;
    }
    return 0;
}

// Searches in the caller's own histogram, which a success leaves emptied. The detail is not
// cleared, so units are appended to those already in it. A nonzero pairTaken forbids a pair.
int SplitHistogram(ShapeHistogram& histogram, int32_t pool1, int32_t pool2, TileShape jokerShape1,
                   TileShape jokerShape2, TileShape, uint32_t flags, uint32_t, WinDetail& out, int pairTaken) {
    const JokerPools pools = MakePools(pool1, pool2, jokerShape1, jokerShape2);
    return Splitter(histogram, HeldShapes(histogram), flags, out).Split(pools, pairTaken != 0) ? 8 : 0;
}

int CheckWinForms(ShapeHistogram& h, int32_t pool1, int32_t pool2, TileId joker1, TileId joker2,
                  TileShape tileShape, uint32_t flags, uint32_t winRules, WinDetail& out, uint32_t context) {
    const uint64_t held = HeldShapes(h);
    // Tested before the detail is cleared: a hand with flowers is refused with out left as it was.
    if (HoldsFlowers(h, held, joker1, joker2, flags)) return 0;
    ClearWinDetail(out);
    TileShape s1 = 0, s2 = 0;
    GetJokerShapes(joker1, joker2, flags, &s1, &s2);
    const JokerPools pools = MakePools(pool1, pool2, s1, s2);
    // The form tests share pools without disturbing one another, because SevenPairs, the one that
    // spends jokers, works on its own copy.
    auto sevenPairs = [&] { return SevenPairs(h, held, pools, winRules, out); };
    auto knitted = [&] {
        return WithSubstituteRetry(h, tileShape, joker1, joker2, flags, out,
                                   [&](const ShapeHistogram& hh) { return Knitted(hh, pools, winRules, out); });
    };
    auto honourKinds = [&] {
        return WithSubstituteRetry(h, tileShape, joker1, joker2, flags, out, [&](const ShapeHistogram& hh) {
            return HonourKinds(hh, pools, flags, winRules, out);
        });
    };
    auto allHonours = [&] {
        return WithSubstituteRetry(h, tileShape, joker1, joker2, flags, out,
                                   [&](const ShapeHistogram& hh) { return AllHonours(hh, flags, winRules, out); });
    };
    auto twoFiveEight = [&] { return TwoFiveEight(held, winRules, out); };

    // A form bit in the context narrows the check to that form: its answer is final and the
    // regular split is not tried. If several bits are set, the first in this order counts.
    if (context & WINRULE_SEVEN_PAIRS) return sevenPairs() ? 8 : 0;
    if (context & WINRULE_KNITTED) return knitted() ? 8 : 0;
    if (context & WINRULE_HONOUR_KINDS) return honourKinds() ? 8 : 0;
    if (context & WINRULE_ALL_HONOURS) return allHonours() ? 8 : 0;
    if (context & WINRULE_TWO_FIVE_EIGHT) return twoFiveEight() ? 8 : 0;
    // Special forms come before the regular split, so a hand that fits both is reported as the
    // special form. The order also ranks the forms among themselves.
    if (sevenPairs() || knitted() || honourKinds() || allHonours() || twoFiveEight()) return 8;
    // A form that failed can only have left units behind (AddRawUnit is all
    // they write), so a detail without units is still clear.
    if (out.unitCount != 0) ClearWinDetail(out);
    return SplitHand(h, held, pools, flags, out, false) ? 8 : 0;
}

namespace {
// Tests the hand as if one more tile of shape extra were in it, without changing the counts. Kinds
// are visited through held alone, so held must include the bit of extra or a tile of a new kind
// goes uncounted. Six pairs and a single 15 with extra 15 give counts of 2 and a total of 14.
template <class Counts>
bool SevenPairsWithTile(const Counts& h, TileShape extra, uint64_t held) {
    held &= ~uint64_t{1};
    // More than seven kinds held twice or four times make more than fourteen
    // tiles: the total refuses them without counting the kinds first.
    int total = 0;
    for (uint64_t rest = held; rest != 0; rest &= rest - 1) {
        const TileShape s = std::countr_zero(rest);
        const int32_t c = h[s] + (s == extra);
        if (c != 2 && c != 4) return false;
        total += c;
    }
    return total == 12 || total == 14;
}
}  // namespace

bool IsSevenPairsWithTile(const ShapeHistogram& h, TileShape extra, uint64_t held) {
    return SevenPairsWithTile(h, extra, held);
}

bool IsSevenPairsWithTile(const HandCounts& counts, TileShape extra, uint64_t held) {
    return SevenPairsWithTile(counts, extra, held);
}

namespace {
// The forms a rule word or a context may ask for beyond seven pairs and the
// regular split; the lean test leaves them to the full check.
constexpr uint32_t OTHER_FORMS = WINRULE_KNITTED | WINRULE_HONOUR_KINDS | WINRULE_ALL_HONOURS | WINRULE_TWO_FIVE_EIGHT;

// The lean test handles hands without jokers, under the standard flower test, where the question
// is the regular split or seven pairs. A new special form has to join OTHER_FORMS, or the lean
// test would answer without looking at it.
bool LeanTestApplies(uint32_t flags, uint32_t winRules, uint32_t context) {
    return !(flags & TILESET_JOKERS) && !(winRules & OTHER_FORMS) && !(context & (OTHER_FORMS | WINRULE_SEVEN_PAIRS)) &&
           GetTileCallbacks().flower == IsFlowerShape;
}

// The full check with its detail, kept out of the lean test's path so that
// the test needs no room for the detail and no registers saved for it.
__attribute__((noinline)) int FullCheckWins(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2,
                                            uint32_t flags, uint32_t winRules, uint32_t context) {
    WinDetail detail;
    return CheckWinForm(histogram, tile, joker1, joker2, flags, winRules, detail, context);
}
}  // namespace

int IsWinningTile(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                  uint32_t winRules, uint32_t context) {
    if (LeanTestApplies(flags, winRules, context)) {
        // The same two refusals open CheckWinForm. The lean path can answer without going there,
        // so both places must change together.
        if ((flags & TILESET_NO_DISCARD_WIN) && (context & WIN_ON_DISCARD)) return 0;
        if ((flags & TILESET_NO_KONG_ROB_WIN) && (context & WIN_ROBBING_KONG)) return 0;
        const WinFormAnswers forms = ReadWinForms(histogram, WinningTileSlot(tile, flags), flags);
        if (forms.flower) return 0;
        // Seven pairs count only when the rules allow them, whereas a regular split is enough by
        // itself.
        if (forms.split == 1 || ((winRules & WINRULE_SEVEN_PAIRS) && forms.sevenPairs)) return 8;
        // 0 is a definite no for the split. Any other value left at this point means that it is
        // undecided, and the full check below settles it.
        if (forms.split == 0) return 0;
    }
    return FullCheckWins(histogram, tile, joker1, joker2, flags, winRules, context);
}

namespace {
int TryWithJokersKept(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                      uint32_t winRules, WinDetail& out, uint32_t context) {
    ShapeHistogram copy = histogram;
    TileShape shape = 0;
    int32_t pool2 = 0;
    // With the flag 1 the jokers are to stay in the histogram as ordinary tiles, which is why both
    // pools are passed on as 0.
    PrepareJokerPools(copy, tile, joker1, joker2, &shape, flags, 1, &pool2);
    return CheckWinForms(copy, 0, 0, joker1, joker2, shape, flags, winRules, out, context);
}

int TryWithJokersPooled(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                        uint32_t winRules, WinDetail& out, uint32_t context) {
    // The preparation works on a copy because the caller may try the hand again with the jokers
    // read the other way.
    ShapeHistogram copy = histogram;
    TileShape shape = 0;
    int32_t pool2 = 0;
    const int32_t pool1 = PrepareJokerPools(copy, tile, joker1, joker2, &shape, flags, 0, &pool2);
    return CheckWinForms(copy, pool1, pool2, joker1, joker2, shape, flags, winRules, out, context);
}
}  // namespace

// Goes straight to the reading with jokers as their own faces. The discard and kong-robbing
// refusals of CheckWinForm are not tested on this path.
int CheckWinKeepingJokers(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                          uint32_t winRules, WinDetail& out, uint32_t context) {
    return TryWithJokersKept(histogram, tile, joker1, joker2, flags, winRules, out, context);
}

int CheckWinForm(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                 uint32_t winRules, WinDetail& out, uint32_t context) {
    if ((flags & TILESET_NO_DISCARD_WIN) && (context & WIN_ON_DISCARD)) return 0;
    if ((flags & TILESET_NO_KONG_ROB_WIN) && (context & WIN_ROBBING_KONG)) return 0;
    // Without the joker bit the joker ids are replaced by TILE_NONE, so whatever the caller passed
    // has no influence.
    if (!(flags & TILESET_JOKERS))
        return TryWithJokersPooled(histogram, tile, TILE_NONE, TILE_NONE, flags, winRules, out, context);
    const bool tileIsJoker = IsJokerTile(tile, joker1, joker2, flags);
    const bool natural = flags & TILESET_JOKER_NATURAL;
    const bool taken = context & (WIN_ON_DISCARD | WIN_ROBBING_KONG);
    if (!tileIsJoker) {
        // Must start at 0, because CountJokersInHistogram adds to it.
        int32_t extra = 0;
        const int held = CountJokersInHistogram(histogram, joker1, joker2, flags, &extra) + extra;
        // Reading jokers as their own faces is worth a try only if the hand holds some. It comes
        // first, so a win without wild jokers is the one reported. The two readings are not mixed:
        // the jokers stay in the hand together or are pooled together.
        if (natural && held > 0 &&
            TryWithJokersKept(histogram, tile, joker1, joker2, flags, winRules, out, context))
            return 8;
        return TryWithJokersPooled(histogram, tile, joker1, joker2, flags, winRules, out, context);
    }
    if (natural && TryWithJokersKept(histogram, tile, joker1, joker2, flags, winRules, out, context)) return 8;
    // A joker taken from another player counts as its own face, which was tried just above, so the
    // pooled reading is left to self-drawn tiles.
    if (taken) return 0;
    return TryWithJokersPooled(histogram, tile, joker1, joker2, flags, winRules, out, context);
}

int CheckPairWait(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                  uint32_t winRules, WinDetail& out, uint32_t context) {
    // The hand must win as a whole before the pair is looked at. TryWait then clears this detail
    // and writes its own, with the pair as the last unit.
    if (!CheckWinForm(histogram, tile, joker1, joker2, flags, winRules, out, context)) return 0;
    const WaitRule rule{WAIT_PAIR, UNIT_PAIR, 1, 0x1000000, true};
    return RunWait(histogram, tile, joker1, joker2, flags, context, false,
                   [&](const WaitHand& w, TileShape s, bool jokers) {
                       WaitRule r = rule;
                       // One joker may replace the tile's partner, but not when the winning tile
                       // is itself a joker.
                       r.maxJokers = jokers ? 1 : 0;
                       return TryWait(w, r, {s, s}, 1, joker1, joker2, flags, context, out);
                   });
}

// A stricter pair wait: after the ordinary one has passed, the hand must also split with a joker
// as the partner, even if a natural partner is there. The second attempt clears the detail, so
// WAIT_PAIR does not stay beside WAIT_PAIR_WITH_JOKER.
int CheckPairWithJoker(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                       uint32_t winRules, WinDetail& out, uint32_t context) {
    if (!CheckPairWait(histogram, tile, joker1, joker2, flags, winRules, out, context)) return 0;
    if (!(flags & TILESET_JOKERS) || !(context & WIN_SELF_DRAWN)) return 0;
    const WaitHand w = PrepareWaitHand(histogram, joker1, joker2, flags);
    const WaitRule rule{WAIT_PAIR_WITH_JOKER, UNIT_PAIR, 1, 0, true};
    return TryWait(w, rule, {GetTileShape(tile, flags), JOKER}, 0, joker1, joker2, flags, context, out) ? 8 : 0;
}

int CheckPungWait(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                  uint32_t, WinDetail& out, uint32_t context) {
    return RunWait(histogram, tile, joker1, joker2, flags, context, false,
                   [&](const WaitHand& w, TileShape s, bool jokers) {
                       // Two tiles are missing beside the winning one, and jokers may supply both.
                       const WaitRule rule{WAIT_PUNG, UNIT_PUNG, jokers ? 2 : 0, 0x2000000, false};
                       return TryWait(w, rule, {s, s, s}, 2, joker1, joker2, flags, context, out);
                   });
}

int CheckClosedWait(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                    uint32_t, WinDetail& out, uint32_t context) {
    return RunWait(histogram, tile, joker1, joker2, flags, context, true,
                   [&](const WaitHand& w, TileShape s, bool jokers) {
                       const int face = s % 10;
                       // The winning tile is the middle of the run, so faces 1 and 9 are out: tile
                       // 15 needs 14 and 16.
                       if (!IsPlainSuitShape(s, flags) || face < 2 || face > 8) return false;
                       const WaitRule rule{WAIT_CLOSED, UNIT_RUN, jokers ? 1 : 0, 0x4000000, false};
                       return TryWait(w, rule, {s - 1, s, s + 1}, 1, joker1, joker2, flags, context, out);
                   });
}

int CheckEdgeWait(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                  uint32_t, WinDetail& out, uint32_t context) {
    // A joker never completes an edge wait.
    return RunWait(histogram, tile, joker1, joker2, flags, context, true,
                   [&](const WaitHand& w, TileShape s, bool) {
                       if (!IsPlainSuitShape(s, flags)) return false;
                       const WaitRule rule{WAIT_EDGE, UNIT_RUN, 0, 0x8000000, false};
                       // Face 3 closes 1-2 and face 7 closes 8-9. Both are left out of
                       // CheckOpenWait, which keeps the two waits apart.
                       if (s % 10 == 3) return TryWait(w, rule, {s - 2, s - 1, s}, 2, joker1, joker2, flags, context, out);
                       if (s % 10 == 7) return TryWait(w, rule, {s, s + 1, s + 2}, 0, joker1, joker2, flags, context, out);
                       return false;
                   });
}

int CheckOpenWait(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                  uint32_t, WinDetail& out, uint32_t context) {
    return RunWait(histogram, tile, joker1, joker2, flags, context, true,
                   [&](const WaitHand& w, TileShape s, bool jokers) {
                       const auto& cb = GetTileCallbacks();
                       if (ShapeSlot(s) <= 0 || cb.flower(s, joker1, joker2, flags)) return false;
                       const WaitRule rule{WAIT_OPEN, UNIT_RUN, jokers ? 1 : 0, 0, false};
                       if (s < 30) {
                           const int face = s % 10;
                           // Tile 15 tries 13-14-15 first and 15-16-17 next. Faces 3 and below
                           // cannot be the top of the run here, and faces 7 and above cannot be
                           // the bottom.
                           if (face > 3 && TryWait(w, rule, {s - 2, s - 1, s}, 2, joker1, joker2, flags, context, out))
                               return true;
                           return face < 7 && TryWait(w, rule, {s, s + 1, s + 2}, 0, joker1, joker2, flags, context, out);
                       }
                       if (!cb.honour(s, joker1, joker2, flags) || !(flags & TILESET_HONOUR_RUNS)) return false;
                       const bool wind = IsWindShape(s);
                       const TileShape first = wind ? 31 : 35;
                       const TileShape last = wind ? 34 : 37;
                       // Goes through the pairs of other honours in the same group. Wind 32 tries
                       // 31 with 33, 31 with 34 and 33 with 34; a dragon has a single pair. No run
                       // mixes winds and dragons.
                       for (TileShape a = first; a <= last; ++a)
                           for (TileShape b = a + 1; b <= last; ++b)
                               if (a != s && b != s &&
                                   TryWait(w, rule, {s, a, b}, 0, joker1, joker2, flags, context, out))
                                   return true;
                       return false;
                   });
}

int CheckSevenPairsForm(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                        uint32_t winRules, WinDetail& out, uint32_t context) {
    return SpecialForm(histogram, tile, joker1, joker2, flags, winRules, out, context, WINRULE_SEVEN_PAIRS);
}

int CheckKnittedForm(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                     uint32_t winRules, WinDetail& out, uint32_t context) {
    return SpecialForm(histogram, tile, joker1, joker2, flags, winRules, out, context, WINRULE_KNITTED);
}

int CheckHonourKindsForm(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                         uint32_t winRules, WinDetail& out, uint32_t context) {
    return SpecialForm(histogram, tile, joker1, joker2, flags, winRules, out, context, WINRULE_HONOUR_KINDS);
}

int CheckAllHonoursForm(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                        uint32_t winRules, WinDetail& out, uint32_t context, uint32_t restriction) {
    // A restriction of 0 lets the form through; otherwise bit 0x1 has to be set for this form.
    if (restriction != 0 && !(restriction & 0x1)) return 0;
    return SpecialForm(histogram, tile, joker1, joker2, flags, winRules, out, context, WINRULE_ALL_HONOURS);
}

int CheckTwoFiveEightForm(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
                          uint32_t winRules, WinDetail& out, uint32_t context, uint32_t restriction) {
    // Works like the test in CheckAllHonoursForm, but with bit 0x2.
    if (restriction != 0 && !(restriction & 0x2)) return 0;
    return SpecialForm(histogram, tile, joker1, joker2, flags, winRules, out, context, WINRULE_TWO_FIVE_EIGHT);
}

int CanWin(const ShapeHistogram& histogram, TileId tile, TileId joker1, TileId joker2, uint32_t flags,
           uint32_t winRules, WinDetail& out, uint32_t context, uint32_t restriction) {
    using Check = int (*)(const ShapeHistogram&, TileId, TileId, TileId, uint32_t, uint32_t, WinDetail&, uint32_t);
    // The first check that succeeds decides the detail, so the order matters. CheckPairWithJoker
    // has to stand before CheckPairWait: it needs that wait to pass too and would otherwise never
    // be reached on a hand that meets it.
    static constexpr Check checks[] = {CheckPairWithJoker, CheckPairWait,       CheckPungWait,
                                       CheckClosedWait,    CheckEdgeWait,       CheckOpenWait,
                                       CheckSevenPairsForm, CheckKnittedForm,   CheckHonourKindsForm};
    for (Check check : checks)
        if (check(histogram, tile, joker1, joker2, flags, winRules, out, context)) return 8;
    // These two take the extra restriction argument, so they do not fit the table's signature and
    // are called separately.
    if (CheckAllHonoursForm(histogram, tile, joker1, joker2, flags, winRules, out, context, restriction)) return 8;
    if (CheckTwoFiveEightForm(histogram, tile, joker1, joker2, flags, winRules, out, context, restriction)) return 8;
    // A failed check can leave parts of a split in out, for example when CheckPairWait finds a
    // winning hand but no pair wait, so a refusal hands back a clear detail.
    ClearWinDetail(out);
    return 0;
}

}  // namespace rules
