#pragma once
// The default skin as the tests see it: its description, the program folder
// the build drew it into, and a headless engine that has registered its
// packages the way the scene root does.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/ImageRecord.h"
#include "tests/support/HeadlessEngine.h"
#include "tools/skingen/SkinDescription.h"

namespace skin_test {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 738;

// The program folder beside which the build drew the skin (ends in '/').
inline std::string ProgramDir() { return SKIN_PROGRAM_DIR; }

// The description, read and parsed once; a fault fails the test that asks.
const SkinDescription& Description();

// Registers every package of the description with the engine, in order.
void LoadSkinPackages(HeadlessEngine& engine);

// Pixel (x, y) of frame f as 0xAARRGGBB.
inline uint32_t PixelOf(const ImageRecord* image, int x, int y, int f) {
  if (!image->WantPixels()) return 0;
  const uint8_t* p = image->pixels + image->PixelOffset(x, y, f);
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The bytes of a file of the program folder; empty when it cannot be read.
std::string ReadProgramFile(const std::string& gbkPath);

}  // namespace skin_test
