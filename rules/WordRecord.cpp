#include "rules/WordRecord.h"

#include <cstring>

namespace rules {

void PutText(WordSpan record, int index, const char* text, int bytes) {
    const size_t length = text ? strnlen(text, static_cast<size_t>(bytes)) : 0;
    for (int b = 0; b < bytes; b += 4) {
        uint32_t word = 0;
        for (int k = 0; k < 4 && b + k < bytes; ++k) {
            const size_t at = static_cast<size_t>(b + k);
            const uint8_t byte = at < length ? static_cast<uint8_t>(text[at]) : 0;
            word |= static_cast<uint32_t>(byte) << (8 * k);
        }
        PutWord(record, index + b / 4, static_cast<int32_t>(word));
    }
}

std::vector<uint8_t> WordsToBytes(ConstWordSpan words) {
    std::vector<uint8_t> bytes;
    bytes.reserve(words.size() * 4);
    for (int32_t w : words) {
        const uint32_t u = static_cast<uint32_t>(w);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(u >> (8 * k)));
    }
    return bytes;
}

std::vector<int32_t> BytesToWords(std::span<const uint8_t> bytes) {
    std::vector<int32_t> words(bytes.size() / 4);
    for (size_t i = 0; i < words.size(); ++i) {
        uint32_t u = 0;
        for (int k = 0; k < 4; ++k) u |= static_cast<uint32_t>(bytes[4 * i + k]) << (8 * k);
        words[i] = static_cast<int32_t>(u);
    }
    return words;
}

}  // namespace rules
