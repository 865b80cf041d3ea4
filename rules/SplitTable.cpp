#include "rules/SplitTable.h"

#include "rules/HandFunctions.h"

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
// The slots come in buckets of four (sixteen bytes, never across a cache
// line), looked through at once: a key is in the first bucket of its probe
// sequence that holds it or has a free slot, so a lookup reads one bucket
// nearly always and takes no branch per slot (a pattern that does not split,
// the common case of a tile that does not win, would otherwise walk a run of
// slots of unpredictable length). The patterns hold each kind at most
// maxKindCount times; the splits are found only when asked for.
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

    // The slot of the pattern (never the empty suit), its allows bits into
    // allows; -1 when the pattern does not split at all.
    int Find(SuitKey key, uint32_t& allows) const {
        for (uint32_t bucket = Bucket(key);; bucket = NextBucket(bucket)) {
            uint32_t hits = 0;
            uint32_t free = 0;
            CompareBucket(&slots_[bucket], key, hits, free);
            if (hits != 0) {
                const uint32_t i = bucket + std::countr_zero(hits);
                allows = slots_[i] >> KEY_BITS;
                return static_cast<int>(i);
            }
            if (free != 0) return -1;
        }
    }
    PackedUnits WithoutPair(int slot) const { return static_cast<PackedUnits>(splits_[slot]); }
    PackedUnits First(int slot) const { return static_cast<PackedUnits>(splits_[slot] >> 32); }

    // visit(key, allows) for every pattern held.
    template <class Visit>
    void ForEachPattern(Visit visit) const {
        for (uint32_t slot : slots_)
            if (slot != 0) visit(slot & KEY_MASK, slot >> KEY_BITS);
    }

private:
    static constexpr int KEY_BITS = 3 * FACES;
    static constexpr uint32_t KEY_MASK = (1u << KEY_BITS) - 1;
    static constexpr uint32_t BUCKET_SLOTS = 4;

    // Bit k of hits: slot k holds the key; of free: slot k is free.
    static void CompareBucket(const uint32_t* slots, SuitKey key, uint32_t& hits, uint32_t& free) {
#if defined(__SSE2__)
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(slots));
        const __m128i keys = _mm_and_si128(words, _mm_set1_epi32(KEY_MASK));
        hits = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(keys, _mm_set1_epi32(static_cast<int>(key)))));
        free = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(words, _mm_setzero_si128())));
#else
        for (uint32_t k = 0; k < BUCKET_SLOTS; ++k) {
            hits |= static_cast<uint32_t>((slots[k] & KEY_MASK) == key) << k;
            free |= static_cast<uint32_t>(slots[k] == 0) << k;
        }
#endif
    }

    // The first slot of the key's first bucket.
    uint32_t Bucket(SuitKey key) const { return (key * 0x9E3779B1u) >> (32 - capacityBits_) & ~(BUCKET_SLOTS - 1); }
    uint32_t NextBucket(uint32_t bucket) const { return (bucket + BUCKET_SLOTS) & (capacity_ - 1); }

    // The slot of a key, taken when the key is new: the first free slot of
    // the first bucket that has one (0: free; the empty suit is never stored).
    uint32_t& Slot(SuitKey key) {
        for (uint32_t bucket = Bucket(key);; bucket = NextBucket(bucket)) {
            for (uint32_t i = bucket; i < bucket + BUCKET_SLOTS; ++i) {
                if (slots_[i] != 0 && (slots_[i] & KEY_MASK) != key) continue;
                slots_[i] |= key;
                return slots_[i];
            }
        }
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
// Eight counts from p on as sixteen-bit words (saturating, so a sign is kept):
// the hand is read in place, in words or in bytes as its owner keeps it.
__m128i LoadEightCounts(const int32_t* p) {
    return _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4)));
}

__m128i LoadEightCounts(const int8_t* p) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm_srai_epi16(_mm_unpacklo_epi8(bytes, bytes), 8);
}

// The key of a suit from its faces 1 to 8 as words and its ninth face.
SuitKey KeyOfWords(__m128i words, int32_t ninth) {
    // Each pair of faces weighed into one word: faces 1-4 and 5-8 give the low
    // and high twelve bits of the key.
    const __m128i weighed = _mm_madd_epi16(words, _mm_setr_epi16(1, 8, 64, 512, 1, 8, 64, 512));
    const __m128i pairs = _mm_add_epi32(weighed, _mm_shuffle_epi32(weighed, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<SuitKey>(_mm_cvtsi128_si32(pairs)) |
           static_cast<SuitKey>(_mm_cvtsi128_si32(_mm_srli_si128(pairs, 8))) << 12 |
           static_cast<SuitKey>(ninth & 7) << 24;
}

template <class Count>
SuitCounts ReadSuit(const Count* faces, int extra) {
    // Faces 1 to 8.
    const __m128i words = LoadEightCounts(faces);
    const __m128i outside = _mm_or_si128(_mm_cmpgt_epi16(words, _mm_set1_epi16(MAX_KIND_COUNT)),
                                         _mm_cmplt_epi16(words, _mm_setzero_si128()));
    const __m128i summed = _mm_madd_epi16(words, _mm_set1_epi16(1));
    const __m128i tiles = _mm_add_epi32(summed, _mm_shuffle_epi32(summed, _MM_SHUFFLE(1, 0, 3, 2)));
    const int32_t ninth = faces[8];
    SuitCounts suit;
    suit.key = KeyOfWords(words, ninth);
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
template <class Count>
SuitCounts ReadSuit(const Count* faces, int extra) {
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

template <class Hand>
HonourCounts ReadHonours(const Hand& hand, TileShape extra, uint64_t held) {
    HonourCounts honours;
    uint64_t rest = held >> FIRST_HONOUR << FIRST_HONOUR;
#if defined(__SSE2__)
    const __m128i lanes = _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
    __m128i words = LoadEightCounts(&hand[FIRST_HONOUR]);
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
template <class Hand>
bool ReadOverfullGroups(const Hand& hand, TileShape extra, uint64_t held, HandGroups& groups) {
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
template <class Hand>
bool ReadGroups(const Hand& hand, TileShape extra, uint64_t held, uint32_t flags, HandGroups& groups,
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

// The yes-or-no answers of the groups, by one pass over them with no branch:
// whether the groups so far split without a pair (bits of the without
// allows), and with exactly one (a group with it after groups without, or a
// group without after groups with exactly one), both rules at once.
struct GroupAnswers {
    int split;         // every group without a pair, or all but one and that one with it
    int pungChowPair;  // pungs and chows, exactly one group with the pair
};
static_assert(SPLITS_WITH_PAIR == SPLITS_WITHOUT_PAIR << 1 && PUNG_CHOW_WITH_PAIR == PUNG_CHOW_WITHOUT_PAIR << 1);

GroupAnswers AnswersOf(const uint32_t (&allows)[4]) {
    uint32_t without = SPLITS_WITHOUT_PAIR | PUNG_CHOW_WITHOUT_PAIR;
    uint32_t onePair = 0;
    for (uint32_t a : allows) {
        onePair = (onePair & a) | (without & a >> 1);
        without &= a;
    }
    return {((without | onePair) & SPLITS_WITHOUT_PAIR) ? 1 : 0, (onePair & PUNG_CHOW_WITHOUT_PAIR) ? 1 : 0};
}

template <class Hand>
int SplitWithTile(const Hand& hand, TileShape extra, uint64_t held, uint32_t flags) {
    HandGroups groups;
    if (!ReadGroups(hand, extra, held, flags, groups, true)) return TABLE_NOT_COVERED;
    return AnswersOf(groups.allows).split;
}

template <class Hand>
int PungChowPairSplit(const Hand& hand, uint64_t held, uint32_t flags, TileShape extra) {
    HandGroups groups;
    if (!ReadGroups(hand, extra, held, flags, groups, true)) return TABLE_NOT_COVERED;
    return AnswersOf(groups.allows).pungChowPair;
}

constexpr int FIRST_FLOWER = 40;

// The answers read one at a time, each reader reading the hand again.
template <class Hand>
WinFormAnswers ReadWinFormsOneByOne(const Hand& hand, TileShape extra, uint32_t flags) {
    const uint64_t held = HeldShapesWithTile(hand, extra);
    WinFormAnswers answers;
    answers.flower = held >> FIRST_FLOWER != 0;
    answers.split = static_cast<int8_t>(SplitWithTile(hand, extra, held, flags));
    answers.pungChowPair = static_cast<int8_t>(PungChowPairSplit(hand, held, flags, extra));
    answers.sevenPairs = IsSevenPairsWithTile(hand, extra, held);
    return answers;
}

#if defined(__SSE2__)
// The allows of the patterns Table() holds (no kind more than four times),
// for the yes-or-no answers, in 128 KB instead of Table()'s 256 KB of key
// slots: those answers read an entry for nearly every hand offered, and the
// entries must stay in the second-level cache while cold hands stream past.
// A pattern's counts make a base-five number below 2^21; multiplied by an odd
// number (modulo 2^21) it gives another 21-bit number, one to one, whose high
// bits pick a bucket (one cache line of sixteen-bit slots) and whose low bits
// the slot keeps beside the allows: the bucket and those bits give back the
// pattern, so a slot whose low bits match is the pattern itself. A lookup
// reads its one bucket whole, with no branch; a pattern the table lacks
// reads a free slot (all zero: every pattern held allows something). The
// multiplier is chosen when the table is built so that no bucket overflows.
class CompactAllowsTable {
public:
    explicit CompactAllowsTable(const SuitTable& table) {
        std::vector<uint32_t> keys;
        std::vector<uint32_t> allows;
        table.ForEachPattern([&](SuitKey key, uint32_t patternAllows) {
            uint32_t fives = 0;
            for (int face = FACES; face >= 1; --face) fives = 5 * fives + static_cast<uint32_t>(CountAt(key, face));
            keys.push_back(fives);
            allows.push_back(patternAllows);
        });
        for (multiplier_ = FIRST_MULTIPLIER;; multiplier_ = (multiplier_ + MULTIPLIER_STEP) & KEY_MASK) {
            buckets_.assign(BUCKETS, Bucket{});
            std::vector<int> used(BUCKETS, 0);
            bool fits = true;
            for (size_t k = 0; k < keys.size() && fits; ++k) {
                const uint32_t spread = Spread(keys[k]);
                const uint32_t b = spread >> LOW_BITS;
                fits = used[b] < BUCKET_SLOTS - 1;
                if (fits)
                    buckets_[b].slots[used[b]++] = static_cast<uint16_t>((spread & LOW_MASK) | allows[k] << LOW_BITS);
            }
            if (fits) return;
        }
    }

    // The allows of the pattern of base-five key fives (0 for a pattern the
    // table lacks, and for the empty suit, which it never holds).
    inline __attribute__((always_inline)) uint32_t Allows(uint32_t fives) const {
        const uint32_t spread = Spread(fives);
        const Bucket& bucket = buckets_[spread >> LOW_BITS];
        const __m128i low = _mm_set1_epi16(static_cast<int16_t>(spread & LOW_MASK));
        auto matches = [&](int i) {
            const __m128i slots = _mm_load_si128(reinterpret_cast<const __m128i*>(&bucket.slots[8 * i]));
            return _mm_cmpeq_epi16(_mm_and_si128(slots, _mm_set1_epi16(LOW_MASK)), low);
        };
        const uint32_t hits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(matches(0), matches(1)))) |
                              static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(matches(2), matches(3)))) << 16;
        // The slots fill from the first, so the pattern comes before any free
        // slot; the last slot is always free.
        return bucket.slots[std::countr_zero(hits | 1u << (BUCKET_SLOTS - 1))] >> LOW_BITS;
    }

private:
    static constexpr int KEY_BITS = 21;  // 5^9 < 2^21
    static constexpr uint32_t KEY_MASK = (1u << KEY_BITS) - 1;
    static constexpr int LOW_BITS = 10;
    static constexpr uint32_t LOW_MASK = (1u << LOW_BITS) - 1;
    static constexpr uint32_t BUCKETS = 1u << (KEY_BITS - LOW_BITS);
    static constexpr int BUCKET_SLOTS = 32;
    static constexpr uint32_t FIRST_MULTIPLIER = 0x9E3779B1u & KEY_MASK;
    static constexpr uint32_t MULTIPLIER_STEP = 0x3C6EF372u & KEY_MASK;  // even: multipliers stay odd
    static_assert(LOW_BITS + 5 <= 16, "the low bits and the allows share a slot");

    struct alignas(64) Bucket {
        uint16_t slots[BUCKET_SLOTS] = {};
    };

    uint32_t Spread(uint32_t fives) const { return fives * multiplier_ & KEY_MASK; }

    uint32_t multiplier_ = FIRST_MULTIPLIER;
    std::vector<Bucket> buckets_;
};

const CompactAllowsTable& CompactTable() {
    static const CompactAllowsTable table(Table());
    return table;
}

// The whole hand as signed bytes (saturated, so that every sign is kept and
// every count beyond a byte stays beyond any limit) in four registers, slot
// 0 (no tile) cleared and the tile added. The common hand is answered from
// these registers with few instructions and no branch on a count a processor
// could not foresee: a hand read cold waits for its memory, and the fewer
// instructions follow its load, the more of the next hands' loads the
// processor has under way meanwhile.
struct HandBytes {
    __m128i slots[4];  // register i: slots 16 i to 16 i + 15
};

HandBytes LoadHandBytes(const ShapeHistogram& hand) {
    auto load = [&](int s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&hand[s])); };
    HandBytes bytes;
    for (int i = 0; i < 4; ++i) {
        const int s = 16 * i;
        bytes.slots[i] =
            _mm_packs_epi16(_mm_packs_epi32(load(s), load(s + 4)), _mm_packs_epi32(load(s + 8), load(s + 12)));
    }
    return bytes;
}

HandBytes LoadHandBytes(const HandCounts& hand) {
    HandBytes bytes;
    for (int i = 0; i < 4; ++i) bytes.slots[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&hand[16 * i]));
    return bytes;
}

// A one at byte SHAPE_SLOTS: the 64 bytes from SHAPE_SLOTS - s on hold a one
// at slot s alone.
struct alignas(64) OneHotWindow {
    int8_t bytes[2 * SHAPE_SLOTS] = {};
    constexpr OneHotWindow() { bytes[SHAPE_SLOTS] = 1; }
};
constexpr OneHotWindow kOneHot;

void AddTileAndClearSlotZero(HandBytes& bytes, TileShape extra) {
    // A tile of no slot (0, or none at all) adds its one to slot 0.
    const int at = extra > 0 && extra < SHAPE_SLOTS ? extra : 0;
    const int8_t* tile = &kOneHot.bytes[SHAPE_SLOTS - at];
    for (int i = 0; i < 4; ++i)
        bytes.slots[i] =
            _mm_adds_epi8(bytes.slots[i], _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile + 16 * i)));
    bytes.slots[0] = _mm_and_si128(bytes.slots[0], _mm_setr_epi8(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                                  -1, -1, -1));
}

constexpr uint32_t SUIT_FACES = 0x3FE;  // faces 1 to 9 of a suit from its base slot

// Per slot, the most it may hold for the answers in registers: seven for a
// face of a suit (beyond four: a tile that cannot win, the common case of
// the tests, on a kind held four times; answered from the overfull table),
// four for an honour, nothing for shapes 10 and 20 (no face of a suit) and 38
// up (flowers among them). Slot 0 is cleared.
struct alignas(16) RegisterLimits {
    uint8_t most[SHAPE_SLOTS];
    constexpr RegisterLimits() : most() {
        for (int s = 1; s < 30; ++s) most[s] = s % 10 == 0 ? 0 : MAX_OVERFULL_COUNT;
        for (int s = FIRST_HONOUR; s < FIRST_HONOUR + 8; ++s) most[s] = MAX_KIND_COUNT;
    }
};
constexpr RegisterLimits kRegisterLimits;

// The faces of the suit from base as the low nine bytes.
template <int base>
__m128i SuitFaces(const HandBytes& bytes) {
    if constexpr (base == 0) return _mm_srli_si128(bytes.slots[0], 1);
    if constexpr (base == 10)
        return _mm_or_si128(_mm_srli_si128(bytes.slots[0], 11), _mm_slli_si128(bytes.slots[1], 5));
    return _mm_srli_si128(bytes.slots[1], 5);
}

// The base-five key of a suit (faces 1 to 4 below, each held at most four
// times) from its faces 1 to 8 as words and its ninth face.
uint32_t FivesOfWords(__m128i words, int32_t ninth) {
    const __m128i weighed = _mm_madd_epi16(words, _mm_setr_epi16(1, 5, 25, 125, 1, 5, 25, 125));
    const __m128i quads = _mm_add_epi32(weighed, _mm_shuffle_epi32(weighed, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(quads)) +
           625 * static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(quads, 8))) +
           390625 * static_cast<uint32_t>(ninth);
}

// Kept out of the common path, which seldom comes here.
__attribute__((noinline)) uint32_t OverfullAllows(SuitKey key) {
    uint32_t allows = 0;  // a pattern the table lacks splits in no way
    OverfullTable().Find(key, allows);
    return allows;
}

// The allows of the suit from base (held: the suit's slots held, overFour:
// those held more than four times, as bits from slot 0).
template <int base>
inline __attribute__((always_inline)) uint32_t SuitAllows(const HandBytes& bytes, uint32_t held, uint32_t overFour,
                                                           const CompactAllowsTable& compact) {
    if ((held >> base & SUIT_FACES) == 0) return EMPTY_GROUP;
    const __m128i faces = SuitFaces<base>(bytes);
    const __m128i words = _mm_unpacklo_epi8(faces, _mm_setzero_si128());
    const int32_t ninth = _mm_extract_epi16(faces, 4) & 0xFF;
    if ((overFour >> base & SUIT_FACES) == 0) return compact.Allows(FivesOfWords(words, ninth));
    return OverfullAllows(KeyOfWords(words, ninth));
}

// The allows of the honours 30 to 37 (the low eight bytes, each held 0 to 4
// times): only fours, pungs and one pair of a kind.
uint32_t HonourAllows(__m128i honours) {
    auto lanesEqual = [&](int count) {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(honours, _mm_set1_epi8(static_cast<char>(count)))) & 0xFF;
    };
    const int pairLanes = lanesEqual(2);
    const uint32_t withPair = pairLanes != 0;
    const uint32_t allows = (SPLITS_WITHOUT_PAIR | (lanesEqual(4) != 0 ? 0 : PUNG_CHOW_WITHOUT_PAIR)) << withPair;
    return (lanesEqual(1) | (pairLanes & (pairLanes - 1))) == 0 ? allows : 0;
}
static_assert(SPLITS_WITH_PAIR == SPLITS_WITHOUT_PAIR << 1 && PUNG_CHOW_WITH_PAIR == PUNG_CHOW_WITHOUT_PAIR << 1);

// The answers for the common hand: every count within its limit (above).
// False for any other hand, left to the readers one at a time.
inline __attribute__((always_inline)) bool ReadWinFormsInRegisters(const HandBytes& bytes, uint32_t flags,
                                                                   WinFormAnswers& answers) {
    if (flags & TILESET_HONOUR_RUNS) return false;
    const __m128i zero = _mm_setzero_si128();
    // As unsigned bytes, a count below zero is beyond its limit too.
    __m128i beyond = zero;
    for (int i = 0; i < 4; ++i) {
        const __m128i limits = _mm_load_si128(reinterpret_cast<const __m128i*>(&kRegisterLimits.most[16 * i]));
        beyond = _mm_or_si128(beyond, _mm_subs_epu8(bytes.slots[i], limits));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(beyond, zero)) != 0xFFFF) return false;
    // Slots 38 up are clear now: registers 0 to 2 hold every tile.
    const __m128i tilesSum = _mm_add_epi64(
        _mm_add_epi64(_mm_sad_epu8(bytes.slots[0], zero), _mm_sad_epu8(bytes.slots[1], zero)),
        _mm_sad_epu8(bytes.slots[2], zero));
    const int tiles = _mm_cvtsi128_si32(tilesSum) + _mm_cvtsi128_si32(_mm_srli_si128(tilesSum, 8));
    // The suits' slots 0 to 31 (29 the last face).
    auto suitMask = [&](__m128i low, __m128i high) {
        return static_cast<uint32_t>(_mm_movemask_epi8(low)) | static_cast<uint32_t>(_mm_movemask_epi8(high)) << 16;
    };
    const uint32_t held = suitMask(_mm_cmpgt_epi8(bytes.slots[0], zero), _mm_cmpgt_epi8(bytes.slots[1], zero));
    const __m128i four = _mm_set1_epi8(MAX_KIND_COUNT);
    const uint32_t overFour = suitMask(_mm_cmpgt_epi8(bytes.slots[0], four), _mm_cmpgt_epi8(bytes.slots[1], four));
    // Seven pairs: no count odd (the low bits of the three registers ORed
    // together, moved up to each byte's sign) and none beyond four (only a
    // suit's may be), twelve or fourteen tiles.
    const __m128i lowBits = _mm_or_si128(_mm_or_si128(bytes.slots[0], bytes.slots[1]), bytes.slots[2]);
    const bool anyOdd = _mm_movemask_epi8(_mm_slli_epi16(lowBits, 7)) != 0;
    answers.flower = false;  // a flower is beyond its limit
    answers.sevenPairs = !anyOdd && overFour == 0 && (tiles == 12 || tiles == 14);
    if (tiles > MAX_TILES) {
        answers.split = answers.pungChowPair = TABLE_NOT_COVERED;
        return true;
    }
    const CompactAllowsTable& compact = CompactTable();
    const uint32_t allows[4] = {
        SuitAllows<0>(bytes, held, overFour, compact),
        SuitAllows<10>(bytes, held, overFour, compact),
        SuitAllows<20>(bytes, held, overFour, compact),
        HonourAllows(_mm_or_si128(_mm_srli_si128(bytes.slots[1], 14), _mm_slli_si128(bytes.slots[2], 2))),
    };
    const GroupAnswers groupAnswers = AnswersOf(allows);
    answers.split = static_cast<int8_t>(groupAnswers.split);
    answers.pungChowPair = static_cast<int8_t>(groupAnswers.pungChowPair);
    return true;
}

// The hands the registers do not answer, read one answer at a time from the
// counts as bytes: they keep every answer, as a count beyond a byte was
// beyond what any reader covers and still is. The registers come by value
// (in registers), so that the common path keeps them out of memory.
__attribute__((noinline)) WinFormAnswers ReadWinFormsOfBytes(__m128i low, __m128i lowMiddle, __m128i highMiddle,
                                                             __m128i high, uint32_t flags) {
    alignas(16) HandCounts counts;
    const __m128i slots[4] = {low, lowMiddle, highMiddle, high};
    for (int i = 0; i < 4; ++i) _mm_store_si128(reinterpret_cast<__m128i*>(&counts[16 * i]), slots[i]);
    return ReadWinFormsOneByOne(counts, 0, flags);
}

template <class Hand>
WinFormAnswers ReadWinFormsOf(const Hand& hand, TileShape extra, uint32_t flags) {
    HandBytes bytes = LoadHandBytes(hand);
    AddTileAndClearSlotZero(bytes, extra);
    WinFormAnswers answers;
    if (ReadWinFormsInRegisters(bytes, flags, answers)) return answers;
    return ReadWinFormsOfBytes(bytes.slots[0], bytes.slots[1], bytes.slots[2], bytes.slots[3], flags);
}
#else
template <class Hand>
WinFormAnswers ReadWinFormsOf(const Hand& hand, TileShape extra, uint32_t flags) {
    return ReadWinFormsOneByOne(hand, extra, flags);
}
#endif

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
    return SplitWithTile(hand, extra, held, flags);
}

int HasPungChowPairSplit(const ShapeHistogram& hand, uint64_t held, uint32_t flags, TileShape extra) {
    return PungChowPairSplit(hand, held, flags, extra);
}

WinFormAnswers ReadWinForms(const ShapeHistogram& hand, TileShape extra, uint32_t flags) {
    return ReadWinFormsOf(hand, extra, flags);
}

WinFormAnswers ReadWinForms(const HandCounts& hand, TileShape extra, uint32_t flags) {
    return ReadWinFormsOf(hand, extra, flags);
}

}  // namespace rules
