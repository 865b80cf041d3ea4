#include "rules/SplitTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rules {

namespace {

constexpr int FACES = 9;
constexpr int MAX_TILES = 14;
constexpr int MAX_KIND_COUNT = 4;
constexpr int FIRST_HONOUR = 30;

// A suit's counts, three bits a face (face 1 lowest): the table's key.
using SuitKey = uint32_t;
int CountAt(SuitKey key, int face) { return static_cast<int>(key >> (3 * (face - 1)) & 7); }
SuitKey KeyWith(SuitKey key, int face, int count) { return key + (static_cast<SuitKey>(count) << (3 * (face - 1))); }

// What a suit pattern allows.
constexpr uint32_t SPLITS_WITHOUT_PAIR = 0x1;  // into fours, pungs and chows
constexpr uint32_t SPLITS_WITH_PAIR = 0x2;     // into those and one pair
constexpr uint32_t FIRST_SPLIT_HAS_PAIR = 0x4;  // the search, a pair allowed, finds a split with the pair first
constexpr uint32_t PUNG_CHOW_WITHOUT_PAIR = 0x8;  // into pungs and chows only
constexpr uint32_t PUNG_CHOW_WITH_PAIR = 0x10;    // into pungs and chows and one pair

// A split's units, six bits each from the lowest: the kind's index (bits 4-5)
// and the first face (bits 0-3, never 0, so a zero field ends the list).
using PackedUnits = uint32_t;
constexpr int UNIT_BITS = 6;
constexpr int32_t kPackedKinds[4] = {UNIT_FOUR, UNIT_PUNG, UNIT_PAIR, UNIT_RUN};

int TilesOf(SuitKey key) {
    int total = 0;
    for (int face = 1; face <= FACES; ++face) total += CountAt(key, face);
    return total;
}

PackedUnits Pack(const WinDetail& split) {
    PackedUnits packed = 0;
    for (int i = 0; i < split.unitCount; ++i) {
        int kindIndex = 0;
        while (kPackedKinds[kindIndex] != split.units[i].kind) ++kindIndex;
        packed |= static_cast<PackedUnits>(kindIndex << 4 | split.units[i].places[0]) << (UNIT_BITS * i);
    }
    return packed;
}

// An open-addressed hash table: the slots (key and allows) apart from the
// splits, so that the hands that do not split, the common case, read 256 KB.
// The patterns hold each kind at most maxKindCount times; the splits are
// found only when asked for.
class SuitTable {
public:
    SuitTable(int maxKindCount, int capacityBits, bool withSplits)
        : maxKindCount_(maxKindCount),
          capacityBits_(capacityBits),
          capacity_(1u << capacityBits),
          slots_(capacity_, 0),
          splits_(withSplits ? capacity_ : 0) {
        AddUnitsFrom(0, 0, 0, false);
        AddPairs();
        if (withSplits)
            for (uint32_t i = 0; i < capacity_; ++i)
                if (slots_[i] != 0) FindFirstSplits(i);
    }

    // The slot of the pattern, its allows bits into allows; -1 when the
    // pattern does not split at all.
    int Find(SuitKey key, uint32_t& allows) const {
        for (uint32_t i = Hash(key);; i = (i + 1) & (capacity_ - 1)) {
            const uint32_t slot = slots_[i];
            if ((slot & KEY_MASK) == key) {
                allows = slot >> KEY_BITS;
                return static_cast<int>(i);
            }
            if (slot == 0) return -1;
        }
    }
    PackedUnits WithoutPair(int slot) const { return static_cast<PackedUnits>(splits_[slot]); }
    PackedUnits First(int slot) const { return static_cast<PackedUnits>(splits_[slot] >> 32); }

private:
    static constexpr int KEY_BITS = 3 * FACES;
    static constexpr uint32_t KEY_MASK = (1u << KEY_BITS) - 1;

    uint32_t Hash(SuitKey key) const { return (key * 0x9E3779B1u) >> (32 - capacityBits_); }

    // The slot of a key, taken when the key is new (slot 0: free; the empty
    // suit is never stored).
    uint32_t& Slot(SuitKey key) {
        uint32_t i = Hash(key);
        while (slots_[i] != 0 && (slots_[i] & KEY_MASK) != key) i = (i + 1) & (capacity_ - 1);
        slots_[i] |= key;
        return slots_[i];
    }
    void Allow(SuitKey key, uint32_t allows) { Slot(key) |= allows << KEY_BITS; }

    // Every pattern that fours, pungs and chows make: unit u of the list
    // (a four, a pung, a chow at each face in turn) and those after it.
    void AddUnitsFrom(SuitKey counts, int tiles, int from, bool withFour) {
        if (counts != 0) Allow(counts, SPLITS_WITHOUT_PAIR | (withFour ? 0 : PUNG_CHOW_WITHOUT_PAIR));
        for (int u = from; u < 3 * FACES; ++u) {
            const int face = 1 + u / 3;
            const int shape = u % 3;  // 0 four, 1 pung, 2 chow
            if (shape == 2) {
                if (face > 7 || tiles + 3 > MAX_TILES) continue;
                if (CountAt(counts, face) == maxKindCount_ || CountAt(counts, face + 1) == maxKindCount_ ||
                    CountAt(counts, face + 2) == maxKindCount_)
                    continue;
                AddUnitsFrom(KeyWith(KeyWith(KeyWith(counts, face, 1), face + 1, 1), face + 2, 1), tiles + 3, u,
                             withFour);
            } else {
                const int size = shape == 0 ? 4 : 3;
                if (tiles + size > MAX_TILES || CountAt(counts, face) + size > maxKindCount_) continue;
                AddUnitsFrom(KeyWith(counts, face, size), tiles + size, u, withFour || shape == 0);
            }
        }
    }

    // Each pattern without a pair (and the empty suit) with a pair added.
    void AddPairs() {
        std::vector<uint32_t> withoutPair = {(SPLITS_WITHOUT_PAIR | PUNG_CHOW_WITHOUT_PAIR) << KEY_BITS};
        for (uint32_t slot : slots_)
            if ((slot >> KEY_BITS) & SPLITS_WITHOUT_PAIR) withoutPair.push_back(slot);
        for (uint32_t slot : withoutPair) {
            const SuitKey key = slot & KEY_MASK;
            if (TilesOf(key) + 2 > MAX_TILES) continue;
            const uint32_t pungChow = (slot >> KEY_BITS) & PUNG_CHOW_WITHOUT_PAIR ? PUNG_CHOW_WITH_PAIR : 0;
            for (int face = 1; face <= FACES; ++face)
                if (CountAt(key, face) + 2 <= maxKindCount_) Allow(KeyWith(key, face, 2), SPLITS_WITH_PAIR | pungChow);
        }
    }

    // The splits the search finds first, taken from the search itself.
    void FindFirstSplits(uint32_t i) {
        ShapeHistogram suit{};
        for (int face = 1; face <= FACES; ++face) suit[face] = CountAt(slots_[i] & KEY_MASK, face);
        WinDetail split;
        PackedUnits withoutPair = 0;
        if ((slots_[i] >> KEY_BITS) & SPLITS_WITHOUT_PAIR) {
            ShapeHistogram work = suit;
            ClearWinDetail(split);
            SplitHistogram(work, 0, 0, 0, 0, 0, 0, 0, split, 1);
            withoutPair = Pack(split);
        }
        ShapeHistogram work = suit;
        ClearWinDetail(split);
        SplitHistogram(work, 0, 0, 0, 0, 0, 0, 0, split, 0);
        splits_[i] = withoutPair | uint64_t{Pack(split)} << 32;
        for (int k = 0; k < split.unitCount; ++k)
            if (split.units[k].kind == UNIT_PAIR) slots_[i] |= FIRST_SPLIT_HAS_PAIR << KEY_BITS;
    }

    const int maxKindCount_;
    const int capacityBits_;
    const uint32_t capacity_;
    std::vector<uint32_t> slots_;  // key, allows << KEY_BITS
    std::vector<uint64_t> splits_;  // withoutPair, first << 32
};

// About 35,500 patterns of at most fourteen tiles: the table stays half full.
const SuitTable& Table() {
    static const SuitTable table(MAX_KIND_COUNT, 16, true);
    return table;
}

constexpr int MAX_OVERFULL_COUNT = 7;  // what three bits a face hold

// The allows of the patterns that hold a kind up to seven times (about
// 70,000 with the others; 512 KB, built when first asked for). No real wall
// deals five of a kind, but the checks take any histogram and a yes-or-no
// test must still answer it quickly.
const SuitTable& OverfullTable() {
    static const SuitTable table(MAX_OVERFULL_COUNT, 17, false);
    return table;
}

// A hand in four groups (three suits, then the honours and every other shape
// from 30 up, which split only into fours, pungs and pairs of one kind).
struct HandGroups {
    uint32_t allows[4] = {};
    int slots[3] = {-1, -1, -1};  // the suits' table slots (-1: empty suit)
    uint64_t honours = 0;  // bit s: shape s (30 up) held
};

constexpr uint32_t EMPTY_GROUP = SPLITS_WITHOUT_PAIR | PUNG_CHOW_WITHOUT_PAIR;

// A suit's counts read at once: its table key (three bits a face), its
// number of tiles and whether a count lies outside 0 to 4 (the key is then
// meaningless). extra: a face (1 to 9) counted once more, 0 for none.
struct SuitCounts {
    SuitKey key = 0;
    int tiles = 0;
    bool outOfRange = false;
};

#if defined(__SSE2__)
SuitCounts ReadSuit(const int32_t* faces, int extra) {
    auto load = [&](int f) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(faces + f)); };
    // Faces 1 to 8 as sixteen-bit words (saturating, so a sign is kept).
    const __m128i words = _mm_packs_epi32(load(0), load(4));
    const __m128i outside = _mm_or_si128(_mm_cmpgt_epi16(words, _mm_set1_epi16(MAX_KIND_COUNT)),
                                         _mm_cmplt_epi16(words, _mm_setzero_si128()));
    // Each pair of faces weighed into one word: faces 1-4 and 5-8 give the low
    // and high twelve bits of the key.
    const __m128i weighed = _mm_madd_epi16(words, _mm_setr_epi16(1, 8, 64, 512, 1, 8, 64, 512));
    const __m128i pairs = _mm_add_epi32(weighed, _mm_shuffle_epi32(weighed, _MM_SHUFFLE(2, 3, 0, 1)));
    const __m128i summed = _mm_madd_epi16(words, _mm_set1_epi16(1));
    const __m128i tiles = _mm_add_epi32(summed, _mm_shuffle_epi32(summed, _MM_SHUFFLE(1, 0, 3, 2)));
    const int32_t ninth = faces[8];
    SuitCounts suit;
    suit.key = static_cast<SuitKey>(_mm_cvtsi128_si32(pairs)) |
               static_cast<SuitKey>(_mm_cvtsi128_si32(_mm_srli_si128(pairs, 8))) << 12 |
               static_cast<SuitKey>(ninth & 7) << 24;
    suit.tiles = _mm_cvtsi128_si32(tiles) + _mm_cvtsi128_si32(_mm_srli_si128(tiles, 4)) + ninth;
    suit.outOfRange = _mm_movemask_epi8(outside) != 0 || ninth < 0 || ninth > MAX_KIND_COUNT;
    if (extra != 0) {
        const int32_t count = faces[extra - 1] + 1;
        suit.key += SuitKey{1} << (3 * (extra - 1));
        ++suit.tiles;
        suit.outOfRange |= count > MAX_KIND_COUNT;
    }
    return suit;
}
#else
SuitCounts ReadSuit(const int32_t* faces, int extra) {
    SuitCounts suit;
    for (int face = 1; face <= FACES; ++face) {
        const int32_t count = faces[face - 1] + (face == extra);
        suit.tiles += count;
        suit.outOfRange |= count < 0 || count > MAX_KIND_COUNT;
        suit.key |= static_cast<SuitKey>(count & 7) << (3 * (face - 1));
    }
    return suit;
}
#endif

// The kinds from 30 up (honours, and any other shape there), which split only
// into fours, pungs and pairs of one kind: read at once for 30 to 37.
struct HonourCounts {
    int tiles = 0;
    int pairs = 0;         // kinds held twice (more than one may be given as 2)
    bool single = false;   // a kind held once: no split
    bool four = false;     // a kind held four times
    bool outOfRange = false;
};

void CountHonour(int32_t count, HonourCounts& honours) {
    honours.tiles += count;
    honours.outOfRange |= count > MAX_KIND_COUNT;
    honours.single |= count == 1;
    honours.pairs += count == 2;
    honours.four |= count == 4;
}

constexpr int VECTOR_HONOURS = 8;  // shapes 30 to 37

HonourCounts ReadHonours(const ShapeHistogram& hand, TileShape extra, uint64_t held) {
    HonourCounts honours;
    uint64_t rest = held >> FIRST_HONOUR << FIRST_HONOUR;
#if defined(__SSE2__)
    const __m128i lanes = _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
    auto load = [&](int s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&hand[s])); };
    __m128i words = _mm_packs_epi32(load(FIRST_HONOUR), load(FIRST_HONOUR + 4));
    // The extra tile, then only the kinds held (an unheld slot counts nothing).
    const int extraLane = extra - FIRST_HONOUR;
    if (extraLane >= 0 && extraLane < VECTOR_HONOURS)
        words = _mm_add_epi16(words, _mm_and_si128(_mm_cmpeq_epi16(lanes, _mm_set1_epi16(int16_t(1 << extraLane))),
                                                   _mm_set1_epi16(1)));
    const __m128i heldLanes = _mm_set1_epi16(static_cast<int16_t>(rest >> FIRST_HONOUR & 0xFF));
    words = _mm_and_si128(words, _mm_cmpeq_epi16(_mm_and_si128(heldLanes, lanes), lanes));
    auto lanesEqual = [&](int count) { return _mm_movemask_epi8(_mm_cmpeq_epi16(words, _mm_set1_epi16(int16_t(count)))); };
    const __m128i summed = _mm_madd_epi16(words, _mm_set1_epi16(1));
    const __m128i halves = _mm_add_epi32(summed, _mm_shuffle_epi32(summed, _MM_SHUFFLE(1, 0, 3, 2)));
    honours.tiles = _mm_cvtsi128_si32(halves) + _mm_cvtsi128_si32(_mm_srli_si128(halves, 4));
    honours.outOfRange = _mm_movemask_epi8(_mm_cmpgt_epi16(words, _mm_set1_epi16(MAX_KIND_COUNT))) != 0;
    honours.single = lanesEqual(1) != 0;
    // Whether no, one or more kinds are pairs is all a split asks.
    const int pairLanes = lanesEqual(2) & 0x5555;
    honours.pairs = pairLanes == 0 ? 0 : (pairLanes & (pairLanes - 1)) == 0 ? 1 : 2;
    honours.four = lanesEqual(4) != 0;
    rest >>= FIRST_HONOUR + VECTOR_HONOURS;
    rest <<= FIRST_HONOUR + VECTOR_HONOURS;
#endif
    for (; rest != 0; rest &= rest - 1) {
        const int s = std::countr_zero(rest);
        CountHonour(hand[s] + (s == extra), honours);
    }
    return honours;
}

// The allows of a group of parts split apart (the honour kinds): every part
// without a pair, or one part with it and the others without.
uint32_t CombineAllows(uint32_t group, uint32_t part) {
    auto combine = [&](uint32_t without, uint32_t with) {
        const bool groupWithout = group & without;
        const bool partWithout = part & without;
        return (groupWithout && partWithout ? without : 0) |
               (((group & with) && partWithout) || (groupWithout && (part & with)) ? with : 0);
    };
    return combine(SPLITS_WITHOUT_PAIR, SPLITS_WITH_PAIR) | combine(PUNG_CHOW_WITHOUT_PAIR, PUNG_CHOW_WITH_PAIR);
}

// The groups of a hand the fast reading refused for a count outside 0 to 4,
// read one kind at a time: kinds held five to seven times are answered from
// the overfull table, anything else is not covered. The suits' table slots
// stay unset: only the yes-or-no answers come this way.
bool ReadOverfullGroups(const ShapeHistogram& hand, TileShape extra, uint64_t held, HandGroups& groups) {
    auto countOf = [&](TileShape s) { return hand[s] + (s == extra); };
    int tiles = 0;
    for (int suit = 0; suit < 3; ++suit) {
        groups.allows[suit] = EMPTY_GROUP;
        if ((held >> (10 * suit) & 0x3FE) == 0) continue;
        SuitKey key = 0;
        for (int face = 1; face <= FACES; ++face) {
            const int32_t count = countOf(10 * suit + face);
            if (count < 0 || count > MAX_OVERFULL_COUNT) return false;
            tiles += count;
            key = KeyWith(key, face, count);
        }
        uint32_t allows = 0;  // a pattern the table lacks splits in no way
        if (key != 0) OverfullTable().Find(key, allows);
        groups.allows[suit] = key == 0 ? EMPTY_GROUP : allows;
    }
    uint32_t honours = EMPTY_GROUP;
    for (uint64_t rest = held >> FIRST_HONOUR << FIRST_HONOUR; rest != 0; rest &= rest - 1) {
        const int32_t count = countOf(std::countr_zero(rest));
        if (count < 0 || count > MAX_OVERFULL_COUNT) return false;
        tiles += count;
        // A kind alone is a pattern of face 1: no chow can take it.
        uint32_t allows = 0;
        OverfullTable().Find(static_cast<SuitKey>(count), allows);
        honours = CombineAllows(honours, allows);
    }
    groups.allows[3] = honours;
    groups.honours = held >> FIRST_HONOUR << FIRST_HONOUR;
    return tiles <= MAX_TILES;
}

// False when the table does not cover the hand. extra: the shape of one more
// tile counted with the hand (0: none), so that a hand and a winning tile are
// read without a copy. beyondFour: kinds held five to seven times are
// answered too (from the overfull table), for the yes-or-no answers only.
bool ReadGroups(const ShapeHistogram& hand, TileShape extra, uint64_t held, uint32_t flags, HandGroups& groups,
                bool beyondFour = false) {
    if (flags & TILESET_HONOUR_RUNS) return false;
    held &= ~uint64_t{1};
    // Shapes 10 and 20 are no face of a suit; the search alone knows them.
    if (held & (uint64_t{1} << 10 | uint64_t{1} << 20)) return false;
    SuitKey keys[3] = {0, 0, 0};
    int tiles = 0;
    bool overfull = false;
    for (int suit = 0; suit < 3; ++suit) {
        const int base = 10 * suit;
        if ((held >> base & 0x3FE) == 0) continue;
        const int extraFace = extra > base && extra < base + 10 ? extra - base : 0;
        const SuitCounts counts = ReadSuit(&hand[base + 1], extraFace);
        keys[suit] = counts.key;
        tiles += counts.tiles;
        overfull |= counts.outOfRange;
    }
    const HonourCounts honours = ReadHonours(hand, extra, held);
    tiles += honours.tiles;
    overfull |= honours.outOfRange;
    if (overfull) return beyondFour && ReadOverfullGroups(hand, extra, held, groups);
    if (tiles > MAX_TILES) return false;
    for (int suit = 0; suit < 3; ++suit) {
        if (keys[suit] == 0) {
            groups.allows[suit] = EMPTY_GROUP;
            continue;
        }
        groups.slots[suit] = Table().Find(keys[suit], groups.allows[suit]);
    }
    groups.honours = held >> FIRST_HONOUR << FIRST_HONOUR;
    if (!honours.single && honours.pairs <= 1) {
        const uint32_t fours = honours.four ? 0 : (honours.pairs ? PUNG_CHOW_WITH_PAIR : PUNG_CHOW_WITHOUT_PAIR);
        groups.allows[3] = (honours.pairs ? SPLITS_WITH_PAIR | FIRST_SPLIT_HAS_PAIR : SPLITS_WITHOUT_PAIR) | fours;
    }
    return true;
}

// Appends a unit as AddRawUnit does; the caller has made sure it fits.
void AppendUnit(WinDetail& out, int32_t kind, TileShape s) {
    WinUnit& unit = out.units[out.unitCount++];
    unit = WinUnit{kind, {s, kind == UNIT_RUN ? s + 1 : s, 0, 0}, {0, 0}};
    if (kind != UNIT_PAIR) unit.places[2] = kind == UNIT_RUN ? s + 2 : s;
    if (kind == UNIT_FOUR) unit.places[3] = s;
}

void AddPackedUnits(PackedUnits units, TileShape base, WinDetail& out) {
    for (; units != 0; units >>= UNIT_BITS)
        AppendUnit(out, kPackedKinds[units >> 4 & 3], base + static_cast<TileShape>(units & 0xF));
}

int PackedCount(PackedUnits units) {
    int n = 0;
    for (; units != 0; units >>= UNIT_BITS) ++n;
    return n;
}

// Whether the groups from g on split without a pair (rest[g][0]) and with at
// most one (rest[g][1]).
struct GroupRests {
    bool rest[5][2] = {};
    explicit GroupRests(const HandGroups& groups) {
        rest[4][0] = rest[4][1] = true;
        for (int g = 3; g >= 0; --g) {
            const bool without = groups.allows[g] & SPLITS_WITHOUT_PAIR;
            const bool with = groups.allows[g] & SPLITS_WITH_PAIR;
            rest[g][0] = without && rest[g + 1][0];
            rest[g][1] = (without && rest[g + 1][1]) || (with && rest[g + 1][0]);
        }
    }
};

constexpr int NO_GROUP = -1;
constexpr int SEVERAL_GROUPS = -2;

// The one group that cannot split without a pair (its allows lack the bit
// without): the group that must take the pair. NO_GROUP when every group can,
// SEVERAL_GROUPS when more than one cannot (no split). The groups were just
// written one word at a time: they are read the same way, as a wide read of
// them would wait for the writes to retire.
int PairGroup(const HandGroups& groups, uint32_t without) {
    int pairGroup = NO_GROUP;
    for (int g = 0; g < 4; ++g) {
        if (groups.allows[g] & without) continue;
        if (pairGroup != NO_GROUP) return SEVERAL_GROUPS;
        pairGroup = g;
    }
    return pairGroup;
}

}  // namespace

int SplitFromTable(const ShapeHistogram& hand, uint64_t held, bool pairTaken, uint32_t flags, WinDetail& out) {
    HandGroups groups;
    if (!ReadGroups(hand, 0, held, flags, groups)) return TABLE_NOT_COVERED;
    const GroupRests rests(groups);
    const auto& rest = rests.rest;
    if (!rest[0][pairTaken ? 0 : 1]) return 0;
    // The search goes through the groups in order and keeps, in each, the
    // first split after which the later groups can still split: its very
    // first one while the pair is free and the rest splits without, else its
    // first without a pair.
    PackedUnits chosen[3];
    int units = std::popcount(groups.honours);
    for (int suit = 0; suit < 3; ++suit) {
        const bool takeFirst = !pairTaken && rest[suit + 1][0];
        const int slot = groups.slots[suit];
        chosen[suit] = slot < 0 ? 0 : takeFirst ? Table().First(slot) : Table().WithoutPair(slot);
        if (takeFirst && (groups.allows[suit] & FIRST_SPLIT_HAS_PAIR)) pairTaken = true;
        units += PackedCount(chosen[suit]);
    }
    if (out.unitCount < 0 || out.unitCount + units > WIN_UNIT_SLOTS) return TABLE_NOT_COVERED;
    for (int suit = 0; suit < 3; ++suit) AddPackedUnits(chosen[suit], 10 * suit, out);
    for (uint64_t rest = groups.honours; rest != 0; rest &= rest - 1) {
        const TileShape s = std::countr_zero(rest);
        AppendUnit(out, hand[s] == 2 ? UNIT_PAIR : hand[s] == 3 ? UNIT_PUNG : UNIT_FOUR, s);
    }
    return 1;
}

int SplitsWithTile(const ShapeHistogram& hand, TileShape extra, uint64_t held, uint32_t flags) {
    HandGroups groups;
    if (!ReadGroups(hand, extra, held, flags, groups, true)) return TABLE_NOT_COVERED;
    // Every group splits without a pair, or all but one and that one with it.
    const int pairGroup = PairGroup(groups, SPLITS_WITHOUT_PAIR);
    if (pairGroup == SEVERAL_GROUPS) return 0;
    return pairGroup == NO_GROUP || (groups.allows[pairGroup] & SPLITS_WITH_PAIR) ? 1 : 0;
}

int HasPungChowPairSplit(const ShapeHistogram& hand, uint64_t held, uint32_t flags, TileShape extra) {
    HandGroups groups;
    if (!ReadGroups(hand, extra, held, flags, groups, true)) return TABLE_NOT_COVERED;
    // Exactly one group holds the pair; every other splits without one.
    const int pairGroup = PairGroup(groups, PUNG_CHOW_WITHOUT_PAIR);
    if (pairGroup == SEVERAL_GROUPS) return 0;
    if (pairGroup != NO_GROUP) return (groups.allows[pairGroup] & PUNG_CHOW_WITH_PAIR) ? 1 : 0;
    for (int g = 0; g < 4; ++g)
        if (groups.allows[g] & PUNG_CHOW_WITH_PAIR) return 1;
    return 0;
}

}  // namespace rules
