// The rarer formats through SDL2_image. SDL2_image allocates a surface of
// the size a header claims before it reads any pixel, so each file's header
// is read here first, field by field as that format's loader reads it, and
// refused when its size exceeds the limit or the file is too short for it.
// SDL2_image (and the format libraries it pulls in) loads with the first
// file of these formats.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/media/ImageFormatDecoders.h"
#include "platform/SharedLibrary.h"
#include "platform/LittleEndian.h"

using platform::ReadLe16;
using platform::ReadLe32;

namespace {

// Every surface SDL2_image makes has at most 4 bytes a pixel.
constexpr uint32_t kSurfacePixelSize = 4;
constexpr size_t kBmpFileHeaderSize = 14;
constexpr size_t kBmpCoreHeaderSize = 12;
constexpr size_t kBmpInfoHeaderSize = 40;
constexpr size_t kIconEntrySize = 16;
constexpr size_t kTgaHeaderSize = 18;
constexpr uint64_t kTgaMaxRunPixels = 128;
constexpr size_t kPcxHeaderSize = 128;
constexpr uint64_t kPcxMaxRunBytes = 63;
constexpr uint64_t kPcxPaletteSize = 1 + 768;  // its mark and the colours

bool SideFits(int64_t width, int64_t height) {
  return width > 0 && height > 0 && FitsImageLimit(width, height, 1, kSurfacePixelSize);
}

int64_t Signed32(const uint8_t* p) { return static_cast<int32_t>(ReadLe32(p)); }

// A bitmap information header (the one in a .bmp after its file header, or
// an icon's image): width and height, negative heights for top-down rows.
bool BitmapInfoFits(const uint8_t* info, size_t available) {
  if (available < 4) return false;
  const uint32_t headerSize = ReadLe32(info);
  if (headerSize == kBmpCoreHeaderSize && available >= kBmpCoreHeaderSize) {
    return SideFits(ReadLe16(info + 4), ReadLe16(info + 6));
  }
  // Other sizes are refused by the loaders; info headers of every later version begin alike.
  if (headerSize < kBmpInfoHeaderSize || available < 12) return false;
  return SideFits(Signed32(info + 4), std::llabs(Signed32(info + 8)));
}

bool BmpFits(const uint8_t* data, size_t size) {
  return size > kBmpFileHeaderSize && BitmapInfoFits(data + kBmpFileHeaderSize, size - kBmpFileHeaderSize);
}

// Every image of the icon directory, by the bitmap each entry points at
// (whose sizes SDL2_image believes). The loader decodes the entry with the
// most colours; checking them all leaves nothing to the entries' order.
bool IconFits(const uint8_t* data, size_t size) {
  if (size < 6) return false;
  const uint32_t count = ReadLe16(data + 4);
  if (count == 0 || (size - 6) / kIconEntrySize < count) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = data + 6 + i * kIconEntrySize;
    const uint32_t offset = ReadLe32(entry + 12);
    if (offset >= size || !BitmapInfoFits(data + offset, size - offset)) return false;
  }
  return true;
}

// The image size from a TGA header. The pixels must all be there: raw ones
// byte for byte, run-coded ones at least as the packets that hold the most
// pixels for their bytes (128 pixels for a count byte and one pixel) would
// need, since the loader fills the whole surface whatever the file holds.
bool TgaFits(const uint8_t* data, size_t size) {
  if (size < kTgaHeaderSize) return false;
  const uint32_t width = ReadLe16(data + 12);
  const uint32_t height = ReadLe16(data + 14);
  if (!SideFits(width, height)) return false;
  const uint64_t bytesPerPixel = (data[16] + 7) / 8;
  const bool runCoded = data[2] & 8;
  const uint64_t colourMapBytes = data[1] ? uint64_t{ReadLe16(data + 5)} * ((data[7] + 7) / 8) : 0;
  const uint64_t pixels = uint64_t{width} * height;
  const uint64_t pixelBytes =
      runCoded ? (pixels + kTgaMaxRunPixels - 1) / kTgaMaxRunPixels * (1 + bytesPerPixel) : pixels * bytesPerPixel;
  return kTgaHeaderSize + data[0] + colourMapBytes + pixelBytes <= size;
}

// The loader reads the window's corners and the bytes of a line as signed
// 16-bit numbers, takes 1 to 4 planes of 1 bit or 1 or 3 planes of 8 bits a
// pixel, and decodes each line into a buffer of planes x bytes-of-a-line
// bytes, from which it takes every plane's pixels of the line: a count that is
// negative, or short of the pixels, would have it allocate or read amiss.
// The surface is made before a line is read, so the lines must all be there:
// byte for byte when not run-coded (encoding 0), else at least as the runs
// that give the most bytes for theirs (63 bytes for a count byte and one)
// would need; an 8-bit picture of one plane ends with its palette, no pixels.
bool PcxFits(const uint8_t* data, size_t size) {
  if (size < kPcxHeaderSize) return false;
  auto signed16 = [&](size_t at) -> int64_t { return static_cast<int16_t>(ReadLe16(data + at)); };
  const int64_t width = signed16(8) - signed16(4) + 1;
  const int64_t height = signed16(10) - signed16(6) + 1;
  const int64_t lineBytes = signed16(66);
  const uint8_t bitsPerPixel = data[3], planes = data[65];
  const bool loadable = (bitsPerPixel == 1 && planes >= 1 && planes <= 4) ||
                        (bitsPerPixel == 8 && (planes == 1 || planes == 3));
  if (!loadable || !SideFits(width, height) || lineBytes < (width * bitsPerPixel + 7) / 8) return false;
  const uint64_t lines = uint64_t(height) * planes * uint64_t(lineBytes);
  const bool runCoded = data[2] != 0;
  const uint64_t lineData = runCoded ? (lines + kPcxMaxRunBytes - 1) / kPcxMaxRunBytes * 2 : lines;
  const uint64_t palette = bitsPerPixel == 8 && planes == 1 ? kPcxPaletteSize : 0;
  return kPcxHeaderSize + lineData + palette <= size;
}

using SdlLoader = decltype(&IMG_LoadBMP_RW);

// SDL2_image's loader of one format (never its guessing loader, which would
// hand data that looks like another format to a loader we never checked)
// and our header check for it; null where there is no decoder.
struct SdlFormat {
  const char* loaderName;
  bool (*fits)(const uint8_t*, size_t);
};

SdlFormat FindSdlFormat(ImageFileFormat format) {
  switch (format) {
    case ImageFileFormat::Bmp: return {"IMG_LoadBMP_RW", BmpFits};
    case ImageFileFormat::Ico: return {"IMG_LoadICO_RW", IconFits};
    case ImageFileFormat::Tga: return {"IMG_LoadTGA_RW", TgaFits};
    case ImageFileFormat::Pcx: return {"IMG_LoadPCX_RW", PcxFits};
    default: return {nullptr, nullptr};
  }
}

// The library's loader of that name; null when the library or the loader is missing.
SdlLoader FindSdlLoader(const char* name) {
  static SharedLibrary library("libSDL2_image-2.0.so.0", "BMP, ICO, TGA and PCX pictures");
  SdlLoader loader = nullptr;
  library.Bind(loader, name);
  return loader;
}

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The surface as 32-bit pixels (blue, green, red, alpha). Images without
// alpha get alpha 0 on the colour key's pixels and 0xFF elsewhere; answers
// whether any pixel is transparent, or false when conversion fails.
bool CopyTrueColour(SDL_Surface* surface, DecodedImage& image, bool keepAlpha, bool keyed, uint32_t keyColour,
                    bool& transparent) {
  SurfacePtr converted(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0));
  if (!converted) return false;
  for (uint32_t y = 0; y < image.height; ++y) {
    auto* from = static_cast<const uint8_t*>(converted->pixels) + static_cast<size_t>(y) * converted->pitch;
    uint8_t* row = image.Row(0, y);
    std::memcpy(row, from, image.RowBytes());
    for (uint8_t* pixel = row; pixel < row + image.RowBytes(); pixel += 4) {
      if (!keepAlpha) {
        const uint32_t colour = pixel[2] | pixel[1] << 8 | static_cast<uint32_t>(pixel[0]) << 16;
        pixel[3] = keyed && colour == keyColour ? 0 : 0xFF;
      }
      transparent |= pixel[3] == 0;
    }
  }
  return true;
}

bool FromTrueColourSurface(SDL_Surface* surface, DecodedImage& image) {
  if (!image.AllocatePixels(surface->w, surface->h, 1, 4)) return false;
  Uint32 key = 0;
  const bool keyed = SDL_GetColorKey(surface, &key) == 0;
  if (keyed) {
    Uint8 r, g, b;
    SDL_GetRGB(key, surface->format, &r, &g, &b);
    image.colourKey = r | g << 8 | static_cast<uint32_t>(b) << 16;
    SDL_SetColorKey(surface, SDL_FALSE, 0);  // converting must keep the key's colour
  }
  const bool alpha = surface->format->Amask != 0;
  bool transparent = false;
  if (!CopyTrueColour(surface, image, alpha, keyed, image.colourKey, transparent)) return false;
  image.flags = (alpha ? IMAGE_FLAG_ALPHA : 0) | (keyed && (alpha || transparent) ? IMAGE_FLAG_KEYED : 0);
  return true;
}

bool FromPaletteSurface(SDL_Surface* surface, DecodedImage& image) {
  const SDL_Palette* palette = surface->format->palette;
  if (!palette || palette->ncolors < 1 || palette->ncolors > 256) return false;
  Uint32 key = 0;
  const bool keyed = SDL_GetColorKey(surface, &key) == 0 && key < 256;
  // Partly transparent palette entries (other than the key) give index + alpha pixels.
  bool alpha = false;
  for (int i = 0; i < palette->ncolors; ++i) {
    if (palette->colors[i].a != 255 && !(keyed && static_cast<Uint32>(i) == key)) alpha = true;
  }
  if (!image.AllocatePixels(surface->w, surface->h, 1, alpha ? 2 : 1)) return false;
  bool transparent = false;
  for (uint32_t y = 0; y < image.height; ++y) {
    auto* from = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    uint8_t* to = image.Row(0, y);
    for (uint32_t x = 0; x < image.width; ++x, to += image.bytesPerPixel) {
      to[0] = from[x];
      if (alpha) to[1] = from[x] < palette->ncolors ? palette->colors[from[x]].a : 0;
      transparent |= keyed && from[x] == key;
    }
  }
  image.paletteCount = static_cast<uint16_t>(palette->ncolors);
  image.palette.reset(new uint8_t[palette->ncolors * 3]);
  for (int i = 0; i < palette->ncolors; ++i) {
    image.palette[i * 3] = palette->colors[i].r;
    image.palette[i * 3 + 1] = palette->colors[i].g;
    image.palette[i * 3 + 2] = palette->colors[i].b;
  }
  image.colourKey = keyed ? key : IMAGE_NO_KEY_INDEX;
  image.flags = (alpha ? IMAGE_FLAG_ALPHA : 0) | (keyed && (alpha || transparent) ? IMAGE_FLAG_KEYED : 0);
  return true;
}

}  // namespace

bool DecodeSdlImageFile(const uint8_t* data, size_t size, ImageFileFormat format, DecodedImage& image,
                        DecodeNote& note) {
  const SdlFormat sdl = FindSdlFormat(format);
  if (!sdl.loaderName) {
    note.Add("no decoder for this format");
    return false;
  }
  if (size > INT32_MAX || !sdl.fits(data, size)) {
    note.Add("damaged header or image too large");
    return false;
  }
  const SdlLoader load = FindSdlLoader(sdl.loaderName);
  if (!load) {
    note.Add("no SDL2_image library");
    return false;
  }
  SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!source) return false;
  SurfacePtr surface(load(source));
  SDL_RWclose(source);
  if (!surface) {
    note.Add(IMG_GetError());
    return false;
  }
  const bool decoded = surface->format->format == SDL_PIXELFORMAT_INDEX8 ? FromPaletteSurface(surface.get(), image)
                                                                          : FromTrueColourSurface(surface.get(), image);
  if (!decoded) note.Add("unusable pixel format");
  image.frames = 1;
  return decoded;
}
