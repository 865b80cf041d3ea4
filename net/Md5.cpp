/*
 * Computes MD5 digests, either step by step over a stream of bytes or in one call for a text. A
 * context goes through Init, any number of Updates and one Final; between calls it carries the bit
 * count, the running state and the unfilled part of a 64-byte block. Each full block is mixed into
 * the state, and Final sends its padding through the same Update path before leaving the digest in
 * the context.
 */
#include "net/Md5.h"

#include <algorithm>
#include <cstring>

#include "net/ByteBuffer.h"
#include "net/PklUtil.h"

namespace net {
namespace {

constexpr uint32_t kInitialState[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

// Per-step left rotations and the sine-derived constants of the four rounds.
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391};

// n must lie between 1 and 31, since a shift by 32 is undefined; the rotations in the table run
// from 4 to 23.
uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void Md5Transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i) m[i] = ReadWord(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        // Each round reads all 16 message words once, in its own order: step 17, for example,
        // takes word (5 * 17 + 1) % 16 = 6.
        switch (i / 16) {
        case 0: f = (b & c) | (~b & d); g = i; break;
        case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
        }
        uint32_t rotated = RotateLeft(a + f + kSine[i] + m[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

void Md5Init(Md5Context* context, const uint32_t* presetState) {
    std::memset(context, 0, sizeof(*context));
    std::memcpy(context->state, presetState ? presetState : kInitialState, sizeof(context->state));
}

void Md5Update(Md5Context* context, const void* bytes, size_t length) {
    auto input = static_cast<const uint8_t*>(bytes);
    // The fill of the buffer is not stored but derived from the bit count, so it must be read
    // before the count grows: after 70 bytes the count is 560 bits, and 70 & 63 gives 6.
    size_t used = (context->bitCount[0] >> 3) & 63;
    uint64_t bits = (uint64_t(context->bitCount[1]) << 32 | context->bitCount[0]) +
                    (uint64_t(length) << 3);
    context->bitCount[0] = uint32_t(bits);
    context->bitCount[1] = uint32_t(bits >> 32);
    while (length > 0) {
        size_t take = std::min(length, 64 - used);
        std::memcpy(context->buffer + used, input, take);
        used += take;
        input += take;
        length -= take;
        if (used == 64) {
            Md5Transform(context->state, context->buffer);
            used = 0;
        }
    }
}

void Md5Final(Md5Context* context) {
    uint8_t lengthBytes[8];
    // The length is saved first because the padding below goes through Md5Update, which adds to
    // the count.
    WriteWord(lengthBytes, context->bitCount[0]);
    WriteWord(lengthBytes + 4, context->bitCount[1]);
    size_t used = (context->bitCount[0] >> 3) & 63;
    static const uint8_t padding[64] = {0x80};
    // Pads to 56 bytes modulo 64 so that the 8 length bytes end a block: with 3 bytes used it adds
    // 53, with 60 used it adds 60 and spills into one more block.
    Md5Update(context, padding, used < 56 ? 56 - used : 120 - used);
    Md5Update(context, lengthBytes, 8);
    for (int i = 0; i < 4; ++i) WriteWord(context->digest + 4 * i, context->state[i]);
}

std::string Md5HexOfText(const char* text) {
    Md5Context context;
    Md5Init(&context);
    Md5Update(&context, text, std::strlen(text));
    Md5Final(&context);
    std::string hex;
    BytesToHex(context.digest, sizeof context.digest, hex);
    return hex;
}

} // namespace net
