#pragma once
// Vector forms of the pixel arithmetic in BlitPixels.h: four pixels at a
// time with SSE2, eight with AVX2 (compiled for AVX2 whatever the build's
// target, so callers choose at run time). Bit for bit the scalar rules.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// The weights of eight pixels (32-bit lanes, 0..255) widened as MixColour
// widens them, in both 16-bit lanes of each pixel.
__attribute__((target("avx2"))) inline __m256i WideWeightsAvx2(__m256i weight) {
    const __m256i wide = _mm256_add_epi32(weight, _mm256_srli_epi32(weight, 7));
    return _mm256_or_si256(wide, _mm256_slli_epi32(wide, 16));
}

// MixColour for eight pixels with widened weights, the steps of
// MixColourWideSse2 below on twice the lanes: no unpacking, so that the
// shuffle unit, which unpacking, packing and spreading the weights would
// keep busy, does no work at all. The alpha byte comes out undefined.
__attribute__((target("avx2"))) inline __m256i MixColourWideAvx2(__m256i src, __m256i dst, __m256i wide) {
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    const __m256i low = _mm256_mullo_epi16(
        _mm256_sub_epi16(_mm256_and_si256(src, lowBytes), _mm256_and_si256(dst, lowBytes)), wide);
    const __m256i high = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_srli_epi16(src, 8), _mm256_srli_epi16(dst, 8)), wide);
    return _mm256_add_epi8(dst, _mm256_or_si256(_mm256_srli_epi16(low, 8), _mm256_andnot_si256(lowBytes, high)));
}

// MixColour for eight pixels, each with its own 8-bit weight (32-bit lanes,
// 0..255).
__attribute__((target("avx2"))) inline __m256i MixColourAvx2(__m256i src, __m256i dst, __m256i weight) {
    return MixColourWideAvx2(src, dst, WideWeightsAvx2(weight));
}

// The weights of four pixels (32-bit lanes, 0..255) widened as MixColour
// widens them, in both 16-bit lanes of each pixel.
inline __m128i WideWeightsSse2(__m128i weight) {
    const __m128i wide = _mm_add_epi32(weight, _mm_srli_epi32(weight, 7));
    return _mm_or_si128(wide, _mm_slli_epi32(wide, 16));
}

// The four pixels' alpha bytes in both 16-bit lanes of each pixel.
inline __m128i AlphasSse2(__m128i src) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_srli_epi16(src, 8), 0xF5), 0xF5);
}

// 16-bit weights (0..255) widened as MixColour widens them.
inline __m128i WidenSse2(__m128i weights) { return _mm_add_epi16(weights, _mm_srli_epi16(weights, 7)); }

// MixColour for four pixels with widened weights, without unpacking: blue
// and red are taken from the low bytes of the 16-bit lanes and green and
// alpha from the high ones, so that no step needs the shuffle unit (the
// bottleneck of an unpacking mix at this width). Each channel's mix is
// d + ((s - d) x w >> 8), the arithmetic shift of the product; the 16-bit
// product wraps, but its byte above the low eight bits is that shift modulo
// 256, and so is the byte-wise sum with d, which lies in 0..255. The same
// one multiply a lane as the AVX2 form; the alpha byte comes out undefined.
inline __m128i MixColourWideSse2(__m128i src, __m128i dst, __m128i wide) {
    const __m128i lowBytes = _mm_set1_epi16(0x00FF), highBytes = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
    const __m128i low = _mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(src, lowBytes), _mm_and_si128(dst, lowBytes)), wide);
    const __m128i high = _mm_mullo_epi16(_mm_sub_epi16(_mm_srli_epi16(src, 8), _mm_srli_epi16(dst, 8)), wide);
    // A mask of the high bytes rather than andnot of the low ones, which would
    // overwrite the mask and cost a copy of it each time without AVX.
    return _mm_add_epi8(dst, _mm_or_si128(_mm_srli_epi16(low, 8), _mm_and_si128(high, highBytes)));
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
