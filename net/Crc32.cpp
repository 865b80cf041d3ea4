/*
 * Computes 32-bit CRCs with tables built in the constructor, and with a folding path on x86-64
 * processors that support it. Compute starts from all ones and inverts the end; UpdateCrc does
 * neither, so its result can be fed into the next call to continue over further pieces. It gives
 * the bulk of a long input to FoldCrc and the remainder to UpdateCrcByTable. With a progress
 * window, a detached worker runs the same steps over its own copy and posts the result.
 */
#include "net/Crc32.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/WindowApi.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace net {
namespace {

#if defined(__x86_64__)
// Multiplies the low halves and the high halves of x and k separately, then adds both products to
// the next data by XOR, which is addition in this arithmetic.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// Folding with carry-less multiplication: four 128-bit lanes folded 64 bytes
// at a time, then into one lane, then reduced to 32 bits (Barrett). The
// constants are powers of x modulo the reflected polynomial. Takes a running
// value and a length of at least 64, a multiple of 16.
__attribute__((target("pclmul,sse4.1"))) uint32_t FoldCrc(uint32_t value, const uint8_t* p, size_t length) {
    const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
    const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    auto load = [](const uint8_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
    // The running value is XORed into the first four bytes, which makes the fold continue an
    // earlier CRC.
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(value)));
    __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    p += 64;
    length -= 64;
    for (; length >= 64; p += 64, length -= 64) {
        x1 = Fold(x1, k1k2, load(p));
        x2 = Fold(x2, k1k2, load(p + 16));
        x3 = Fold(x3, k1k2, load(p + 32));
        x4 = Fold(x4, k1k2, load(p + 48));
    }
    x1 = Fold(x1, k3k4, x2);
    x1 = Fold(x1, k3k4, x3);
    x1 = Fold(x1, k3k4, x4);
    for (; length >= 16; p += 16, length -= 16) x1 = Fold(x1, k3k4, load(p));
    // 128 -> 64 bits, then -> 32 bits, then the Barrett reduction.
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly, 0x00);
    // The remainder stands in bits 32 to 63, hence element 1.
    return uint32_t(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}

// FoldCrc may run only after this returns true, because a processor lacking its instructions would
// fault on them.
bool HasCarrylessMultiply() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}
#endif

} // namespace

// Bit 0 changes places with bit width - 1: ReflectBits(1, 8) is 128. The width may be at most 32.
uint32_t CCrc32::ReflectBits(uint32_t value, int width) {
    uint32_t result = 0;
    for (int bit = 0; bit < width; ++bit) {
        if (value & (1u << bit)) result |= 1u << (width - 1 - bit);
    }
    return result;
}

CCrc32::CCrc32() {
    for (uint32_t i = 0; i < 256; ++i) {
        // The division runs from the highest bit down, so the byte is mirrored going in and the
        // remainder coming out; lookups can then shift right.
        uint32_t value = ReflectBits(i, 8) << 24;
        for (int shift = 0; shift < 8; ++shift) {
            value = (value & 0x80000000u) ? (value << 1) ^ kPolynomial : value << 1;
        }
        table_[0][i] = ReflectBits(value, 32);
    }
    for (uint32_t i = 0; i < 256; ++i) {
        for (int k = 1; k < 8; ++k) {
            uint32_t previous = table_[k - 1][i];
            // Entry i of table k is entry i of table 0 carried over k zero bytes, so table 0 has
            // to be complete first.
            table_[k][i] = (previous >> 8) ^ table_[0][previous & 0xFF];
        }
    }
}

uint32_t CCrc32::UpdateCrc(const void* data, size_t length, uint32_t value) const {
    auto p = static_cast<const uint8_t*>(data);
#if defined(__x86_64__)
    if (length >= 64 && HasCarrylessMultiply()) {
        // A length of 100 folds 96 bytes and leaves 4 for the table.
        size_t folded = length & ~size_t(15);
        value = FoldCrc(value, p, folded);
        p += folded;
        length -= folded;
    }
#endif
    return UpdateCrcByTable(p, length, value);
}

uint32_t CCrc32::UpdateCrcByTable(const void* data, size_t length, uint32_t value) const {
    auto p = static_cast<const uint8_t*>(data);
    while (length >= 8) {
        uint32_t low = value ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
        // The first byte has seven more behind it in the block and so uses table 7; the last uses
        // table 0.
        value = table_[7][low & 0xFF] ^ table_[6][(low >> 8) & 0xFF] ^
                table_[5][(low >> 16) & 0xFF] ^ table_[4][low >> 24] ^ table_[3][p[4]] ^
                table_[2][p[5]] ^ table_[1][p[6]] ^ table_[0][p[7]];
        p += 8;
        length -= 8;
    }
    while (length-- > 0) value = table_[0][(value ^ *p++) & 0xFF] ^ (value >> 8);
    return value;
}

uint32_t CCrc32::Compute(const void* data, size_t length) const {
    if (data == nullptr || length == 0) return 0;
    return ~UpdateCrc(data, length, 0xFFFFFFFFu);
}

// Returns the CRC itself when progressWindow is no window, but a worker number otherwise; the CRC
// then arrives in WM_CRC_DONE at the parent, with that number to match it. Empty input returns 0
// and posts nothing.
uintptr_t CCrc32::Compute(const void* data, size_t length, platform::HWND progressWindow) const {
    if (data == nullptr || length == 0) return 0;
    if (!platform::IsWindow(progressWindow)) return Compute(data, length);
    static std::atomic<uintptr_t> lastWorker{0};
    uintptr_t worker = ++lastWorker;
    auto copy = std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t*>(data),
                                                       static_cast<const uint8_t*>(data) + length);
    // The worker owns its copy from the start; the caller may free its block at once.
    // The worker uses the shared table: the caller's object may be gone before it ends.
    std::thread([copy, progressWindow, worker] {
        platform::PostMessage(progressWindow, PBM_SETPOS, 0, 0);
        platform::PostMessage(progressWindow, PBM_SETRANGE32, 0, 100);
        uint32_t value = 0xFFFFFFFFu;
        for (size_t offset = 0; offset < copy->size(); offset += kWorkerStep) {
            value = SharedCrc32().UpdateCrc(copy->data() + offset, std::min(kWorkerStep, copy->size() - offset), value);
            if (platform::IsWindow(progressWindow)) {
                // The offset is where the finished step began, so the posted position stays below
                // 100.
                platform::PostMessage(progressWindow, PBM_SETPOS, offset * 100 / copy->size(), 0);
            }
        }
        if (platform::IsWindow(progressWindow)) {
            platform::PostMessage(platform::GetParent(progressWindow), WM_CRC_DONE, worker, platform::LPARAM(~value));
        }
    }).detach();
    return worker;
}

const CCrc32& SharedCrc32() {
    static const CCrc32 crc;
    return crc;
}

} // namespace net
