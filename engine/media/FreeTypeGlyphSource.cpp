/*
 * Draws one character code into a cell of coverage bytes. The face name leads through fontconfig
 * to a font file and from there to an open FreeType face, the code is converted from GBK to
 * Unicode, and the rendered bitmap is merged into the cell at the baseline. Faces are cached under
 * the requested name and under the file, so names that resolve to one file share one face. The
 * converter, the caches and the size set on a face are shared by successive calls without a lock,
 * so calls on one object must not overlap.
 */
#include "engine/media/FreeTypeGlyphSource.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstring>

#include "engine/core/EngineLog.h"
#include "platform/TextEncoding.h"

namespace {

// The faces texts ask for by name stand for one family here, and fontconfig
// picks an installed face of it that covers Chinese. Text is laid out in
// cells (a Latin letter half a Chinese character's width), as those faces
// draw it; a proportional face would leave uneven gaps between Latin
// letters, so the family is the monospaced one, whose Chinese faces give
// Latin letters half width.
constexpr const char* kCellFamily = "monospace";
constexpr const char* kNamedFaces[] = {"宋体", "黑体", "幼圆"};

constexpr int kBoldWeight = 600;
// A character every face the game's texts need has ("中").
constexpr FcChar32 kChineseProbe = 0x4E2D;

std::string FamilyFor(const std::string& face) {
    for (const char* named : kNamedFaces) {
        if (face == named) return kCellFamily;
    }
    // A name that is empty or cannot be converted falls back to the cell family too.
    std::string utf8 = platform::GbkToUtf8(face).value_or("");
    return utf8.empty() ? kCellFamily : utf8;
}

// Row of the baseline in a cell `size` pixels high: the face's whole
// ascender-to-descender range is scaled into the cell.
int BaselineRow(FT_Face face, int size) {
    // In font units, with the descender normally negative: ascender 880 and descender -120 at size
    // 20 put the baseline at (17600 + 500) / 1000 = row 18.
    int ascender = face->ascender;
    int range = face->ascender - face->descender;
    // FreeType gives these metrics meaning only for scalable faces; without usable ones the
    // baseline goes four fifths down, which also avoids dividing by 0.
    if (ascender <= 0 || range <= 0) return size * 4 / 5;
    return (size * ascender + range / 2) / range;
}

void CopyBitmap(const FT_Bitmap& bitmap, int left, int top, int cellWidth, int cellHeight,
                uint8_t* cell) {
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        int y = top + static_cast<int>(row);
        // Ink outside the cell is cut off, not moved in, so a glyph can't write into memory beyond
        // its cell.
        if (y < 0 || y >= cellHeight) continue;
        // The cast makes the product signed: a negative pitch multiplied by the unsigned row would
        // wrap.
        const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            int x = left + static_cast<int>(col);
            if (x < 0 || x >= cellWidth) continue;
            uint8_t value = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // One bit per pixel, highest bit first: column 10 is bit 5 of byte 1.
                value = (line[col / 8] >> (7 - col % 8)) & 1 ? 255 : 0;
            } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                value = line[col];
            }
            uint8_t& target = cell[y * cellWidth + x];
            // The stronger coverage wins. Nothing here clears the cell, so whatever the caller
            // left in it shows through.
            target = std::max(target, value);
        }
    }
}

}  // namespace

std::unique_ptr<FreeTypeGlyphSource> FreeTypeGlyphSource::Create() {
    if (!FcInit()) return nullptr;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return nullptr;
    // Naming the byte order keeps a byte order mark out of the output, which would take the place
    // of the character in the single code point read back.
    iconv_t toUtf32 = iconv_open("UTF-32LE", "GBK");
    if (toUtf32 == reinterpret_cast<iconv_t>(-1)) {
        FT_Done_FreeType(library);
        return nullptr;
    }
    return std::unique_ptr<FreeTypeGlyphSource>(new FreeTypeGlyphSource(library, toUtf32));
}

FreeTypeGlyphSource::FreeTypeGlyphSource(FT_Library library, iconv_t toUtf32)
    : library_(library), toUtf32_(toUtf32) {}

FreeTypeGlyphSource::~FreeTypeGlyphSource() {
    // Only the file map is walked, because the name map holds the same faces again and would free
    // them twice. They go before the library, which would otherwise destroy them itself.
    for (auto& [file, face] : facesByFile_) FT_Done_Face(face);
    FT_Done_FreeType(library_);
    iconv_close(toUtf32_);
}

std::string FreeTypeGlyphSource::ResolveFace(const std::string& face) {
    std::string family = FamilyFor(face);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    // Both substitutions have to run before the match: they add the configured aliases and fill in
    // defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return {};
    std::string chosen;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // The file string belongs to the match, so it is copied before the match is destroyed. The
        // index picks a face within a collection file and stays 0 when none is reported.
        chosen = reinterpret_cast<const char*>(file) + std::string("#") + std::to_string(index);
    }
    // fontconfig answers with some face whatever is installed; without one
    // that has Chinese the game's texts would be drawn in the wrong letters.
    FcCharSet* characters = nullptr;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) != FcResultMatch ||
        !FcCharSetHasChar(characters, kChineseProbe)) {
        WriteRunLog("font \"%s\": no installed face has Chinese characters (%s is used); the WenQuanYi faces "
                    "(fonts-wqy-zenhei) have them",
                    face.c_str(), chosen.empty() ? "none" : chosen.c_str());
    }
    FcPatternDestroy(match);
    return chosen;
}

FT_Face FreeTypeGlyphSource::OpenFace(const std::string& face) {
    auto known = facesByName_.find(face);
    if (known != facesByName_.end()) return known->second;

    FT_Face opened = nullptr;
    std::string chosen = ResolveFace(face);
    if (!chosen.empty()) {
        auto byFile = facesByFile_.find(chosen);
        if (byFile != facesByFile_.end()) {
            opened = byFile->second;
        } else {
            // The last '#' is the separator, as the path may contain others: "a#b.ttc#2" is face 2
            // of "a#b.ttc".
            size_t hash = chosen.rfind('#');
            std::string file = chosen.substr(0, hash);
            long index = std::strtol(chosen.c_str() + hash + 1, nullptr, 10);
            if (FT_New_Face(library_, file.c_str(), index, &opened) == 0) {
                facesByFile_.emplace(chosen, opened);
            } else {
                opened = nullptr;
            }
        }
    }
    // A failure is stored as null too, so the font search and its log line are not repeated for
    // each glyph of that name.
    facesByName_.emplace(face, opened);
    return opened;
}

uint32_t FreeTypeGlyphSource::ToCodePoint(uint16_t code) {
    if (code < 0x80) return code;
    char bytes[2];
    size_t count = 0;
    // The high byte is the lead byte and goes first: 0xD6D0 becomes D6 D0 and converts to U+4E2D.
    // Codes from 0x80 to 0xFF are passed as one byte.
    if (code > 0xFF) bytes[count++] = static_cast<char>(code >> 8);
    bytes[count++] = static_cast<char>(code & 0xFF);
    uint32_t codePoint = 0;
    char* in = bytes;
    char* out = reinterpret_cast<char*>(&codePoint);
    size_t outLeft = sizeof(codePoint);
    // Returns the converter to its initial state, so that an earlier failed conversion can't
    // affect this one.
    iconv(toUtf32_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(toUtf32_, &in, &count, &out, &outLeft) == static_cast<size_t>(-1) || outLeft != 0) {
        return 0;
    }
    return codePoint;
}

void FreeTypeGlyphSource::RenderGlyph(const GlyphFont& font, uint16_t code, int cellWidth,
                                      int cellHeight, uint8_t* cell) {
    if (font.size <= 0 || cellWidth <= 0 || cellHeight <= 0) return;
    FT_Face face = OpenFace(font.face);
    // The size is set on each call because the face is shared by fonts of different sizes; width 0
    // means the same as the height.
    if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font.size)) != 0) return;
    int baseline = BaselineRow(face, font.size);

    uint32_t codePoint = ToCodePoint(code);
    // Index 0 is the face's missing-glyph picture; it is skipped, leaving the cell without a
    // glyph, though an underline is still drawn.
    FT_UInt glyph = codePoint ? FT_Get_Char_Index(face, codePoint) : 0;
    bool bold = font.weight >= kBoldWeight;
    // Embedded bitmaps are refused for bold and italic, since slanting works on outlines.
    FT_Int32 flags = FT_LOAD_DEFAULT | (bold || font.italic ? FT_LOAD_NO_BITMAP : 0);
    if (glyph != 0 && FT_Load_Glyph(face, glyph, flags) == 0) {
        FT_GlyphSlot slot = face->glyph;
        if (bold) FT_GlyphSlot_Embolden(slot);
        if (font.italic) FT_GlyphSlot_Oblique(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            // bitmap_top counts upwards from the baseline while rows count downwards: baseline 18
            // and bitmap_top 15 start the glyph at row 3.
            CopyBitmap(slot->bitmap, slot->bitmap_left, baseline - slot->bitmap_top, cellWidth,
                       cellHeight, cell);
        }
    }
    if (font.underline) {
        int thickness = std::max(1, font.size / 16);
        // One row below the baseline, or higher if the line would leave the cell: baseline 19 in a
        // cell 20 high puts a one-pixel line in row 19.
        int top = std::min(baseline + 1, cellHeight - thickness);
        for (int y = std::max(top, 0); y < top + thickness && y < cellHeight; ++y) {
            std::memset(cell + y * cellWidth, 255, static_cast<size_t>(cellWidth));
        }
    }
}
