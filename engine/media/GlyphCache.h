#pragma once
// Rendered glyph cells kept by font, character and cell size, so that a
// character is rasterised once instead of on every drawing pass. A cell holds
// exactly the coverage the glyph source drew, so cached and fresh output are
// the same; with it, each row's covered columns, so that blending skips the
// empty margins of a glyph.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/media/GlyphSource.h"

class GlyphCache {
public:
    // Upper bound of the cached bytes; the cache starts over beyond it.
    static constexpr size_t kByteLimit = 16u << 20;
    // Fonts known at once (each font change searches them); the cache starts over beyond it.
    static constexpr size_t kFontLimit = 1024;

    // The columns first .. end - 1 of a row hold all its coverage (first == end: none).
    struct RowSpan {
        uint16_t first = 0;
        uint16_t end = 0;
    };
    struct Cell {
        std::vector<uint8_t> coverage;  // width x height bytes, rows top to bottom
        std::vector<RowSpan> rows;      // one per row
    };

    // The cell of `code` (cellWidth x cellHeight, each at most 65535), drawn by
    // `source` on first use. The reference stays valid until the next Get or Clear.
    const Cell& Get(GlyphSource& source, const GlyphFont& font, uint16_t code, int cellWidth,
                    int cellHeight);
    void Clear();
    size_t Size() const { return cells_.size(); }
    size_t FontCount() const { return fonts_.size(); }

private:
    // The number of `font` in fonts_, added when new. Text changes font
    // rarely, so the last one found is tried first.
    uint64_t FontNumber(const GlyphFont& font);
    Cell Render(GlyphSource& source, const GlyphFont& font, uint16_t code, int cellWidth, int cellHeight);

    std::vector<GlyphFont> fonts_;
    size_t lastFont_ = 0;
    // Key: font number, code, cell width and cell height, 16 bits each.
    std::unordered_map<uint64_t, Cell> cells_;
    size_t bytes_ = 0;
};
