#pragma once
// Vector forms of the pixel arithmetic in BlitPixels.h: four pixels at a
// time with SSE2, eight with AVX2 (compiled for AVX2 whatever the build's
// target, so callers choose at run time). Bit for bit the scalar rules.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// MixColour for eight pixels, each with its own 8-bit weight (32-bit lanes,
// 0..255): (s x w + d x (256 - w)) >> 8 per colour byte with w the wide
// weight, in 16-bit lanes (at most 65280, so exact); the alpha byte is 0.
__attribute__((target("avx2"))) inline __m256i MixColourAvx2(__m256i src, __m256i dst, __m256i weight) {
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

// The same for four pixels.
inline __m128i MixColourSse2(__m128i src, __m128i dst, __m128i weight) {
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

// SSE2 has no byte blend: a selection is and / andnot / or.
inline __m128i SelectSse2(__m128i mask, __m128i whenSet, __m128i otherwise) {
    return _mm_or_si128(_mm_and_si128(mask, whenSet), _mm_andnot_si128(mask, otherwise));
}

#endif
