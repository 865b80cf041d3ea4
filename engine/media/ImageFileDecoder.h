#pragma once
// Decoding of the common image file formats held in memory into
// ImageRecords (through SDL2_image): frames with their delays for animated
// GIFs, palettes with the transparent index, a transparent colour, per-pixel
// alpha. Data that cannot be decoded is refused, never turned into an empty
// image.

#include <cstddef>
#include <cstdint>

#include "engine/core/ImageRecord.h"

enum class ImageFileFormat { Gif, Bmp, Png, Jpeg, Ico, Tif, Tga, Mng, Pcx, Wbmp, Wmf };

// Images whose decoded pixels would exceed this are refused.
constexpr size_t kMaxDecodedImageBytes = 256u << 20;
// A frame without a delay is shown this long.
constexpr uint32_t kDefaultFrameDelay = 40;

// Fills the zeroed record `out` (pixels, palette and delays owned as its
// flags say); false, with out untouched, when the data is not an image of
// that format or the format has no decoder.
bool DecodeImageFile(const uint8_t* data, size_t size, ImageFileFormat format, ImageRecord* out);
