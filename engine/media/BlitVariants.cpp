#include "engine/media/BlitVariants.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "engine/media/BlitImage.h"
#include "engine/media/BlitPixels.h"
#include "engine/media/BlitRows.h"
#include "engine/media/SmoothTurnRows.h"

namespace {

constexpr double kPi = 3.14159;
constexpr int32_t kNearestScale = 1024;
constexpr int32_t kSmoothScale = 65536;

// Source formats: a pixel as a 32-bit word 0xAARRGGBB, and whether it is the
// palette's transparent index.
struct RgbaReader {
    static constexpr int kBytes = 4;
    uint32_t At(const uint8_t* p, bool& transparent) const {
        transparent = false;
        return LoadPixel(p);
    }
};

struct IndexAlphaReader {
    static constexpr int kBytes = 2;
    const uint32_t* palette;
    uint32_t key;
    uint32_t At(const uint8_t* p, bool& transparent) const {
        transparent = p[0] == key;
        return palette[p[0]] | static_cast<uint32_t>(p[1]) << 24;
    }
};

// Index-only pixels read through a table of 256 words made once a call: the
// palette colour with alpha 0xFF, and 0 for the transparent index (no
// palette word with alpha 0xFF is 0).
struct IndexReader {
    static constexpr int kBytes = 1;
    uint32_t words[256];
    IndexReader(const uint32_t* palette, uint32_t key) {
        for (uint32_t i = 0; i < 256; ++i) words[i] = i == key ? 0 : palette[i] | 0xFF000000u;
    }
    uint32_t At(const uint8_t* p, bool& transparent) const {
        const uint32_t word = words[p[0]];
        transparent = word == 0;
        return word;
    }
};

uint32_t MatteWord(uint32_t matte) {
    return ((matte >> 16) & 0xFF) | (matte & 0xFF00) | (matte & 0xFF) << 16;
}

int32_t ScaledAlpha(double alpha) { return std::clamp(static_cast<int32_t>(alpha * 255), 0, 255); }

// Formats with per-pixel alpha. `partial` scales each pixel's alpha by A in
// the colour formulas; a matte replaces the destination and has a threshold.
template <bool kInclusiveThreshold, bool kOnOpaque>
struct AlphaRule {
    bool partial;
    uint32_t A;
    bool hasMatte;
    uint32_t threshold;
    uint32_t matteWord;

    void operator()(uint32_t& d, uint32_t s, bool transparent) const {
        const uint32_t a = s >> 24;
        if (transparent || a == 0) return;
        const uint32_t weight = partial ? (a * A) >> 8 : a;
        if (hasMatte) {
            if (kInclusiveThreshold ? a < threshold : a <= threshold) return;
            if (kOnOpaque && (d >> 24) != 0xFF) return;
            d = MixColour(s, matteWord, weight) | 0xFF000000u;
            return;
        }
        if (!kOnOpaque) {
            d = OverPixel(s, d, weight);
        } else if ((d >> 24) == 0xFF) {
            d = MixColour(s, d, weight) | 0xFF000000u;
        }
    }
};

template <bool kInclusiveThreshold, bool kOnOpaque>
AlphaRule<kInclusiveThreshold, kOnOpaque> MakeAlphaRule(bool full, double alpha, uint32_t matte) {
    return {!full, full ? 255u : static_cast<uint32_t>(ScaledAlpha(alpha)), matte != BLIT_NO_MATTE,
            matte >> 24, MatteWord(matte)};
}

// Formats without per-pixel alpha: copied, or blended with the constant A.
// 32-bit keyed pixels have alpha 0; palette pixels the transparent index.
template <bool kIndexSource>
struct ConstantRule {
    bool blend;
    uint32_t A;
    bool hasMatte;
    uint32_t threshold;
    uint32_t matteWord;

    void operator()(uint32_t& d, uint32_t s, bool transparent) const {
        if (kIndexSource ? transparent : (s >> 24) == 0) return;
        if (!blend) {
            d = s;
        } else if (hasMatte) {
            if (!kIndexSource && (s >> 24) <= threshold) return;
            d = MixColour(s, matteWord, A) | 0xFF000000u;
        } else {
            d = MixColour(s, d, A) | 0xFF000000u;
        }
    }
};

template <bool kIndexSource>
bool MakeConstantRule(double alpha, uint32_t matte, ConstantRule<kIndexSource>* rule) {
    if (alpha <= 0) return false;
    *rule = {alpha < 1, static_cast<uint32_t>(ScaledAlpha(alpha)), matte != BLIT_NO_MATTE,
             matte >> 24, MatteWord(matte)};
    return true;
}

// Under the mask (opaque and not the transparent index) the destination
// colour is inverted and made opaque.
struct InvertRule {
    void operator()(uint32_t& d, uint32_t s, bool transparent) const {
        if (transparent || (s >> 24) == 0) return;
        d = (~d & 0x00FFFFFFu) | 0xFF000000u;
    }
};

// Whole words copied as they are (the opaque copy).
struct CopyRule {
    void operator()(uint32_t& d, uint32_t pixel, bool) const { d = pixel; }
};

// A row of pixels through the rule one by one.
template <class Reader, class Rule>
void PixelByPixel(const Reader& reader, const Rule& rule, uint32_t* d, const uint8_t* s, int32_t count) {
    for (int32_t col = 0; col < count; ++col) {
        bool transparent;
        const uint32_t pixel = reader.At(s + col * Reader::kBytes, transparent);
        rule(d[col], pixel, transparent);
    }
}

const uint32_t* Words(const uint8_t* s) { return reinterpret_cast<const uint32_t*>(s); }

// The row kernels' work for a rule without a matte: the full or faded alpha
// blend, or the copy or constant mix of pixels whose alpha is not 0.
void AlphaKernel(bool partial, uint32_t A, const PixelRows& rows) {
    if (partial) return BlendRowsFadedAlpha(rows, A);
    BlendRowsFullAlpha(rows);
}

void ConstantKernel(bool blend, uint32_t A, const PixelRows& rows) {
    if (blend) return MixRowsWhereOpaque(rows, A);
    CopyRowsWhereOpaque(rows);
}

// A block of rows of the unrotated loop.
struct RowBlock {
    uint32_t* d;
    ptrdiff_t dStride;  // pixels
    const uint8_t* s;
    ptrdiff_t sStride;  // bytes
    int32_t width, height;
    const RowAlpha* rowAlpha = nullptr;  // what each of its rows holds, when known
};

// Rows [first, end) of the block.
RowBlock RowsOf(const RowBlock& block, int32_t first, int32_t end) {
    return {block.d + first * block.dStride, block.dStride, block.s + first * block.sStride, block.sStride,
            block.width, end - first};
}

// The block's rows in runs of one kind; clear runs draw nothing under any
// alpha rule (each skips a pixel with alpha 0), so they are left out.
template <class DrawRun>
void EachRowRun(const RowBlock& block, DrawRun drawRun) {
    for (int32_t first = 0, end; first < block.height; first = end) {
        const RowAlpha kind = block.rowAlpha[first];
        for (end = first + 1; end < block.height && block.rowAlpha[end] == kind;) ++end;
        if (kind != RowAlpha::Clear) drawRun(RowsOf(block, first, end), kind);
    }
}

template <class Reader, class Rule>
void BlockPixelByPixel(const Reader& reader, const Rule& rule, const RowBlock& block) {
    for (int32_t row = 0; row < block.height; ++row) {
        PixelByPixel(reader, rule, block.d + row * block.dStride, block.s + row * block.sStride, block.width);
    }
}

PixelRows WordRows(const RowBlock& block) {
    return {block.d, Words(block.s), block.width, block.height, block.dStride, block.sStride / 4};
}

// Below this width a block's rows are copied word by word: the vector
// copy takes such a row in one masked step, and masked stores are slow on
// some processors (a frame's border columns, 3 and 4 pixels wide, took
// about a twentieth of the table's whole redraw that way).
constexpr int32_t kWordCopyBelow = 8;

// `count` (1..7) words copied as two moves of four, two or one, which
// overlap when the count is not twice that.
void CopyFewWords(uint32_t* d, const uint8_t* s, int32_t count) {
    const auto copy = [&]<size_t kWords>() {
        uint32_t head[kWords], tail[kWords];
        std::memcpy(head, s, sizeof head);
        std::memcpy(tail, s + (count - static_cast<int32_t>(kWords)) * 4, sizeof tail);
        std::memcpy(d, head, sizeof head);
        std::memcpy(d + count - static_cast<int32_t>(kWords), tail, sizeof tail);
    };
    if (count >= 4) return copy.template operator()<4>();
    if (count >= 2) return copy.template operator()<2>();
    copy.template operator()<1>();
}

// The rows of a block narrower than kWordCopyBelow copied.
__attribute__((noinline)) void CopyNarrowRows(const RowBlock& block) {
    uint32_t* d = block.d;
    const uint8_t* s = block.s;
    for (int32_t row = 0; row < block.height; ++row, d += block.dStride, s += block.sStride) {
        CopyFewWords(d, s, block.width);
    }
}

// The block's rows copied as whole words.
__attribute__((always_inline)) inline void CopyBlockRows(const RowBlock& block) {
    if (block.width < kWordCopyBelow) return CopyNarrowRows(block);
    CopyRows(WordRows(block));
}

// One row, or a block of rows: the rule pixel by pixel, or a row kernel
// where one does the same work (over the whole block in one call).
template <class Reader, class Rule>
void CompositeRow(const Reader& reader, const Rule& rule, uint32_t* d, const uint8_t* s, int32_t count) {
    PixelByPixel(reader, rule, d, s, count);
}

template <class Reader, class Rule>
void CompositeRows(const Reader& reader, const Rule& rule, const RowBlock& block) {
    for (int32_t row = 0; row < block.height; ++row) {
        CompositeRow(reader, rule, block.d + row * block.dStride, block.s + row * block.sStride, block.width);
    }
}

// The full blend of a pixel with alpha 255 takes the source word as it is,
// so opaque rows drawn at full alpha without a matte are copied, which
// needs no look at the destination (nor the vector kernels' masked steps at
// the end of each row).
void CompositeRows(const RgbaReader& reader, const AlphaRule<false, false>& rule, const RowBlock& block) {
    if (block.rowAlpha != nullptr) {
        return EachRowRun(block, [&](const RowBlock& run, RowAlpha kind) {
            if (kind == RowAlpha::Opaque && !rule.partial && !rule.hasMatte) return CopyBlockRows(run);
            CompositeRows(reader, rule, run);
        });
    }
    if (!rule.hasMatte) return AlphaKernel(rule.partial, rule.A, WordRows(block));
    BlockPixelByPixel(reader, rule, block);
}

void CompositeRows(const RgbaReader& reader, const ConstantRule<false>& rule, const RowBlock& block) {
    if (!rule.blend || !rule.hasMatte) return ConstantKernel(rule.blend, rule.A, WordRows(block));
    BlockPixelByPixel(reader, rule, block);
}

void CompositeRow(const RgbaReader& reader, const AlphaRule<false, false>& rule, uint32_t* d, const uint8_t* s,
                  int32_t count) {
    CompositeRows(reader, rule, RowBlock{d, 0, s, 0, count, 1});
}

void CompositeRow(const RgbaReader& reader, const ConstantRule<false>& rule, uint32_t* d, const uint8_t* s,
                  int32_t count) {
    CompositeRows(reader, rule, RowBlock{d, 0, s, 0, count, 1});
}

// Palette rows without a matte go through the 32-bit kernels in chunks: each
// pixel becomes its word, and the transparent index a word with alpha 0 (which
// every such rule skips, as it skips the transparent index).
constexpr int32_t kChunk = 256;

template <class Reader, class Kernel>
void PaletteRowAsWords(const Reader& reader, uint32_t* d, const uint8_t* s, int32_t count, Kernel kernel) {
    uint32_t words[kChunk];
    for (int32_t done = 0; done < count; done += kChunk) {
        const int32_t n = std::min(kChunk, count - done);
        for (int32_t i = 0; i < n; ++i) {
            bool transparent;
            const uint32_t word = reader.At(s + (done + i) * Reader::kBytes, transparent);
            words[i] = transparent ? 0 : word;
        }
        kernel(d + done, words, n);
    }
}

void CompositeRow(const IndexAlphaReader& reader, const AlphaRule<true, false>& rule, uint32_t* d, const uint8_t* s,
                  int32_t count) {
    if (rule.hasMatte) return PixelByPixel(reader, rule, d, s, count);
    PaletteRowAsWords(reader, d, s, count, [&](uint32_t* to, const uint32_t* words, int32_t n) {
        AlphaKernel(rule.partial, rule.A, PixelRows{to, words, n});
    });
}

void CompositeRow(const IndexReader& reader, const ConstantRule<true>& rule, uint32_t* d, const uint8_t* s,
                  int32_t count) {
    if (rule.blend && rule.hasMatte) return PixelByPixel(reader, rule, d, s, count);
    if (!rule.blend) {
        // The copy needs no second pass: each word that is not 0 is the pixel.
#pragma GCC unroll 8
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t word = reader.words[s[i]];
            if (word != 0) d[i] = word;
        }
        return;
    }
    PaletteRowAsWords(reader, d, s, count, [&](uint32_t* to, const uint32_t* words, int32_t n) {
        ConstantKernel(rule.blend, rule.A, PixelRows{to, words, n});
    });
}

void CompositeRow(const RgbaReader&, const CopyRule&, uint32_t* d, const uint8_t* s, int32_t count) {
    std::memcpy(d, s, static_cast<size_t>(count) * 4);
}

// Rows that lie end to end on both sides (a backdrop as wide as the screen)
// are one copy; others are copied row by row with the destination's rows
// asked for ahead, as the row kernels ask for them.
void CompositeRows(const RgbaReader&, const CopyRule&, const RowBlock& block) {
    if (block.dStride != block.width || block.sStride != ptrdiff_t{block.width} * 4) return CopyBlockRows(block);
    CopyPixels(block.d, Words(block.s), static_cast<size_t>(block.width) * static_cast<size_t>(block.height));
}

// Scratch rows kept between calls so that drawing allocates nothing once
// they have grown to the widest row seen.
uint8_t* ScratchRow(std::vector<uint32_t>& scratch, int32_t pixels, int bytesPerPixel) {
    const size_t words = (static_cast<size_t>(std::max(pixels, 0)) * bytesPerPixel + 3) / 4;
    if (scratch.size() < words) scratch.resize(words);
    return reinterpret_cast<uint8_t*>(scratch.data());
}

template <class Reader>
const uint8_t* SourcePixel(const BlitSource& source, int32_t x, int32_t y) {
    return source.pixels +
           (static_cast<size_t>(source.y + y) * source.imageWidth + source.x + x) * Reader::kBytes;
}

// The source rectangle with its top-left corner at (left, top), cut to the clip.
template <class Reader, class Rule>
void UnrotatedLoop(const BlitTarget& target, const BlitSource& source, int32_t left, int32_t top,
                   const Reader& reader, const Rule& rule) {
    int32_t x = left, y = top, w = source.width, h = source.height, sx = 0, sy = 0;
    const EngineRect& clip = target.clip;
    if (x < clip.left) {
        w -= clip.left - x;
        sx += clip.left - x;
        x = clip.left;
    }
    if (x + w >= clip.right) w = clip.right - x;
    if (y < clip.top) {
        h -= clip.top - y;
        sy += clip.top - y;
        y = clip.top;
    }
    if (y + h >= clip.bottom) h = clip.bottom - y;
    if (w <= 0 || h <= 0) return;
    uint32_t* const d = target.pixels + static_cast<size_t>(y) * target.width + x;
    if (source.rows == nullptr) {
        const RowAlpha* rowAlpha = source.rowAlpha != nullptr ? source.rowAlpha + source.y + sy : nullptr;
        return CompositeRows(reader, rule,
                             RowBlock{d, target.width, SourcePixel<Reader>(source, sx, sy),
                                      static_cast<ptrdiff_t>(source.imageWidth) * Reader::kBytes, w, h, rowAlpha});
    }
    static thread_local std::vector<uint32_t> scratch;
    uint8_t* const made = ScratchRow(scratch, w, Reader::kBytes);
    for (int32_t row = 0; row < h; ++row) {
        if (row == 0 || !source.rows->RepeatsRowAbove(sy + row)) source.rows->Row(sy + row, sx, w, made);
        CompositeRow(reader, rule, d + static_cast<ptrdiff_t>(row) * target.width, made, w);
    }
}

// Rows and columns of the 2R x 2R square at (left, top) that lie in the clip.
struct SquareSpan {
    int32_t firstRow, endRow, firstCol, endCol;
};

SquareSpan ClipSquare(const EngineRect& clip, int32_t left, int32_t top, int32_t side) {
    return {std::max(0, clip.top - top), std::min(side, clip.bottom - top),
            std::max(0, clip.left - left), std::min(side, clip.right - left)};
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Narrows [first, end) to the columns j with lower <= start + j x step < upper.
// The turned source covers one run of each row, so its columns are found
// with exact integer bounds instead of a test per pixel.
void NarrowToLinearRange(int64_t start, int64_t step, int64_t lower, int64_t upper, int32_t& first,
                         int32_t& end) {
    int64_t from, to;
    if (step > 0) {
        from = CeilDiv(lower - start, step);
        to = CeilDiv(upper - start, step);
    } else if (step < 0) {
        from = FloorDiv(start - upper, -step) + 1;
        to = FloorDiv(start - lower, -step) + 1;
    } else {
        from = start >= lower && start < upper ? first : end;
        to = end;
    }
    first = static_cast<int32_t>(std::clamp<int64_t>(from, first, end));
    end = static_cast<int32_t>(std::clamp<int64_t>(to, first, end));
}

// Nearest sampling of the source turned about the square's centre, 10-bit
// fixed point: sx = (w + 1) / 2 + (across >> 10), sy = (h + 1) / 2 - (down >> 10)
// with across = u cos + v sin and down = v cos - u sin.
template <class Reader, class Rule>
void RotatedLoop(const BlitTarget& target, const BlitSource& source, int32_t left, int32_t top,
                 double angle, const Reader& reader, const Rule& rule) {
    int32_t cosine, sine;
    RotationFactors(angle, kNearestScale, &cosine, &sine);
    const int32_t w = source.width, h = source.height;
    const int32_t radius = BoundingRadius(w, h);
    const int32_t halfW = (w + 1) / 2, halfH = (h + 1) / 2;
    const SquareSpan span = ClipSquare(target.clip, left, top, 2 * radius);
    static thread_local std::vector<uint32_t> scratch;
    uint8_t* const gathered = ScratchRow(scratch, span.endCol - span.firstCol, Reader::kBytes);
    for (int32_t i = span.firstRow; i < span.endRow; ++i) {
        const int64_t v = radius - i;
        const int64_t across0 = v * sine - int64_t{radius} * cosine;  // across at j = 0
        const int64_t down0 = v * cosine + int64_t{radius} * sine;    // down at j = 0
        int32_t first = span.firstCol, end = span.endCol;
        NarrowToLinearRange(across0, cosine, -int64_t{halfW} * 1024, int64_t{w - halfW} * 1024, first, end);
        NarrowToLinearRange(down0, -int64_t{sine}, int64_t{halfH - h + 1} * 1024, int64_t{halfH + 1} * 1024,
                            first, end);
        if (first >= end) continue;
        // The row's source pixels are gathered first, then composited like an unturned row.
        auto across = static_cast<int32_t>(across0 + int64_t{first} * cosine);
        auto down = static_cast<int32_t>(down0 - int64_t{first} * sine);
        uint8_t* to = gathered;
        for (int32_t j = first; j < end; ++j, across += cosine, down -= sine, to += Reader::kBytes) {
            std::memcpy(to, SourcePixel<Reader>(source, halfW + (across >> 10), halfH - (down >> 10)), Reader::kBytes);
        }
        uint32_t* d = target.pixels + static_cast<size_t>(top + i) * target.width + left;
        CompositeRow(reader, rule, d + first, gathered, end - first);
    }
}

// Bilinear sampling of the turned source, 16.16 fixed point, blended with
// BlendPixel; edge pixels of the source are taken as they are.
template <class Reader>
void RotatedSmoothLoop(const BlitTarget& target, const BlitSource& source, int32_t left,
                       int32_t top, double angle, double alpha, const Reader& reader) {
    int32_t cosine, sine;
    RotationFactors(angle, kSmoothScale, &cosine, &sine);
    const int32_t w = source.width, h = source.height;
    const int32_t radius = BoundingRadius(w, h);
    const auto a = static_cast<uint8_t>(ScaledAlpha(alpha));
    const SquareSpan span = ClipSquare(target.clip, left, top, 2 * radius);
    auto word = [&](int32_t x, int32_t y) {
        bool transparent;
        return reader.At(SourcePixel<Reader>(source, x, y), transparent);
    };
    const SmoothTurnSource words{SourcePixel<Reader>(source, 0, 0), source.imageWidth, w, h};
    for (int32_t i = span.firstRow; i < span.endRow; ++i) {
        const int64_t v = radius - i;
        const int64_t fx0 = int64_t{w + 1} * 32768 - int64_t{radius} * cosine + v * sine;
        const int64_t fy0 = int64_t{h + 1} * 32768 - v * cosine - int64_t{radius} * sine;
        int32_t first = span.firstCol, end = span.endCol;
        NarrowToLinearRange(fx0, cosine, 0, int64_t{w} << 16, first, end);
        NarrowToLinearRange(fy0, sine, 0, int64_t{h} << 16, first, end);
        int64_t fx = fx0 + int64_t{first} * cosine;
        int64_t fy = fy0 + int64_t{first} * sine;
        uint32_t* d = target.pixels + static_cast<size_t>(top + i) * target.width + left;
        int32_t j = first;
        if constexpr (std::is_same_v<Reader, RgbaReader>) {
            // Most of the run in vector steps; its tail below.
            const int32_t done = BlendSmoothTurnedRun(d + first, end - first, words, fx, fy, cosine, sine, a);
            j += done;
            fx += int64_t{done} * cosine;
            fy += int64_t{done} * sine;
        }
        for (; j < end; ++j, fx += cosine, fy += sine) {
            const auto x = static_cast<int32_t>(fx >> 16), y = static_cast<int32_t>(fy >> 16);
            uint32_t pixel;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                pixel = word(x, y);
            } else {
                pixel = BilinearMix(word(x, y), word(x + 1, y), word(x, y + 1), word(x + 1, y + 1),
                                    static_cast<uint32_t>(fx >> 8) & 255,
                                    static_cast<uint32_t>(fy >> 8) & 255);
            }
            d[j] = SmoothBlend(pixel, d[j], a);
        }
    }
}

}  // namespace

void RotationFactors(double angle, int32_t scale, int32_t* cosine, int32_t* sine) {
    if (angle == 0) {
        *cosine = scale, *sine = 0;
    } else if (angle == 90) {
        *cosine = 0, *sine = scale;
    } else if (angle == 180) {
        *cosine = -scale, *sine = 0;
    } else if (angle == 270) {
        *cosine = 0, *sine = -scale;
    } else {
        const double radians = angle * kPi / 180;
        *cosine = static_cast<int32_t>(std::cos(radians) * scale);
        *sine = static_cast<int32_t>(std::sin(radians) * scale);
    }
}

int32_t BoundingRadius(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    const double halfW = width / 2.0, halfH = height / 2.0;
    return static_cast<int32_t>(std::sqrt(halfW * halfW + halfH * halfH));
}

void BlitRgba(const BlitTarget& t, const BlitSource& s, int32_t left, int32_t top, double,
              double alpha, uint32_t matte) {
    if (alpha == 0 && matte == BLIT_NO_MATTE) return;
    UnrotatedLoop(t, s, left, top, RgbaReader{},
                  MakeAlphaRule<false, false>(alpha <= 0 || alpha >= 1, alpha, matte));
}

void BlitRgbaOnOpaque(const BlitTarget& t, const BlitSource& s, int32_t left, int32_t top, double,
                      double alpha, uint32_t matte) {
    if (alpha == 0 && matte == BLIT_NO_MATTE) return;
    UnrotatedLoop(t, s, left, top, RgbaReader{},
                  MakeAlphaRule<false, true>(alpha <= 0 || alpha >= 1, alpha, matte));
}

void BlitRgbaRotated(const BlitTarget& t, const BlitSource& s, int32_t left, int32_t top,
                     double angle, double alpha, uint32_t matte) {
    RotatedLoop(t, s, left, top, angle, RgbaReader{},
                MakeAlphaRule<false, false>(alpha < 0 || alpha >= 1, alpha, matte));
}

void BlitRgbaRotatedSmooth(const BlitTarget& t, const BlitSource& s, int32_t left, int32_t top,
                           double angle, double alpha, uint32_t) {
    RotatedSmoothLoop(t, s, left, top, angle, alpha, RgbaReader{});
}

void BlitKeyed(const BlitTarget& t, const BlitSource& s, int32_t left, int32_t top, double,
               double alpha, uint32_t matte) {
    ConstantRule<false> rule{};
    if (MakeConstantRule(alpha, matte, &rule)) UnrotatedLoop(t, s, left, top, RgbaReader{}, rule);
}

void BlitKeyedRotated(const BlitTarget& t, const BlitSource& s, int32_t left, int32_t top,
                      double angle, double alpha, uint32_t matte) {
    ConstantRule<false> rule{};
    if (MakeConstantRule(alpha, matte, &rule)) {
        RotatedLoop(t, s, left, top, angle, RgbaReader{}, rule);
    }
}

void BlitOpaque(const BlitTarget& t, const BlitSource& s, int32_t left, int32_t top, double,
                double, uint32_t) {
    // Whole rows of words, alpha byte included.
    UnrotatedLoop(t, s, left, top, RgbaReader{}, CopyRule{});
}

void InvertRgbaMaskRotated(const BlitTarget& t, const BlitSource& s, int32_t left, int32_t top,
                           double angle, double alpha, uint32_t) {
    if (alpha == 0) return;
    RotatedLoop(t, s, left, top, angle, RgbaReader{}, InvertRule{});
}

void BlitIndexAlpha(const BlitTarget& t, const BlitSource& s, int32_t left, int32_t top, double,
                    double alpha, uint32_t matte) {
    if (alpha == 0 && matte == BLIT_NO_MATTE) return;
    UnrotatedLoop(t, s, left, top, IndexAlphaReader{s.palette, s.transparentIndex},
                  MakeAlphaRule<true, false>(alpha <= 0 || alpha >= 1, alpha, matte));
}

void BlitIndexAlphaOnOpaque(const BlitTarget& t, const BlitSource& s, int32_t left, int32_t top,
                            double, double alpha, uint32_t matte) {
    if (alpha == 0 && matte == BLIT_NO_MATTE) return;
    UnrotatedLoop(t, s, left, top, IndexAlphaReader{s.palette, s.transparentIndex},
                  MakeAlphaRule<true, true>(alpha <= 0 || alpha >= 1, alpha, matte));
}

void BlitIndexAlphaRotated(const BlitTarget& t, const BlitSource& s, int32_t left, int32_t top,
                           double angle, double alpha, uint32_t matte) {
    RotatedLoop(t, s, left, top, angle, IndexAlphaReader{s.palette, s.transparentIndex},
                MakeAlphaRule<true, false>(alpha < 0 || alpha >= 1, alpha, matte));
}

void BlitIndexAlphaRotatedSmooth(const BlitTarget& t, const BlitSource& s, int32_t left,
                                 int32_t top, double angle, double alpha, uint32_t) {
    // No transparent index here: every index shows its colour.
    RotatedSmoothLoop(t, s, left, top, angle, alpha, IndexAlphaReader{s.palette, 256});
}

void BlitIndex(const BlitTarget& t, const BlitSource& s, int32_t left, int32_t top, double,
               double alpha, uint32_t matte) {
    ConstantRule<true> rule{};
    if (MakeConstantRule(alpha, matte, &rule)) {
        UnrotatedLoop(t, s, left, top, IndexReader(s.palette, s.transparentIndex), rule);
    }
}

void BlitIndexRotated(const BlitTarget& t, const BlitSource& s, int32_t left, int32_t top,
                      double angle, double alpha, uint32_t matte) {
    ConstantRule<true> rule{};
    if (MakeConstantRule(alpha, matte, &rule)) {
        RotatedLoop(t, s, left, top, angle, IndexReader(s.palette, s.transparentIndex), rule);
    }
}

void BlitIndexRotatedSmooth(const BlitTarget& t, const BlitSource& s, int32_t left, int32_t top,
                            double angle, double alpha, uint32_t) {
    RotatedSmoothLoop(t, s, left, top, angle, alpha, IndexReader(s.palette, 256));
}

void InvertIndexMaskRotated(const BlitTarget& t, const BlitSource& s, int32_t left, int32_t top,
                            double angle, double, uint32_t) {
    RotatedLoop(t, s, left, top, angle, IndexAlphaReader{s.palette, s.transparentIndex},
                InvertRule{});
}

void InvertIndexOnlyMaskRotated(const BlitTarget& t, const BlitSource& s, int32_t left,
                                int32_t top, double angle, double, uint32_t) {
    RotatedLoop(t, s, left, top, angle, IndexReader(s.palette, s.transparentIndex), InvertRule{});
}
