#pragma once
// Vector forms of the pixel arithmetic in BlitPixels.h: four pixels at a
// time with SSE2, eight with AVX2 (compiled for AVX2 whatever the build's
// target, so callers choose at run time). Bit for bit the scalar rules.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// MixColour for eight pixels, each with its own 8-bit weight (32-bit lanes,
// 0..255). The mix (s x w + d x (256 - w)) >> 8 of each colour byte, w the
// wide weight, is computed as (d x 256 + (s - d) x w) >> 8: that sum is the
// mix before the shift (0 .. 65280), so 16-bit lanes that wrap on the way
// still end exact, with one multiply a lane. The alpha byte comes out
// undefined.
__attribute__((target("avx2"))) inline __m256i MixColourAvx2(__m256i src, __m256i dst, __m256i weight) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wide = _mm256_add_epi32(weight, _mm256_srli_epi32(weight, 7));
    // The weight in the four 16-bit lanes of each pixel, as unpacking lays
    // out the low and the high two pixels of each 128-bit half.
    const __m256i wLo = _mm256_shuffle_epi8(wide, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5,
                                                                   0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
    const __m256i wHi = _mm256_shuffle_epi8(wide, _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13,
                                                                   12, 13, 8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13,
                                                                   12, 13, 12, 13));
    const __m256i dLo = _mm256_unpacklo_epi8(dst, zero), dHi = _mm256_unpackhi_epi8(dst, zero);
    const __m256i lo = _mm256_add_epi16(_mm256_slli_epi16(dLo, 8),
                                        _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(src, zero), dLo), wLo));
    const __m256i hi = _mm256_add_epi16(_mm256_slli_epi16(dHi, 8),
                                        _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(src, zero), dHi), wHi));
    return _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
}

// The weights of four pixels (32-bit lanes, 0..255) widened as MixColour
// widens them, in both 16-bit lanes of each pixel.
inline __m128i WideWeightsSse2(__m128i weight) {
    const __m128i wide = _mm_add_epi32(weight, _mm_srli_epi32(weight, 7));
    return _mm_or_si128(wide, _mm_slli_epi32(wide, 16));
}

// The same for the four pixels' own alpha bytes.
inline __m128i WideAlphasSse2(__m128i src) {
    const __m128i alphas = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_srli_epi16(src, 8), 0xF5), 0xF5);
    return _mm_add_epi16(alphas, _mm_srli_epi16(alphas, 7));
}

// MixColour for four pixels with widened weights, without unpacking: blue
// and red are taken from the low bytes of the 16-bit lanes and green and
// alpha from the high ones, so that no step needs the shuffle unit (the
// bottleneck of an unpacking mix at this width). Each channel's mix is
// d + ((s - d) x w >> 8), the arithmetic shift of the product; the 16-bit
// product wraps, but its byte above the low eight bits is that shift modulo
// 256, and so is the byte-wise sum with d, which lies in 0..255. The same
// one multiply a lane as the AVX2 form; the alpha byte comes out undefined.
inline __m128i MixColourWideSse2(__m128i src, __m128i dst, __m128i wide) {
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    const __m128i low = _mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(src, lowBytes), _mm_and_si128(dst, lowBytes)), wide);
    const __m128i high = _mm_mullo_epi16(_mm_sub_epi16(_mm_srli_epi16(src, 8), _mm_srli_epi16(dst, 8)), wide);
    return _mm_add_epi8(dst, _mm_or_si128(_mm_srli_epi16(low, 8), _mm_andnot_si128(lowBytes, high)));
}

// MixColour for four pixels, each with its own 8-bit weight (32-bit lanes).
inline __m128i MixColourSse2(__m128i src, __m128i dst, __m128i weight) {
    return MixColourWideSse2(src, dst, WideWeightsSse2(weight));
}

// SSE2 has no byte blend: a selection is and / andnot / or.
inline __m128i SelectSse2(__m128i mask, __m128i whenSet, __m128i otherwise) {
    return _mm_or_si128(_mm_and_si128(mask, whenSet), _mm_andnot_si128(mask, otherwise));
}

#endif
