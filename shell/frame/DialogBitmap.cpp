/*
 * Decodes a picture file into opaque 32-bit pixels and draws it into a dialog's paint target,
 * either scaled to a rectangle or as an unscaled piece. Loading copies the decoded frame into a
 * bitmap that owns its pixels, so the decoder's record is released at once. Both drawing functions
 * cut the rectangle to the target first, but still compute source positions from the uncut
 * rectangle, so a partly hidden picture keeps its scale and place.
 */
#include "shell/frame/DialogBitmap.h"

#include <algorithm>

#include "engine/core/EngineFiles.h"
#include "engine/media/ImageFileDecoder.h"

namespace shell {
namespace {

constexpr size_t MAX_BITMAP_FILE_BYTES = 16u << 20;

// Palette entries are three bytes, red first, so index 2 reads bytes 6 to 8. An index past the
// palette gives opaque black instead of reading beyond it.
uint32_t PaletteColour(const ImageRecord& image, uint8_t index) {
  if (index >= image.paletteCount) return 0xFF000000u;
  const uint8_t* rgb = image.palette + index * 3;
  return 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}

// The first frame as opaque 32-bit pixels.
DialogBitmap FromRecord(const ImageRecord& image) {
  DialogBitmap bitmap{image.width, image.height, {}};
  // Widening before the multiplication keeps the pixel count from overflowing int.
  bitmap.pixels.resize(size_t(image.width) * image.height);
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      const uint8_t* p = image.pixels + image.PixelOffset(x, y, 0);
      // Four-byte pixels are stored blue first, the reverse of the palette: bytes 0x10, 0x20, 0x30
      // become 0xFF302010. The fourth byte is ignored and alpha is forced to opaque.
      bitmap.pixels[size_t(y) * bitmap.width + x] =
          image.BytesPerPixel() == 4 ? (0xFF000000u | (p[0] | p[1] << 8 | p[2] << 16)) : PaletteColour(image, p[0]);
    }
  }
  return bitmap;
}

// The rectangle cut to the target.
platform::RECT Clip(const platform::PaintTarget& target, const platform::RECT& to) {
  // A target 100 wide cuts a span of -20 to 150 down to 0 to 100. A rectangle entirely outside
  // comes back with an edge past its opposite one, and the callers' loops then don't run.
  return platform::RECT{std::max(to.left, 0), std::max(to.top, 0), std::min<int>(to.right, target.width),
                        std::min<int>(to.bottom, target.height)};
}

}  // namespace

std::optional<DialogBitmap> LoadDialogBitmap(const std::string& path) {
  const auto data = ReadRegularFile(path, MAX_BITMAP_FILE_BYTES);
  if (!data) return std::nullopt;
  ImageRecord image{};
  if (!DecodeImageFile(reinterpret_cast<const uint8_t*>(data->data()), data->size(), ImageFileFormat::Bmp, &image))
    return std::nullopt;
  DialogBitmap bitmap = FromRecord(image);
  // FromRecord has copied the pixels, so nothing in the returned bitmap points into the record.
  ImageRecord::Free(&image);
  return bitmap;
}

void StretchDialogBitmap(platform::PaintTarget& target, const DialogBitmap& bitmap, const platform::RECT& to) {
  const int width = to.right - to.left, height = to.bottom - to.top;
  if (bitmap.width == 0 || bitmap.height == 0 || width <= 0 || height <= 0) return;
  const platform::RECT clip = Clip(target, to);
  for (int y = clip.top; y < clip.bottom; ++y) {
    // The offset is below height, so the result stays below the bitmap's height: with 100 source
    // rows over 50 target rows, offset 49 reads row 98. The product is taken in 64 bits because
    // two large sizes could overflow int.
    const int sourceY = int(int64_t(y - to.top) * bitmap.height / height);
    for (int x = clip.left; x < clip.right; ++x) {
      const int sourceX = int(int64_t(x - to.left) * bitmap.width / width);
      target.pixels[size_t(y) * target.pitch + x] = bitmap.pixels[size_t(sourceY) * bitmap.width + sourceX];
    }
  }
}

void CopyDialogBitmapPart(platform::PaintTarget& target, const DialogBitmap& bitmap, int sourceX,
                          const platform::RECT& to) {
  const platform::RECT clip = Clip(target, to);
  for (int y = clip.top; y < clip.bottom; ++y) {
    const int fromY = y - to.top;
    // Positions outside the bitmap are skipped, which leaves the target's earlier pixels in place
    // rather than clearing them.
    if (fromY < 0 || fromY >= bitmap.height) continue;
    for (int x = clip.left; x < clip.right; ++x) {
      // With sourceX 40 and a rectangle starting at 10, target column 12 reads bitmap column 42.
      // This lets pictures laid side by side in one bitmap be drawn one at a time.
      const int fromX = sourceX + x - to.left;
      if (fromX < 0 || fromX >= bitmap.width) continue;
      target.pixels[size_t(y) * target.pitch + x] = bitmap.pixels[size_t(fromY) * bitmap.width + fromX];
    }
  }
}

}  // namespace shell
