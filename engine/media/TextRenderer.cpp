/*
 * Lays out GBK text with inline tags and blends its glyphs into a caller's pixel buffer. When
 * drawing, a line is walked twice: the first walk finds where it ends and how tall it gets, then
 * NextLine rewinds and the second walk draws with that height. MeasureText sets measureOnly_,
 * which leaves out the drawing walk. Tags pass through TryConsumeTag, ParseTag and ApplyTagPair
 * and change style_ in both walks, so RewindLine first puts back the style the line began with.
 * The layout state lives in members, so one call must finish before another starts.
 */
#include "engine/media/TextRenderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/EngineLog.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/EngineText.h"
#include "engine/media/CoverageBlend.h"
#include "engine/media/FreeTypeGlyphSource.h"

namespace {

constexpr int kTagSearchBytes = 256;  // how far a '<' looks for its '>'
constexpr int kTagCopyBytes = 255;    // longest tag text that is parsed
constexpr int kMeasureHeight = 999999;
constexpr int kBoldWeight = 700;
// GBK lead bytes start at 0x81; a byte of 0x80 or below counts as a whole character.
constexpr uint8_t kFirstLeadByte = 0x81;

// Reads at most 31 bytes, so a style whose name fills the array without a NUL is still bounded.
// The view points into the style and lasts only as long as it stays unchanged.
std::string_view FaceOf(const TextStyle& style) {
    return std::string_view(style.faceName, strnlen(style.faceName, sizeof(style.faceName) - 1));
}

// Leaves pos on the delimiter, or at the end of the tag. In "c=255; size=20" the first key stops
// at '=', and the next call skips the ';' and the space before reading "size".
std::string ReadTagKey(const std::string& tag, size_t& pos) {
    while (pos < tag.size() && (tag[pos] == ' ' || tag[pos] == ';')) ++pos;
    size_t start = pos;
    while (pos < tag.size() && tag[pos] != '=' && tag[pos] != '>' && tag[pos] != ';') ++pos;
    return tag.substr(start, pos - start);
}

// Does not skip ';', so a key without a value, as in "bold;size=20", gets an empty value and the
// next key stays intact.
std::string ReadTagValue(const std::string& tag, size_t& pos) {
    while (pos < tag.size() && (tag[pos] == ' ' || tag[pos] == '=')) ++pos;
    size_t start = pos;
    while (pos < tag.size() && tag[pos] != ';' && tag[pos] != '>') ++pos;
    return tag.substr(start, pos - start);
}

}  // namespace

void SetStyleFace(TextStyle& style, std::string_view face) {
    size_t length = 0;
    while (length < face.size() && face[length] != '\0') {
        size_t step = static_cast<uint8_t>(face[length]) >= kFirstLeadByte ? 2 : 1;
        // With 30 bytes taken, a two-byte character would need 32, so the name ends at 30 instead
        // of keeping half of it.
        if (length + step > sizeof(style.faceName) - 1) break;
        length += step;
    }
    // A lead byte that ends the name counts as two and puts length one past the end; this brings
    // it back.
    length = std::min(length, face.size());
    std::memset(style.faceName, 0, sizeof(style.faceName));
    std::memcpy(style.faceName, face.data(), length);
}

TextRenderer::TextRenderer(std::unique_ptr<GlyphSource> source) : source_(std::move(source)) {}

TextRenderer::~TextRenderer() = default;

// A source passed to the constructor or opened by an earlier Init is kept; only a missing one is
// created. Clearing fontExists_ makes the next SetFont take effect even if its values equal the
// reset style.
bool TextRenderer::Init() {
    style_ = TextStyle{};
    glyphs_.Clear();
    fontExists_ = false;
    if (!source_) source_ = FreeTypeGlyphSource::Create();
    SetColor(kInitialColour);
    style_.charSpacing = 0;
    style_.lineSpacing = 0;
    scripts_.clear();
    scriptCursor_ = -1;
    lineStartStyle_ = TextStyle{};
    if (!source_) {
        WriteDailyLog("字体创建错误，m_hBitmap==NULL||m_data==NULL");
        ShowLastErrorBox("字体创建");
        return false;
    }
    return true;
}

// Keeps the glyph source and the style; only the cached glyphs go, and the next SetFont sets the
// font anew.
void TextRenderer::Destroy() {
    glyphs_.Clear();
    fontExists_ = false;
}

// No other method here takes this lock. Callers that share the renderer must hold it from applying
// their style until they have drawn and read the measured extents.
void TextRenderer::Lock() { lock_.lock(); }

void TextRenderer::Unlock() { lock_.unlock(); }

void TextRenderer::ApplyStyle(const TextStyle& style) {
    // Must run before the whole style is copied: SetFont compares against the old style_, and
    // would otherwise find nothing changed and leave halfAdvance_ at the old size.
    SetFont(style.size, style.weight, FaceOf(style), style.italic != 0, style.underline != 0);
    SetColor(style.colour);
    style_ = style;
    style_.faceName[sizeof(style_.faceName) - 1] = '\0';
    // A two-byte character always advances by the size, whatever the copied
    // word says: styles made field by field often leave it zero.
    style_.fullAdvance = std::min(style_.size, kMaxSize);
}

void TextRenderer::GetStyle(TextStyle* out) const { *out = style_; }

int TextRenderer::SetFont(int size, int weight, std::string_view face, bool italic,
                          bool underline) {
    // The face passed in is often a view of style_.faceName itself. Building the cut name in a
    // copy keeps SetStyleFace from zeroing the bytes it is about to read, and lets an overlong
    // name compare equal to its stored form.
    TextStyle wanted = style_;
    SetStyleFace(wanted, face);
    if (fontExists_ && size == style_.size && weight == style_.weight &&
        italic == (style_.italic != 0) && underline == (style_.underline != 0) &&
        FaceOf(wanted) == FaceOf(style_)) {
        return 0;
    }
    size = std::min(size, kMaxSize);
    style_.size = size;
    style_.weight = weight;
    style_.italic = italic;
    style_.underline = underline;
    SetStyleFace(style_, FaceOf(wanted));
    fontExists_ = true;
    style_.fullAdvance = size;
    // Rounds up: size 15 gives a half advance of 8.
    halfAdvance_ = (size + 1) / 2;
    return halfAdvance_;
}

// Also switches italic and underline off, as the fontname and bold tags do.
void TextRenderer::SetSize(int size) {
    SetFont(size, style_.weight, FaceOf(style_), false, false);
}

void TextRenderer::SetColor(uint32_t colour) {
    style_.colour = colour;
    blendBlue_ = (colour >> 16) & 0xFF;
    blendGreen_ = (colour >> 8) & 0xFF;
    blendRed_ = colour & 0xFF;
    blendTop_ = colour >> 24;
}

bool TextRenderer::Fits(int advance) const {
    return penX_ + advance <= targetWidth_ - style_.rightMargin;
}

void TextRenderer::DrawRichText(uint32_t* target, int width, int height, int x, int y,
                                std::string_view text) {
    if (style_.size >= kMaxSize) return;
    text = text.substr(0, std::min(text.size(), text.find('\0')));

    target_ = target;
    targetWidth_ = width;
    targetHeight_ = height;
    savedStyle_ = lineStartStyle_ = style_;
    halfAdvance_ = (style_.size + 1) / 2;
    penX_ = x;
    // The x passed in counts only for the first line, and only if the left margin is not further
    // right; later lines start at the margin.
    if (style_.leftMargin > 0 && style_.leftMargin > penX_) penX_ = style_.leftMargin;
    lineTop_ = y;
    lineHeight_ = 1;
    lineBottom_ = y + 1;
    index_ = lineStartIndex_ = 0;
    lineStartX_ = penX_;
    drawingPass_ = false;
    stopped_ = false;
    measuredRight_ = measuredBottom_ = 0;

    const size_t length = text.size();
    while (!stopped_ && index_ < length) {
        auto byte = static_cast<uint8_t>(text[index_]);
        if (byte == '\n') {
            // Stepping past the newline first lets NextLine record the following byte as the new
            // line's start. After the measuring walk the rewind undoes this step, and the newline
            // is met again when drawing.
            ++index_;
            NextLine();
            continue;
        }
        if (byte == '<' && TryConsumeTag(text)) {
            // The break tag puts the pen on this limit to force a new line; a tag that follows an
            // exactly full line lands here too.
            if (penX_ >= targetWidth_ - style_.rightMargin) {
                NextLine();
            } else if (index_ >= length && !drawingPass_ && !measureOnly_) {
                // Text that ends in a tag still needs the drawing walk of its last line, which the
                // loop's end would skip.
                NextLine();
            }
            continue;
        }
        bool twoBytes = byte >= kFirstLeadByte;
        int advance = twoBytes ? style_.fullAdvance : halfAdvance_;
        int spacing = twoBytes ? 2 * style_.charSpacing : style_.charSpacing;
        // The spacing counts towards the room needed even for the first character of a line, where
        // it is not added to the pen.
        if (!Fits(advance + spacing)) {
            // After a break the pen is at a line start. A character that passes the target's edge
            // even from there, right margin ignored, ends the drawing.
            if (BreakForNoFit(penX_ == lineStartX_) && penX_ + advance > targetWidth_) {
                StopAndRestore();
            }
            continue;
        }
        if (penX_ != lineStartX_) penX_ += spacing;
        uint16_t code = byte;
        if (twoBytes) {
            // A lead byte as the last byte gets a zero trail. The index then steps one past the
            // end, which is why the end tests use >= and <, not equality.
            uint8_t trail = index_ + 1 < length ? static_cast<uint8_t>(text[index_ + 1]) : 0;
            code = static_cast<uint16_t>(byte << 8 | trail);
        }
        DrawGlyph(code, twoBytes ? 2 : 1);
        index_ += twoBytes ? 2 : 1;
        measuredRight_ = std::max(measuredRight_, penX_ + style_.rightMargin);
        if (index_ >= length && !drawingPass_ && !measureOnly_) NextLine();
    }
    measuredBottom_ = lineBottom_;
}

// The character at the pen does not fit on the line. Answers true when a new
// line (or the drawing pass of this one) was started, false when drawing stops.
bool TextRenderer::BreakForNoFit(bool lineWasEmpty) {
    // Without wrapping, the first overflow starts the drawing walk and the second, met while
    // drawing, ends the whole text, including lines after a later newline.
    if (style_.wrap == 0) {
        // Draw what fits of this line before stopping.
        if (!drawingPass_ && !measureOnly_) {
            NextLine();
            return true;
        }
        StopAndRestore();
        return false;
    }
    // A character that does not fit on an empty line fits on no line: stop
    // instead of walking empty lines (endlessly, when measuring).
    if (lineWasEmpty && (drawingPass_ || measureOnly_)) {
        StopAndRestore();
        return false;
    }
    // Tests the bottom of the next line. With height 50, size 20 and no line spacing, the line at
    // 0 gives 40 and goes on, while the line at 20 gives 60 and stops. Newlines and break tags
    // skip this test and rely on BlendCell's clipping.
    if (drawingPass_ &&
        lineTop_ + style_.size + lineHeight_ + style_.lineSpacing > targetHeight_) {
        StopAndRestore();
        return false;
    }
    NextLine();
    return true;
}

void TextRenderer::StopAndRestore() {
    ApplyStyle(savedStyle_);
    stopped_ = true;
}

bool TextRenderer::TryConsumeTag(std::string_view text) {
    // For a '<' at 0 the limit is 257, so the last '>' found is at 256 and leaves 255 bytes, just
    // what ParseTag copies. On false the '<' is drawn as ordinary text.
    size_t limit = std::min(text.size(), index_ + 1 + kTagSearchBytes);
    size_t close = index_ + 1;
    while (close < limit && text[close] != '>') ++close;
    if (close >= limit || close == index_ + 1) return false;
    if (ParseTag(text.data() + index_ + 1, static_cast<int>(close - index_ - 1)) != 1) return false;
    index_ = close + 1;
    return true;
}

void TextRenderer::DrawGlyph(uint16_t code, int byteCount) {
    const int size = style_.size;
    const int advance = byteCount == 1 ? halfAdvance_ : style_.fullAdvance;
    // The tallest glyph sets the line height, and the rewind keeps it. Glyphs stand on the common
    // bottom: beside size 20, a size 12 glyph starts 8 rows lower.
    if (size > lineHeight_) {
        lineHeight_ = size;
        lineBottom_ = lineTop_ + size;
    }
    // A plain space only moves the pen, but an underlined one has its cell drawn.
    bool space = byteCount == 1 && code == ' ';
    if (drawingPass_ && target_ && source_ && size > 0 && advance > 0 && !(space && !style_.underline)) {
        BlendCell(glyphs_.Get(*source_, CurrentFont(), code, advance, size), advance, lineBottom_ - size);
    }
    penX_ += advance;
}

const GlyphFont& TextRenderer::CurrentFont() {
    const std::string_view face = FaceOf(style_);
    if (font_.size != style_.size || font_.weight != style_.weight || font_.italic != (style_.italic != 0) ||
        font_.underline != (style_.underline != 0) || font_.face != face) {
        font_ = GlyphFont{std::string(face), style_.size, style_.weight, style_.italic != 0, style_.underline != 0};
    }
    return font_;
}

// Clips the cell to the target on all four sides; the pen and top may be negative. Target rows are
// targetWidth_ pixels apart, without padding.
void TextRenderer::BlendCell(const GlyphCache::Cell& cell, int cellWidth, int top) {
    const int size = style_.size;
    const uint32_t opacity = std::min<uint32_t>(style_.opacity, 255);
    // Reorders COLORREF into the pixel's blue, green, red bytes: 0x0000FF, pure red, becomes
    // 0xFF0000.
    const uint32_t colour = uint32_t{blendBlue_} | uint32_t{blendGreen_} << 8 | uint32_t{blendRed_} << 16;
    const int firstRow = std::max(0, -top);
    const int endRow = std::min(size, targetHeight_ - top);
    for (int r = firstRow; r < endRow; ++r) {
        const GlyphCache::RowSpan span = cell.rows[static_cast<size_t>(r)];
        const int firstCol = std::max<int>(span.first, -penX_);
        const int lastCol = std::min(cellWidth, targetWidth_ - penX_);
        // Skips rows with nothing visible. Otherwise a span from 3 to 9 covers 6 columns, is
        // widened to 8 and ends at 11, or at lastCol if that comes first.
        if (firstCol >= std::min<int>(span.end, lastCol)) continue;
        // Whole fours blend fastest; the uncovered columns added stay as they are.
        const int endCol = std::min(firstCol + (span.end - firstCol + 3) / 4 * 4, lastCol);
        BlendCoverageRow(target_ + static_cast<ptrdiff_t>(top + r) * targetWidth_ + penX_ + firstCol,
                         cell.coverage.data() + static_cast<ptrdiff_t>(r) * cellWidth + firstCol, endCol - firstCol,
                         colour, opacity);
    }
}

void TextRenderer::NextLine() {
    if (!measureOnly_ && !drawingPass_) {
        // The line was measured: walk it again with its final height, drawing.
        drawingPass_ = true;
        RewindLine();
        return;
    }
    lineTop_ += lineHeight_ + style_.lineSpacing;
    penX_ = lineStartX_ = style_.leftMargin;
    // When measuring, a new line counts one pixel until a glyph raises it, so "A" and a newline at
    // size 20 without line spacing measure 21. When drawing, it starts at the style's size.
    lineHeight_ = measureOnly_ ? 1 : style_.size;
    lineBottom_ = lineTop_ + lineHeight_;
    lineStartIndex_ = index_;
    lineStartStyle_ = style_;
    drawingPass_ = false;
}

void TextRenderer::RewindLine() {
    index_ = lineStartIndex_;
    penX_ = lineStartX_;
    ApplyStyle(lineStartStyle_);
}

int TextRenderer::MeasureText(int width, std::string_view text) {
    measureOnly_ = true;
    DrawRichText(nullptr, width, kMeasureHeight, 0, 0, text);
    measureOnly_ = false;
    return measuredBottom_;
}

int TextRenderer::ParseTag(const char* tag, int length) {
    std::string text(tag, static_cast<size_t>(std::clamp(length, 0, kTagCopyBytes)));
    LowerAsciiInPlace(text);

    size_t start = text.find_first_not_of(' ');
    // The head ends at the first colon, so "script:run" gives "script". Without a colon the count
    // exceeds the text and the head is all the rest.
    std::string head = start == std::string::npos ? std::string() : text.substr(start, text.find(':', start) - start);
    if (head == "script") {
        // Nothing runs the scripts; keep only the latest few so that text
        // from outside cannot grow the list without limit.
        if (scripts_.size() >= kMaxScripts) scripts_.erase(scripts_.begin());
        scripts_.push_back(text);
        scriptCursor_ = 0;
        return 1;
    }
    if (head == "//") return 1;

    bool recognised = false;
    size_t pos = 0;
    while (pos < text.size()) {
        std::string key = ReadTagKey(text, pos);
        if (pos >= text.size()) {
            if (!ApplyTagPair(key, std::string())) return recognised;
            recognised = true;
        }
        std::string value = ReadTagValue(text, pos);
        // An unknown key ends the parsing, but earlier pairs keep their effect and the tag still
        // counts as consumed: "size=20;foo=1" answers 1, "foo=1" answers 0.
        if (!ApplyTagPair(key, value)) return recognised;
        recognised = true;
    }
    return recognised;
}

bool TextRenderer::ApplyTagPair(const std::string& key, const std::string& value) {
    const int number = TextToInt(value);
    if (key == "color" || key == "c") {
        // Only the colour is saved at each opening tag, so the closing tag returns to the colour
        // before the latest one. The other closing tags go back to the values at the start of the
        // draw call.
        savedStyle_.colour = style_.colour;
        SetColor(static_cast<uint32_t>(number));
    } else if (key == "rgb") {
        int red = 0, green = 0, blue = 0;
        char extra = 0;
        // The extra %c makes trailing characters count as a fourth item: "1,2,3x" gives 4 and is
        // refused.
        if (std::sscanf(value.c_str(), "%d,%d,%d%c", &red, &green, &blue, &extra) != 3) return false;
        savedStyle_.colour = style_.colour;
        // Packs as COLORREF: "255,128,0" gives 255 + 32768, or 0x0080FF. A part above 255 carries
        // into the next one.
        SetColor(static_cast<uint32_t>(red + green * 256 + blue * 65536));
    } else if (key == "/color") {
        SetColor(savedStyle_.colour);
    } else if (key == "size") {
        SetSize(number);
    } else if (key == "/size") {
        SetSize(savedStyle_.size);
    } else if (key == "fontname") {
        SetFont(style_.size, style_.weight, ExtractQuoted(value), false, false);
    } else if (key == "/fontname") {
        SetFont(style_.size, style_.weight, FaceOf(savedStyle_), false, false);
    } else if (key == "bold") {
        SetFont(style_.size, value.empty() ? kBoldWeight : number, FaceOf(style_), false, false);
    } else if (key == "/bold") {
        SetFont(style_.size, savedStyle_.weight, FaceOf(style_), false, false);
    } else if (key == "underline" || key == "/underline") {
        SetFont(style_.size, style_.weight, FaceOf(style_), style_.italic != 0, key[0] != '/');
    } else if (key == "italic" || key == "/italic") {
        SetFont(style_.size, style_.weight, FaceOf(style_), key[0] != '/', style_.underline != 0);
    } else if (key == "rowspace") {
        style_.lineSpacing = number;
    } else if (key == "/rowspace") {
        style_.lineSpacing = savedStyle_.lineSpacing;
    } else if (key == "pitch") {
        style_.charSpacing = number;
    } else if (key == "/pitch") {
        style_.charSpacing = savedStyle_.charSpacing;
    } else if (key == "rightmargin") {
        style_.rightMargin = number;
    } else if (key == "/rightmargin") {
        style_.rightMargin = savedStyle_.rightMargin;
    } else if (key == "leftmargin") {
        style_.leftMargin = number;
        // RewindLine starts the drawing walk at lineStartX_, so a larger margin already applies to
        // the current line; a smaller one waits for the next.
        lineStartX_ = std::max(lineStartX_, number);
    } else if (key == "/leftmargin") {
        style_.leftMargin = savedStyle_.leftMargin;
    } else if (key == "break") {
        penX_ = targetWidth_ - style_.rightMargin;
    } else {
        return false;
    }
    return true;
}
