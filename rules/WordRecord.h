#pragma once
// Records of 32-bit words (word i at byte 4 * i), filled by index. Writes past
// the caller's buffer are dropped and reads past it give 0, so a short buffer
// never overflows.

#include <cstdint>
#include <span>
#include <vector>

namespace rules {

using WordSpan = std::span<int32_t>;
using ConstWordSpan = std::span<const int32_t>;

inline void PutWord(WordSpan record, int index, int32_t value) {
    if (index >= 0 && static_cast<size_t>(index) < record.size()) record[index] = value;
}

inline int32_t GetWord(ConstWordSpan record, int index) {
    return index >= 0 && static_cast<size_t>(index) < record.size() ? record[index] : 0;
}

// Copies text bytes (at most `bytes`, NUL-padded) into words from `index`.
void PutText(WordSpan record, int index, const char* text, int bytes);

// Little-endian bytes of the words, written one by one.
std::vector<uint8_t> WordsToBytes(ConstWordSpan words);

}  // namespace rules
