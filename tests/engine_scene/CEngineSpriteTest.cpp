/*
 * Exercises a sprite's pixel canvas through its public calls: creating, drawing, keying, resizing,
 * sharing and writing text. Colours are passed in and read back as 0x00BBGGRR while canvas and
 * picture words are 0xAARRGGBB, so red and blue trade places between a drawing call and a raw
 * word. Text goes through a real TextRenderer fed by a recording glyph source, whose glyphs carry
 * a character byte as alpha. The sharing and resizing tests reach one result in two ways and
 * compare whole pixel dumps.
 */
#include "engine/scene/CEngineSprite.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/RecordingGlyphSource.h"

namespace {

// Pixel words 0xAARRGGBB of an image the test owns.
struct Picture {
  // The parameter hides the member of the same name and has been moved from when the body runs, so
  // this->words is needed for the pointer and the size. record and placement point into this same
  // object; a copied Picture would still refer to the first one's words.
  Picture(int w, int h, std::vector<uint32_t> words, uint32_t flags = 0) : words(std::move(words)) {
    record.width = static_cast<uint16_t>(w);
    record.height = static_cast<uint16_t>(h);
    record.frameCount = 1;
    record.flags = flags;
    record.pixels = reinterpret_cast<uint8_t*>(this->words.data());
    record.pixelBytes = static_cast<uint32_t>(this->words.size() * 4);
    record.colourKey = 0xFF00FF;
    placement.imageId = 1;
    placement.image = &record;
    placement.width = w;
    placement.height = h;
    placement.colourKeyWord = 0xFF00FF;
  }
  std::vector<uint32_t> words;
  ImageRecord record;
  ImagePlacement placement;
};

// Half-transparent pixels count as well, since the test is alpha not zero. The const sprite is
// read through the reading calls, so counting leaves a shared canvas shared.
int CountOpaque(const CEngineSprite& s) {
  int n = 0;
  for (int y = 0; y < s.GetCanvasHeight(); ++y) {
    for (int x = 0; x < s.GetCanvasWidth(); ++x) n += s.GetPixelAlpha(x, y) != 0;
  }
  return n;
}

TEST(CEngineSpriteCanvas, CreationAndBackground) {
  CEngineSprite clear;
  clear.CreateCanvas(4, 3, 0xFF00FF, nullptr);
  EXPECT_EQ(clear.GetType(), OBJECT_TYPE_SPRITE);
  EXPECT_EQ(clear.GetCanvasWidth(), 4);
  EXPECT_EQ(clear.GetWidth(), 4.0);
  EXPECT_EQ(clear.GetHeight(), 3.0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(clear.GetPixels()[i], 0u);
  TextStyle style;
  clear.GetTextFormat(&style);
  EXPECT_EQ(style.size, 1);
  EXPECT_EQ(style.weight, 400);
  EXPECT_EQ(style.wrap, 1u);
  EXPECT_EQ(style.opacity, 255u);

  CEngineSprite black;
  black.CreateCanvas(4, 3, 0x000000, nullptr);
  EXPECT_EQ(black.GetPixels()[11], 0xFF000000u);
  ImagePlacement placement;
  black.GetPlacement(&placement);
  EXPECT_EQ(placement.imageId, 1u);
  EXPECT_EQ(placement.image->flags, IMAGE_FLAG_KEYED | IMAGE_FLAG_ALPHA | IMAGE_FLAG_DIRTY);
  EXPECT_EQ(placement.colourKeyWord, 0xFF00FFu);

  // Red comes in as 0x0000FF and leaves as 0xFFFF0000 with full alpha. A colour equal to the key
  // keeps its colour bits but gets alpha 0, unlike the plain zero words of the background fill
  // above.
  EXPECT_EQ(black.ToCanvasColour(0x0000FF, 0xFF00FF), 0xFFFF0000u);
  EXPECT_EQ(black.ToCanvasColour(0xFF00FF, 0xFF00FF), 0x00FF00FFu);
}

TEST(CEngineSpriteCanvas, PixelsStayInsideTheCanvas) {
  CEngineSprite s;
  s.CreateCanvas(4, 3, 0xFF00FF, nullptr);
  s.SetPixel(-1, 0, 0xFFFFFF);
  // On a canvas 4 wide, x 4 would land on index 4, the first pixel of row 1, if x itself were not
  // checked; the count of 4 below would then be 5.
  s.SetPixel(4, 0, 0xFFFFFF);
  s.SetPixelAlpha(0, 3, 1.0);
  s.SetBackgroundColour(0x00FF00);
  s.FillRect(-5, -5, 100, 1);  // cut to the canvas
  EXPECT_EQ(CountOpaque(s), 4);
  EXPECT_EQ(s.GetPixelColour(3, 0), 0x00FF00u);
  EXPECT_EQ(s.GetPixelColour(9, 9), 0u);
  s.SetPixelAlpha(1, 0, 0.5);
  EXPECT_EQ(s.GetPixelAlpha(1, 0), 127);
}

TEST(CEngineSpriteCanvas, ColourKeyMakesKeyedPixelsTransparent) {
  CEngineSprite s;
  s.CreateCanvas(3, 2, 0xFFFFFF, nullptr);
  s.SetPixel(0, 0, 0x000000);
  s.SetPixel(2, 1, 0x000000);  // last row too
  s.SetColourKey(0x000000);
  EXPECT_EQ(s.GetPixelAlpha(0, 0), 0);
  EXPECT_EQ(s.GetPixelAlpha(2, 1), 0);
  EXPECT_EQ(s.GetPixelAlpha(1, 0), 255);
  EXPECT_EQ(s.GetColourKey(), 0x000000u);
}

TEST(CEngineSpriteCanvas, RectanglesAndLines) {
  CEngineSprite s;
  s.CreateCanvas(100, 50, 0xFF00FF, nullptr);
  s.DrawRect(5, 5, 5, 20, true, 0);
  EXPECT_EQ(CountOpaque(s), 0);
  // The outline is pulled in to the canvas edges, not lost outside them: two rows of 100 and two
  // columns of 50, less 4 corners counted twice, make 296.
  s.DrawRect(-3, -3, 1000, 1000, false, 0);
  EXPECT_EQ(CountOpaque(s), 2 * 100 + 2 * 50 - 4);
  EXPECT_EQ(s.GetPixelAlpha(99, 49), 255);
  EXPECT_EQ(s.GetPixelAlpha(50, 25), 0);

  CEngineSprite outside;
  outside.CreateCanvas(100, 50, 0xFF00FF, nullptr);
  outside.DrawRect(200, 0, 300, 10, false, 0);
  EXPECT_EQ(CountOpaque(outside), 0);
  // The far edges belong to this rectangle. The side dots at y 0 and 2 fall on corners the rows
  // have already drawn, so 3 dots on 2 rows make 6.
  outside.DrawDottedRect(0, 0, 4, 2);  // x 0, 2, 4 on rows 0 and 2; y 0, 2 on columns 0 and 4
  EXPECT_EQ(CountOpaque(outside), 6);

  CEngineSprite lines;
  lines.CreateCanvas(20, 10, 0xFF00FF, nullptr);
  // A sloped line stops before its end point: x runs from 0 to 9 and (10, 5) stays clear. The
  // vertical line below does include its end, so y 0 to 4 gives 5 pixels.
  lines.DrawLine(0, 0, 10, 5);
  EXPECT_EQ(CountOpaque(lines), 10);
  EXPECT_EQ(lines.GetPixelAlpha(9, 4), 255);  // 9 x 0.5 = 4.5 -> 4
  EXPECT_EQ(lines.GetPixelAlpha(10, 5), 0);
  CEngineSprite vertical;
  vertical.CreateCanvas(20, 10, 0xFF00FF, nullptr);
  vertical.DrawLine(3, 0, 3, 4);
  EXPECT_EQ(CountOpaque(vertical), 5);
}

TEST(CEngineSpriteCanvas, TintMixesExactlyAsThePlainRuleForEveryLevel) {
  // The plain rule: colour x a + pixel x (255 - a) over 255, rounded to the nearest level.
  auto plain = [](uint32_t c, uint32_t d, uint32_t a) { return (c * a + d * (255 - a) + 127) / 255; };
  // Each opacity level is tried against each grey level d, one per column. For a 128, d 100 and
  // colour 0x30 the rule gives (48 x 128 + 100 x 127 + 127) / 255 = 74.
  for (uint32_t a = 0; a < 256; ++a) {
    CEngineSprite s;
    s.CreateCanvas(256, 1, 0x000000, nullptr);
    for (uint32_t d = 0; d < 256; ++d) s.GetPixels()[d] = 0xFF000000u | d * 0x010101u;
    // The added half puts the opacity in the middle of its level, so that scaling by 255 and
    // cutting gives a, and a small floating-point loss cannot turn it into a - 1.
    s.Tint(0x30FF00, (a + 0.5) / 255);
    for (uint32_t d = 0; d < 256; ++d) {
      const uint32_t want = plain(0x30, d, a) | plain(0xFF, d, a) << 8 | plain(0x00, d, a) << 16;
      ASSERT_EQ(s.GetPixels()[d] & 0xFFFFFFu, want) << "a " << a << " d " << d;
    }
  }
}

TEST(CEngineSpriteCanvas, BordersTintDarkenInvertMask) {
  CEngineSprite s;
  s.CreateCanvas(5, 4, 0xFF00FF, nullptr);
  s.DrawBorder(0x112233, 1);
  EXPECT_EQ(CountOpaque(s), 14);
  CEngineSprite dotted;
  dotted.CreateCanvas(5, 4, 0xFF00FF, nullptr);
  dotted.DrawDottedBorder(0x112233);
  EXPECT_EQ(dotted.GetPixelAlpha(1, 0), 0);
  EXPECT_EQ(dotted.GetPixelAlpha(2, 0), 255);

  CEngineSprite black;
  black.CreateCanvas(3, 1, 0x000000, nullptr);
  black.Tint(0x0000FF, 1.0);
  EXPECT_EQ(black.GetPixelColour(0, 0), 0x0000FFu);  // a full tint takes the colour exactly
  black.Darken();
  EXPECT_EQ(black.GetPixelColour(0, 0), 0x00007Fu);
  // The far edges are included, as bottom 0 still covers row 0. 0x7F inverts to 0x80 and the zero
  // channels to 0xFF, while x 2 lies outside and keeps its colour.
  black.InvertRect(0, 0, 1, 0);
  EXPECT_EQ(black.GetPixelColour(0, 0), 0xFFFF80u);
  EXPECT_EQ(black.GetPixelColour(2, 0), 0x00007Fu);

  // The mask works as on or off: alpha 0 clears a pixel, while alpha 1 leaves the canvas pixel at
  // its full 255 and does not scale it.
  Picture mask(3, 1, {0x00000000, 0xFF000000, 0x01000000}, IMAGE_FLAG_ALPHA);
  black.MaskWithImage(&mask.placement);
  EXPECT_EQ(black.GetPixelAlpha(0, 0), 0);
  EXPECT_EQ(black.GetPixelAlpha(1, 0), 255);
  EXPECT_EQ(black.GetPixelAlpha(2, 0), 255);
  // Two columns against a canvas of three: a mask of another size is ignored, otherwise its zero
  // words would have cleared pixel 1.
  Picture wrongSize(2, 1, {0, 0}, IMAGE_FLAG_ALPHA);
  black.MaskWithImage(&wrongSize.placement);
  EXPECT_EQ(black.GetPixelAlpha(1, 0), 255);
}

TEST(CEngineSpriteCanvas, DrawImageFillsWidthAndKeepsHeight) {
  CEngineSprite s;
  s.CreateCanvas(6, 4, 0xFF00FF, nullptr);
  Picture picture(2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
  // Width 0 stretches the picture over the canvas width and height -1 keeps its own 2 rows.
  // Columns are picked with rounding: x 2 gives (2 x 204 + 512) >> 10 = 0 and x 3 gives (612 +
  // 512) >> 10 = 1.
  s.DrawImage(&picture.placement, 0, 0, 0, -1, 0, 1.0);
  // 2 -> 6 columns (step 204: 0, 0, 0, 1, 1, 1), rows as they are.
  EXPECT_EQ(s.GetPixelColour(2, 0), 0x010000u);
  EXPECT_EQ(s.GetPixelColour(3, 0), 0x020000u);
  EXPECT_EQ(s.GetPixelColour(5, 1), 0x040000u);
  EXPECT_EQ(s.GetPixelAlpha(0, 2), 0);
}

TEST(CEngineSpriteCanvas, FramesOfStripsAndSheets) {
  // A strip of two 1 x 1 frames, then a sheet of two frames in one row.
  Picture strip(1, 1, {0xFF000001, 0xFF000002});
  // Set after construction because the constructor writes 1. Frame indices start at 0, so frame 1
  // picks the second word: 2 in the strip and 4 in the sheet.
  strip.record.frameCount = 2;
  strip.placement.frame = 1;
  Picture sheet(1, 1, {0xFF000003, 0xFF000004});
  sheet.record.frameCount = 2;
  sheet.record.framesPerRow = 2;
  sheet.placement.frame = 1;
  CEngineSprite s;
  s.CreateCanvas(2, 1, 0xFF00FF, nullptr);
  s.DrawImage(&strip.placement, 0, 0, 1, 1, 0, 1.0);
  s.DrawImage(&sheet.placement, 1, 0, 1, 1, 0, 1.0);
  EXPECT_EQ(s.GetPixelColour(0, 0), 0x020000u);
  EXPECT_EQ(s.GetPixelColour(1, 0), 0x040000u);
}

TEST(CEngineSpriteCanvas, ColumnFromOneImageStretchesTheMiddle) {
  std::vector<uint32_t> rows;
  // Each source row holds its number plus 1 in blue, so a canvas pixel tells which row it came
  // from, and row 0 differs from an empty pixel.
  for (uint32_t y = 0; y < 30; ++y) rows.push_back(0xFF000000u | (y + 1));
  Picture picture(1, 30, rows);
  picture.record.capHeight = -5;  // cap = -5 + 15 = 10
  CEngineSprite s;
  s.CreateCanvas(4, 60, 0xFF00FF, nullptr);
  s.DrawImageColumnFromOne(picture.placement);
  auto row = [&](int y) { return s.GetPixelColour(3, y) >> 16; };
  EXPECT_EQ(row(0), 1u);
  EXPECT_EQ(row(9), 10u);
  EXPECT_EQ(row(10), 11u);  // middle rows 10..19 over 40 rows
  // The step 236 is 9 x 1024 / 39 cut down, which leads the last of 10 middle rows to the last of
  // 40. Row 30 is 20 into the middle, so it shows source row 10 + 5 = 15, whose value is 16.
  EXPECT_EQ(row(30), 16u);  // (20 x 236 + 512) >> 10 = 5
  EXPECT_EQ(row(49), 20u);
  EXPECT_EQ(row(50), 21u);
  EXPECT_EQ(row(59), 30u);

  // The same along x with the cap width.
  Picture across(30, 1, rows);
  across.record.capWidth = -5;
  CEngineSprite r;
  r.CreateCanvas(60, 2, 0xFF00FF, nullptr);
  r.DrawImageRowFromOne(across.placement);
  auto column = [&](int x) { return r.GetPixelColour(x, 1) >> 16; };
  EXPECT_EQ(column(9), 10u);
  EXPECT_EQ(column(30), 16u);
  EXPECT_EQ(column(59), 30u);
}

TEST(CEngineSpriteCanvas, ResizeCanvasResamplesAndResetsTheKey) {
  CEngineSprite s;
  s.CreateCanvas(100, 50, 0x000000, nullptr);
  s.SetPixel(1, 0, 0xFFFFFF);
  s.SetPixel(99, 49, 0x00FF00);
  s.SetColourKey(0x123456);
  s.ResizeCanvas(0, 10);
  EXPECT_EQ(s.GetCanvasWidth(), 100);
  // Doubling both sides turns each pixel into a 2 x 2 block: x 1 lands on 2 and 3, and the last
  // pixel (99, 49) reaches (199, 99).
  s.ResizeCanvas(200, 100);
  EXPECT_EQ(s.GetCanvasWidth(), 200);
  EXPECT_EQ(s.GetCanvasHeight(), 100);
  EXPECT_EQ(s.GetWidth(), 100.0);  // the object keeps its size
  EXPECT_EQ(s.GetPixelColour(2, 0), 0xFFFFFFu);
  EXPECT_EQ(s.GetPixelColour(3, 0), 0xFFFFFFu);
  EXPECT_EQ(s.GetPixelColour(4, 0), 0x000000u);
  EXPECT_EQ(s.GetPixelColour(199, 99), 0x00FF00u);
  EXPECT_EQ(s.GetColourKey(), 0xFF00FFu);
}

// Every pixel as 0xAARRGGBB through the reading calls, which never copy.
std::vector<uint32_t> Shown(const CEngineSprite& s) {
  std::vector<uint32_t> words;
  for (int y = 0; y < s.GetCanvasHeight(); ++y) {
    for (int x = 0; x < s.GetCanvasWidth(); ++x) {
      const uint32_t c = s.GetPixelColour(x, y);
      words.push_back(uint32_t(s.GetPixelAlpha(x, y)) << 24 | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16));
    }
  }
  return words;
}

// The record's address stands for the canvas: two sprites giving the same address show one canvas,
// and different addresses show that a copy was made.
const ImageRecord* CanvasRecord(const CEngineSprite& s) {
  ImagePlacement placement;
  return s.GetPlacement(&placement)->image;
}

// A green 4 x 3 canvas with one red pixel.
void DrawModel(CEngineSprite& s) {
  s.CreateCanvas(4, 3, 0x00FF00, nullptr);
  s.SetPixel(1, 1, 0x0000FF);
}

TEST(CEngineSpriteSharedCanvas, ShowsTheModelsCanvasWithoutACopy) {
  CEngineSprite model;
  DrawModel(model);
  CEngineSprite sharer;
  sharer.ShareCanvas(model);
  EXPECT_EQ(CanvasRecord(sharer), CanvasRecord(model));
  EXPECT_EQ(sharer.GetCanvasWidth(), 4);
  EXPECT_EQ(sharer.GetCanvasHeight(), 3);
  EXPECT_EQ(sharer.GetWidth(), 4.0);
  EXPECT_EQ(sharer.GetHeight(), 3.0);
  EXPECT_EQ(sharer.GetBackgroundColour(), 0x00FF00u);
  EXPECT_EQ(sharer.GetPixelColour(1, 1), 0x0000FFu);
  EXPECT_EQ(sharer.GetPixelColour(0, 0), 0x00FF00u);
  // The canvas outlives the model.
  auto shown = std::make_unique<CEngineSprite>();
  DrawModel(*shown);
  CEngineSprite survivor;
  survivor.ShareCanvas(*shown);
  // With the model gone, the sharer alone must keep the canvas alive, or the read below would
  // touch freed memory.
  shown.reset();
  EXPECT_EQ(survivor.GetPixelColour(1, 1), 0x0000FFu);
}

// Each change, made on the model or on one of two sprites sharing its
// canvas, changes that sprite as it would a canvas of its own and leaves
// the other two showing the canvas as it was.
TEST(CEngineSpriteSharedCanvas, AChangeIsDrawnOnACopyOfItsOwn) {
  Picture blue(1, 1, {0xFF0000FF});
  Picture mask(4, 3, std::vector<uint32_t>(12, 0xFF000000u), IMAGE_FLAG_ALPHA);
  mask.words[5] = 0;
  // Each entry has to alter the drawing visibly, as the loop demands pixels that differ from
  // before; a key of 0x00FF00, for example, clears the green. GetPixels is in the table because it
  // hands out a pointer for writing. The pictures are captured by reference and must outlive the
  // table.
  const std::vector<std::pair<const char*, std::function<void(CEngineSprite&)>>> changes = {
      {"Clear", [](CEngineSprite& s) { s.Clear(); }},
      {"FillRect", [](CEngineSprite& s) { s.FillRect(0, 0, 2, 2); }},
      {"SetPixel", [](CEngineSprite& s) { s.SetPixel(3, 2, 0xFFFFFF); }},
      {"SetPixelAlpha", [](CEngineSprite& s) { s.SetPixelAlpha(1, 1, 0.5); }},
      {"DrawBorder", [](CEngineSprite& s) { s.DrawBorder(0x808080, 1); }},
      {"DrawLine", [](CEngineSprite& s) { s.DrawLine(0, 0, 3, 2); }},
      {"InvertRect", [](CEngineSprite& s) { s.InvertRect(0, 0, 3, 2); }},
      {"Tint", [](CEngineSprite& s) { s.Tint(0xFFFFFF, 0.5); }},
      {"Darken", [](CEngineSprite& s) { s.Darken(); }},
      {"MaskWithImage", [&](CEngineSprite& s) { s.MaskWithImage(&mask.placement); }},
      {"DrawImage", [&](CEngineSprite& s) { s.DrawImage(&blue.placement, 0, 0, 2, 2, 0, 1.0); }},
      {"SetColourKey", [](CEngineSprite& s) { s.SetColourKey(0x00FF00); }},
      {"ResizeCanvas", [](CEngineSprite& s) { s.ResizeCanvas(8, 6); }},
      {"ResizeCanvasCleared", [](CEngineSprite& s) { s.ResizeCanvasCleared(8, 6); }},
      {"GetPixels", [](CEngineSprite& s) { s.GetPixels()[0] = 0xFF123456u; }},
  };
  for (const auto& [name, change] : changes) {
    for (const int changed : {0, 1}) {
      SCOPED_TRACE(std::string(name) + (changed == 0 ? " on the model" : " on a sharer"));
      CEngineSprite model, first, second, own;
      DrawModel(model);
      first.ShareCanvas(model);
      second.ShareCanvas(model);
      DrawModel(own);
      const std::vector<uint32_t> before = Shown(model);
      CEngineSprite& target = changed == 0 ? model : first;
      CEngineSprite& other = changed == 0 ? first : model;
      change(target);
      change(own);
      EXPECT_EQ(Shown(target), Shown(own));
      EXPECT_NE(Shown(target), before);
      EXPECT_EQ(target.GetColourKey(), own.GetColourKey());
      EXPECT_EQ(Shown(other), before);
      EXPECT_EQ(Shown(second), before);
      EXPECT_EQ(other.GetColourKey(), 0xFF00FFu);
      // The changed sprite has left the shared record while the other two still use one together,
      // so the copy was made by the sprite that changed.
      EXPECT_NE(CanvasRecord(target), CanvasRecord(second));
      EXPECT_EQ(CanvasRecord(other), CanvasRecord(second));
    }
  }
}

// A sprite drawn from the seed: a canvas of a random size, background and
// key, with random pixels, shown alone or shared with a model.
struct RandomCanvas {
  // The choices come from the caller's generator, which ties a canvas to its seed. Both ends of
  // pick's range are included, hence the - 1 on the coordinates below.
  explicit RandomCanvas(std::mt19937& random) {
    const auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    const uint32_t colours[] = {0xFF00FF, 0x000000, 0x123456, 0xFFFFFF};
    model.CreateCanvas(pick(1, 40), pick(1, 40), colours[pick(0, 3)], nullptr);
    if (pick(0, 1) == 1) model.SetColourKey(colours[pick(0, 3)]);
    for (int n = pick(0, 60); n > 0; --n) {
      model.SetPixel(pick(0, model.GetCanvasWidth() - 1), pick(0, model.GetCanvasHeight() - 1), colours[pick(0, 3)]);
    }
    model.SetBackgroundColour(colours[pick(0, 3)]);
  }
  CEngineSprite model;
};

// Resized and cleared in one step, a canvas is what a resize followed by a
// clear makes of it: size, pixels, key, and what a later draw keys; over
// sizes larger, smaller, the same and empty, on canvases of their own or shared.
TEST(CEngineSpriteCanvas, ResizeCanvasClearedIsAResizeAndAClear) {
  Picture keyed(2, 2, {0xFFFF00FF, 0xFF123456, 0xFF000000, 0xFFFFFFFF});
  for (unsigned seed = 0; seed < 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    RandomCanvas drawn(random);
    const int sizes[] = {0, 1, 7, 40, 64};
    // The range ends at 5, one past the last index of sizes. 5 means keep the present side, and it
    // is tested for before the table is read.
    std::uniform_int_distribution<int> size(0, 5);
    const int pickedWidth = size(random), pickedHeight = size(random);
    const int width = pickedWidth == 5 ? drawn.model.GetCanvasWidth() : sizes[pickedWidth];
    const int height = pickedHeight == 5 ? drawn.model.GetCanvasHeight() : sizes[pickedHeight];
    const bool shared = seed % 2 == 1;
    CEngineSprite plain, quick;
    plain.ShareCanvas(drawn.model);
    quick.ShareCanvas(drawn.model);
    if (!shared) {
      // Asking for writable pixels gives each sprite a canvas of its own before the resize; on odd
      // seeds both still share the model's.
      plain.GetPixels();
      quick.GetPixels();
    }
    const std::vector<uint32_t> before = Shown(drawn.model);
    plain.ResizeCanvas(width, height);
    plain.Clear();
    quick.ResizeCanvasCleared(width, height);
    EXPECT_EQ(quick.GetCanvasWidth(), plain.GetCanvasWidth());
    EXPECT_EQ(quick.GetCanvasHeight(), plain.GetCanvasHeight());
    EXPECT_EQ(quick.GetColourKey(), plain.GetColourKey());
    EXPECT_EQ(Shown(quick), Shown(plain));
    EXPECT_EQ(Shown(drawn.model), before);
    // Two cleared canvases can look alike yet differ in state that a draw uses, so the same
    // picture goes on both and the results are compared again.
    plain.DrawImage(&keyed.placement, 0, 0, 3, 3, 0, 1.0);
    quick.DrawImage(&keyed.placement, 0, 0, 3, 3, 0, 1.0);
    EXPECT_EQ(Shown(quick), Shown(plain));
  }
}

class CEngineSpriteText : public ::testing::Test {
 protected:
  void SetUp() override {
    auto source = std::make_unique<RecordingGlyphSource>(0);
    // Taken before the move, after which the renderer owns the source; the pointer holds as long
    // as the renderer lives.
    glyphs = source.get();
    renderer = std::make_unique<TextRenderer>(std::move(source));
    ASSERT_TRUE(renderer->Init());
  }
  RecordingGlyphSource* glyphs = nullptr;
  std::unique_ptr<TextRenderer> renderer;
};

TEST_F(CEngineSpriteText, CentredTextAndWidths) {
  CEngineSprite s;
  s.CreateCanvas(200, 100, 0xFF00FF, renderer.get());
  s.SetFont(12, 400, "宋体");
  // At size 12 a letter is 6 wide and 12 high, so "ab" covers x 94 to 105 and y 44 to 55 around
  // (100, 50). The alpha is the letter's code, so one pixel tells which letter covers it.
  s.DrawTextCentred(100, 50, "ab");
  EXPECT_EQ(s.GetPixelAlpha(94, 44), 'a');
  EXPECT_EQ(s.GetPixelAlpha(93, 44), 0);
  EXPECT_EQ(s.GetPixelAlpha(100, 44), 'b');
  EXPECT_EQ(s.GetPixelAlpha(105, 55), 'b');
  EXPECT_EQ(s.GetPixelAlpha(106, 44), 0);
  EXPECT_EQ(s.GetPixelAlpha(94, 56), 0);
  s.SetTextSpacing(1, -1);
  // A spacing of -1 leaves that value as it was. Two characters of 12 make 24, and the spacing of
  // 1 counts twice for a double-byte character: 24 + 4 = 28.
  EXPECT_EQ(s.TextWidth("中文"), 28);
  s.SetTextSpacing(-1, 4);
  TextStyle style;
  s.GetTextFormat(&style);
  EXPECT_EQ(style.charSpacing, 1);
  EXPECT_EQ(style.lineSpacing, 4);
}

TEST_F(CEngineSpriteText, WrappedTextEndsTheLastLineWithDots) {
  CEngineSprite s;
  s.CreateCanvas(40, 30, 0xFF00FF, renderer.get());
  s.SetFont(12, 400, "宋体");
  s.DrawWrappedText("abcdefghijklmnopqrstuvwxyz", 0);
  // Six characters a line, centred: x from 2. The second line is the last
  // that fits: "ghijkl" becomes "ghi...".
  EXPECT_EQ(s.GetPixelAlpha(2, 0), 'a');
  EXPECT_EQ(s.GetPixelAlpha(14, 12), 'i');
  EXPECT_EQ(s.GetPixelAlpha(20, 12), '.');
  EXPECT_EQ(s.GetPixelAlpha(32, 23), '.');
  EXPECT_EQ(s.GetPixelAlpha(2, 24), 0);

  CEngineSprite wide;
  wide.CreateCanvas(40, 30, 0xFF00FF, renderer.get());
  wide.SetFont(12, 400, "宋体");
  wide.DrawWrappedText("中文中文中文中文中文", 0);
  // "中文中" / "文中文" -> "文中..": two dots after a double-byte character.
  EXPECT_EQ(wide.GetPixelAlpha(2, 12), 0xC4);  // 文
  EXPECT_EQ(wide.GetPixelAlpha(14, 12), 0xD0);  // 中
  EXPECT_EQ(wide.GetPixelAlpha(26, 12), '.');
  EXPECT_EQ(wide.GetPixelAlpha(32, 12), '.');
  EXPECT_EQ(wide.GetPixelAlpha(38, 12), 0);

  // A character that fits on no line ends the drawing.
  CEngineSprite narrow;
  narrow.CreateCanvas(10, 30, 0xFF00FF, renderer.get());
  narrow.SetFont(12, 400, "宋体");
  // The character needs 12 of a width of 10. Giving up here keeps the wrapping from trying it on a
  // new line for ever.
  narrow.DrawWrappedText("中", 0);
  EXPECT_EQ(CountOpaque(narrow), 0);
}

TEST_F(CEngineSpriteText, AcceptedTagsAddOnlyTheirBracket) {
  CEngineSprite s;
  s.CreateCanvas(40, 30, 0xFF00FF, renderer.get());
  s.SetFont(12, 400, "宋体");
  // "<c=255>" counts 6 (its '<'); then five letters fit (36 <= 40), the sixth starts a line.
  s.DrawWrappedText("<c=255>abcdefg", 0);
  // Centring counts the tag's bytes as characters: 12 x 6 = 72 wide, so the
  // line starts at 20 - 36 = -16 and 'd' lands on 2..7.
  EXPECT_EQ(s.GetPixelAlpha(2, 0), 'd');
  EXPECT_EQ(s.GetPixelAlpha(8, 0), 'e');
  EXPECT_EQ(s.GetPixelAlpha(14, 0), 0);
  EXPECT_EQ(s.GetPixelColour(2, 0), 0x0000FFu);  // the tag's red
}

TEST_F(CEngineSpriteText, MeasuringKeepsTheRendererStyleAndFitTextResizes) {
  TextStyle before;
  before.size = 20;
  before.colour = 0x123456;
  before.weight = 700;
  before.opacity = 255;
  SetStyleFace(before, "黑体");
  // The sprite's own style starts at size 1 and weight 400, so the renderer's size 20 and weight
  // 700 would be lost if measuring or drawing left the sprite's style in place.
  renderer->ApplyStyle(before);
  CEngineSprite s;
  s.CreateCanvas(50, 20, 0xFF00FF, renderer.get());
  EXPECT_EQ(s.MeasureTextHeight("ab", 100), 10);
  EXPECT_EQ(renderer->Style().colour, 0x123456u);
  EXPECT_EQ(renderer->Style().size, 20);
  s.DrawText(0, 0, "a");
  EXPECT_EQ(renderer->Style().weight, 700);

  // Fitting sets both the object and its canvas, where ResizeCanvas leaves the object's size
  // alone. The width is taken as given and the height follows from the lines.
  s.FitText("abc\ndef", 120);
  EXPECT_EQ(s.GetWidth(), 120.0);
  EXPECT_EQ(s.GetCanvasWidth(), 120);
  EXPECT_EQ(s.GetHeight(), 20.0);  // two lines of 10
  EXPECT_EQ(s.GetCanvasHeight(), 20);
}

TEST_F(CEngineSpriteText, AlignedCaptionUsesTheFittedStyle) {
  CEngineSprite s;
  s.CreateCanvas(100, 40, 0xFF00FF, renderer.get());
  // Letters of size 26 are 13 wide: the margin of 13, four letters and three gaps of 7 reach x 86
  // of 100. (40 - 26) / 2 = 7 is the first text row, and row 33 is the first below it.
  s.DrawTextAligned("ABCD", 0, 0, 0);
  TextStyle style;
  s.GetTextFormat(&style);
  EXPECT_EQ(style.size, 26);
  EXPECT_EQ(style.charSpacing, 7);
  EXPECT_EQ(style.leftMargin, 13);
  EXPECT_EQ(s.GetPixelAlpha(13, 7), 'A');
  EXPECT_EQ(s.GetPixelAlpha(12, 7), 0);
  EXPECT_EQ(s.GetPixelAlpha(33, 7), 'B');  // 13 + 13 + 7
  EXPECT_EQ(s.GetPixelAlpha(13, 33), 0);
  // A caption longer than any fixed buffer is fitted and shortened safely.
  std::string longCaption(600, 'x');
  s.DrawTextAligned(longCaption.c_str(), 0, 0, 0);
}

}  // namespace
