/*
 * Turns bytes into Base64 text and back. Both directions work on one 32-bit group: encoding splits
 * three bytes into four 6-bit values, decoding joins four values into three bytes. The other
 * methods are thin wrappers that choose the container and the line length; the work happens in the
 * static Encode and Decode, which share nothing but constant tables and so can run on several
 * threads at once.
 */
#include "net/Base64Coder.h"

#include <array>

namespace net {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kSkip = -2;
constexpr int8_t kInvalid = -1;

// Built once, on the first call, as the inverse of kAlphabet. Indexes are cast to uint8_t because
// a negative char would index before the table.
const std::array<int8_t, 256>& DecodeTable() {
    static const std::array<int8_t, 256> table = [] {
        std::array<int8_t, 256> t;
        t.fill(kInvalid);
        for (int i = 0; i < 64; ++i) t[uint8_t(kAlphabet[i])] = int8_t(i);
        for (char c : {'\t', '\n', '\r', ' '}) t[uint8_t(c)] = kSkip;
        return t;
    }();
    return table;
}

} // namespace

std::string CBase64Coder::Encode(const void* bytes, size_t length, size_t lineLength) {
    auto in = static_cast<const uint8_t*>(bytes);
    std::string text;
    text.reserve((length + 2) / 3 * 4 + (lineLength ? length / lineLength * 2 : 0));
    size_t column = 0;
    // The break is written before the character that would overflow the line, so text that exactly
    // fills its last line ends without one.
    auto put = [&](char c) {
        if (lineLength && column == lineLength) {
            text += "\r\n";
            column = 0;
        }
        text += c;
        ++column;
    };
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t group = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) put(kAlphabet[(group >> shift) & 63]);
    }
    // A single last byte 0x4D gives the group 0x4D0000, whose upper two values are 19 and 16, and
    // the text "TQ==".
    if (size_t rest = length - i) {
        uint32_t group = uint32_t(in[i]) << 16 | (rest == 2 ? uint32_t(in[i + 1]) << 8 : 0);
        put(kAlphabet[group >> 18]);
        put(kAlphabet[(group >> 12) & 63]);
        put(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
        put('=');
    }
    return text;
}

bool CBase64Coder::Decode(const char* text, size_t length, std::vector<uint8_t>& bytes) {
    const auto& table = DecodeTable();
    bytes.clear();
    uint32_t group = 0;
    int count = 0;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '=') {
            // Padding ends the data; a group cut after one character is broken.
            if (count == 1) break;
            // With "TWE=" three values leave 18 bits in the group: shifting by 10 gives the byte
            // 77, shifting by 2 gives 97 in the low byte.
            if (count >= 2) bytes.push_back(uint8_t(group >> (6 * count - 8)));
            if (count == 3) bytes.push_back(uint8_t(group >> (6 * count - 16)));
            return true;
        }
        int8_t value = table[uint8_t(c)];
        if (value == kSkip) continue;
        if (value == kInvalid) {
            // Marks failure even when the bad character follows a complete group, where a count of
            // 0 would pass the check after the loop.
            count = -1;
            break;
        }
        group = group << 6 | uint32_t(value);
        if (++count == 4) {
            bytes.push_back(uint8_t(group >> 16));
            bytes.push_back(uint8_t(group >> 8));
            bytes.push_back(uint8_t(group));
            group = 0;
            count = 0;
        }
    }
    if (count == 0) return true;  // the input ended after a complete group
    bytes.clear();
    return false;
}

bool CBase64Coder::DecodeText(const std::string& text, std::vector<uint8_t>& bytes) const {
    return Decode(text.data(), text.size(), bytes);
}

bool CBase64Coder::DecodeBytes(const std::vector<uint8_t>& text,
                               std::vector<uint8_t>& bytes) const {
    return Decode(reinterpret_cast<const char*>(text.data()), text.size(), bytes);
}

bool CBase64Coder::EncodeBytes(const std::vector<uint8_t>& bytes, std::string& text) const {
    text = Encode(bytes.data(), bytes.size(), 72);
    return true;
}

bool CBase64Coder::EncodeBytesToArray(const std::vector<uint8_t>& bytes,
                                      std::vector<uint8_t>& text) const {
    std::string encoded = Encode(bytes.data(), bytes.size());
    text.assign(encoded.begin(), encoded.end());
    return true;
}

} // namespace net
