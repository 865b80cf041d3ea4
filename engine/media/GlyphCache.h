#pragma once
// Rendered glyph cells kept by font, character and cell size, so that a
// character is rasterised once instead of on every drawing pass. A cell holds
// exactly the coverage the glyph source drew, so cached and fresh output are
// the same.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/media/GlyphSource.h"

class GlyphCache {
public:
    // Upper bound of the cached coverage bytes; the cache starts over beyond it.
    static constexpr size_t kByteLimit = 16u << 20;

    // The cell of `code` (cellWidth x cellHeight bytes), drawn by `source` on first use.
    const uint8_t* Get(GlyphSource& source, const GlyphFont& font, uint16_t code, int cellWidth,
                       int cellHeight);
    void Clear();
    size_t Size() const { return cells_.size(); }

private:
    struct Key {
        GlyphFont font;
        uint16_t code;
        int cellWidth;
        int cellHeight;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };

    std::unordered_map<Key, std::vector<uint8_t>, KeyHash> cells_;
    size_t bytes_ = 0;
};
