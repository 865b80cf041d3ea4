#pragma once
// Small helpers of the table level: random numbers, dice, permutations,
// elapsed time, the level table and tests over word arrays.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "rules/TableServices.h"

namespace rules {

constexpr int LEVEL_COUNT = 20;
extern const std::array<int32_t, LEVEL_COUNT> LevelThresholds;
extern const std::array<int32_t, LEVEL_COUNT> LevelRates;

// Random numbers. The generator is the given source, never reseeded here.
int RandomBelow(RandomSource& random, int n);
int RandomInRange(RandomSource& random, int a, int b);
int RandomInRange(int a, int b);  // with the process generator
int RollTwoDice(RandomSource& random, int32_t* die1, int32_t* die2);
// Appends 0 .. n - 1 in random order.
int RandomPermutation(RandomSource& random, std::vector<int32_t>& list, int n);

// Whole seconds (and minutes) since startTick; seconds above limit read as 0.
int GetElapsedTime(uint32_t startTick, uint32_t nowTick, int32_t* seconds, int32_t* minutes, int32_t limit);

int GetLevelOfValue(int32_t value, int32_t unit);
int GetLevelRate(const int32_t* values, int32_t unused, int count, int32_t unit);
int64_t ScaleByMinimum(const int32_t* values, int32_t amount, int count);

void FillMinusOne(int32_t* list, int n);
int AllHaveFlags(const int32_t* words, int n, uint32_t mask);
int AnyHasFlags(const int32_t* words, int n, uint32_t mask);
int AllChairsFlag2(const int32_t* words, int n);
int AllChairsFlag4(const int32_t* words, int n);
int AllChairsFlag4000(const int32_t* words, int n);
int CountValidEntries(const int32_t* list, int n);
int64_t SumWords(const int32_t* list, int n);
int AllDistinct(const int32_t* list, int n);
int ContainsValue(const int32_t* list, int n, int32_t v);
int ContainsAll(const int32_t* a, int na, const int32_t* b, int nb);
int SameMembers(const int32_t* a, int na, const int32_t* b, int nb);

// Texts kept by a key (level titles and the like); at most 31 bytes a text.
using TitleMap = std::map<int32_t, std::string>;
constexpr int TITLE_TEXT_BYTES = 32;
// Copies the text kept under key into out (NUL-terminated, at most outSize
// bytes); nothing is written when the key is absent. Answers 1 on a copy.
int CopyTextFromMap(const TitleMap& map, int32_t key, char* out, int outSize);
inline void CopyNameFromMap(const TitleMap& map, int32_t key, char* out, int outSize) {
    CopyTextFromMap(map, key, out, outSize);
}

// Growable byte store of hand snapshots.
class DealLogBuffer {
public:
    explicit DealLogBuffer(size_t capacity = 64) { bytes_.reserve(capacity); }
    void Append(const void* data, size_t size);
    void Clear() { bytes_.clear(); }
    size_t Size() const { return bytes_.size(); }
    size_t Capacity() const { return bytes_.capacity(); }
    const uint8_t* Data() const { return bytes_.data(); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace rules
