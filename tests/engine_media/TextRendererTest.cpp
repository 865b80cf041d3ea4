#include "engine/media/TextRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/media/FreeTypeGlyphSource.h"
#include "engine/media/GlyphCache.h"
#include "tests/support/RecordingGlyphSource.h"

namespace {

using BlockGlyphs = RecordingGlyphSource;

struct Canvas {
    Canvas(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Number of pixels that text touched in row y (any non-zero word).
    int Touched(int y) const {
        int count = 0;
        for (int x = 0; x < width; ++x) count += At(x, y) != 0;
        return count;
    }
    int width, height;
    std::vector<uint32_t> pixels;
};

TextStyle MakeStyle(int size, uint32_t colour = 0x0000FF) {
    TextStyle style{};
    SetStyleFace(style, "宋体");
    style.size = size;
    style.weight = 400;
    style.colour = colour;
    style.wrap = 1;
    style.opacity = 255;
    return style;
}

class TextRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto source = std::make_unique<BlockGlyphs>();
        glyphs = source.get();
        renderer = std::make_unique<TextRenderer>(std::move(source));
        ASSERT_TRUE(renderer->Init());
        renderer->ApplyStyle(MakeStyle(12));
    }
    void Draw(Canvas& canvas, int x, int y, const char* text) {
        renderer->DrawRichText(canvas.pixels.data(), canvas.width, canvas.height, x, y, text);
    }
    BlockGlyphs* glyphs = nullptr;
    std::unique_ptr<TextRenderer> renderer;
};

TEST_F(TextRendererTest, InitSetsDefaultColourAndEmptyScripts) {
    TextStyle style;
    TextRenderer fresh(std::make_unique<BlockGlyphs>());
    ASSERT_TRUE(fresh.Init());
    fresh.GetStyle(&style);
    EXPECT_EQ(style.colour, 0xFF7D327Du);
    EXPECT_EQ(style.charSpacing, 0);
    EXPECT_TRUE(fresh.GetScripts().empty());
}

TEST_F(TextRendererTest, CharactersAdvanceHalfAndFullSize) {
    Canvas canvas(60, 20);
    Draw(canvas, 2, 3, "ab中");
    // 'a' and 'b' are 6 wide each, the two-byte character 12: columns 2..25.
    EXPECT_EQ(canvas.Touched(3), 24);
    EXPECT_EQ(canvas.At(1, 3), 0u);
    EXPECT_EQ(canvas.At(2, 3), 0xFFFF0000u);  // red, opaque
    EXPECT_EQ(canvas.At(25, 14), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(26, 3), 0u);
    EXPECT_EQ(canvas.Touched(2), 0);
    EXPECT_EQ(canvas.Touched(15), 0);
    EXPECT_EQ(renderer->GetMeasuredRight(), 26);
    EXPECT_EQ(renderer->GetMeasuredBottom(), 15);
    ASSERT_EQ(glyphs->codes.size(), 3u);
    EXPECT_EQ(glyphs->codes[2], static_cast<uint16_t>(static_cast<uint8_t>("中"[0]) << 8 |
                                                      static_cast<uint8_t>("中"[1])));
    EXPECT_EQ(glyphs->fonts[0].face, "宋体");
    EXPECT_EQ(glyphs->fonts[0].size, 12);
}

TEST_F(TextRendererTest, BlendsOverOpaqueAndTransparentTargets) {
    Canvas canvas(20, 12, 0x80102030);  // alpha 128
    Draw(canvas, 0, 0, "a");
    // Full coverage takes the colour exactly, alpha max(128, 255).
    EXPECT_EQ(canvas.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(6, 0), 0x80102030u);

    auto halfSource = std::make_unique<BlockGlyphs>(128);
    TextRenderer half(std::move(halfSource));
    ASSERT_TRUE(half.Init());
    TextStyle style = MakeStyle(12, 0x00FFFFFF);
    style.opacity = 128;
    half.ApplyStyle(style);
    Canvas other(20, 12);
    other.pixels[1] = 0xFF000000;  // opaque black
    half.DrawRichText(other.pixels.data(), other.width, other.height, 0, 0, "a");
    // a = 128 x 128 / 255 = 64.25, rounded 64; alpha-0 target takes the colour unblended.
    EXPECT_EQ(other.At(0, 0), 0x40FFFFFFu);
    // Over black: 255 x 64 / 255 = 64, alpha stays 255.
    EXPECT_EQ(other.At(1, 0), 0xFF404040u);
}

// Column c of every glyph cell has coverage (base + c) mod 256, base set by
// the test; base 256 covers every column fully.
uint32_t CoverageOf(int base, uint32_t column) { return base == 256 ? 255 : (base + column) & 0xFF; }

class LevelGlyphs : public GlyphSource {
public:
    void RenderGlyph(const GlyphFont&, uint16_t, int cellWidth, int cellHeight, uint8_t* cell) override {
        for (int r = 0; r < cellHeight; ++r) {
            for (int c = 0; c < cellWidth; ++c) cell[r * cellWidth + c] = static_cast<uint8_t>(CoverageOf(base, c));
        }
    }
    int base = 0;
};

// The plain rule: c x a + d x (255 - a) over 255, rounded to the nearest level.
uint32_t PlainMix(uint32_t c, uint32_t d, uint32_t a) { return (c * a + d * (255 - a) + 127) / 255; }

TEST(TextBlendTest, GlyphsBlendExactlyAsThePlainRuleForEveryLevel) {
    auto owned = std::make_unique<LevelGlyphs>();
    LevelGlyphs* source = owned.get();
    TextRenderer renderer(std::move(owned));
    ASSERT_TRUE(renderer.Init());
    // One two-byte character as wide as the one-row target: column d holds
    // level d and gets coverage base + d, so that the bases meet every pair
    // of coverage and level. 255 columns leave an odd end to blend too.
    for (int width : {256, 255}) {
        for (uint32_t colour : {0x00FF7Fu, 0xFF0180u}) {
            for (uint32_t opacity : {255u, 128u}) {
                for (bool transparent : {false, true}) {
                    for (int base = 0; base <= 256; ++base) {
                        source->base = base;
                        renderer.Destroy();  // the cached cell of the last base must not be reused
                        TextStyle style = MakeStyle(width, colour);
                        style.wrap = 0;
                        style.opacity = opacity;
                        renderer.ApplyStyle(style);
                        const uint32_t alpha = transparent ? 0 : 0xFF000000u;
                        std::vector<uint32_t> target(static_cast<size_t>(width));
                        for (uint32_t d = 0; d < target.size(); ++d) target[d] = alpha | d * 0x010101u;
                        renderer.DrawRichText(target.data(), width, 1, 0, 0, "\xd6\xd0");
                        for (uint32_t d = 0; d < target.size(); ++d) {
                            const uint32_t raw = CoverageOf(base, d), a = (raw * opacity + 127) / 255;
                            uint32_t want = alpha | d * 0x010101u;
                            if (raw != 0 && transparent) {
                                want = (colour >> 16 & 0xFF) | (colour & 0xFF00) | (colour & 0xFF) << 16 | a << 24;
                            } else if (raw != 0) {
                                want = 0xFF000000u | PlainMix(colour >> 16 & 0xFF, d, a) |
                                       PlainMix(colour >> 8 & 0xFF, d, a) << 8 | PlainMix(colour & 0xFF, d, a) << 16;
                            }
                            ASSERT_EQ(target[d], want) << "colour " << colour << " opacity " << opacity << " base "
                                                       << base << " level " << d << " width " << width;
                        }
                    }
                }
            }
        }
    }
}

TEST_F(TextRendererTest, SpaceAdvancesAndRaisesLineButDrawsOnlyUnderlined) {
    Canvas canvas(40, 20);
    Draw(canvas, 0, 0, " a");
    EXPECT_EQ(canvas.At(0, 0), 0u);
    EXPECT_NE(canvas.At(6, 0), 0u);
    Canvas line(40, 20);
    Draw(line, 0, 0, "<size=8> <size=12>");
    EXPECT_EQ(renderer->GetMeasuredBottom(), 8);  // the space alone made the line 8 high
    Canvas underlined(40, 20);
    Draw(underlined, 0, 0, "<underline> ");
    EXPECT_NE(underlined.At(0, 0), 0u);
    EXPECT_TRUE(glyphs->fonts.back().underline);
}

TEST_F(TextRendererTest, SizeOfThreeHundredDrawsNothing) {
    Canvas canvas(40, 20);
    renderer->ApplyStyle(MakeStyle(300));
    Draw(canvas, 0, 0, "a");
    EXPECT_EQ(canvas.Touched(0), 0);
    renderer->SetFont(500, 400, "宋体", false, false);
    EXPECT_EQ(renderer->Style().size, 300);
}

TEST_F(TextRendererTest, WrapsAtRightEdgeAndStopsWithoutWrap) {
    Canvas canvas(18, 30);
    Draw(canvas, 0, 0, "abcd");
    EXPECT_EQ(canvas.Touched(0), 18);
    EXPECT_EQ(canvas.Touched(12), 6);  // 'd' on the second line
    EXPECT_EQ(renderer->GetMeasuredBottom(), 24);

    TextStyle style = MakeStyle(12);
    style.wrap = 0;
    renderer->ApplyStyle(style);
    Canvas cut(18, 30);
    Draw(cut, 0, 0, "<c=65280>abcd");
    EXPECT_EQ(cut.Touched(0), 18);
    EXPECT_EQ(cut.Touched(12), 0);
    EXPECT_EQ(renderer->Style().colour, 0x0000FFu);  // style of the start restored
}

TEST_F(TextRendererTest, StopsWhenNoRoomForAnotherLine) {
    Canvas canvas(12, 30);
    Draw(canvas, 0, 0, "ab\xd6\xd0");
    EXPECT_EQ(canvas.Touched(0), 12);
    // 0 + 12 + 12 + 0 <= 30: the two-byte character gets the second line.
    EXPECT_EQ(canvas.Touched(12), 12);
    Canvas low(12, 23);
    Draw(low, 0, 0, "ab\xd6\xd0");
    EXPECT_EQ(low.Touched(12), 0);
}

TEST_F(TextRendererTest, CharacterWiderThanTheBoxEndsMeasuring) {
    TextStyle style = MakeStyle(12);
    style.rightMargin = 10;
    renderer->ApplyStyle(style);
    // 12 + 10 > 20 on every line: measuring must end, not walk lines forever.
    EXPECT_EQ(renderer->MeasureText(20, "\xd6\xd0"), 1);
    Canvas canvas(20, 40);
    Draw(canvas, 0, 0, "\xd6\xd0");
    EXPECT_EQ(canvas.Touched(0), 0);
}

TEST_F(TextRendererTest, MeasuresLinesWithSpacing) {
    TextStyle style = MakeStyle(12);
    style.lineSpacing = 2;
    renderer->ApplyStyle(style);
    EXPECT_EQ(renderer->MeasureText(100, "ab\ncd"), 26);
    renderer->ApplyStyle(MakeStyle(12));
    // An empty line measures 1 pixel.
    EXPECT_EQ(renderer->MeasureText(100, "a\n\nb"), 25);
    EXPECT_EQ(renderer->MeasureText(12, "abcd"), 24);
    EXPECT_EQ(glyphs->renders, 0);  // measuring draws nothing
}

TEST_F(TextRendererTest, GlyphsOnOneLineShareTheLineBottom) {
    Canvas canvas(60, 30);
    Draw(canvas, 0, 0, "a<size=20>b");
    // The line is 20 high: 'a' (12 high) sits on row 19 like 'b'.
    EXPECT_EQ(canvas.At(0, 7), 0u);
    EXPECT_NE(canvas.At(0, 8), 0u);
    EXPECT_NE(canvas.At(0, 19), 0u);
    EXPECT_NE(canvas.At(6, 0), 0u);
    EXPECT_EQ(canvas.At(0, 20), 0u);
}

TEST_F(TextRendererTest, BoldTagsSetAndRestoreWeight) {
    Canvas canvas(100, 20);
    Draw(canvas, 0, 0, "<bold>a<bold=600>b</bold>c");
    ASSERT_EQ(glyphs->fonts.size(), 3u);
    EXPECT_EQ(glyphs->fonts[0].weight, 700);
    EXPECT_EQ(glyphs->fonts[1].weight, 600);
    EXPECT_EQ(glyphs->fonts[2].weight, 400);
}

TEST_F(TextRendererTest, ColourTags) {
    Canvas canvas(100, 20);
    Draw(canvas, 0, 0, "<rgb=255,0,0>a<color=65280>b</color>c");
    EXPECT_EQ(canvas.At(0, 0), 0xFFFF0000u);   // red
    EXPECT_EQ(canvas.At(6, 0), 0xFF00FF00u);   // green
    EXPECT_EQ(canvas.At(12, 0), 0xFFFF0000u);  // back to red
    // The style stays as the tags left it.
    EXPECT_EQ(renderer->Style().colour, 0x0000FFu);

    renderer->ApplyStyle(MakeStyle(12));
    Canvas bad(200, 20);
    Draw(bad, 0, 0, "<rgb=255,0>");
    EXPECT_EQ(renderer->GetMeasuredRight(), 11 * 6);  // the whole tag drawn as text
}

TEST_F(TextRendererTest, TagsAreCaseInsensitiveAndUnknownOnesAreText) {
    EXPECT_EQ(renderer->ParseTag("SIZE=16", 7), 1);
    EXPECT_EQ(renderer->Style().size, 16);
    EXPECT_EQ(renderer->ParseTag("nosuch", 6), 0);
    EXPECT_EQ(renderer->ParseTag("pitch=3;nosuch", 14), 1);
    EXPECT_EQ(renderer->Style().charSpacing, 3);
    EXPECT_EQ(renderer->ParseTag("fontname=\"黑体\"", static_cast<int>(strlen("fontname=\"黑体\""))), 1);
    EXPECT_STREQ(renderer->Style().faceName, "黑体");
}

TEST_F(TextRendererTest, BreakTagStartsANewLineEvenAtLineStart) {
    Canvas canvas(100, 40);
    Draw(canvas, 0, 0, "<break>a");
    EXPECT_EQ(canvas.Touched(0), 0);
    EXPECT_EQ(canvas.Touched(12), 6);
    EXPECT_EQ(renderer->MeasureText(100, "a<break>b"), 24);
}

TEST_F(TextRendererTest, ScriptAndCommentTagsDrawNothing) {
    Canvas canvas(100, 20);
    Draw(canvas, 0, 0, "<Script:Go Home>a<//:note>b");
    ASSERT_EQ(renderer->GetScripts().size(), 2u);  // measuring and drawing pass both read it
    EXPECT_EQ(renderer->GetScripts()[0], "script:go home");
    EXPECT_EQ(renderer->GetMeasuredRight(), 12);
}

TEST_F(TextRendererTest, TheScriptListKeepsOnlyTheLatestTags) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "<script:" + std::to_string(i) + ">";
    Canvas canvas(100, 20);
    Draw(canvas, 0, 0, text.c_str());
    ASSERT_EQ(renderer->GetScripts().size(), TextRenderer::kMaxScripts);
    EXPECT_EQ(renderer->GetScripts().back(), "script:999");
}

TEST_F(TextRendererTest, SpacingAndMargins) {
    TextStyle style = MakeStyle(12);
    style.charSpacing = 2;
    style.leftMargin = 5;
    renderer->ApplyStyle(style);
    Canvas canvas(100, 20);
    Draw(canvas, 0, 0, "a\xd6\xd0");
    // 'a' at 5..10, then 2 x 2 spacing before the two-byte character: 15..26.
    EXPECT_EQ(canvas.At(4, 0), 0u);
    EXPECT_NE(canvas.At(5, 0), 0u);
    EXPECT_EQ(canvas.At(11, 0), 0u);
    EXPECT_NE(canvas.At(15, 0), 0u);
    EXPECT_NE(canvas.At(26, 0), 0u);
    EXPECT_EQ(canvas.At(27, 0), 0u);
}

TEST_F(TextRendererTest, GlyphsAreRenderedOncePerFontAndCharacter) {
    Canvas canvas(200, 40);
    Draw(canvas, 0, 0, "aaaa");
    Draw(canvas, 0, 20, "aaaa");
    EXPECT_EQ(glyphs->renders, 1);
    Draw(canvas, 0, 0, "<italic>a");
    EXPECT_EQ(glyphs->renders, 2);
}

TEST(GlyphCacheTest, StartsOverBeyondItsBytesOrFontsAndNeverMixesCells) {
    // Each cell is filled with a number of its font, so a cell of the wrong font shows.
    class NumberedGlyphs : public GlyphSource {
    public:
        void RenderGlyph(const GlyphFont& font, uint16_t, int cellWidth, int cellHeight, uint8_t* cell) override {
            ++renders;
            std::memset(cell, font.size % 251, static_cast<size_t>(cellWidth) * cellHeight);
        }
        int renders = 0;
    } source;
    GlyphCache cache;
    for (int size = 1; size <= 3000; ++size) {
        const GlyphFont font{"宋体", size, 400, false, false};
        ASSERT_EQ(cache.Get(source, font, 'a', 1, 1).coverage[0], size % 251) << size;
        ASSERT_LE(cache.FontCount(), GlyphCache::kFontLimit);
    }
    cache.Clear();
    const GlyphFont big{"宋体", 300, 400, false, false};
    for (uint16_t code = 0; code < 400; ++code) {
        cache.Get(source, big, code, 300, 300);
        ASSERT_LE(cache.Size() * 300 * 300, GlyphCache::kByteLimit);
    }
    const int renders = source.renders;
    cache.Get(source, big, 399, 300, 300);
    EXPECT_EQ(source.renders, renders);  // the latest cell is still there
}

TEST_F(TextRendererTest, StyleFaceIsCutWithoutSplittingACharacter) {
    TextStyle style{};
    std::string longFace(40, 'x');
    SetStyleFace(style, longFace);
    EXPECT_EQ(std::strlen(style.faceName), 31u);
    std::string wide;
    for (int i = 0; i < 20; ++i) wide += "体";
    SetStyleFace(style, wide);
    EXPECT_EQ(std::strlen(style.faceName), 30u);
}

TEST(FreeTypeGlyphSourceTest, ChineseFacesResolveToInstalledFonts) {
    auto source = FreeTypeGlyphSource::Create();
    ASSERT_NE(source, nullptr);
    for (const char* face : {"宋体", "黑体", "幼圆"}) {
        EXPECT_FALSE(source->ResolveFace(face).empty()) << face;
    }
    // A Chinese character in a 16-pixel cell: some coverage, all inside.
    std::vector<uint8_t> cell(16 * 16, 0);
    GlyphFont font{"宋体", 16, 400, false, false};
    uint16_t code = static_cast<uint16_t>(static_cast<uint8_t>("中"[0]) << 8 |
                                          static_cast<uint8_t>("中"[1]));
    source->RenderGlyph(font, code, 16, 16, cell.data());
    int covered = 0;
    for (uint8_t v : cell) covered += v != 0;
    EXPECT_GT(covered, 16);
    // The renderer with the real fonts draws the same glyph into a target.
    TextRenderer renderer;
    ASSERT_TRUE(renderer.Init());
    TextStyle style = MakeStyle(16);
    renderer.ApplyStyle(style);
    std::vector<uint32_t> target(32 * 16, 0);
    renderer.DrawRichText(target.data(), 32, 16, 0, 0, "中");
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(target[y * 32 + x] >> 24, cell[y * 16 + x]) << x << "," << y;
        }
    }
}

// Latin letters get half a cell each, so the faces must draw them at that
// width: a narrow letter sits in the middle of its cell and a wide one fits
// it (a proportional face puts "l" at the cell's left and cuts "W"), which
// keeps the gaps between letters even.
TEST(FreeTypeGlyphSourceTest, LatinLettersFillTheirHalfCellsEvenly) {
    auto source = FreeTypeGlyphSource::Create();
    ASSERT_NE(source, nullptr);
    constexpr int kSize = 16, kHalf = kSize / 2;
    // The columns [first, end) a letter inks well in its half cell.
    auto inkColumns = [&](const char* face, char letter) {
        std::vector<uint8_t> own(kHalf * kSize, 0);
        source->RenderGlyph(GlyphFont{face, kSize, 400, false, false}, static_cast<uint8_t>(letter), kHalf, kSize,
                            own.data());
        int first = kHalf, end = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kHalf; ++x) {
                if (own[y * kHalf + x] > 64) first = std::min(first, x), end = std::max(end, x + 1);
            }
        }
        return std::pair{first, end};
    };
    for (const char* face : {"宋体", "黑体", "幼圆"}) {
        const auto [narrowFirst, narrowEnd] = inkColumns(face, 'l');
        ASSERT_LT(narrowFirst, narrowEnd) << face;
        const double centre = (narrowFirst + narrowEnd) / 2.0;
        EXPECT_NEAR(centre, kHalf / 2.0, 1.0) << face << ": 'l' inked over columns " << narrowFirst << ".." << narrowEnd;
        const auto [wideFirst, wideEnd] = inkColumns(face, 'W');
        EXPECT_GE(wideEnd - wideFirst, kHalf - 2) << face << ": 'W' inked over columns " << wideFirst << ".." << wideEnd;
    }
}

TEST(FreeTypeGlyphSourceTest, UnderlineAndBoldChangeCoverage) {
    auto source = FreeTypeGlyphSource::Create();
    ASSERT_NE(source, nullptr);
    auto coverage = [&](GlyphFont font) {
        std::vector<uint8_t> cell(8 * 16, 0);
        source->RenderGlyph(font, 'l', 8, 16, cell.data());
        int sum = 0;
        for (uint8_t v : cell) sum += v;
        return sum;
    };
    GlyphFont plain{"黑体", 16, 400, false, false};
    GlyphFont bold = plain;
    bold.weight = 700;
    GlyphFont underlined = plain;
    underlined.underline = true;
    EXPECT_GT(coverage(bold), coverage(plain));
    EXPECT_GT(coverage(underlined), coverage(plain));
    std::vector<uint8_t> space(8 * 16, 0);
    source->RenderGlyph(underlined, ' ', 8, 16, space.data());
    EXPECT_NE(std::count(space.begin(), space.end(), 255), 0);
}

}  // namespace
