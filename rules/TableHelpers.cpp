/*
 * Stateless helpers over caller-owned arrays, outputs and random sources; only the two-argument
 * RandomInRange draws from a shared generator. For a level rate, the smallest of several values is
 * turned into an index by a threshold table and a parallel table is read at that index. The list
 * tests mostly treat -1 as an empty entry and answer 1 or 0.
 */
#include "rules/TableHelpers.h"

#include <algorithm>
#include <cstring>

namespace rules {

// Must stay ascending and parallel to LevelRates, since the search runs from the top and stops at
// the first threshold reached.
const std::array<int32_t, LEVEL_COUNT> LevelThresholds = {0,    10,   30,   60,    100,   200,   400,
                                                          640,  920,  1240, 2140,  4640,  7390,  10390,
                                                          13640, 20640, 35640, 51640, 68640, 86640};
const std::array<int32_t, LEVEL_COUNT> LevelRates = {1,  2,  3,  4,  5,  10,  12,  14,  16,  18,
                                                     50, 55, 60, 65, 70, 150, 160, 170, 180, 190};

int RandomBelow(RandomSource& random, int n) { return random.Below(n); }

int RandomInRange(RandomSource& random, int a, int b) {
    // Returns without drawing, so the generator does not advance.
    if (a == b) return b;
    const int64_t span = static_cast<int64_t>(b) - a + 1;
    if (span <= 0) return a;
    // A negative a wraps in the unsigned sum and the cast brings it back: for -3 to 3 the span is
    // 7, and remainder 2 gives -1.
    return static_cast<int>(random.Next() % static_cast<uint64_t>(span) + a);
}

int RandomInRange(int a, int b) { return RandomInRange(DefaultRandomSource(), a, b); }

int RollTwoDice(RandomSource& random, int32_t* die1, int32_t* die2) {
    *die1 = random.Below(6) + 1;
    *die2 = random.Below(6) + 1;
    return 1;
}

int RandomPermutation(RandomSource& random, std::vector<int32_t>& list, int n) {
    if (n < 1) return 1;
    const size_t first = list.size();
    for (int i = 0; i < n; ++i) list.push_back(i);
    // Swaps only within the new entries, offset by first, so earlier contents of the list keep
    // their places.
    for (int i = n - 1; i > 0; --i) std::swap(list[first + i], list[first + random.Below(i + 1)]);
    return 1;
}

int GetElapsedTime(uint32_t startTick, uint32_t nowTick, int32_t* seconds, int32_t* minutes, int32_t limit) {
    if (startTick == 0) {
        *seconds = 0;
        *minutes = 0;
        return 0;
    }
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFC18 to 1000 is
    // 2000 ticks, 2 seconds.
    int32_t s = static_cast<int32_t>((nowTick - startTick) / 1000);
    if (s > limit) s = 0;
    *seconds = s;
    *minutes = s / 60;
    return 1;
}

// With unit 2, value 250 reaches 100 * 2 but not 200 * 2, so the level is 4. The product is 64-bit
// because the top threshold overflows 32 bits once unit passes 24786.
int GetLevelOfValue(int32_t value, int32_t unit) {
    if (value < 1) return 0;
    for (int level = LEVEL_COUNT - 1; level > 0; --level)
        if (static_cast<int64_t>(value) >= static_cast<int64_t>(LevelThresholds[level]) * unit) return level;
    return 0;
}

namespace {
int32_t SmallestOf(const int32_t* values, int count) {
    if (count < 2) return values[0];
    return *std::min_element(values, values + count);
}
}  // namespace

int GetLevelRate(const int32_t* values, int32_t, int count, int32_t unit) {
    return LevelRates[GetLevelOfValue(SmallestOf(values, count), unit)];
}

// A minimum of 1000 gives ratio 10 and power 8; amount 25 gives 3, so the result is 24. Minimums
// below 200 double nothing.
int64_t ScaleByMinimum(const int32_t* values, int32_t amount, int count) {
    const int64_t ratio = std::max<int64_t>(SmallestOf(values, count), 100) / 100;
    int64_t power = 1;
    // floor(log2(ratio)) doublings; ratio fits 31 bits, so power stays bounded.
    for (int64_t r = ratio; r > 1; r /= 2) power *= 2;
    return power * (amount / 10 + 1);
}

void FillMinusOne(int32_t* list, int n) {
    for (int i = 0; i < n; ++i) list[i] = -1;
}

int AllHaveFlags(const int32_t* words, int n, uint32_t mask) {
    for (int i = 0; i < n; ++i)
        if ((static_cast<uint32_t>(words[i]) & mask) != mask) return 0;
    return 1;
}

// One word must hold the whole mask; bits spread over several words do not count.
int AnyHasFlags(const int32_t* words, int n, uint32_t mask) {
    for (int i = 0; i < n; ++i)
        if ((static_cast<uint32_t>(words[i]) & mask) == mask) return 1;
    return 0;
}

int AllChairsFlag2(const int32_t* words, int n) { return AllHaveFlags(words, n, 0x2); }
int AllChairsFlag4(const int32_t* words, int n) { return AllHaveFlags(words, n, 0x4); }
int AllChairsFlag4000(const int32_t* words, int n) { return AllHaveFlags(words, n, 0x4000); }

int CountValidEntries(const int32_t* list, int n) {
    int count = 0;
    for (int i = 0; i < n; ++i) count += list[i] >= 0;
    return count;
}

int64_t SumWords(const int32_t* list, int n) {
    int64_t sum = 0;
    for (int i = 0; i < n; ++i) sum += list[i];
    return sum;
}

int AllDistinct(const int32_t* list, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (list[i] != -1 && list[i] == list[j]) return 0;
    return 1;
}

int ContainsValue(const int32_t* list, int n, int32_t v) {
    if (v < 0) return 0;
    for (int i = 0; i < n; ++i)
        if (list[i] == v) return 1;
    return 0;
}

int ContainsAll(const int32_t* a, int na, const int32_t* b, int nb) {
    for (int i = 0; i < nb; ++i) {
        if (b[i] == -1) continue;
        // Clamping na keeps a negative count from forming a reversed range.
        if (!std::count(a, a + std::max(na, 0), b[i])) return 0;
    }
    return 1;
}

int SameMembers(const int32_t* a, int na, const int32_t* b, int nb) {
    // Both directions are needed: {1,2,3} contains all of {1,1,2}, but not the reverse.
    return na == nb && ContainsAll(a, na, b, nb) && ContainsAll(b, nb, a, na) ? 1 : 0;
}

int CopyTextFromMap(const TitleMap& map, int32_t key, char* out, int outSize) {
    auto it = map.find(key);
    // Testing outSize first keeps outSize - 1 from wrapping to a huge size_t below; longer texts
    // are cut to leave room for the NUL.
    if (it == map.end() || outSize < 1) return 0;
    const size_t n = std::min(it->second.size(), static_cast<size_t>(outSize - 1));
    std::memcpy(out, it->second.data(), n);
    out[n] = '\0';
    return 1;
}

// Copies the bytes; growth may move the store, so pointers from Data() do not outlast an append.
void DealLogBuffer::Append(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + size);
}

}  // namespace rules
