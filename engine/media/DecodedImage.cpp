#include "engine/media/DecodedImage.h"

#include "engine/media/ImageFileDecoder.h"

bool FitsImageLimit(uint64_t width, uint64_t height, uint64_t frames, uint64_t bytesPerPixel) {
  if (width == 0 || height == 0 || frames == 0 || bytesPerPixel == 0) return false;
  if (width > kMaxImageSide || height > kMaxImageSide || frames > UINT16_MAX) return false;
  // Each factor is below 2^17, so the product cannot wrap.
  return width * height * frames * bytesPerPixel <= kMaxDecodedImageBytes;
}

bool DecodedImage::AllocatePixels(uint32_t w, uint32_t h, uint32_t frameCount, uint32_t pixelSize) {
  if (!FitsImageLimit(w, h, frameCount, pixelSize)) return false;
  width = static_cast<uint16_t>(w);
  height = static_cast<uint16_t>(h);
  frames = static_cast<uint16_t>(frameCount);
  bytesPerPixel = pixelSize;
  // Not zeroed: every decoder writes every row before it answers true, and
  // pages a short or damaged file never reaches are never touched.
  pixels.reset(new uint8_t[FrameBytes() * frames]);
  return true;
}

void DecodedImage::MoveTo(ImageRecord* out) {
  *out = ImageRecord{};
  out->width = width;
  out->height = height;
  out->frameCount = frames;
  out->pixelBytes = static_cast<uint32_t>(FrameBytes() * frames);
  out->pixels = pixels.release();
  out->colourKey = colourKey;
  out->paletteCount = paletteCount;
  out->palette = palette.release();
  out->delays = delays.release();
  out->flags = flags | (out->palette ? IMAGE_FLAG_OWNS_PALETTE : 0) | (out->delays ? IMAGE_FLAG_OWNS_DELAYS : 0);
}
