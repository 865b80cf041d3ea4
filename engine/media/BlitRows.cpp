#include "engine/media/BlitRows.h"

#include <algorithm>

#include "engine/media/BlitPixels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BLIT_ROWS_X86 1
#endif

namespace {

void BlendTail(uint32_t* d, const uint32_t* s, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t pixel = LoadPixel(reinterpret_cast<const uint8_t*>(s + i));
        if (pixel >> 24) d[i] = OverPixel(pixel, d[i], pixel >> 24);
    }
}

void CopyTail(uint32_t* d, const uint32_t* s, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t pixel = LoadPixel(reinterpret_cast<const uint8_t*>(s + i));
        if (pixel >> 24) d[i] = pixel;
    }
}

#ifdef BLIT_ROWS_X86

// Eight pixels at a time. Colours: (s x a + d x (255 - a)) >> 8 in 16-bit
// lanes (at most 65025, so exact); alpha: the byte-wise maximum; then a
// transparent destination takes the source and a transparent source leaves
// the destination.
__attribute__((target("avx2"))) void BlendRowAvx2(uint32_t* d, const uint32_t* s, int32_t count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i colourMask = _mm256_set1_epi32(0x00FFFFFF);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i srcAlpha = _mm256_srli_epi32(src, 24);
        const __m256i srcClear = _mm256_cmpeq_epi32(srcAlpha, zero);
        if (_mm256_movemask_epi8(srcClear) == -1) continue;
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i dstClear = _mm256_cmpeq_epi32(_mm256_srli_epi32(dst, 24), zero);
        const __m256i alpha2 = _mm256_or_si256(srcAlpha, _mm256_slli_epi32(srcAlpha, 16));
        const __m256i alphaLo = _mm256_unpacklo_epi32(alpha2, alpha2);
        const __m256i alphaHi = _mm256_unpackhi_epi32(alpha2, alpha2);
        const __m256i lo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(src, zero), alphaLo),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(dst, zero), _mm256_sub_epi16(full, alphaLo))),
            8);
        const __m256i hi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(src, zero), alphaHi),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(dst, zero), _mm256_sub_epi16(full, alphaHi))),
            8);
        const __m256i mixed = _mm256_or_si256(_mm256_and_si256(_mm256_packus_epi16(lo, hi), colourMask),
                                              _mm256_andnot_si256(colourMask, _mm256_max_epu8(src, dst)));
        __m256i out = _mm256_blendv_epi8(mixed, src, dstClear);
        out = _mm256_blendv_epi8(out, dst, srcClear);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
    }
    BlendTail(d + i, s + i, count - i);
}

void BlendRowSse2(uint32_t* d, const uint32_t* s, int32_t count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i srcAlpha = _mm_srli_epi32(src, 24);
        const __m128i srcClear = _mm_cmpeq_epi32(srcAlpha, zero);
        if (_mm_movemask_epi8(srcClear) == 0xFFFF) continue;
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i dstClear = _mm_cmpeq_epi32(_mm_srli_epi32(dst, 24), zero);
        const __m128i alpha2 = _mm_or_si128(srcAlpha, _mm_slli_epi32(srcAlpha, 16));
        const __m128i alphaLo = _mm_unpacklo_epi32(alpha2, alpha2);
        const __m128i alphaHi = _mm_unpackhi_epi32(alpha2, alpha2);
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(src, zero), alphaLo),
                          _mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), _mm_sub_epi16(full, alphaLo))),
            8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(src, zero), alphaHi),
                          _mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), _mm_sub_epi16(full, alphaHi))),
            8);
        const __m128i mixed = _mm_or_si128(_mm_and_si128(_mm_packus_epi16(lo, hi), colourMask),
                                           _mm_andnot_si128(colourMask, _mm_max_epu8(src, dst)));
        __m128i out = _mm_or_si128(_mm_and_si128(dstClear, src), _mm_andnot_si128(dstClear, mixed));
        out = _mm_or_si128(_mm_and_si128(srcClear, dst), _mm_andnot_si128(srcClear, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
    BlendTail(d + i, s + i, count - i);
}

__attribute__((target("avx2"))) void CopyRowAvx2(uint32_t* d, const uint32_t* s, int32_t count) {
    const __m256i zero = _mm256_setzero_si256();
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i opaque = _mm256_xor_si256(_mm256_cmpeq_epi32(_mm256_srli_epi32(src, 24), zero),
                                                _mm256_set1_epi32(-1));
        _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), opaque, src);
    }
    CopyTail(d + i, s + i, count - i);
}

void CopyRowSse2(uint32_t* d, const uint32_t* s, int32_t count) {
    const __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(src, 24), zero);
        const int mask = _mm_movemask_epi8(clear);
        if (mask == 0xFFFF) continue;
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i out = _mm_or_si128(_mm_and_si128(clear, dst), _mm_andnot_si128(clear, src));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
    CopyTail(d + i, s + i, count - i);
}

#endif

RowKernelLevel BestLevel() {
#ifdef BLIT_ROWS_X86
    return __builtin_cpu_supports("avx2") ? RowKernelLevel::Avx2 : RowKernelLevel::Sse2;
#else
    return RowKernelLevel::Scalar;
#endif
}

RowKernelLevel& Level() {
    static RowKernelLevel level = BestLevel();
    return level;
}

}  // namespace

void UseRowKernelLevel(RowKernelLevel level) { Level() = std::min(level, BestLevel()); }

RowKernelLevel GetRowKernelLevel() { return Level(); }

void BlendRowFullAlpha(uint32_t* destination, const uint32_t* source, int32_t count) {
#ifdef BLIT_ROWS_X86
    if (Level() == RowKernelLevel::Avx2) return BlendRowAvx2(destination, source, count);
    if (Level() == RowKernelLevel::Sse2) return BlendRowSse2(destination, source, count);
#endif
    BlendTail(destination, source, count);
}

void CopyRowWhereOpaque(uint32_t* destination, const uint32_t* source, int32_t count) {
#ifdef BLIT_ROWS_X86
    if (Level() == RowKernelLevel::Avx2) return CopyRowAvx2(destination, source, count);
    if (Level() == RowKernelLevel::Sse2) return CopyRowSse2(destination, source, count);
#endif
    CopyTail(destination, source, count);
}
