/*
 * Works out where a frame's pixels lie, gets them decoded on demand, and makes, copies and
 * releases image records. Frames lie either stacked or side by side in a sheet, and the offset and
 * cutting code both follow that layout. Change stamps tie the pixels to what was learnt about
 * them: KnownOpaque keeps its answer for as long as the stamp stays the same. Readers call
 * WantPixels or WantFrame before touching the buffer, since the other methods, apart from Copy
 * with pixels, do not decode.
 */
#include "engine/core/ImageRecord.h"

#include <algorithm>
#include <atomic>
#include <cstring>

uint32_t ImageRecord::BytesPerPixel() const {
  // A sheet counts as 32-bit even when a palette is set.
  if (palette == nullptr || framesPerRow > 1) return 4;
  return (flags & IMAGE_FLAG_ALPHA) ? 2 : 1;
}

// With the extra block flag, 5 entries give 32 bytes rather than 15, while 16 entries give 48.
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
    // For frames of 10 x 8, four a row, pixel (3, 2) of frame 6 has column 20 and row 8, so the
    // index is 10 * 40 + 20 + 3 = 423, and the offset 1692.
    index = (row + y) * (width * n) + column + x;
  }
  return index * BytesPerPixel();
}

bool ImageRecord::HasPixel(int32_t x, int32_t y, int32_t f) const {
  // Negative values must be turned away first, as PixelOffset converts them to unsigned. The frame
  // number has no upper test of its own; the buffer's length limits it.
  if (pixels == nullptr || x < 0 || y < 0 || f < 0 || x >= width || y >= height) return false;
  return PixelOffset(x, y, f) + BytesPerPixel() <= pixelBytes;
}

bool ImageRecord::WantPixels() const {
  // Asked even when pixels is set, because the buffer may hold only the first frame decoded.
  if (pixelSource != nullptr) pixelSource->DecodePixels(this, true);
  return pixels != nullptr;
}

bool ImageRecord::WantFrame(int32_t f) const {
  // Frame 0 is content with whatever buffer is there; another frame needs them all decoded.
  if (pixelSource != nullptr && (pixels == nullptr || f != 0)) pixelSource->DecodePixels(this, f != 0);
  return pixels != nullptr;
}

namespace {

// Whether the alpha byte of each of `count` 32-bit pixels is 255. Blocks of
// words are ANDed together before a test, so that the loop runs in vector
// steps; the first block with a pixel below 255 ends it.
bool EveryAlphaFull(const uint8_t* pixels, size_t count) {
  constexpr size_t kBlock = 64;
  constexpr uint32_t kAlpha = 0xFF000000u;
  size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    uint32_t all = kAlpha;
    for (size_t j = 0; j < kBlock; ++j) {
      uint32_t word;
      std::memcpy(&word, pixels + (i + j) * 4, 4);
      all &= word;
    }
    // One alpha bit missing in a single pixel, as in 0xFE, is enough to clear it in the combined
    // word.
    if ((all & kAlpha) != kAlpha) return false;
  }
  // The pixels after the last whole block: of 130, the last 2.
  for (; i < count; ++i) {
    if (pixels[i * 4 + 3] != 0xFF) return false;
  }
  return true;
}

}  // namespace

bool ImageRecord::KnownOpaque() const {
  if (changeStamp == 0 || pixels == nullptr || BytesPerPixel() != 4) return false;
  std::atomic_ref<uint64_t> check(opacityCheck);
  const uint64_t known = check.load(std::memory_order_relaxed);
  // Stamp 5 with opaque pixels is kept as 11: shifted right it gives 5 again, and the low bit is
  // the answer. Threads that look at the same time may both scan, but neither can see a stamp
  // paired with another's answer.
  if (known >> 1 == changeStamp) return (known & 1) != 0;
  const bool opaque = EveryAlphaFull(pixels, pixelBytes / 4);
  check.store(changeStamp << 1 | (opaque ? 1 : 0), std::memory_order_relaxed);
  return opaque;
}

ImageRecord* ImageRecord::CutFrame(ImageRecord* out, const ImageRecord* sheet, int32_t f) {
  // Allocated with new[] because Free releases pixels with delete[].
  CutFrameInto(out, sheet, f, new uint8_t[static_cast<size_t>(sheet->width) * sheet->height * 4]);
  out->changeStamp = NewChangeStamp();
  return out;
}

// The sheet must hold 32-bit pixels. The old contents of out are overwritten without being
// released, so it must own nothing on entry.
ImageRecord* ImageRecord::CutFrameInto(ImageRecord* out, const ImageRecord* sheet, int32_t f, uint8_t* pixels) {
  *out = ImageRecord{};
  out->width = sheet->width;
  out->height = sheet->height;
  out->colourKey = sheet->colourKey;
  // The delays are not taken over, so the flag claiming them goes too.
  out->flags = sheet->flags & ~IMAGE_FLAG_OWNS_DELAYS;
  out->capWidth = sheet->capWidth;
  out->capHeight = sheet->capHeight;
  out->frameCount = 1;
  out->framesPerRow = 1;
  out->pixelBytes = static_cast<uint32_t>(out->width) * out->height * 4;
  out->pixels = pixels;
  if (out->pixelBytes > 0) std::memset(out->pixels, 0, out->pixelBytes);

  // A layout value of 0 means stacked frames, the same as 1, and would otherwise divide by zero
  // below.
  const size_t n = static_cast<size_t>(std::max(sheet->framesPerRow, 1));
  const size_t rowBytes = static_cast<size_t>(sheet->width) * 4;
  const size_t sheetRowBytes = rowBytes * n;
  const size_t column = (static_cast<size_t>(f) % n) * rowBytes;
  const size_t firstRow = (static_cast<size_t>(f) / n) * sheet->height;
  if (sheet->pixels == nullptr) return out;
  for (size_t y = 0; y < sheet->height; ++y) {
    const size_t from = (firstRow + y) * sheetRowBytes + column;
    // Later rows lie further on, so once one does not fit none will.
    if (from + rowBytes > sheet->pixelBytes) break;
    std::memcpy(out->pixels + y * rowBytes, sheet->pixels + from, rowBytes);
  }
  return out;
}

void ImageRecord::Free(ImageRecord* r) {
  if (r == nullptr) return;
  if (r->flags & IMAGE_FLAG_OWNS_DELAYS) delete[] r->delays;
  if (r->flags & IMAGE_FLAG_OWNS_PALETTE) delete[] r->palette;
  // No flag guards the pixels: a record made by CutFrameInto over a borrowed buffer must not come
  // here.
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
  // Must come before the fields are copied, since decoding changes the source's pixels and
  // pixelBytes.
  if (withPixels) src->WantPixels();
  Free(dst);
  *dst = *src;
  dst->pixelSource = nullptr;  // the copy is the caller's, not the store's
  // Delays or a palette the source does not own stay shared pointers and must outlive the copy.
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
  // The new stamp also makes the copied opacityCheck out of date, so the copy is looked at afresh.
  dst->changeStamp = NewChangeStamp();
}

uint64_t ImageRecord::NewChangeStamp() {
  // One count for all records, whichever thread makes or draws on them.
  static std::atomic<uint64_t> last{0};
  // The first stamp is 1, which leaves 0 free to mean a record without one.
  return ++last;
}
