#include "engine/media/BlitRows.h"

#include <algorithm>

#include "engine/media/BlitPixels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BLIT_ROWS_X86 1
#endif

namespace {

uint32_t Load(const uint32_t* s) { return LoadPixel(reinterpret_cast<const uint8_t*>(s)); }

void BlendTail(uint32_t* d, const uint32_t* s, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t pixel = Load(s + i);
        if (pixel >> 24) d[i] = OverPixel(pixel, d[i], pixel >> 24);
    }
}

void FadeTail(uint32_t* d, const uint32_t* s, int32_t count, uint32_t weight) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t pixel = Load(s + i);
        if (pixel >> 24) d[i] = OverPixel(pixel, d[i], ((pixel >> 24) * weight) >> 8);
    }
}

void CopyTail(uint32_t* d, const uint32_t* s, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t pixel = Load(s + i);
        if (pixel >> 24) d[i] = pixel;
    }
}

void MixTail(uint32_t* d, const uint32_t* s, int32_t count, uint32_t weight) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t pixel = Load(s + i);
        if (pixel >> 24) d[i] = MixColour(pixel, d[i], weight) | 0xFF000000u;
    }
}

#ifdef BLIT_ROWS_X86

// Eight pixels at a time. MixAvx2 gives (s x w + d x (256 - w)) >> 8 per
// colour byte in 16-bit lanes (at most 65280, so exact), w being the wide
// form of each pixel's weight (32-bit lanes, 0..255); the alpha byte is 0.
__attribute__((target("avx2"))) inline __m256i MixAvx2(__m256i src, __m256i dst, __m256i weight) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wide = _mm256_add_epi32(weight, _mm256_srli_epi32(weight, 7));
    const __m256i pair = _mm256_or_si256(wide, _mm256_slli_epi32(wide, 16));
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i wLo = _mm256_unpacklo_epi32(pair, pair);
    const __m256i wHi = _mm256_unpackhi_epi32(pair, pair);
    const __m256i lo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(src, zero), wLo),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(dst, zero), _mm256_sub_epi16(full, wLo))),
        8);
    const __m256i hi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(src, zero), wHi),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(dst, zero), _mm256_sub_epi16(full, wHi))),
        8);
    return _mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(0x00FFFFFF));
}

__attribute__((target("avx2"))) inline __m256i LoadAvx2(const uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline void StoreAvx2(uint32_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// OverPixel for eight pixels with the given weights: a transparent
// destination takes the colour with the weight as alpha, any other the mix
// with alpha max(a, its own); a transparent source leaves the destination.
__attribute__((target("avx2"))) inline __m256i OverAvx2(__m256i src, __m256i dst, __m256i weight) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i mixed = _mm256_or_si256(MixAvx2(src, dst, weight), _mm256_and_si256(alphaMask, _mm256_max_epu8(src, dst)));
    const __m256i copied = _mm256_or_si256(_mm256_andnot_si256(alphaMask, src), _mm256_slli_epi32(weight, 24));
    const __m256i dstClear = _mm256_cmpeq_epi32(_mm256_and_si256(dst, alphaMask), zero);
    const __m256i srcClear = _mm256_cmpeq_epi32(_mm256_and_si256(src, alphaMask), zero);
    return _mm256_blendv_epi8(_mm256_blendv_epi8(mixed, copied, dstClear), dst, srcClear);
}

// Runs of eight pixels that are all transparent are skipped and, where the
// rule allows, runs that are all opaque are copied.
__attribute__((target("avx2"))) void BlendRowAvx2(uint32_t* d, const uint32_t* s, int32_t count) {
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i src = LoadAvx2(s + i);
        if (_mm256_testz_si256(src, alphaMask)) continue;
        if (_mm256_testc_si256(src, alphaMask)) {
            StoreAvx2(d + i, src);
            continue;
        }
        const __m256i dst = LoadAvx2(d + i);
        if (_mm256_testc_si256(dst, alphaMask)) {
            // An opaque destination (the usual case) stays opaque: the mix
            // with alpha 0xFF, or the destination under a transparent source.
            const __m256i srcClear = _mm256_cmpeq_epi32(_mm256_and_si256(src, alphaMask), _mm256_setzero_si256());
            const __m256i mixed = _mm256_or_si256(MixAvx2(src, dst, _mm256_srli_epi32(src, 24)), alphaMask);
            StoreAvx2(d + i, _mm256_blendv_epi8(mixed, dst, srcClear));
            continue;
        }
        StoreAvx2(d + i, OverAvx2(src, dst, _mm256_srli_epi32(src, 24)));
    }
    BlendTail(d + i, s + i, count - i);
}

__attribute__((target("avx2"))) void FadeRowAvx2(uint32_t* d, const uint32_t* s, int32_t count, uint32_t weight) {
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i factor = _mm256_set1_epi32(static_cast<int>(weight));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i src = LoadAvx2(s + i);
        if (_mm256_testz_si256(src, alphaMask)) continue;
        // a x weight < 65536: a 16-bit multiply of the low halves is exact.
        const __m256i faded = _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_srli_epi32(src, 24), factor), 8);
        StoreAvx2(d + i, OverAvx2(src, LoadAvx2(d + i), faded));
    }
    FadeTail(d + i, s + i, count - i, weight);
}

__attribute__((target("avx2"))) void CopyRowAvx2(uint32_t* d, const uint32_t* s, int32_t count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i src = LoadAvx2(s + i);
        if (_mm256_testz_si256(src, alphaMask)) continue;
        const __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(src, alphaMask), zero);
        if (_mm256_testz_si256(clear, clear)) {
            StoreAvx2(d + i, src);
            continue;
        }
        StoreAvx2(d + i, _mm256_blendv_epi8(src, LoadAvx2(d + i), clear));
    }
    CopyTail(d + i, s + i, count - i);
}

__attribute__((target("avx2"))) void MixRowAvx2(uint32_t* d, const uint32_t* s, int32_t count, uint32_t weight) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i factor = _mm256_set1_epi32(static_cast<int>(weight));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i src = LoadAvx2(s + i);
        if (_mm256_testz_si256(src, alphaMask)) continue;
        const __m256i dst = LoadAvx2(d + i);
        const __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(src, alphaMask), zero);
        const __m256i mixed = _mm256_or_si256(MixAvx2(src, dst, factor), alphaMask);
        StoreAvx2(d + i, _mm256_blendv_epi8(mixed, dst, clear));
    }
    MixTail(d + i, s + i, count - i, weight);
}

// Four pixels at a time, the same steps as the eight-pixel kernels (SSE2
// has no byte blend: selections are and / andnot / or).
inline __m128i Select(__m128i mask, __m128i whenSet, __m128i otherwise) {
    return _mm_or_si128(_mm_and_si128(mask, whenSet), _mm_andnot_si128(mask, otherwise));
}

inline __m128i MixSse2(__m128i src, __m128i dst, __m128i weight) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wide = _mm_add_epi32(weight, _mm_srli_epi32(weight, 7));
    const __m128i pair = _mm_or_si128(wide, _mm_slli_epi32(wide, 16));
    const __m128i full = _mm_set1_epi16(256);
    const __m128i wLo = _mm_unpacklo_epi32(pair, pair);
    const __m128i wHi = _mm_unpackhi_epi32(pair, pair);
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(src, zero), wLo),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), _mm_sub_epi16(full, wLo))),
        8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(src, zero), wHi),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), _mm_sub_epi16(full, wHi))),
        8);
    return _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
}

inline __m128i OverSse2(__m128i src, __m128i dst, __m128i weight) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i mixed = _mm_or_si128(MixSse2(src, dst, weight), _mm_and_si128(alphaMask, _mm_max_epu8(src, dst)));
    const __m128i copied = _mm_or_si128(_mm_andnot_si128(alphaMask, src), _mm_slli_epi32(weight, 24));
    const __m128i dstClear = _mm_cmpeq_epi32(_mm_and_si128(dst, alphaMask), zero);
    const __m128i srcClear = _mm_cmpeq_epi32(_mm_and_si128(src, alphaMask), zero);
    return Select(srcClear, dst, Select(dstClear, copied, mixed));
}

// Bits of the four pixels whose alpha byte is 0, and whose alpha is 255.
inline int ClearMask(__m128i src) {
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_srli_epi32(src, 24), _mm_setzero_si128())));
}
inline int FullMask(__m128i src) {
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_srli_epi32(src, 24), _mm_set1_epi32(255))));
}

__m128i LoadSse2(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void StoreSse2(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

void BlendRowSse2(uint32_t* d, const uint32_t* s, int32_t count) {
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i src = LoadSse2(s + i);
        if (ClearMask(src) == 0xF) continue;
        if (FullMask(src) == 0xF) {
            StoreSse2(d + i, src);
            continue;
        }
        StoreSse2(d + i, OverSse2(src, LoadSse2(d + i), _mm_srli_epi32(src, 24)));
    }
    BlendTail(d + i, s + i, count - i);
}

void FadeRowSse2(uint32_t* d, const uint32_t* s, int32_t count, uint32_t weight) {
    const __m128i factor = _mm_set1_epi32(static_cast<int>(weight));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i src = LoadSse2(s + i);
        if (ClearMask(src) == 0xF) continue;
        const __m128i faded = _mm_srli_epi32(_mm_mullo_epi16(_mm_srli_epi32(src, 24), factor), 8);
        StoreSse2(d + i, OverSse2(src, LoadSse2(d + i), faded));
    }
    FadeTail(d + i, s + i, count - i, weight);
}

void CopyRowSse2(uint32_t* d, const uint32_t* s, int32_t count) {
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i src = LoadSse2(s + i);
        const int clear = ClearMask(src);
        if (clear == 0xF) continue;
        if (clear == 0) {
            StoreSse2(d + i, src);
            continue;
        }
        const __m128i mask = _mm_cmpeq_epi32(_mm_srli_epi32(src, 24), _mm_setzero_si128());
        StoreSse2(d + i, Select(mask, LoadSse2(d + i), src));
    }
    CopyTail(d + i, s + i, count - i);
}

void MixRowSse2(uint32_t* d, const uint32_t* s, int32_t count, uint32_t weight) {
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i factor = _mm_set1_epi32(static_cast<int>(weight));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i src = LoadSse2(s + i);
        if (ClearMask(src) == 0xF) continue;
        const __m128i dst = LoadSse2(d + i);
        const __m128i mask = _mm_cmpeq_epi32(_mm_srli_epi32(src, 24), _mm_setzero_si128());
        StoreSse2(d + i, Select(mask, dst, _mm_or_si128(MixSse2(src, dst, factor), alphaMask)));
    }
    MixTail(d + i, s + i, count - i, weight);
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

void BlendRowFadedAlpha(uint32_t* destination, const uint32_t* source, int32_t count, uint32_t weight) {
#ifdef BLIT_ROWS_X86
    if (Level() == RowKernelLevel::Avx2) return FadeRowAvx2(destination, source, count, weight);
    if (Level() == RowKernelLevel::Sse2) return FadeRowSse2(destination, source, count, weight);
#endif
    FadeTail(destination, source, count, weight);
}

void CopyRowWhereOpaque(uint32_t* destination, const uint32_t* source, int32_t count) {
#ifdef BLIT_ROWS_X86
    if (Level() == RowKernelLevel::Avx2) return CopyRowAvx2(destination, source, count);
    if (Level() == RowKernelLevel::Sse2) return CopyRowSse2(destination, source, count);
#endif
    CopyTail(destination, source, count);
}

void MixRowWhereOpaque(uint32_t* destination, const uint32_t* source, int32_t count, uint32_t weight) {
#ifdef BLIT_ROWS_X86
    if (Level() == RowKernelLevel::Avx2) return MixRowAvx2(destination, source, count, weight);
    if (Level() == RowKernelLevel::Sse2) return MixRowSse2(destination, source, count, weight);
#endif
    MixTail(destination, source, count, weight);
}
