#include "engine/media/GlyphCache.h"

#include <functional>
#include <string>

size_t GlyphCache::KeyHash::operator()(const Key& key) const {
    size_t h = std::hash<std::string>{}(key.font.face);
    auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(static_cast<size_t>(key.font.size));
    mix(static_cast<size_t>(key.font.weight));
    mix(key.font.italic | key.font.underline << 1);
    mix(key.code);
    mix(static_cast<size_t>(key.cellWidth) << 16 | static_cast<size_t>(key.cellHeight));
    return h;
}

const uint8_t* GlyphCache::Get(GlyphSource& source, const GlyphFont& font, uint16_t code,
                               int cellWidth, int cellHeight) {
    Key key{font, code, cellWidth, cellHeight};
    auto found = cells_.find(key);
    if (found != cells_.end()) return found->second.data();

    size_t cellBytes = static_cast<size_t>(cellWidth) * static_cast<size_t>(cellHeight);
    if (bytes_ + cellBytes > kByteLimit) Clear();
    std::vector<uint8_t> cell(cellBytes, 0);
    source.RenderGlyph(font, code, cellWidth, cellHeight, cell.data());
    bytes_ += cellBytes;
    return cells_.emplace(std::move(key), std::move(cell)).first->second.data();
}

void GlyphCache::Clear() {
    cells_.clear();
    bytes_ = 0;
}
