#pragma once
// The decoders behind DecodeImageFile, one per format library. Each fills
// `image` from a whole file in memory, or answers false with the reason in
// `note`; warnings of a file that decoded go to `note` as well.

#include <cstddef>
#include <cstdint>

#include "engine/media/DecodedImage.h"
#include "engine/media/ImageFileDecoder.h"

bool DecodePngFile(const uint8_t* data, size_t size, DecodedImage& image, DecodeNote& note);
bool DecodeJpegFile(const uint8_t* data, size_t size, DecodedImage& image, DecodeNote& note);
bool DecodeGifFile(const uint8_t* data, size_t size, DecodedImage& image, DecodeNote& note);
bool DecodeTiffFile(const uint8_t* data, size_t size, DecodedImage& image, DecodeNote& note);
// BMP, ICO, TGA and PCX, through SDL2_image once their headers passed
// our own size check; other formats are refused.
bool DecodeSdlImageFile(const uint8_t* data, size_t size, ImageFileFormat format, DecodedImage& image,
                        DecodeNote& note);
