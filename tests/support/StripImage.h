#pragma once
// A skin image made in memory for tests: frames stacked vertically, each
// filled with one colour, ready to register with PaintModule::AddImageCopy.

#include <cstdint>
#include <vector>

#include "engine/core/ImagePlacement.h"
#include "engine/core/ImageRecord.h"

namespace testsupport {

// Frames of width x height stacked vertically, frame f filled with colours[f]
// (BGRA words; 0x00FF00FF is transparent).
struct StripImage {
  StripImage(int w, int h, std::vector<uint32_t> colours) {
    for (uint32_t c : colours) pixels.insert(pixels.end(), static_cast<size_t>(w) * h, c);
    record.width = static_cast<uint16_t>(w);
    record.height = static_cast<uint16_t>(h);
    record.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    record.pixelBytes = static_cast<uint32_t>(pixels.size() * 4);
    record.frameCount = static_cast<uint16_t>(colours.size());
    placement.image = &record;
    placement.width = w;
    placement.height = h;
    placement.colourKeyWord = 0xFF00FF;
  }
  StripImage(const StripImage&) = delete;
  StripImage& operator=(const StripImage&) = delete;
  uint32_t& At(int x, int y, int frame = 0) {
    return pixels[(static_cast<size_t>(frame) * record.height + y) * record.width + x];
  }

  std::vector<uint32_t> pixels;
  ImageRecord record;
  ImagePlacement placement;
};

}  // namespace testsupport
