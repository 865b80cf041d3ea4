#pragma once
// The skin's pictures found on a screenshot of the running client: where a
// picture shows, which of its pixels something else drawn over it hides, and
// the figures a row of glyph pictures spells. Only the picture's opaque
// pixels count: its soft edges blend with what lies under it.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ImageRecord.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/ScreenWaits.h"

namespace tablegame {

using Shot = std::vector<unsigned char>;
using testsupport::Area;

// One frame of a skin picture: its size and its opaque pixels' places and colours.
struct Picture {
  std::string name;
  int w = 0, h = 0;
  std::vector<std::pair<int, int>> opaque;  // x, y
  std::vector<uint32_t> colour;             // 0xRRGGBB of each opaque pixel
};

// The packages of the build's skins folder, read once.
class SkinPictures {
 public:
  explicit SkinPictures(const std::string& skinsDir) : engine_(64, 64) {
    auto* resources = static_cast<ResourceModule*>(engine_.core->FindModule(MODULE_ID_RESOURCE));
    for (const auto& entry : std::filesystem::directory_iterator(skinsDir)) {
      if (entry.path().extension() == ".jqr") resources->LoadPackage(entry.path().string());
    }
  }
  // The frame of the named picture; no pixels where the skin has none of that name.
  Picture Get(const std::string& name, int frame = 0) {
    Picture picture;
    picture.name = name;
    ImagePlacement placement;
    engine_.paint->GetImagePlacement(&placement, name.c_str(), frame);
    const ImageRecord* image = placement.image;
    if (image == nullptr || !image->WantPixels() || image->BytesPerPixel() != 4) return picture;
    picture.w = placement.width;
    picture.h = placement.height;
    for (int y = 0; y < picture.h; ++y) {
      for (int x = 0; x < picture.w; ++x) {
        const uint8_t* p = image->pixels + image->PixelOffset(placement.sourceX + x, placement.sourceY + y, frame);
        if (p[3] != 255) continue;
        picture.opaque.emplace_back(x, y);
        picture.colour.push_back(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
      }
    }
    return picture;
  }

 private:
  HeadlessEngine engine_;
};

// A shot `width` pixels wide.
struct Screen {
  const Shot& shot;
  int width, height;
  bool Same(int x, int y, uint32_t colour) const;
};

// Where a picture shows: its box on the screen and its opaque pixels that do not show (hidden or other).
struct Found {
  bool shown = false;
  Area box{};
  std::vector<std::pair<int, int>> hidden;  // screen places
};

// The place in the area (clipped to the screen) where the picture shows most of its opaque pixels, as
// long as it shows at least `least` of them.
Found Find(const Screen& s, const Picture& p, Area area, double least = 0.75);

// The picture without its pixels in the boxes (from its top left), where its element draws on it.
Picture Without(const Picture& p, const std::vector<Area>& boxes);

inline bool Inside(const Area& a, const Area& b) {
  return b.left <= a.left && a.right <= b.right && b.top <= a.top && a.bottom <= b.bottom;
}
inline bool Covers(const Area& a, int x, int y) { return a.left <= x && x < a.right && a.top <= y && y < a.bottom; }

// The glyphs a row of figures is drawn with, by the text each stands for.
using Glyphs = std::vector<std::pair<std::string, Picture>>;

// What the glyphs spell in the area, read from the left (at most one row of them); the box of each
// glyph read is added to `boxes`.
std::string Read(const Screen& s, const Glyphs& glyphs, const Area& area, std::vector<Area>& boxes);

}  // namespace tablegame
