#include "engine/core/ImageRecord.h"

#include <algorithm>
#include <atomic>
#include <cstring>

uint32_t ImageRecord::BytesPerPixel() const {
  if (palette == nullptr || framesPerRow > 1) return 4;
  return (flags & IMAGE_FLAG_ALPHA) ? 2 : 1;
}

size_t ImageRecord::PaletteBytes() const {
  const size_t entries = static_cast<size_t>(paletteCount) * 3;
  return (flags & PPS_FLAG_EXTRA_BLOCK) ? std::max<size_t>(entries, 32) : entries;
}

size_t ImageRecord::PixelOffset(int32_t x, int32_t y, int32_t f) const {
  size_t index;
  if (framesPerRow <= 1) {
    index = (static_cast<size_t>(f) * height + y) * width + x;
  } else {
    const size_t n = static_cast<size_t>(framesPerRow);
    const size_t column = (static_cast<size_t>(f) % n) * width;
    const size_t row = (static_cast<size_t>(f) / n) * height;
    index = (row + y) * (width * n) + column + x;
  }
  return index * BytesPerPixel();
}

bool ImageRecord::HasPixel(int32_t x, int32_t y, int32_t f) const {
  if (pixels == nullptr || x < 0 || y < 0 || f < 0 || x >= width || y >= height) return false;
  return PixelOffset(x, y, f) + BytesPerPixel() <= pixelBytes;
}

bool ImageRecord::WantPixels() const {
  if (pixels == nullptr && pixelSource != nullptr) pixelSource->DecodePixels(this);
  return pixels != nullptr;
}

ImageRecord* ImageRecord::CutFrame(ImageRecord* out, const ImageRecord* sheet, int32_t f) {
  return CutFrameInto(out, sheet, f, new uint8_t[static_cast<size_t>(sheet->width) * sheet->height * 4]);
}

ImageRecord* ImageRecord::CutFrameInto(ImageRecord* out, const ImageRecord* sheet, int32_t f, uint8_t* pixels) {
  *out = ImageRecord{};
  out->width = sheet->width;
  out->height = sheet->height;
  out->colourKey = sheet->colourKey;
  out->flags = sheet->flags & ~IMAGE_FLAG_OWNS_DELAYS;
  out->capWidth = sheet->capWidth;
  out->capHeight = sheet->capHeight;
  out->frameCount = 1;
  out->framesPerRow = 1;
  out->pixelBytes = static_cast<uint32_t>(out->width) * out->height * 4;
  out->pixels = pixels;
  if (out->pixelBytes > 0) std::memset(out->pixels, 0, out->pixelBytes);

  const size_t n = static_cast<size_t>(std::max(sheet->framesPerRow, 1));
  const size_t rowBytes = static_cast<size_t>(sheet->width) * 4;
  const size_t sheetRowBytes = rowBytes * n;
  const size_t column = (static_cast<size_t>(f) % n) * rowBytes;
  const size_t firstRow = (static_cast<size_t>(f) / n) * sheet->height;
  if (sheet->pixels == nullptr) return out;
  for (size_t y = 0; y < sheet->height; ++y) {
    const size_t from = (firstRow + y) * sheetRowBytes + column;
    if (from + rowBytes > sheet->pixelBytes) break;
    std::memcpy(out->pixels + y * rowBytes, sheet->pixels + from, rowBytes);
  }
  return out;
}

void ImageRecord::Free(ImageRecord* r) {
  if (r == nullptr) return;
  if (r->flags & IMAGE_FLAG_OWNS_DELAYS) delete[] r->delays;
  if (r->flags & IMAGE_FLAG_OWNS_PALETTE) delete[] r->palette;
  delete[] r->pixels;
  *r = ImageRecord{};
}

namespace {

template <typename T>
T* CopyArray(const T* from, size_t count) {
  T* to = new T[count];
  std::copy(from, from + count, to);
  return to;
}

}  // namespace

void ImageRecord::Copy(const ImageRecord* src, ImageRecord* dst, bool withPixels) {
  if (src == nullptr || dst == nullptr || src == dst) return;
  if (withPixels) src->WantPixels();
  Free(dst);
  *dst = *src;
  dst->pixelSource = nullptr;  // the copy is the caller's, not the store's
  if ((src->flags & IMAGE_FLAG_OWNS_DELAYS) && src->delays != nullptr) {
    dst->delays = CopyArray(src->delays, src->frameCount);
  }
  if ((src->flags & IMAGE_FLAG_OWNS_PALETTE) && src->palette != nullptr) {
    dst->palette = CopyArray(src->palette, src->PaletteBytes());
  }
  if (withPixels && src->pixels != nullptr) {
    dst->pixels = CopyArray(src->pixels, src->pixelBytes);
  } else {
    dst->pixels = nullptr;
    dst->pixelBytes = 0;
  }
  dst->framesPerRow = 1;
  dst->timeStamp = 0;
  dst->changeStamp = NewChangeStamp();
}

uint64_t ImageRecord::NewChangeStamp() {
  // One count for all records, whichever thread makes or draws on them.
  static std::atomic<uint64_t> last{0};
  return ++last;
}
