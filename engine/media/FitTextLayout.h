#pragma once
// Chooses how a short caption fills a box: font size, the spacing that
// spreads it over the box, offsets that centre it, two rows for captions of
// an even number of two-byte characters, and shortening with ".." when it
// cannot be shown large enough.

#include <string>

#include "engine/media/TextRenderer.h"

struct TextOffset {
    int left = 0;
    int top = 0;
};

// marginX, marginY and fixedSize are 0 for "choose". Writes size, character
// spacing, line spacing and left margin of `style`; may shorten `caption`.
TextOffset FitTextLayout(int width, int height, std::string& caption, TextStyle& style,
                         int marginX, int marginY, int fixedSize);

// One shortening step: the end of the caption becomes "..", or only its
// first character stays (short captions), or nothing (two bytes or fewer).
void ShortenCaption(std::string& caption);
