#pragma once
// A one-colour 32-bit image record and the placement that shows it whole,
// for scene tests and benchmarks; the holder owns the pixels.

#include <cstdint>
#include <vector>

#include "engine/core/ImagePlacement.h"
#include "engine/core/ImageRecord.h"

struct SolidImage {
  SolidImage(int w, int h, uint32_t colour) : pixels(static_cast<size_t>(w) * h, colour) {
    record.width = static_cast<uint16_t>(w);
    record.height = static_cast<uint16_t>(h);
    record.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    record.pixelBytes = static_cast<uint32_t>(pixels.size() * 4);
    record.frameCount = 1;
    placement.image = &record;
    placement.width = w;
    placement.height = h;
    placement.colourKeyWord = 0xFF00FF;
  }
  SolidImage(const SolidImage&) = delete;
  SolidImage& operator=(const SolidImage&) = delete;

  std::vector<uint32_t> pixels;  // BGRA words
  ImageRecord record;
  ImagePlacement placement;
};
