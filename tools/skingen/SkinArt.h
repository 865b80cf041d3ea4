#pragma once
// Draws the picture of one skin entry by its kind (wood, felt, button,
// board, banner, glyphs, ...) in the skin's palette: warm wood and gold
// around a deep green felt, light text on dark boards, dark text on light
// ones.

#include <string>

#include "tools/skingen/SkinCanvas.h"
#include "tools/skingen/SkinDescription.h"

class TextRenderer;

// The entry's picture; false with the reason in error for an unknown kind.
bool DrawSkinEntry(const SkinEntry& entry, TextRenderer& text, SkinCanvas* out, std::string* error);
