#pragma once
// Where the text renderer gets its glyph pictures from. The renderer asks for
// one character at a time, drawn white on black with the pen at the top-left
// corner of a cell, and blends the coverage it gets back. Tests replace the
// font-backed source with one that draws known shapes, so that layout and
// blending can be checked without any font installed.

#include <cstdint>
#include <string>

// The font a glyph is drawn with, as the renderer's style describes it.
struct GlyphFont {
    std::string face;  // face name in GBK, e.g. "宋体"
    int size = 0;      // character height in pixels
    int weight = 400;  // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;

    bool operator==(const GlyphFont&) const = default;
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;

    // Draws character `code` (a one-byte GBK character, or lead byte << 8 |
    // trail byte) into `cell`: cellWidth x cellHeight coverage bytes, rows top
    // to bottom, zeroed by the caller. Whatever falls outside the cell is cut.
    virtual void RenderGlyph(const GlyphFont& font, uint16_t code, int cellWidth, int cellHeight,
                             uint8_t* cell) = 0;
};
