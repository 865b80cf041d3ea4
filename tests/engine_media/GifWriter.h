#pragma once
// Animated GIFs made in memory through giflib's encoder, for the decoder's
// tests and benchmark: a screen of four colours and frames of one size at
// its corner, each pixel's colour index given by a function of the frame and
// the position. Frames of one colour take a few dozen bytes each.

#include <gif_lib.h>

#include <cstdint>
#include <functional>
#include <vector>

using GifPixelOf = std::function<uint8_t(uint32_t frame, int x, int y)>;

inline std::vector<uint8_t> EncodeGif(int screenWidth, int screenHeight, int frameWidth, int frameHeight,
                                      uint32_t frames, const GifPixelOf& pixelOf) {
  std::vector<uint8_t> out;
  auto write = [](GifFileType* gif, const GifByteType* bytes, int count) {
    auto* to = static_cast<std::vector<uint8_t>*>(gif->UserData);
    to->insert(to->end(), bytes, bytes + count);
    return count;
  };
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write, &error);
  if (gif == nullptr) return {};
  const GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  bool ok = EGifPutScreenDesc(gif, screenWidth, screenHeight, 2, 0, map) == GIF_OK;
  std::vector<GifPixelType> line(frameWidth);
  for (uint32_t f = 0; ok && f < frames; ++f) {
    ok = EGifPutImageDesc(gif, 0, 0, frameWidth, frameHeight, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < frameHeight; ++y) {
      for (int x = 0; x < frameWidth; ++x) line[x] = pixelOf(f, x, y);
      ok = EGifPutLine(gif, line.data(), frameWidth) == GIF_OK;
    }
  }
  ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  GifFreeMapObject(map);
  return ok ? out : std::vector<uint8_t>{};
}

// The file made by EncodeGif with its one frame repeated `times` times: a
// file of many large frames made without encoding each.
inline std::vector<uint8_t> RepeatFrame(const std::vector<uint8_t>& oneFrame, uint32_t times) {
  constexpr size_t kFrameAt = 13 + 4 * 3;  // after the screen and its four colours
  std::vector<uint8_t> out(oneFrame.begin(), oneFrame.begin() + kFrameAt);
  for (uint32_t i = 0; i < times; ++i) out.insert(out.end(), oneFrame.begin() + kFrameAt, oneFrame.end() - 1);
  out.push_back(oneFrame.back());  // the trailer
  return out;
}
