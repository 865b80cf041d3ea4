#pragma once
// A glyph source for text tests that need no fonts: every glyph is a solid
// block filling its cell, and the fonts and characters asked for are
// recorded.

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/media/GlyphSource.h"

class RecordingGlyphSource : public GlyphSource {
 public:
  // With coverage 0 each block's coverage is the low byte of its character
  // (at least 1), so pixels tell the characters apart.
  explicit RecordingGlyphSource(uint8_t coverage = 255) : coverage_(coverage) {}

  void RenderGlyph(const GlyphFont& font, uint16_t code, int cellWidth, int cellHeight, uint8_t* cell) override {
    ++renders;
    fonts.push_back(font);
    codes.push_back(code);
    const uint8_t value = coverage_ ? coverage_ : static_cast<uint8_t>(std::max(1, code & 0xFF));
    std::memset(cell, value, static_cast<size_t>(cellWidth) * cellHeight);
  }

  int renders = 0;
  std::vector<GlyphFont> fonts;
  std::vector<uint16_t> codes;

 private:
  uint8_t coverage_;
};
