/*
 * Packs text and words in little-endian order. PutText reads each four bytes as one word, so
 * WordsToBytes gives the text back in its original order on any host.
 */
#include "rules/WordRecord.h"

#include <cstring>

#include "platform/LittleEndian.h"

namespace rules {

void PutText(WordSpan record, int index, const char* text, int bytes) {
    // strnlen stops at the field width, so the text needs no NUL within it; null text just zeroes
    // the field.
    const size_t length = text ? strnlen(text, static_cast<size_t>(bytes)) : 0;
    for (int b = 0; b < bytes; b += 4) {
        // Starts at zero so that a short text also clears old content: with bytes = 6, two words
        // are written and the last two bytes are 0.
        uint8_t word[4] = {};
        for (int k = 0; k < 4 && b + k < bytes; ++k) {
            const size_t at = static_cast<size_t>(b + k);
            if (at < length) word[k] = static_cast<uint8_t>(text[at]);
        }
        PutWord(record, index + b / 4, static_cast<int32_t>(platform::ReadLe32(word)));
    }
}

std::vector<uint8_t> WordsToBytes(ConstWordSpan words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i) platform::WriteLe32(bytes.data() + 4 * i, static_cast<uint32_t>(words[i]));
    return bytes;
}

}  // namespace rules
