#pragma once
// Blending a row of glyph coverage onto 32-bit pixels (bytes blue, green,
// red, alpha) in one colour, exactly: for each covered pixel the weight is
// a = coverage x opacity / 255, rounded; an opaque pixel (alpha not 0)
// becomes colour x a + pixel x (255 - a) over 255, rounded, per channel,
// with alpha max(its alpha, a); a transparent pixel takes the colour with
// a as its alpha. Pixels with no coverage keep what they hold. Inline, so
// that the rows of a glyph share the set-up of the constants.

#include <algorithm>
#include <cstdint>

#include "engine/media/BlitPixels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace coverage_blend {

inline uint32_t BlendOne(uint32_t pixel, uint32_t raw, uint32_t colour, uint32_t opacity) {
    if (raw == 0) return pixel;
    const uint32_t a = DivideBy255(raw * opacity);
    const uint32_t alpha = pixel >> 24;
    return alpha != 0 ? MixPixel(colour, pixel, a) | std::max(alpha, a) << 24 : colour | a << 24;
}

#if defined(__SSE2__)
// DivideBy255 in each 16-bit lane (every lane at most 255 x 255).
inline __m128i DivideBy255Lanes(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Two pixels widened to 16-bit lanes (b, g, r, alpha each) with their weights
// spread over their lanes: the mix in the colour lanes, max(alpha, a) in the alpha lanes.
inline __m128i MixTwo(__m128i pixels, __m128i weights, __m128i colour) {
    const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), weights);
    const __m128i mixed =
        DivideBy255Lanes(_mm_add_epi16(_mm_mullo_epi16(colour, weights), _mm_mullo_epi16(pixels, inverse)));
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    return _mm_or_si128(_mm_andnot_si128(alphaLanes, mixed), _mm_and_si128(alphaLanes, _mm_max_epi16(pixels, weights)));
}

// Four pixels at a time; answers how many were done.
inline int BlendFours(uint32_t* pixels, const uint8_t* coverage, int count, uint32_t colour, uint32_t opacity) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i colourLanes = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    const __m128i colourWords = _mm_set1_epi32(static_cast<int>(colour));
    const __m128i opacityLanes = _mm_set1_epi16(static_cast<int16_t>(opacity));
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int done = 0;
    for (; done + 4 <= count; done += 4) {
        int32_t raw4 = 0;
        std::copy(coverage + done, coverage + done + 4, reinterpret_cast<uint8_t*>(&raw4));
        if (raw4 == 0) continue;
        auto* at = reinterpret_cast<__m128i*>(pixels + done);
        if (raw4 == -1 && opacity == 255) {
            // Full coverage takes the colour whatever lay there.
            _mm_storeu_si128(at, _mm_or_si128(colourWords, alphaBits));
            continue;
        }
        const __m128i raw = _mm_unpacklo_epi8(_mm_cvtsi32_si128(raw4), zero);  // 4 weights, 16-bit lanes
        const __m128i weights = opacity == 255 ? raw : DivideBy255Lanes(_mm_mullo_epi16(raw, opacityLanes));
        // Each pixel's weight in all four of its lanes.
        const __m128i spread = _mm_unpacklo_epi16(weights, weights);
        const __m128i lowWeights = _mm_unpacklo_epi32(spread, spread), highWeights = _mm_unpackhi_epi32(spread, spread);
        const __m128i old = _mm_loadu_si128(at);
        const __m128i mixed = _mm_packus_epi16(MixTwo(_mm_unpacklo_epi8(old, zero), lowWeights, colourLanes),
                                               MixTwo(_mm_unpackhi_epi8(old, zero), highWeights, colourLanes));
        const __m128i weightWords = _mm_unpacklo_epi16(weights, zero);
        const __m128i fresh = _mm_or_si128(colourWords, _mm_slli_epi32(weightWords, 24));
        const __m128i uncovered = _mm_cmpeq_epi32(_mm_unpacklo_epi16(raw, zero), zero);
        const __m128i transparent = _mm_cmpeq_epi32(_mm_and_si128(old, alphaBits), zero);
        const __m128i wanted = _mm_or_si128(_mm_and_si128(transparent, fresh), _mm_andnot_si128(transparent, mixed));
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(uncovered, old), _mm_andnot_si128(uncovered, wanted)));
    }
    return done;
}
#endif

}  // namespace coverage_blend

// `colour` is 0x00RRGGBB (the pixel word's order); opacity 0..255.
inline void BlendCoverageRow(uint32_t* pixels, const uint8_t* coverage, int count, uint32_t colour,
                             uint32_t opacity) {
    int done = 0;
#if defined(__SSE2__)
    done = coverage_blend::BlendFours(pixels, coverage, count, colour, opacity);
#endif
    for (int i = done; i < count; ++i) pixels[i] = coverage_blend::BlendOne(pixels[i], coverage[i], colour, opacity);
}
