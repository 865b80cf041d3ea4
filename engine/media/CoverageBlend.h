#pragma once
// Blending a row of glyph coverage onto 32-bit pixels (bytes blue, green,
// red, alpha) in one colour, exactly: for each covered pixel the weight is
// a = coverage x opacity / 255, rounded; an opaque pixel (alpha not 0)
// becomes colour x a + pixel x (255 - a) over 255, rounded, per channel,
// with alpha max(its alpha, a); a transparent pixel takes the colour with
// a as its alpha. Pixels with no coverage keep what they hold.

#include <cstdint>

// `colour` is 0x00RRGGBB (the pixel word's order); opacity 0..255.
void BlendCoverageRow(uint32_t* pixels, const uint8_t* coverage, int count, uint32_t colour, uint32_t opacity);
