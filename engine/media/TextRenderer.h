#pragma once
// The engine's text renderer: draws GBK text with inline style tags into
// 32-bit pixel buffers (bytes blue, green, red, alpha), laid out over several
// lines inside a box. One renderer is shared by every sprite; whoever draws
// applies its own style first.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/media/GlyphCache.h"
#include "engine/media/GlyphSource.h"

// A text format, copied whole between sprites and the renderer (80 bytes).
struct TextStyle {
    char faceName[32];        // NUL-terminated, at most 31 bytes
    uint32_t colour;          // COLORREF 0x00BBGGRR; the top byte is kept but not drawn
    int32_t size;             // character height in pixels, at most 300
    int32_t fullAdvance;      // advance of a two-byte character: always equals size
    int32_t weight;           // 400 normal, 700 bold
    int32_t charSpacing;      // extra pixels before a character not first on its line
    int32_t lineSpacing;      // extra pixels between lines
    int32_t leftMargin;       // x at which lines start
    int32_t rightMargin;      // pixels kept free at the right edge
    uint32_t wrap;            // 0: stop at the right edge instead of breaking the line
    uint32_t underline;
    uint32_t italic;
    uint32_t opacity;         // 0-255 multiplier of the glyph coverage
};
static_assert(sizeof(TextStyle) == 80);

// Copies a face name into a style, cut to 31 bytes without splitting a
// two-byte character.
void SetStyleFace(TextStyle& style, std::string_view face);

class TextRenderer {
public:
    static constexpr int kMaxSize = 300;
    static constexpr uint32_t kInitialColour = 0xFF7D327D;
    // The script list keeps the latest this many "script:" tags (each at most 255 bytes).
    static constexpr size_t kMaxScripts = 64;

    // Without a source, Init opens the font-backed one (FreeType with fontconfig).
    explicit TextRenderer(std::unique_ptr<GlyphSource> source = nullptr);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Resets style, colour and script list; false when no glyph source could be made.
    bool Init();
    void Destroy();

    void Lock();
    void Unlock();

    void ApplyStyle(const TextStyle& style);
    void GetStyle(TextStyle* out) const;
    const TextStyle& Style() const { return style_; }
    // Answers the new half advance, or 0 when nothing changed.
    int SetFont(int size, int weight, std::string_view face, bool italic, bool underline);
    void SetSize(int size);
    void SetColor(uint32_t colour);

    void DrawRichText(uint32_t* target, int width, int height, int x, int y, std::string_view text);
    int MeasureText(int width, std::string_view text);
    int ParseTag(const char* tag, int length);

    int GetMeasuredRight() const { return measuredRight_; }
    int GetMeasuredBottom() const { return measuredBottom_; }
    int GetHalfAdvance() const { return halfAdvance_; }
    const std::vector<std::string>& GetScripts() const { return scripts_; }

private:
    bool Fits(int advance) const;
    bool ApplyTagPair(const std::string& key, const std::string& value);
    bool BreakForNoFit(bool lineWasEmpty);
    void DrawGlyph(uint16_t code, int byteCount);
    // The glyph source's description of the style's font (kept between glyphs).
    const GlyphFont& CurrentFont();
    void BlendCell(const GlyphCache::Cell& cell, int cellWidth, int top);
    void NextLine();
    void RewindLine();
    void StopAndRestore();
    bool TryConsumeTag(std::string_view text);

    std::unique_ptr<GlyphSource> source_;
    GlyphCache glyphs_;
    GlyphFont font_;
    int halfAdvance_ = 0;
    TextStyle style_{};
    TextStyle savedStyle_{};
    bool fontExists_ = false;
    uint8_t blendBlue_ = 0, blendGreen_ = 0, blendRed_ = 0, blendTop_ = 0;

    // Layout state of the running DrawRichText call.
    uint32_t* target_ = nullptr;
    int targetWidth_ = 0;
    int targetHeight_ = 0;
    int penX_ = 0;
    int lineTop_ = 0;
    int lineHeight_ = 0;
    int lineBottom_ = 0;
    size_t index_ = 0;
    size_t lineStartIndex_ = 0;
    int lineStartX_ = 0;
    bool drawingPass_ = false;
    bool measureOnly_ = false;
    bool stopped_ = false;
    TextStyle lineStartStyle_{};

    int measuredRight_ = 0;
    int measuredBottom_ = 0;

    std::mutex lock_;
    std::vector<std::string> scripts_;
    int scriptCursor_ = -1;
};
