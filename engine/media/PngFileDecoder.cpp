// PNG through libpng. libpng reports errors by longjmp, so the two steps that
// may raise one (reading the header, reading the rows) each sit in a function
// of their own whose locals need no destructor; every buffer belongs to the
// caller.

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "engine/media/ImageFormatDecoders.h"

namespace {

// Ancillary chunks (text, profiles) may not make libpng hold more than this.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t at;
  DecodeNote* note;
};

void OnPngError(png_structp png, png_const_charp message) {
  static_cast<PngSource*>(png_get_error_ptr(png))->note->Add(message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp png, png_const_charp message) {
  static_cast<PngSource*>(png_get_error_ptr(png))->note->Add(message);
}

// A read past the end of the data is an error, never a short read that
// libpng would retry.
void ReadPngBytes(png_structp png, png_bytep to, size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->size - source->at) png_error(png, "file ends inside a chunk");
  std::memcpy(to, source->data + source->at, count);
  source->at += count;
}

// The form the rows are read in and what the record needs besides them.
struct PngLayout {
  png_uint_32 width;
  png_uint_32 height;
  size_t rowBytes;
  uint32_t bytesPerPixel;  // 1 index, 2 index + alpha, 4 blue, green, red, alpha
  bool palette;            // index rows, with colours below
  int colourCount;
  png_color colours[256];
  int transparentIndex;  // -1: none
  uint8_t alphaOfIndex[256];
  bool keyColour;  // true colour with one transparent colour
  uint8_t keyRed, keyGreen, keyBlue;
};

// Palette images whose transparency is one fully transparent entry become
// keyed palette images; any other partial transparency gives index + alpha
// pixels.
void ReadPaletteTransparency(png_structp png, png_infop info, PngLayout& layout) {
  std::memset(layout.alphaOfIndex, 0xFF, sizeof(layout.alphaOfIndex));
  png_bytep trans = nullptr;
  int count = 0;
  if (!png_get_tRNS(png, info, &trans, &count, nullptr)) return;
  int transparent = -1;
  bool partial = false;
  for (int i = 0; i < count && i < 256; ++i) {
    layout.alphaOfIndex[i] = trans[i];
    if (trans[i] == 0 && transparent < 0) {
      transparent = i;
    } else if (trans[i] != 0xFF) {
      partial = true;
    }
  }
  if (partial) {
    layout.bytesPerPixel = 2;
  } else {
    layout.transparentIndex = transparent;
  }
}

void UseGreyRamp(png_structp png, png_infop info, int bitDepth, PngLayout& layout) {
  const int levels = bitDepth >= 8 ? 256 : 1 << bitDepth;
  layout.colourCount = levels;
  for (int i = 0; i < levels; ++i) {
    const auto grey = static_cast<png_byte>(i * 255 / (levels - 1));
    layout.colours[i] = {grey, grey, grey};
  }
  png_color_16p key = nullptr;
  if (png_get_tRNS(png, info, nullptr, nullptr, &key) && key) {
    const int level = bitDepth == 16 ? key->gray >> 8 : key->gray;
    if (level < levels) layout.transparentIndex = level;
  }
}

void UseKeyColour(png_structp png, png_infop info, int bitDepth, PngLayout& layout) {
  png_color_16p key = nullptr;
  if (!png_get_tRNS(png, info, nullptr, nullptr, &key) || !key) return;
  const int shift = bitDepth == 16 ? 8 : 0;
  layout.keyColour = true;
  layout.keyRed = static_cast<uint8_t>(key->red >> shift);
  layout.keyGreen = static_cast<uint8_t>(key->green >> shift);
  layout.keyBlue = static_cast<uint8_t>(key->blue >> shift);
}

bool ReadPngHeader(png_structp png, png_infop info, PngLayout& layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  int bitDepth = 0, colourType = 0;
  png_get_IHDR(png, info, &layout.width, &layout.height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
  layout.transparentIndex = -1;
  if (bitDepth == 16) png_set_strip_16(png);
  if (bitDepth < 8) png_set_packing(png);
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp colours = nullptr;
    if (!png_get_PLTE(png, info, &colours, &layout.colourCount)) png_error(png, "palette image without palette");
    std::memcpy(layout.colours, colours, sizeof(png_color) * std::min(layout.colourCount, 256));
    layout.palette = true;
    layout.bytesPerPixel = 1;
    ReadPaletteTransparency(png, info, layout);
  } else if (colourType == PNG_COLOR_TYPE_GRAY) {
    layout.palette = true;
    layout.bytesPerPixel = 1;
    UseGreyRamp(png, info, bitDepth, layout);
  } else {
    if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_RGB) {
      UseKeyColour(png, info, bitDepth, layout);
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_bgr(png);
    layout.bytesPerPixel = 4;
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  layout.rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool ReadPngRows(png_structp png, png_infop info, png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

// The palette rows read as indices become index + alpha pairs in place.
void AddAlphaToIndices(DecodedImage& image, const PngLayout& layout) {
  for (uint32_t y = 0; y < image.height; ++y) {
    uint8_t* row = image.Row(0, y);
    for (uint32_t x = image.width; x-- > 0;) {
      const uint8_t index = row[x];
      row[2 * x] = index;
      row[2 * x + 1] = layout.alphaOfIndex[index];
    }
  }
}

// Key-coloured pixels get alpha 0; answers whether any has the key.
bool ClearKeyedPixels(DecodedImage& image, const PngLayout& layout) {
  bool any = false;
  for (uint32_t y = 0; y < image.height; ++y) {
    uint8_t* pixel = image.Row(0, y);
    for (uint32_t x = 0; x < image.width; ++x, pixel += 4) {
      if (pixel[0] == layout.keyBlue && pixel[1] == layout.keyGreen && pixel[2] == layout.keyRed) {
        pixel[3] = 0;
        any = true;
      }
    }
  }
  return any;
}

bool UsesIndex(DecodedImage& image, int index) {
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.Row(0, y);
    if (std::memchr(row, index, image.width)) return true;
  }
  return false;
}

void FinishPalette(DecodedImage& image, const PngLayout& layout) {
  image.paletteCount = static_cast<uint16_t>(layout.colourCount);
  image.palette.reset(new uint8_t[layout.colourCount * 3]);
  for (int i = 0; i < layout.colourCount; ++i) {
    image.palette[i * 3] = layout.colours[i].red;
    image.palette[i * 3 + 1] = layout.colours[i].green;
    image.palette[i * 3 + 2] = layout.colours[i].blue;
  }
  image.colourKey = IMAGE_NO_KEY_INDEX;
  if (image.bytesPerPixel == 2) {
    AddAlphaToIndices(image, layout);
    image.flags = IMAGE_FLAG_ALPHA;
  } else if (layout.transparentIndex >= 0) {
    image.colourKey = static_cast<uint32_t>(layout.transparentIndex);
    if (UsesIndex(image, layout.transparentIndex)) image.flags = IMAGE_FLAG_KEYED;
  }
}

void FinishTrueColour(DecodedImage& image, const PngLayout& layout, png_structp png, png_infop info) {
  const bool hasAlpha = png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA;
  if (hasAlpha) {
    image.flags = IMAGE_FLAG_ALPHA;
  } else if (layout.keyColour) {
    image.colourKey = layout.keyRed | layout.keyGreen << 8 | static_cast<uint32_t>(layout.keyBlue) << 16;
    if (ClearKeyedPixels(image, layout)) image.flags = IMAGE_FLAG_KEYED;
  }
}

struct PngReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

}  // namespace

bool DecodePngFile(const uint8_t* data, size_t size, DecodedImage& image, DecodeNote& note) {
  PngSource source{data, size, 0, &note};
  PngReadStructs structs;
  structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnPngError, OnPngWarning);
  if (!structs.png) return false;
  structs.info = png_create_info_struct(structs.png);
  if (!structs.info) return false;
  png_set_read_fn(structs.png, &source, ReadPngBytes);
  png_set_user_limits(structs.png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_malloc_max(structs.png, kMaxChunkBytes);
  // A damaged chunk ends the file whichever chunk it is.
  png_set_crc_action(structs.png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);

  PngLayout layout{};
  if (!ReadPngHeader(structs.png, structs.info, layout)) return false;
  const uint32_t pixelSize = layout.palette ? layout.bytesPerPixel : 4;
  if (!image.AllocatePixels(layout.width, layout.height, 1, pixelSize)) {
    note.Add("image too large");
    return false;
  }
  // Index + alpha rows are read as indices, then widened in place.
  if (layout.rowBytes > image.RowBytes()) return false;
  std::vector<png_bytep> rows(layout.height);
  for (png_uint_32 y = 0; y < layout.height; ++y) rows[y] = image.Row(0, y);
  if (!ReadPngRows(structs.png, structs.info, rows.data())) return false;

  image.frames = 1;
  if (layout.palette) {
    FinishPalette(image, layout);
  } else {
    FinishTrueColour(image, layout, structs.png, structs.info);
  }
  return true;
}
