#pragma once
// Glyphs from the installed fonts: face names are resolved through
// fontconfig (the usual Chinese system faces map to generic families with a
// Chinese language preference, so an installed CJK face stands in for them)
// and rasterised with FreeType as anti-aliased coverage.

#include <iconv.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/media/GlyphSource.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

class FreeTypeGlyphSource : public GlyphSource {
public:
    // Null when FreeType, fontconfig or the GBK converter cannot be started.
    static std::unique_ptr<FreeTypeGlyphSource> Create();
    ~FreeTypeGlyphSource() override;

    void RenderGlyph(const GlyphFont& font, uint16_t code, int cellWidth, int cellHeight,
                     uint8_t* cell) override;

    // The font file (and face index after '#') chosen for a GBK face name;
    // empty when fontconfig offers none.
    std::string ResolveFace(const std::string& face);

private:
    FreeTypeGlyphSource(FT_Library library, iconv_t toUtf32);
    FT_Face OpenFace(const std::string& face);
    uint32_t ToCodePoint(uint16_t code);

    FT_Library library_;
    iconv_t toUtf32_;
    std::unordered_map<std::string, FT_Face> facesByName_;  // null when none could be opened
    std::unordered_map<std::string, FT_Face> facesByFile_;
};
