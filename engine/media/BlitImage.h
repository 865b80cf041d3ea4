#pragma once
// The software blitter: draws an ImageRecord, or a rectangle of it, into a
// 32-bit surface (bytes blue, green, red, alpha; rows top-down, no padding),
// placed at a centre, scaled to a size, turned by an angle, faded by an alpha,
// clipped and composited. Integer fixed point throughout: 10-bit for nearest
// rotation and scaling, 16.16 for smooth work, 8-bit weights for blending.
//
// Every read stays inside the image's pixel buffer and every write inside the
// clip rectangle, which never exceeds the surface: a rectangle that reaches
// outside the image is cut to it, and an image whose buffer is smaller than
// its frames is not drawn.

#include <cstdint>
#include <vector>

#include "engine/core/EngineRect.h"
#include "engine/core/ImagePlacement.h"
#include "engine/core/ImageRecord.h"

// The bits of an object's flags word that the blitter reads (the same values
// as the object flags of the same meaning).
constexpr uint32_t BLIT_FLAG_CLIP = 0x2;            // the clip rectangle is in force
constexpr uint32_t BLIT_FLAG_ON_OPAQUE = 0x8;       // alpha images only onto opaque pixels
constexpr uint32_t BLIT_FLAG_SMOOTH_ROTATE = 0x20;  // bilinear sampling when turned
constexpr uint32_t BLIT_FLAG_INVERT = 0x800;        // keyed images invert what lies under them
constexpr uint32_t BLIT_FLAG_SMOOTH_SCALE = 0x4000; // bilinear resampling when scaled

// The matte colour that means "composite onto the destination".
constexpr uint32_t BLIT_NO_MATTE = 0xFF00FF;

struct BlitSurface {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 4;  // not read by the blitter
    uint32_t colourKey = 0xFF00FF;
};

struct BlitParams {
    double angle = 0;  // degrees, positive counter-clockwise on screen
    int32_t centreX = 0;  // destination centre on the surface
    int32_t centreY = 0;
    int32_t worldX = 0;  // object centre in window coordinates
    int32_t worldY = 0;
    int32_t width = 0;  // destination size
    int32_t height = 0;
    int32_t radius = 0;  // bounding radius; computed by DestBounds when below 1
    uint32_t flags = 0;
    EngineRect clip;
};

// Pixels of an image for the samplers: 32-bit words, width x height.
struct SampleImage {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// Draws the source rectangle (in rows of the whole stacked frame area, so
// frame f starts at row f x height) with alpha 0..1 and a matte colour
// (COLORREF with an alpha threshold in its top byte, or BLIT_NO_MATTE). A
// picture with per-pixel alpha that its record knows to be opaque throughout
// is copied where the full blend would give the same pixels.
void BlitImage(BlitSurface* surface, BlitParams* params, const ImageRecord& image, int32_t sourceX,
               int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, double alpha,
               uint32_t matte);

// BlitImage of what a placement shows: its part of its current frame (frame
// f starts at row f x height; a sheet's frame is cut out first), with its
// colour key word as the matte. Nothing without an image.
void BlitPlacement(BlitSurface* surface, BlitParams* params, const ImagePlacement& placement, double alpha);

// Destination rectangle: the unrotated box, or centre +- radius when turned
// (the radius is computed and stored when below 1).
EngineRect DestBounds(BlitParams* params);
// The clip rectangle moved to the surface and cut to it.
EngineRect MakeClipRect(const BlitSurface* surface, const BlitParams* params);

// Nearest resampling of palette pixels (index, or index + alpha with
// IMAGE_FLAG_ALPHA) into newWidth x newHeight pixels of 2 bytes; empty when
// a size is 0 or the source rectangle is empty.
std::vector<uint8_t> ScalePaletteIndices(const uint8_t* pixels, int32_t imageWidth,
                                         int32_t imageHeight, int32_t sourceX, int32_t sourceY,
                                         int32_t sourceWidth, int32_t sourceHeight,
                                         int32_t newWidth, int32_t newHeight, uint32_t imageFlags);
// Nearest resampling of a 32-bit rectangle (10-bit steps with rounding);
// empty when a size is 0 or the source rectangle is empty.
std::vector<uint32_t> ScalePixels32(const uint32_t* pixels, int32_t imageWidth,
                                    int32_t imageHeight, int32_t sourceX, int32_t sourceY,
                                    int32_t sourceWidth, int32_t sourceHeight, int32_t newWidth,
                                    int32_t newHeight);

// Pixel at (fx >> 16, fy >> 16), clamped to the image; a moved sample loses its alpha.
uint32_t SampleClamped16(const SampleImage& image, int32_t fx, int32_t fy);
uint32_t SamplePixelClamped(const SampleImage& image, int32_t x, int32_t y);
// Bilinear sample of the 2 x 2 pixels at (fx >> 16, fy >> 16) with 8-bit
// fractions; the caller keeps the right and lower neighbours inside the image.
uint32_t SampleBilinear16(const SampleImage& image, int32_t fx, int32_t fy);
// One-pixel blend used by smooth rotation.
void BlendPixel(uint32_t* destination, const uint32_t* source, uint8_t alpha);
