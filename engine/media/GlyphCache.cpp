/*
 * Looks up a glyph cell by a key packed from font number, character and cell size, and renders it
 * on a miss. FontNumber turns the font into its index in fonts_, so the keys in cells_ mean
 * something only while that list stands. Both are therefore emptied together, and bytes_ restarts
 * with them.
 */
#include "engine/media/GlyphCache.h"

namespace {

// What a cell costs beside its coverage and row spans: the map's node and the vectors.
constexpr size_t kCellOverhead = 64;

}  // namespace

uint64_t GlyphCache::FontNumber(const GlyphFont& font) {
    // The bounds test covers an empty list, where lastFont_ is 0 but names no entry.
    if (lastFont_ < fonts_.size() && fonts_[lastFont_] == font) return lastFont_;
    for (lastFont_ = 0; lastFont_ < fonts_.size(); ++lastFont_) {
        if (fonts_[lastFont_] == font) return lastFont_;
    }
    // Emptying only fonts_ would hand old numbers to new fonts, which would then find the wrong
    // cells.
    if (fonts_.size() >= kFontLimit) Clear();
    lastFont_ = fonts_.size();
    fonts_.push_back(font);
    bytes_ += sizeof(GlyphFont) + font.face.size();
    return lastFont_;
}

GlyphCache::Cell GlyphCache::Render(GlyphSource& source, const GlyphFont& font, uint16_t code, int cellWidth,
                                    int cellHeight) {
    const auto width = static_cast<size_t>(cellWidth), height = static_cast<size_t>(cellHeight);
    Cell cell{std::vector<uint8_t>(width * height, 0), std::vector<RowSpan>(height)};
    source.RenderGlyph(font, code, cellWidth, cellHeight, cell.coverage.data());
    for (size_t r = 0; r < height; ++r) {
        const uint8_t* row = cell.coverage.data() + r * width;
        // With width 8 and coverage in columns 2 to 5 the span is {2, 6}; a blank row gives {8,
        // 8}.
        size_t first = 0, end = width;
        while (first < end && row[first] == 0) ++first;
        while (end > first && row[end - 1] == 0) --end;
        cell.rows[r] = {static_cast<uint16_t>(first), static_cast<uint16_t>(end)};
    }
    return cell;
}

static_assert(GlyphCache::kFontLimit <= 0x10000, "font numbers have 16 bits in the key");

const GlyphCache::Cell& GlyphCache::Get(GlyphSource& source, const GlyphFont& font, uint16_t code, int cellWidth,
                                        int cellHeight) {
    auto keyOf = [&](uint64_t fontNumber) {
        // Font 1, code 0x41, cell 8 x 16 gives 0x0001004100080010. A size above 65535 would spill
        // into the neighbouring field.
        return fontNumber << 48 | uint64_t{code} << 32 | static_cast<uint64_t>(cellWidth) << 16 |
               static_cast<uint64_t>(cellHeight);
    };
    uint64_t key = keyOf(FontNumber(font));
    const auto found = cells_.find(key);
    if (found != cells_.end()) return found->second;
    const size_t cellBytes = static_cast<size_t>(cellWidth) * static_cast<size_t>(cellHeight) +
                             static_cast<size_t>(cellHeight) * sizeof(RowSpan) + kCellOverhead;
    if (bytes_ + cellBytes > kByteLimit) {
        Clear();
        // Clear has dropped the font as well, so it is added again and the key rebuilt with its
        // new number.
        key = keyOf(FontNumber(font));
    }
    bytes_ += cellBytes;
    return cells_.emplace(key, Render(source, font, code, cellWidth, cellHeight)).first->second;
}

void GlyphCache::Clear() {
    cells_.clear();
    fonts_.clear();
    lastFont_ = 0;
    bytes_ = 0;
}
