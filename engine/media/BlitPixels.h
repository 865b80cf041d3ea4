#pragma once
// Pixel arithmetic shared by the blitter's loops and samplers. Pixels are
// 32-bit words 0xAARRGGBB (bytes blue, green, red, alpha in memory).

#include <cstdint>
#include <cstring>

inline uint32_t LoadPixel(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, sizeof(word));
    return word;
}

// x / 255 rounded to the nearest level, for any x up to 255 x 255 (a mix of
// two 8-bit levels whose weights add up to 255). Exact, where >> 8 would
// leave full coverage one level short.
inline uint32_t DivideBy255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// The exact mix of two 8-bit levels: (c x a + d x (255 - a)) / 255, rounded.
inline uint32_t MixLevel(uint32_t c, uint32_t d, uint32_t a) { return DivideBy255(c * a + d * (255 - a)); }

// MixLevel of blue, green and red at once (alpha bits 0). Each channel's
// sum stays below 65536, so red and blue share one multiply.
inline uint32_t MixPixel(uint32_t s, uint32_t d, uint32_t a) {
    const uint32_t na = 255 - a;
    uint32_t redBlue = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * na + 0x00800080u;
    redBlue = ((redBlue + ((redBlue >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t green = ((s >> 8) & 0xFFu) * a + ((d >> 8) & 0xFFu) * na + 0x80u;
    green = (green + (green >> 8)) >> 8;
    return redBlue | green << 8;
}

// The 8-bit weight a widened to 0..256 so that 0 keeps the destination and
// 255 takes the source exactly (a plain 255 - a would darken every opaque
// pixel by one level).
inline uint32_t WideWeight(uint32_t a) { return a + (a >> 7); }

// (s x w + d x (256 - w)) >> 8 with w = WideWeight(a) for blue, green and red
// (alpha bits 0). Each channel's sum stays below 65536, so red and blue share
// one multiply.
inline uint32_t MixColour(uint32_t s, uint32_t d, uint32_t a) {
    const uint32_t w = WideWeight(a), nw = 256 - w;
    const uint32_t redBlue = (((s & 0x00FF00FFu) * w + (d & 0x00FF00FFu) * nw) >> 8) & 0x00FF00FFu;
    const uint32_t green = (((s & 0x0000FF00u) >> 8) * w + ((d & 0x0000FF00u) >> 8) * nw) & 0xFF00u;
    return redBlue | green;
}

// Bilinear mix of four pixels with 8-bit fractions u (across) and v (down).
inline uint32_t BilinearMix(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t u,
                            uint32_t v) {
    const uint32_t w11 = (u * v) >> 8;
    const uint32_t w10 = u - w11;
    const uint32_t w01 = v - w11;
    const uint32_t w00 = 256 - w01 - w10 - w11;
    const uint32_t alphaGreen =
        (((c00 & 0xFF00FF00u) >> 8) * w00 + ((c10 & 0xFF00FF00u) >> 8) * w10 +
         ((c01 & 0xFF00FF00u) >> 8) * w01 + ((c11 & 0xFF00FF00u) >> 8) * w11) &
        0xFF00FF00u;
    const uint32_t redBlue = (((c00 & 0x00FF00FFu) * w00 + (c10 & 0x00FF00FFu) * w10 +
                               (c01 & 0x00FF00FFu) * w01 + (c11 & 0x00FF00FFu) * w11) &
                              0xFF00FF00u) >> 8;
    return alphaGreen | redBlue;
}

// A source pixel with weight over a destination pixel (the source alpha a =
// s >> 24 is not 0): a transparent destination takes the colour with the
// weight as alpha; otherwise the colours mix and the alpha is max(a, d's).
inline uint32_t OverPixel(uint32_t s, uint32_t d, uint32_t weight) {
    const uint32_t da = d >> 24;
    if (da == 0) return (s & 0x00FFFFFFu) | weight << 24;
    const uint32_t a = s >> 24;
    return MixColour(s, d, weight) | (a > da ? a : da) << 24;
}

// The smooth rotation's blend (BlendPixel): the weight is the source alpha
// scaled by the wide form of the call's alpha; a transparent destination
// takes the colour with the weight as alpha, any other the mix with alpha
// max(weight, 255 - weight). A full weight takes the source exactly.
inline uint32_t SmoothBlend(uint32_t s, uint32_t d, uint32_t alpha) {
    const uint32_t a = ((s >> 24) * WideWeight(alpha)) >> 8;
    if ((d >> 24) == 0) return (s & 0x00FFFFFFu) | a << 24;
    if (a == 255) return s | 0xFF000000u;
    return MixColour(s, d, a) | (a > 255 - a ? a : 255 - a) << 24;
}
