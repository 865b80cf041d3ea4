#pragma once
// Decoding of the common image file formats held in memory into
// ImageRecords: frames with their delays for animated GIFs, palettes with the
// transparent index, a transparent colour, per-pixel alpha. PNG, JPEG, GIF
// and TIFF go through their format libraries directly; BMP, ICO, TGA and PCX
// through SDL2_image after a header check of our own. Every decoder reads the
// image size from the file's header and refuses it against the limit below
// before any pixel buffer exists, so a small hostile file cannot make the
// program allocate gigabytes or spin. Data that cannot be decoded is refused,
// never turned into an empty image; each refusal or the first warning about
// a file is written to the daily log, once per file.

#include <cstddef>
#include <cstdint>

#include "engine/core/ImageRecord.h"

enum class ImageFileFormat { Gif, Bmp, Png, Jpeg, Ico, Tif, Tga, Mng, Pcx, Wbmp, Wmf };

// Images whose decoded pixels (width x height x frames x bytes a pixel)
// would exceed this are refused. A screen-sized animation of eight
// 1920 x 1080 frames fits; a skin's largest images are far smaller.
constexpr size_t kMaxDecodedImageBytes = 64u << 20;
// Neither side of an image may exceed this (the record keeps 16-bit sizes).
constexpr uint32_t kMaxImageSide = UINT16_MAX;
// A frame without a delay is shown this long.
constexpr uint32_t kDefaultFrameDelay = 40;

// Fills the zeroed record `out` (pixels, palette and delays owned as its
// flags say); false, with out untouched, when the data is not a decodable
// image or exceeds the limit. The decoder is chosen by the data's signature
// where the format has one, else by `format` (a file named ".bmp" that holds
// a PNG decodes as a PNG).
bool DecodeImageFile(const uint8_t* data, size_t size, ImageFileFormat format, ImageRecord* out);
