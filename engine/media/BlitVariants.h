#pragma once
// The blitter's drawing loops, one per source format, placement and
// compositing mode. BlitImage picks one; tests and benchmarks may call them
// directly. Every variant writes only inside target.clip (which lies inside
// the surface) and reads only inside the source rectangle, which the caller
// has cut to the image.

#include <cstdint>

#include "engine/core/EngineRect.h"

struct BlitTarget {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    EngineRect clip;
};

// Rows of a resampled source, made while drawing so that scaling needs no
// buffer of the whole result: Row writes row y, columns x .. x + count - 1,
// in the source's pixel format.
class SourceRows {
 public:
    virtual void Row(int32_t y, int32_t x, int32_t count, uint8_t* out) const = 0;
    // True when row y holds the same pixels as row y - 1 (a picture
    // stretched downwards repeats its rows): the row made for y - 1 serves.
    virtual bool RepeatsRowAbove(int32_t) const { return false; }

 protected:
    ~SourceRows() = default;
};

// What one row of a 32-bit picture holds: every pixel transparent (alpha
// 0), every pixel opaque (alpha 255), or anything else.
enum class RowAlpha : uint8_t { Mixed, Clear, Opaque };

struct BlitSource {
    const uint8_t* pixels = nullptr;  // 4, 2 (index, alpha) or 1 (index) bytes a pixel
    int32_t imageWidth = 0;           // pixels a row of the buffer
    int32_t imageHeight = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;  // the source rectangle
    uint32_t transparentIndex = 256;  // palette images; 256: none
    const uint32_t* palette = nullptr;  // palette images: 256 words 0x00RRGGBB
    // When set, the unrotated variants read the rectangle's rows through it
    // instead of from pixels (the rotated ones always read pixels).
    const SourceRows* rows = nullptr;
    // When set, what each row of the buffer (not of the rectangle) holds, for
    // BlitRgba reading pixels: clear rows are left out and opaque ones drawn
    // at full alpha without a matte are copied.
    const RowAlpha* rowAlpha = nullptr;
};

// (left, top): the destination rectangle's top-left corner; rotated variants
// turn the source about the centre of the square that starts there.
using BlitVariant = void (*)(const BlitTarget& target, const BlitSource& source, int32_t left,
                             int32_t top, double angle, double alpha, uint32_t matte);

// 32-bit with per-pixel alpha.
void BlitRgba(const BlitTarget&, const BlitSource&, int32_t, int32_t, double, double, uint32_t);
void BlitRgbaOnOpaque(const BlitTarget&, const BlitSource&, int32_t, int32_t, double, double, uint32_t);
void BlitRgbaRotated(const BlitTarget&, const BlitSource&, int32_t, int32_t, double, double, uint32_t);
void BlitRgbaRotatedSmooth(const BlitTarget&, const BlitSource&, int32_t, int32_t, double, double, uint32_t);
// 32-bit without per-pixel alpha (keyed pixels have alpha 0).
void BlitKeyed(const BlitTarget&, const BlitSource&, int32_t, int32_t, double, double, uint32_t);
void BlitKeyedRotated(const BlitTarget&, const BlitSource&, int32_t, int32_t, double, double, uint32_t);
void BlitOpaque(const BlitTarget&, const BlitSource&, int32_t, int32_t, double, double, uint32_t);
void InvertRgbaMaskRotated(const BlitTarget&, const BlitSource&, int32_t, int32_t, double, double, uint32_t);
// Palette, index + alpha.
void BlitIndexAlpha(const BlitTarget&, const BlitSource&, int32_t, int32_t, double, double, uint32_t);
void BlitIndexAlphaOnOpaque(const BlitTarget&, const BlitSource&, int32_t, int32_t, double, double, uint32_t);
void BlitIndexAlphaRotated(const BlitTarget&, const BlitSource&, int32_t, int32_t, double, double, uint32_t);
void BlitIndexAlphaRotatedSmooth(const BlitTarget&, const BlitSource&, int32_t, int32_t, double, double, uint32_t);
// Palette, index only.
void BlitIndex(const BlitTarget&, const BlitSource&, int32_t, int32_t, double, double, uint32_t);
void BlitIndexRotated(const BlitTarget&, const BlitSource&, int32_t, int32_t, double, double, uint32_t);
void BlitIndexRotatedSmooth(const BlitTarget&, const BlitSource&, int32_t, int32_t, double, double, uint32_t);
// Palette mask (index + alpha pairs, or index only).
void InvertIndexMaskRotated(const BlitTarget&, const BlitSource&, int32_t, int32_t, double, double, uint32_t);
void InvertIndexOnlyMaskRotated(const BlitTarget&, const BlitSource&, int32_t, int32_t, double, double, uint32_t);

// Cosine and sine of the angle scaled by `scale` and truncated; exact at 0, 90, 180 and 270.
void RotationFactors(double angle, int32_t scale, int32_t* cosine, int32_t* sine);
// Half-diagonal of a w x h rectangle, truncated; 0 when a side is not positive.
int32_t BoundingRadius(int32_t width, int32_t height);
