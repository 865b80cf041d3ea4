#pragma once
// What the image file decoders share: the image they build in buffers of
// their own, handed to the caller's record only once the whole file has
// decoded; the size check every decoder makes before it allocates pixels;
// and the first complaint about a file, which is all that gets logged.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/ImageRecord.h"

// Whether width x height x frames x bytesPerPixel stays within
// kMaxDecodedImageBytes, with every side and the frame count in the record's
// 16-bit range and none of them 0.
bool FitsImageLimit(uint64_t width, uint64_t height, uint64_t frames, uint64_t bytesPerPixel);

struct DecodedImage {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t frames = 0;
  uint32_t bytesPerPixel = 0;
  uint32_t flags = 0;
  uint32_t colourKey = 0;
  std::unique_ptr<uint8_t[]> pixels;
  std::unique_ptr<uint8_t[]> palette;  // red, green, blue per entry
  uint16_t paletteCount = 0;
  std::unique_ptr<uint32_t[]> delays;  // one per frame, in ms

  // Pixels (not zeroed) for frames of width x height; false, allocating
  // nothing, when the image would exceed the limit.
  bool AllocatePixels(uint32_t width, uint32_t height, uint32_t frames, uint32_t bytesPerPixel);
  size_t RowBytes() const { return static_cast<size_t>(width) * bytesPerPixel; }
  size_t FrameBytes() const { return RowBytes() * height; }
  uint8_t* Row(uint32_t frame, uint32_t y) { return pixels.get() + frame * FrameBytes() + y * RowBytes(); }
  // Hands everything to out (a zeroed record), with the ownership flags set.
  void MoveTo(ImageRecord* out);
};

// The first thing a decoder had to say about one file; later ones are
// dropped, so a file that warns on every row still costs one log line.
class DecodeNote {
 public:
  void Add(std::string_view text) {
    if (text_.empty()) text_ = text.empty() ? "unknown error" : text;
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};
