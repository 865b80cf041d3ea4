// A sprite keys only the rectangle a draw touched; the same sequence of
// changes with a pass over the whole canvas after every draw must leave the
// same pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "engine/scene/CEngineSprite.h"

namespace sprite_colour_key_test {

constexpr uint32_t kKeys[] = {0xFF00FF, 0x000000, 0x7F007F};

// A 32-bit picture whose pixels are mostly the canvas keys' colours or their
// inverses, with and without alpha, so that every draw lays down pixels to key.
struct KeyedPicture {
  explicit KeyedPicture(std::mt19937& random) {
    const int w = 1 + static_cast<int>(random() % 9), h = 1 + static_cast<int>(random() % 9);
    for (int i = 0; i < w * h; ++i) {
      // A key's colour or its inverse, which InvertRect turns into it.
      const uint32_t key = kKeys[random() % 3] ^ (random() % 2 ? 0xFFFFFFu : 0u);
      const uint32_t bgr = (key & 0xFF) << 16 | (key & 0xFF00) | (key >> 16);
      const uint32_t alpha = random() % 2 ? 0xFF000000u : (random() % 256) << 24;
      words.push_back(random() % 3 ? alpha | bgr : static_cast<uint32_t>(random()));
    }
    record.width = static_cast<uint16_t>(w);
    record.height = static_cast<uint16_t>(h);
    record.frameCount = 1;
    record.flags = IMAGE_FLAG_ALPHA;
    record.pixels = reinterpret_cast<uint8_t*>(words.data());
    record.pixelBytes = static_cast<uint32_t>(words.size() * 4);
    record.colourKey = 0xFF00FF;
    placement.imageId = 1;
    placement.image = &record;
    placement.width = w;
    placement.height = h;
    placement.colourKeyWord = random() % 2 ? 0xFF00FF : 0x00FFFFFF;
  }
  std::vector<uint32_t> words;
  ImageRecord record;
  ImagePlacement placement;
};

using Change = std::function<void(CEngineSprite&)>;

// One random change; `keyed` is true for those that key what they drew.
Change RandomChange(std::mt19937& random, const std::vector<KeyedPicture>& pictures, bool* keyed) {
  auto coordinate = [&random] { return static_cast<int32_t>(random() % 40) - 8; };
  *keyed = false;
  switch (random() % 12) {
    case 0:
    case 1:
    case 2: {
      *keyed = true;
      const ImagePlacement* p = &pictures[random() % pictures.size()].placement;
      const int32_t x = coordinate(), y = coordinate();
      const int32_t w = static_cast<int32_t>(random() % 20) - 1, h = static_cast<int32_t>(random() % 20) - 1;
      const double angle = random() % 3 ? 0.0 : static_cast<double>(random() % 360);
      const double alpha = (random() % 5) / 4.0;
      return [=](CEngineSprite& s) { s.DrawImage(p, x, y, w, h, angle, alpha); };
    }
    case 3: {
      *keyed = true;
      const int32_t l = coordinate(), t = coordinate(), r = coordinate(), b = coordinate();
      return [=](CEngineSprite& s) { s.InvertRect(l, t, r, b); };
    }
    case 4: {
      const uint32_t key = kKeys[random() % 3];
      return [=](CEngineSprite& s) { s.SetColourKey(key); };
    }
    case 5: {
      const int32_t l = coordinate(), t = coordinate(), r = coordinate(), b = coordinate();
      const uint32_t background = kKeys[random() % 3];
      return [=](CEngineSprite& s) {
        s.SetBackgroundColour(background);
        s.FillRect(l, t, r, b);
      };
    }
    case 6: {
      const int32_t x = coordinate(), y = coordinate();
      const uint32_t colour = random() % 2 ? kKeys[random() % 3] : random() & 0xFFFFFF;
      return [=](CEngineSprite& s) { s.SetPixel(x, y, colour); };
    }
    case 7: {
      const int32_t x = coordinate(), y = coordinate();
      return [=](CEngineSprite& s) { s.SetPixelAlpha(x, y, 1.0); };
    }
    case 8: {
      const uint32_t colour = random() & 0xFFFFFF;
      return [=](CEngineSprite& s) { s.Tint(colour, 0.5); };
    }
    case 9:
      return [](CEngineSprite& s) { s.Darken(); };
    case 10: {
      const int32_t w = 1 + static_cast<int32_t>(random() % 30), h = 1 + static_cast<int32_t>(random() % 30);
      return [=](CEngineSprite& s) { s.ResizeCanvas(w, h); };
    }
    default: {
      // A write through the pixels handed out may lay down the key colour anywhere.
      const uint32_t word = random() % 2 ? 0xFFFF00FFu : 0xFF000000u;
      const uint32_t at = random();
      return [=](CEngineSprite& s) {
        const size_t count = static_cast<size_t>(s.GetCanvasWidth()) * s.GetCanvasHeight();
        if (uint32_t* pixels = s.GetPixels(); pixels && count) pixels[at % count] = word;
      };
    }
  }
}

std::vector<uint32_t> PixelsOf(const CEngineSprite& s) {
  const uint32_t* pixels = s.GetPixels();
  return {pixels, pixels + static_cast<size_t>(s.GetCanvasWidth()) * s.GetCanvasHeight()};
}

TEST(SpriteColourKey, KeyingTheDrawnRectangleEqualsKeyingTheWholeCanvas) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 random(seed);
    std::vector<KeyedPicture> pictures;
    pictures.reserve(4);  // the placements point into the pictures: never moved
    for (int i = 0; i < 4; ++i) pictures.emplace_back(random);
    const int32_t w = 1 + static_cast<int32_t>(random() % 30), h = 1 + static_cast<int32_t>(random() % 30);
    CEngineSprite narrow, whole;
    narrow.CreateCanvas(w, h, kKeys[random() % 3], nullptr);
    whole.CreateCanvas(w, h, narrow.GetBackgroundColour(), nullptr);
    // A sprite sharing the canvas starts from the model's keying, which a
    // write through its pixels undoes.
    CEngineSprite model;
    model.CreateCanvas(w, h, 0x123456, nullptr);
    if (random() % 2) model.GetPixels()[random() % (w * h)] = 0xFFFF00FFu;
    const bool shares = random() % 2;
    if (shares) narrow.ShareCanvas(model), whole.ShareCanvas(model);
    for (int step = 0; step < 60; ++step) {
      bool keyed = false;
      const Change change = RandomChange(random, pictures, &keyed);
      change(narrow);
      change(whole);
      if (keyed) whole.ApplyColourKey();
      ASSERT_EQ(PixelsOf(narrow), PixelsOf(whole)) << "seed " << seed << ", step " << step;
    }
  }
}

}  // namespace sprite_colour_key_test
