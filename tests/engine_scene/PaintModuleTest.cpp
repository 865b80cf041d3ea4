/*
 * Drives the paint module from encoded resource bytes to stored image records, placements, views
 * and blits, with a real core and resource module and a timer moved by hand. The fixture registers
 * bytes under a file-like name, the module decodes them when the name is asked for with the image
 * type class, and the tests read the resulting pixels, flags and ids. Fixed cases pin down each
 * format, the store's lifetime rules and the frame rate arithmetic. Two seeded random walks
 * compare late decoding with whole decoding, and short look-ups with long ones. Resources must be
 * registered before the image is requested, and the clock advanced before a tick.
 */
#include "engine/media/PaintModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/scene/CEngineSprite.h"
#include "engine/core/GameCore.h"
#include "engine/core/ManualTimer.h"
#include "engine/media/BlitImage.h"
#include "engine/media/ScaledPictures.h"
#include "engine/media/PpsCodec.h"
#include "engine/media/ResourceModule.h"
#include "tests/engine_media/MediaFixtures.h"
#include "tests/engine_media/MediaTempDir.h"
#include "tests/engine_media/StoreOnlyPaintModule.h"

namespace {

// The core owns the timer and both modules; clock, resources and paint are borrowed pointers that
// hold only while core lives.
class PaintModuleTest : public ::testing::Test {
 protected:
  // Each raw pointer is taken before its unique_ptr is moved into the core, because afterwards the
  // local owner is empty. The resource module goes in first: the paint module refuses to
  // initialise without it.
  void SetUp() override {
    auto timer = std::make_unique<ManualTimer>();
    clock = timer.get();
    core = std::make_unique<GameCore>(std::move(timer));
    auto res = std::make_unique<ResourceModule>();
    resources = res.get();
    ASSERT_EQ(core->LoadModule(std::move(res), true, false), GLIMWELL_RETURN_OK);
    auto module = std::make_unique<StoreOnlyPaintModule>();
    paint = module.get();
    ASSERT_EQ(core->LoadModule(std::move(module), true, false), GLIMWELL_RETURN_OK);
  }
  void AddFixture(const char* resourceName, const char* fixture) {
    AddBytes(resourceName, ReadFixture(MediaFixtureDir("images") / fixture));
  }
  void AddBytes(const char* resourceName, const std::vector<uint8_t>& bytes) {
    NameKey key;
    resources->AddMemoryResource(&key, resourceName, bytes.data(), static_cast<uint32_t>(bytes.size()));
    // A null key means the bytes were not registered. A fatal assertion leaves this helper alone,
    // so the calling test still runs on and fails again at its own look-up.
    ASSERT_FALSE(key.IsNull());
  }
  // Advances the clock past the module's interval and ticks.
  void TickAfter(int64_t ms) {
    // The clock moves before the tick so that the modules see the new time during that tick; the
    // other order would give them the time of the tick before.
    clock->Advance(ms);
    core->Tick();
  }

  ManualTimer* clock = nullptr;
  std::unique_ptr<GameCore> core;
  ResourceModule* resources = nullptr;
  StoreOnlyPaintModule* paint = nullptr;
};

// Reads one 32-bit pixel of a record whose frames are stacked top to bottom, so y may run past the
// first frame: with height 2, row 5 is the second row of frame 2. The copy avoids an unaligned
// read, and the word comes out as alpha, red, green, blue from the high byte down. There is no
// bounds check, and the record must hold four bytes a pixel.
uint32_t PixelAt(const ImageRecord* r, int x, int y) {
  uint32_t word;
  std::memcpy(&word, r->pixels + (static_cast<size_t>(y) * r->width + x) * 4, 4);
  return word;
}

TEST(PaintModuleInit, RefusedWithoutResourceModule) {
  GameCore core(std::make_unique<ManualTimer>());
  // The core here has a timer but no resource module, so loading reports failed initialisation
  // instead of leaving a module that cannot find its data.
  EXPECT_EQ(core.LoadModule(std::make_unique<StoreOnlyPaintModule>(), true, false),
            GLIMWELL_RETURN_MODULE_INITIAL_FAILD);
}

TEST_F(PaintModuleTest, FirstImageGetsIdTwoAndKeysNeedTheTypeClass) {
  // The counter holds the last id given out. It starts at 1, so the first image gets 2, and 0
  // stays free to mean no image in a placement.
  EXPECT_EQ(paint->GetImageCounter(), 1u);
  AddFixture("bg.png", "rgba.png");
  // GetImage takes the full key string and adds nothing to it, while GetImagePlacement is given
  // the bare name and supplies the type class itself.
  EXPECT_EQ(paint->GetImage("bg"), nullptr);
  ImageRecord* record = paint->GetImage("bg.imge");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->id, 2u);
  EXPECT_EQ(paint->GetImage("bg.imge"), record);  // stored, not decoded again
  EXPECT_EQ(paint->GetImageCounter(), 2u);
  EXPECT_EQ(paint->GetName(), std::string("PaintModule"));
  EXPECT_EQ(paint->GetQueueLimit(), 999999u);
}

TEST_F(PaintModuleTest, PlacementOfAFrame) {
  AddFixture("walk.gif", "animation.gif");
  ImagePlacement placement;
  paint->GetImagePlacement(&placement, "walk", 5);
  ASSERT_NE(placement.image, nullptr);
  EXPECT_EQ(placement.frame, 1);  // 5 mod 4
  EXPECT_EQ(placement.imageId, placement.image->id);
  EXPECT_EQ(placement.width, 2);
  EXPECT_EQ(placement.height, 2);
  EXPECT_EQ(placement.colourKeyWord, 0xFF00FFu);
  EXPECT_EQ(placement.key, NameKey::FromName("walk.imge"));

  paint->GetImagePlacement(&placement, "missing", 0);
  // The same placement is used again on purpose: a failed look-up must clear what the earlier
  // success left in it, or the caller would draw the old picture.
  EXPECT_EQ(placement.image, nullptr);
  EXPECT_EQ(placement.imageId, 0u);
  EXPECT_EQ(placement.width, 0);
}

TEST_F(PaintModuleTest, AnimatedGifFramesAndDelays) {
  AddFixture("walk.gif", "animation.gif");
  const ImageRecord* r = paint->GetImage("walk.imge");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->frameCount, 4);
  EXPECT_TRUE(r->flags & IMAGE_FLAG_OWNS_DELAYS);
  ASSERT_NE(r->delays, nullptr);
  EXPECT_EQ(r->delays[0], 100u);
  EXPECT_EQ(r->delays[1], 200u);
  EXPECT_EQ(r->delays[2], 40u);  // no delay in the file
  EXPECT_EQ(r->delays[3], 300u);
  // Frames stacked: red, lime, blue, white.
  const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  for (int f = 0; f < 4; ++f) {
    // Each frame is 2 by 2, so f * 2 + 1 picks the bottom row of frame f: rows 1, 3, 5 and 7 of
    // the stacked pixels.
    EXPECT_EQ(PixelAt(r, 1, f * 2 + 1), colours[f]) << f;
  }
}

TEST_F(PaintModuleTest, StillGifIsAPaletteWithTransparentIndex) {
  AddFixture("one.gif", "still.gif");
  const ImageRecord* r = paint->GetImage("one.imge");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->frameCount, 1);
  EXPECT_EQ(r->delays, nullptr);
  EXPECT_FALSE(r->flags & IMAGE_FLAG_OWNS_DELAYS);
  EXPECT_TRUE(r->flags & IMAGE_FLAG_OWNS_PALETTE);
  EXPECT_TRUE(r->flags & IMAGE_FLAG_KEYED);
  // Two pixels take two bytes, so this picture keeps one palette index for each pixel instead of a
  // 32-bit word.
  ASSERT_EQ(r->pixelBytes, 2u);
  const uint8_t* red = r->palette + r->pixels[0] * 3;
  EXPECT_EQ(red[0], 255);
  EXPECT_EQ(red[1], 0);
  EXPECT_EQ(red[2], 0);
  // The second pixel's index equals the colour key, which for a palette picture is an index and
  // not a colour.
  EXPECT_EQ(r->pixels[1], r->colourKey);
}

TEST_F(PaintModuleTest, PngPalettesAndTransparency) {
  AddFixture("key.png", "palette-key.png");
  AddFixture("plain.png", "palette-plain.png");
  AddFixture("alpha.png", "palette-alpha.png");
  const ImageRecord* key = paint->GetImage("key.imge");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->flags, IMAGE_FLAG_OWNS_PALETTE | IMAGE_FLAG_KEYED);
  EXPECT_EQ(key->colourKey, 3u);
  EXPECT_EQ(std::vector<uint8_t>(key->pixels, key->pixels + 8), (std::vector<uint8_t>{0, 1, 2, 3, 3, 2, 1, 0}));
  EXPECT_EQ(std::vector<uint8_t>(key->palette, key->palette + 12),
            (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}));

  const ImageRecord* plain = paint->GetImage("plain.imge");
  ASSERT_NE(plain, nullptr);
  // Indices are single bytes, 0 to 255, so a key of 256 can match no pixel.
  EXPECT_EQ(plain->colourKey, 256u);  // no transparent index
  EXPECT_FALSE(plain->flags & IMAGE_FLAG_KEYED);

  // Partly transparent palette entries: pixels with their alpha.
  const ImageRecord* alpha = paint->GetImage("alpha.imge");
  ASSERT_NE(alpha, nullptr);
  ASSERT_TRUE(alpha->flags & IMAGE_FLAG_ALPHA);
  const uint32_t expected[2][4] = {{0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0x00FFFFFF},
                                   {0x00FFFFFF, 0xFF0000FF, 0x8000FF00, 0xFFFF0000}};
  // Accepts either way of storing the picture. Without a palette the pixel is a 32-bit word; with
  // one it is a pair of index and alpha. For example, a pair of index 1 and alpha 0x80 over the
  // palette colour 0, 255, 0 gives 0x8000FF00, the same word as the other form.
  auto colourAndAlpha = [&](int x, int y) -> uint32_t {
    if (!(alpha->flags & IMAGE_FLAG_OWNS_PALETTE)) return PixelAt(alpha, x, y);
    const uint8_t* pair = alpha->pixels + (y * 4 + x) * 2;
    const uint8_t* rgb = alpha->palette + pair[0] * 3;
    return static_cast<uint32_t>(pair[1]) << 24 | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
  };
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(colourAndAlpha(x, y), expected[y][x]) << x << "," << y;
  }
}

TEST_F(PaintModuleTest, TrueColourPngs) {
  AddFixture("rgba.png", "rgba.png");
  AddFixture("keyed.png", "rgb-key.png");
  AddFixture("unused.png", "rgb-key-unused.png");
  const ImageRecord* rgba = paint->GetImage("rgba.imge");
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->flags, IMAGE_FLAG_ALPHA);
  EXPECT_EQ(PixelAt(rgba, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(rgba, 1, 0), 0x8000FF00u);
  // Just the alpha is compared, since the colour beneath a fully transparent pixel has no visible
  // effect.
  EXPECT_EQ(PixelAt(rgba, 2, 0) >> 24, 0u);

  const ImageRecord* keyed = paint->GetImage("keyed.imge");
  ASSERT_NE(keyed, nullptr);
  EXPECT_EQ(keyed->flags, IMAGE_FLAG_KEYED);
  // A COLORREF has red in its low byte and blue in its third, the reverse of a pixel word; green
  // sits in the middle and reads the same both ways.
  EXPECT_EQ(keyed->colourKey, 0x00FF00u);  // COLORREF of green
  EXPECT_EQ(PixelAt(keyed, 0, 0), 0xFFFF0000u);
  // The keyed pixel keeps its green but has alpha 0, so it can be told apart by its alpha as well
  // as by its colour.
  EXPECT_EQ(PixelAt(keyed, 1, 0), 0x0000FF00u);

  // A transparent colour that no pixel has: not keyed.
  const ImageRecord* unused = paint->GetImage("unused.imge");
  ASSERT_NE(unused, nullptr);
  EXPECT_EQ(unused->flags, 0u);
  EXPECT_EQ(PixelAt(unused, 1, 0), 0xFF0000FFu);
}

TEST_F(PaintModuleTest, BmpTgaTifJpegIco) {
  AddFixture("b.bmp", "image.bmp");
  AddFixture("t.tga", "image.tga");
  AddFixture("f.tif", "image.tif");
  AddFixture("j.jpg", "image.jpg");
  AddFixture("i.ico", "icon.ico");
  const ImageRecord* bmp = paint->GetImage("b.imge");
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->width, 3);
  EXPECT_EQ(bmp->height, 2);
  const uint32_t bmpPixels[2][3] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFFFFFFFF, 0xFF000000, 0xFF808080}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(bmp, x, y), bmpPixels[y][x]) << x << "," << y;
  }

  const ImageRecord* tga = paint->GetImage("t.imge");
  ASSERT_NE(tga, nullptr);
  EXPECT_TRUE(tga->flags & IMAGE_FLAG_ALPHA);
  EXPECT_EQ(PixelAt(tga, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(tga, 1, 0), 0x4000FF00u);
  EXPECT_EQ(PixelAt(tga, 0, 1), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(tga, 1, 1) >> 24, 0u);

  const ImageRecord* tif = paint->GetImage("f.imge");
  ASSERT_NE(tif, nullptr);
  // The mask drops the alpha byte, so this checks the colours alone and says nothing about the
  // alpha a TIFF gets.
  EXPECT_EQ(PixelAt(tif, 0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(PixelAt(tif, 1, 0) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(PixelAt(tif, 0, 1) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(PixelAt(tif, 1, 1) & 0xFFFFFF, 0xFF0000u);

  // JPEG is lossy: every pixel within a few steps of rgb(200, 100, 50).
  const ImageRecord* jpg = paint->GetImage("j.imge");
  ASSERT_NE(jpg, nullptr);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint32_t p = PixelAt(jpg, x, y);
      EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 200, 3);
      EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 100, 3);
      EXPECT_NEAR(static_cast<int>(p & 0xFF), 50, 3);
      EXPECT_EQ(p >> 24, 0xFFu);
    }
  }

  const ImageRecord* ico = paint->GetImage("i.imge");
  ASSERT_NE(ico, nullptr);
  EXPECT_EQ(ico->frameCount, 1);
  EXPECT_EQ(ico->width, 16);
  EXPECT_EQ(PixelAt(ico, 5, 5) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(PaintModuleTest, PaletteBmpAndKeyedAnimation) {
  AddFixture("p.bmp", "palette.bmp");
  const ImageRecord* bmp = paint->GetImage("p.imge");
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->flags, IMAGE_FLAG_OWNS_PALETTE);
  EXPECT_EQ(bmp->colourKey, 256u);
  // At least four, not exactly four: the palette may be stored with more entries than the pixels
  // use.
  ASSERT_GE(bmp->paletteCount, 4);
  EXPECT_EQ(std::vector<uint8_t>(bmp->pixels, bmp->pixels + 4), (std::vector<uint8_t>{0, 1, 2, 3}));
  EXPECT_EQ(std::vector<uint8_t>(bmp->palette, bmp->palette + 12),
            (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}));

  // Frames of an animation with transparent pixels: keyed 32-bit frames.
  AddFixture("k.gif", "animation-keyed.gif");
  const ImageRecord* gif = paint->GetImage("k.imge");
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(gif->frameCount, 2);
  // The flags are compared whole, so an alpha or palette flag on these frames would fail too.
  // Transparency is carried by the key, and the delay table belongs to the record.
  EXPECT_EQ(gif->flags, IMAGE_FLAG_KEYED | IMAGE_FLAG_OWNS_DELAYS);
  EXPECT_EQ(PixelAt(gif, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(gif, 1, 0) >> 24, 0u);
  EXPECT_EQ(PixelAt(gif, 1, 1), 0xFF0000FFu);
  EXPECT_EQ(gif->delays[0], 50u);
}

TEST_F(PaintModuleTest, UndecodableDataIsAnError) {
  AddBytes("junk.png", std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  AddBytes("cut.png", [] {
    auto bytes = ReadFixture(MediaFixtureDir("images") / "rgba.png");
    // Forty bytes hold the PNG signature (8) and the header chunk (25) and end 7 bytes into the
    // next chunk, so the size can be read but the pixels cannot.
    bytes.resize(40);
    return bytes;
  }());
  AddBytes("what.xyz", std::vector<uint8_t>{1, 2, 3});
  AddBytes("old.wmf", std::vector<uint8_t>{1, 2, 3});
  EXPECT_EQ(paint->GetImage("junk.imge"), nullptr);
  EXPECT_EQ(paint->GetImage("cut.imge"), nullptr);
  EXPECT_EQ(paint->GetImage("what.imge"), nullptr);
  EXPECT_EQ(paint->GetImage("old.imge"), nullptr);
  // A failed decode must leave no record behind, not even an empty one, or a later request would
  // find it under the key.
  EXPECT_EQ(paint->GetStoredImageCount(), 0u);
}

// A one-row image of two 32-bit pixels over the caller's bytes.
ImageRecord TwoPixelImage(uint8_t (&pixels)[2 * 4]) {
  // The record borrows the caller's array and must not outlive it. It must not be passed to
  // ImageRecord::Free either, since the array was not allocated for it.
  ImageRecord image;
  image.width = 2;
  image.height = 1;
  image.frameCount = 1;
  image.pixels = pixels;
  image.pixelBytes = sizeof(pixels);
  return image;
}

TEST_F(PaintModuleTest, PpsImagesAndTheirExtraBlock) {
  uint8_t pixels[2 * 4] = {1, 2, 3, 255, 4, 5, 6, 255};
  ImageRecord source = TwoPixelImage(pixels);
  source.colourKey = IMAGE_DEFAULT_COLOUR_KEY;
  AddBytes("skin.pps", EncodePps(&source, nullptr, PPS_MODE_RAW));
  const ImageRecord* r = paint->GetImage("skin.imge");
  ASSERT_NE(r, nullptr);
  // The second pixel's bytes 4, 5, 6, 255 are blue, green, red and alpha in memory, which read as
  // one little-endian word give 0xFF060504.
  EXPECT_EQ(PixelAt(r, 1, 0), 0xFF060504u);

  source.flags = PPS_FLAG_EXTRA_BLOCK;
  const uint8_t extra[32] = {};
  const auto withExtra = EncodePps(&source, extra, PPS_MODE_RAW);
  // The encoder accepts the extra block, so the null image below comes from the module's refusal
  // and not from an empty resource.
  ASSERT_FALSE(withExtra.empty());
  AddBytes("extra.pps", withExtra);
  EXPECT_EQ(paint->GetImage("extra.imge"), nullptr);
}

// A .pps image is stored from its layout and decoded when its pixels are
// first wanted (here by a view's colour question); the budget counts them
// from the start.
TEST_F(PaintModuleTest, PpsPixelsAreDecodedWhenFirstWanted) {
  uint8_t pixels[2 * 4] = {1, 2, 3, 255, 4, 5, 6, 255};
  ImageRecord source = TwoPixelImage(pixels);
  AddBytes("skin.pps", EncodePps(&source, nullptr, PPS_MODE_RUN));
  ImagePlacement placement;
  paint->GetImagePlacement(&placement, "skin", 0);
  ASSERT_NE(placement.image, nullptr);
  EXPECT_EQ(placement.width, 2);
  EXPECT_EQ(placement.image->pixels, nullptr);
  // Two pixels of four bytes are counted although none is allocated yet. The figure is the same
  // after decoding, so the first reading does not shift the budget.
  EXPECT_EQ(paint->GetStoredImageBytes(), 8u);

  FrameView view;
  view.SetPlacement(&placement);
  // The view answers as a COLORREF, blue highest: 4, 5, 6 become 0x040506, where the pixel word
  // holds 0x060504. This question is also what triggers the decoding.
  EXPECT_EQ(view.ColorAt(1, 0), 0x040506u);  // blue 4, green 5, red 6
  EXPECT_NE(placement.image->pixels, nullptr);
  // Decoding fills in the record the view already points at, so the view stays current and needs
  // no refresh.
  EXPECT_TRUE(view.IsImageCurrent());
  EXPECT_EQ(paint->GetStoredImageBytes(), 8u);
}

// Pixels that turn out damaged when first wanted unload the image, as a
// refusal at once would have: its views show nothing and its bytes are not
// read again.
TEST_F(PaintModuleTest, PpsPixelsThatDoNotDecodeUnloadTheImage) {
  uint8_t pixels[2 * 4] = {1, 2, 3, 255, 4, 5, 6, 255};
  ImageRecord source = TwoPixelImage(pixels);
  std::vector<uint8_t> pps = EncodePps(&source, nullptr, PPS_MODE_ZLIB);
  pps.back() ^= 1;  // the colour layer's checksum, the file's last byte
  AddBytes("bad.pps", pps);
  ImagePlacement placement;
  paint->GetImagePlacement(&placement, "bad", 0);
  ASSERT_NE(placement.image, nullptr);  // its layout is sound
  FrameView view;
  view.SetPlacement(&placement);
  ASSERT_TRUE(view.IsImageCurrent());

  // The question starts the decoding, which fails; the view must answer from the emptied record
  // and not from half-filled pixels.
  EXPECT_FALSE(view.IsOpaqueAt(0, 0));
  EXPECT_FALSE(view.IsImageCurrent());
  EXPECT_EQ(paint->GetStoredImageCount(), 0u);
  EXPECT_EQ(paint->GetStoredImageBytes(), 0u);
  EXPECT_EQ(paint->GetImage("bad.imge"), nullptr);
  // Waiting over a second lifts the limit on repeated look-ups, so the 0 from the refresh means
  // the image cannot be had and not that it was too early to ask.
  TickAfter(1001);
  EXPECT_EQ(paint->RefreshViewImage(&view), 0);
}

// A picture of random frames, each the one before with a few bytes
// changed (so that the coder stores later frames as changes), some pixels
// opaque; the caller frees it.
ImageRecord RandomPicture(std::mt19937& random, uint32_t format) {
  ImageRecord r;
  r.flags = format;
  r.width = static_cast<uint16_t>(1 + random() % 24);
  r.height = static_cast<uint16_t>(1 + random() % 16);
  r.frameCount = static_cast<uint16_t>(1 + random() % 5);
  r.colourKey = (format & IMAGE_FLAG_OWNS_PALETTE) ? 3 : IMAGE_DEFAULT_COLOUR_KEY;
  if (format & IMAGE_FLAG_OWNS_PALETTE) {
    r.paletteCount = 16;
    r.palette = new uint8_t[r.PaletteBytes()];
    for (size_t i = 0; i < r.PaletteBytes(); ++i) r.palette[i] = static_cast<uint8_t>(random());
  }
  const size_t frameSize = size_t{r.width} * r.height * r.BytesPerPixel();
  r.pixelBytes = static_cast<uint32_t>(frameSize * r.frameCount);
  r.pixels = new uint8_t[r.pixelBytes];
  for (size_t i = 0; i < frameSize; ++i) {
    // Alpha is the fourth byte of a 32-bit pixel or the second of an index and alpha pair. About
    // half of these bytes become 0xFF, because purely random ones would hardly ever give an opaque
    // pixel.
    const bool alphaByte = r.BytesPerPixel() == 4 ? i % 4 == 3 : (r.BytesPerPixel() == 2 && i % 2 == 1);
    r.pixels[i] = alphaByte && random() % 2 ? 0xFF : static_cast<uint8_t>(r.palette ? random() % 20 : random());
  }
  for (size_t f = 1; f < r.frameCount; ++f) {
    std::memcpy(r.pixels + f * frameSize, r.pixels + (f - 1) * frameSize, frameSize);
    // Up to four bytes differ from the frame before. If a position is drawn twice, the second XOR
    // restores the byte, so a frame may also equal its predecessor.
    for (int k = 0; k < 4; ++k) r.pixels[f * frameSize + random() % frameSize] ^= 0x5A;
  }
  return r;
}

// Pictures decoded a first frame first are read by every kind of reader,
// in random order, over random frames: what each reads is what it reads of
// the same picture decoded whole at once, the plain way. A picture whose
// first frame alone is drawn keeps its other frames to come.
TEST_F(PaintModuleTest, PicturesDecodedFirstFrameFirstReadAsDecodedWholeOverRandomSteps) {
  const uint32_t formats[] = {IMAGE_FLAG_ALPHA, IMAGE_FLAG_KEYED, 0, IMAGE_FLAG_OWNS_PALETTE | IMAGE_FLAG_KEYED,
                              IMAGE_FLAG_OWNS_PALETTE | IMAGE_FLAG_ALPHA};
  const uint8_t modes[] = {PPS_MODE_RAW, PPS_MODE_RUN, PPS_MODE_RUN_ZALPHA, PPS_MODE_ZLIB, PPS_MODE_BEST};
  constexpr int kPictures = 6, kW = 40, kH = 30;
  int firstFramesAlone = 0;
  // Declared outside the seed loop because the module may go back to the loose files long after
  // they were registered.
  const MediaTempDir folder;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::vector<ImageRecord> whole(kPictures);
    std::vector<std::string> names;
    for (int i = 0; i < kPictures; ++i) {
      ImageRecord source = RandomPicture(random, formats[random() % std::size(formats)]);
      const std::vector<uint8_t> pps = EncodePps(&source, nullptr, modes[random() % std::size(modes)]);
      ImageRecord::Free(&source);
      // The seed is part of the name because the store lives through all the seeds and keeps the
      // first record of a key: a repeated name would answer with an earlier seed's picture.
      names.push_back("s" + std::to_string(seed) + "p" + std::to_string(i));
      // Loose files as skins are, whose bytes are read again once dropped,
      // and bytes held in memory.
      if (i % 2 == 0) {
        NameKey key;
        resources->LoadFile(&key, folder.Write(names.back() + ".pps", pps).string());
        ASSERT_FALSE(key.IsNull());
      } else {
        AddBytes((names.back() + ".pps").c_str(), pps);
      }
      // The reference copy is decoded straight from the bytes, without the module, so it shares no
      // late decoding with the picture under test.
      ASSERT_NE(DecodePps(pps.data(), pps.size(), &whole[i]), 0u);
      whole[i].changeStamp = ImageRecord::NewChangeStamp();
    }
    std::vector<uint32_t> lazySurface(kW * kH), plainSurface(kW * kH);
    std::vector<bool> read(kPictures);
    // Each side has its own surface and its own scaled pictures; a shared cache could answer one
    // side with the other's pixels and hide a difference.
    ScaledPictures lazyScaled, plainScaled;
    for (int step = 0; step < 150; ++step) {
      SCOPED_TRACE(testing::Message() << "step " << step);
      const int i = static_cast<int>(random() % kPictures);
      ImageRecord& plainRecord = whole[i];
      const auto frame = static_cast<int32_t>(random() % plainRecord.frameCount);
      ImagePlacement lazy;
      ASSERT_NE(paint->GetImagePlacement(&lazy, names[i].c_str(), frame), nullptr);
      // Copying the module's placement and swapping the image and id keeps size, frame and key
      // equal, so a difference in the results can come from the pixels alone.
      ImagePlacement plain = lazy;
      plain.image = &plainRecord;
      plain.imageId = 0;
      switch (random() % 4) {
        case 0: {  // a view's questions, partly outside the picture
          FrameView lazyView, plainView;
          lazyView.SetPlacement(&lazy);
          plainView.SetPlacement(&plain);
          // Covers one pixel beyond both edges: for a width of 5, random() % 7 - 1 gives -1 to 5,
          // where 0 to 4 are inside.
          const auto x = static_cast<int32_t>(random() % (plainRecord.width + 2)) - 1;
          const auto y = static_cast<int32_t>(random() % (plainRecord.height + 2)) - 1;
          // One question a step: each may be the first to read the frame.
          switch (random() % 3) {
            case 0: EXPECT_EQ(lazyView.ColorAt(x, y), plainView.ColorAt(x, y)); break;
            case 1: EXPECT_EQ(lazyView.AlphaAt(x, y), plainView.AlphaAt(x, y)); break;
            default: EXPECT_EQ(lazyView.IsOpaqueAt(x, y), plainView.IsOpaqueAt(x, y)); break;
          }
          break;
        }
        case 1:
        case 2: {  // drawn, at its size or scaled, or as the whole strip of frames
          if (random() % 4 == 0) {
            lazy.frame = plain.frame = 0;
            // Frames are stacked, so a height of all frames starting at frame 0 covers the whole
            // buffer: 3 frames of height 10 are drawn as one picture of height 30. This needs
            // every frame decoded.
            lazy.height = plain.height = plainRecord.height * plainRecord.frameCount;
          }
          const uint32_t background = random() % 2 ? 0xFF102030u : 0x40506070u;
          std::fill(lazySurface.begin(), lazySurface.end(), background);
          std::fill(plainSurface.begin(), plainSurface.end(), background);
          BlitParams params;
          params.centreX = static_cast<int32_t>(random() % kW);
          params.centreY = static_cast<int32_t>(random() % kH);
          params.width = random() % 3 ? lazy.width : lazy.width * 2;
          params.height = random() % 3 ? lazy.height : lazy.height + 3;
          const double alpha = random() % 3 ? 1.0 : 0.5;
          // Copied before the first draw, since blitting takes the parameters by a pointer it may
          // write through; both sides must start from the same values.
          BlitParams again = params;
          BlitSurface lazyTarget{lazySurface.data(), kW, kH};
          BlitSurface plainTarget{plainSurface.data(), kW, kH};
          // As a frame draws it: scaled pictures are kept scaled.
          const auto draw = [alpha](ScaledPictures& kept, BlitSurface& target, BlitParams& p, const ImagePlacement& what) {
            if (const ImageRecord* scaled = kept.Find(what, p)) {
              BlitImage(&target, &p, *scaled, 0, 0, scaled->width, scaled->height, alpha, what.colourKeyWord);
            } else {
              BlitPlacement(&target, &p, what, alpha);
            }
          };
          draw(lazyScaled, lazyTarget, params, lazy);
          draw(plainScaled, plainTarget, again, plain);
          EXPECT_EQ(lazySurface, plainSurface);
          // Holds just for the first reading of a picture with several frames, when that reading
          // draws frame 0 and not the strip. A pixel source still set then shows that later frames
          // are yet to be decoded. Any earlier reading may have decoded them, hence the read flag.
          if (!read[i] && frame == 0 && plainRecord.frameCount > 1 && lazy.height == plainRecord.height) {
            EXPECT_NE(lazy.image->pixelSource, nullptr) << "every frame decoded for the first";
            ++firstFramesAlone;
          }
          break;
        }
        default: {  // copied whole
          ImageRecord copy;
          // A copy needs the pixels of every frame, so the comparison of the full buffer also
          // covers frames nobody has read so far.
          ImageRecord::Copy(lazy.image, &copy, true);
          ASSERT_EQ(copy.pixelBytes, plainRecord.pixelBytes);
          EXPECT_EQ(std::memcmp(copy.pixels, plainRecord.pixels, copy.pixelBytes), 0);
          ImageRecord::Free(&copy);
          break;
        }
      }
      read[i] = true;
    }
    // The reference records belong to the test and are freed here; the ones behind the lazy
    // placements belong to the module's store.
    for (ImageRecord& record : whole) ImageRecord::Free(&record);
  }
  // Guards against a walk that seldom reaches the first-frame case, which would let the check
  // above pass without testing anything.
  EXPECT_GT(firstFramesAlone, 10);
}

TEST_F(PaintModuleTest, StoreKeepsTheFirstRecordOfAKey) {
  AddFixture("bg.png", "rgba.png");
  ImagePlacement placement;
  paint->GetImagePlacement(&placement, "bg", 0);
  ImageRecord* first = placement.image;
  ASSERT_NE(first, nullptr);
  paint->AddImageCopy(&placement, "copy");
  ImageRecord* copy = paint->GetImage("copy.imge");
  ASSERT_NE(copy, nullptr);
  // The copy has its own pixels, so unloading either image leaves the other whole.
  EXPECT_NE(copy->pixels, first->pixels);
  EXPECT_EQ(copy->id, 3u);
  paint->AddImageCopy(&placement, "bg");  // key already stored: the first record stays
  EXPECT_EQ(paint->GetImage("bg.imge"), first);
  EXPECT_EQ(first->id, 2u);
  paint->UnloadImage("never-loaded");
  EXPECT_EQ(paint->GetStoredImageCount(), 2u);
}

TEST_F(PaintModuleTest, UnloadedImageLeavesNoDanglingPointer) {
  AddFixture("bg.png", "rgba.png");
  ImagePlacement placement;
  paint->GetImagePlacement(&placement, "bg", 0);
  FrameView view;
  view.SetPlacement(&placement);
  ASSERT_TRUE(view.IsImageCurrent());

  paint->UnloadImage("bg");
  EXPECT_EQ(paint->GetStoredImageCount(), 0u);
  // The view's record is empty, not freed: reading it is safe and it is no longer current.
  EXPECT_FALSE(view.IsImageCurrent());
  EXPECT_EQ(view.ColorAt(0, 0), 0u);

  TickAfter(1001);
  EXPECT_EQ(paint->RefreshViewImage(&view), 1);  // found again by its key
  EXPECT_TRUE(view.IsImageCurrent());
  // Loading again gives a new id, 3 after 2, so an id held from before the unload cannot be
  // mistaken for the new record.
  EXPECT_EQ(view.GetImage()->id, 3u);
  EXPECT_EQ(view.ColorAt(0, 0), 0x0000FFu);
  // Within a second of the last attempt nothing is looked up.
  paint->UnloadImage("bg");
  TickAfter(500);
  EXPECT_EQ(paint->RefreshViewImage(&view), 0);
  // That makes 1100 ms since the last real attempt. The refused call at 500 ms must not restart
  // the second, or this one, 600 ms after it, would be refused too.
  TickAfter(600);
  EXPECT_EQ(paint->RefreshViewImage(&view), 1);
}

TEST_F(PaintModuleTest, FileImagesAreReadAgainAfterUnloading) {
  NameKey key;
  resources->LoadFile(&key, (MediaFixtureDir("images") / "image.bmp").string());
  ASSERT_FALSE(key.IsNull());
  ASSERT_NE(paint->GetImage("image.imge"), nullptr);
  paint->UnloadImage("image");
  const ImageRecord* again = paint->GetImage("image.imge");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(PixelAt(again, 2, 1), 0xFF808080u);
}

TEST_F(PaintModuleTest, SpriteCanvasIsFreedThroughTheModule) {
  // The message hands the record and its pixels over to the module, so the test must not delete
  // them afterwards.
  auto* record = new ImageRecord;
  record->pixels = new uint8_t[16]();
  record->pixelBytes = 16;
  EXPECT_EQ(paint->OnMessage(PAINT_MSG_FREE_IMAGE, reinterpret_cast<uintptr_t>(record), 0), 0);
  {
    CEngineSprite sprite;
    // Attaching gives the sprite the core through which its destructor reaches the paint module;
    // the inner block makes that happen while the core still exists.
    sprite.Attach(core.get(), 7);
    sprite.CreateCanvas(8, 8, 0xFF00FF, nullptr);
  }  // the destructor hands the canvas to the module; leaks and double frees are the sanitizer's
}

TEST_F(PaintModuleTest, FrameRateAverage) {
  EXPECT_EQ(paint->GetAverageFps(), 0.0);
  paint->Update();  // no time passed
  // With no time passed the rate would be a division by zero, so the frame counts as 999.99 and
  // stays in the sum that follows.
  EXPECT_DOUBLE_EQ(paint->GetAverageFps(), 999.99);
  for (int i = 0; i < 98; ++i) TickAfter(20);  // 50 fps each
  EXPECT_EQ(paint->GetFrameCount(), 99u);
  EXPECT_DOUBLE_EQ(paint->GetAverageFps(), (999.99 + 98 * 50.0) / 99);
  TickAfter(20);  // the 100th frame: the sum decays by 1%
  const double sum = 999.99 + 98 * 50.0;
  // The sum is 5899.99 after 99 frames. It loses a hundredth, 58.9999, and gains 50, giving
  // 5890.9901, and the divisor is 100: an average of about 58.91.
  EXPECT_DOUBLE_EQ(paint->GetAverageFps(), (sum - sum / 100 + 50.0) / 100);
}

TEST_F(PaintModuleTest, BlitParamsFromGeometry) {
  // The odd height shows that the screen's centre is halved in whole numbers: 601 gives 300, which
  // cancels the view centre's 300.
  paint->Resize(800, 601);
  paint->SetViewCentre(400, 300);
  ObjectGeometry g;
  g.x = 100.7;
  g.y = -20.2;
  g.width = 30.9;
  g.height = 40.0;
  g.angle = 15;
  g.flags = 0x2;
  g.clip = MakeRect(1, 2, 3, 4);
  const BlitParams p = paint->MakeBlitParams(g);
  EXPECT_EQ(p.centreX, 100);  // 100.7 - 400 + 400
  // Rounding down would give -21 here, so the negative coordinate tells the two roundings apart.
  EXPECT_EQ(p.centreY, -20);  // -20.2 - 300 + 300, toward zero
  EXPECT_EQ(p.worldX, 100);
  EXPECT_EQ(p.worldY, -20);
  EXPECT_EQ(p.width, 30);
  EXPECT_EQ(p.height, 40);
  // The radius is half the diagonal, from the sizes before they are cut to whole numbers: half of
  // 30.9 is 15.45, half of 40 is 20, and the root of 638.70 is 25.27, kept as 25.
  EXPECT_EQ(p.radius, static_cast<int>(std::sqrt(15.45 * 15.45 + 400.0)));
  EXPECT_EQ(p.angle, 15);
  EXPECT_EQ(p.flags, 0x2u);
  EXPECT_EQ(p.clip, MakeRect(1, 2, 3, 4));
  g.width = 0;
  // An empty width gives radius 0, although the height of 40 alone would make it 20.
  EXPECT_EQ(paint->MakeBlitParams(g).radius, 0);
}

// A picture's name asked for again is answered from what the module keeps,
// and must be answered as the long look-up by its key string answers, over
// random loads, replacements and removals of resources, unloads, copies
// stored under the names, and releases of the whole store: the same
// record, and a placement of that record as it is now (a kept place whose
// image was dropped must not answer with the emptied record). On half the
// seeds a lookup observer is told of each, once, as the long way tells it.
TEST_F(PaintModuleTest, NamesAskedAgainAnswerAsTheLongLookUpOverRandomChanges) {
  // Five names for all the operations make them collide often, so a name is asked for again after
  // its resource, its image or both have changed.
  const char* const names[] = {"a", "b", "c", "d", "e"};
  const char* const fixtures[] = {"rgba.png", "image.bmp", "palette-key.png", "animation.gif"};
  size_t found = 0;
  std::vector<std::pair<std::string, bool>> told;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    std::mt19937 random(seed);
    if (seed % 2 == 0) {
      resources->SetLookupObserver(
          [&told](std::string_view keyString, bool there) { told.emplace_back(std::string(keyString), there); });
    } else {
      resources->SetLookupObserver(nullptr);
    }
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int step = 0; step < 120; ++step) {
      const std::string name = names[pick(5)];
      // Values 5, 6 and 7 fall to the default, so about three steps in eight compare the two ways
      // and the others change something.
      switch (pick(8)) {
        case 0: AddFixture((name + ".png").c_str(), fixtures[pick(4)]); break;
        case 1: paint->UnloadImage(name.c_str()); break;
        case 2: resources->FreeResourceByName(name + ".png"); break;
        case 3: {
          ImagePlacement copied;
          paint->GetImagePlacement(&copied, names[pick(5)], 0);
          // The source name may have no image at this point, and it may be the target name itself;
          // copying onto a stored key leaves the first record in place.
          if (copied.image != nullptr) paint->AddImageCopy(&copied, name.c_str());
          break;
        }
        case 4:
          // About one step in 48 releases the store, some two or three times in a walk of 120, so
          // that kept places have time to build up in between.
          if (pick(6) == 0) paint->Release();
          break;
        default: {
          // Either way first: the one asked first may load what the other then finds.
          const bool longWayFirst = pick(2) == 0;
          const ImageRecord* longWay = longWayFirst ? paint->GetImage((name + ".imge").c_str()) : nullptr;
          ImagePlacement placement;
          // Cleared after a long look-up that came first and checked before one that comes later,
          // so the list holds the reports of the placement call alone.
          told.clear();
          paint->GetImagePlacement(&placement, name.c_str(), 0);
          if (seed % 2 == 0) {
            // One report is expected for a missing image too, with false; answering from a kept
            // place must neither skip the observer nor tell it twice.
            const std::vector<std::pair<std::string, bool>> once{{name + ".imge", placement.image != nullptr}};
            ASSERT_EQ(told, once) << "seed " << seed << " step " << step;
          }
          if (!longWayFirst) longWay = paint->GetImage((name + ".imge").c_str());
          // Compared before the null check, so both ways must also agree that there is no image.
          ASSERT_EQ(placement.image, longWay) << "seed " << seed << " step " << step;
          if (longWay == nullptr) break;
          ++found;
          EXPECT_EQ(placement.imageId, longWay->id) << "seed " << seed << " step " << step;
          EXPECT_NE(placement.imageId, 0u);
          EXPECT_EQ(placement.width, longWay->width);
          EXPECT_EQ(placement.height, longWay->height);
          EXPECT_EQ(placement.key, NameKey::FromName(name + ".imge"));
        }
      }
    }
    // Empties the image store between seeds, while the resources stay registered and can be loaded
    // again by the next walk.
    paint->Release();
  }
  // The observer refers to the local list told, and the resource module outlives this function, so
  // it must be taken off before the list is gone.
  resources->SetLookupObserver(nullptr);
  // Some 1350 of the 3600 steps compare; requiring over 300 with an image keeps the test from
  // passing on misses alone.
  EXPECT_GT(found, 300u);
}

}  // namespace
