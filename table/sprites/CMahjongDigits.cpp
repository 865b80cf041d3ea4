/*
 * Turns the number into text and draws it with digit glyphs that can be exchanged while running.
 * Refresh writes the text; ReloadDigits sizes, clears and reloads, then calls Refresh last.
 */
#include "table/sprites/CMahjongDigits.h"

#include <string>

#include "engine/core/ImagePlacement.h"
#include "engine/scene/CEngineSprite.h"

namespace table {

void CMahjongDigits::Refresh() {
  const int32_t value = GetValue();
  std::string text = std::to_string(value);
  if (GetTextFlags() & IMAGE_TEXT_SUFFIX) {
    text += GetSuffix();
  } else if (m_bZeroPad != 0 && value >= 0 && value < 10) {
    // Only a single digit is padded: a negative value stays as it is.
    text.insert(0, "0");
  }
  DrawText(text.c_str());
}

void CMahjongDigits::ReloadDigits(const char* imageName) {
  ImagePlacement placement;
  GetImage(&placement, imageName, 0);
  // The cell is two digits wide: a glyph 20 wide gives a cell and surface of 40.
  const int32_t width = 2 * placement.width;
  const int32_t height = placement.height;
  SetCellSize(width, height);
  if (CEngineSprite* surface = GetTextSurface()) {
    surface->ResizeCanvas(width, height);
    surface->Resize(width, height);
    surface->Clear();
  }
  ClearGlyphs();
  LoadDigitGlyphs(imageName);
  Refresh();
}

}  // namespace table
