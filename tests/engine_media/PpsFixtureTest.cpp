// .pps files written by an independent script from the format's description
// (fixtures/pps/make-fixtures.py), decoded to pixels stated here by hand:
// unlike round trips through our own encoder, these catch a colour or alpha
// order that encoder and decoder get wrong alike.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/media/PpsCodec.h"
#include "tests/engine_media/MediaFixtures.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Decoded {
  ImageRecord record;
  ~Decoded() { ImageRecord::Free(&record); }
  Bytes Pixels() const { return Bytes(record.pixels, record.pixels + record.pixelBytes); }
};

void Decode(const std::string& name, Decoded& out) {
  const Bytes data = ReadFixture(MediaFixtureDir("pps") / name);
  ASSERT_FALSE(data.empty()) << name;
  ASSERT_EQ(DecodePps(data.data(), data.size(), &out.record), out.record.pixelBytes) << name;
  ASSERT_NE(out.record.pixels, nullptr) << name;
}

}  // namespace

// Pixels in memory are blue, green, red, alpha.
TEST(PpsFixtures, TrueColourLayersInEveryCoding) {
  struct Case {
    const char* file;
    Bytes pixels;
  };
  const Case cases[] = {
      // red opaque, green at 128, blue at 0 (run-coded layers)
      {"run-alpha.pps", {0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0}},
      // red, green, blue, white, no alpha layer: all opaque (zlib)
      {"zlib-opaque.pps", {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255}},
      // one orange run, alpha 10 to 40 (best-of coding)
      {"best-run.pps", {0, 128, 255, 10, 0, 128, 255, 20, 0, 128, 255, 30, 0, 128, 255, 40}},
  };
  for (const Case& c : cases) {
    Decoded d;
    Decode(c.file, d);
    EXPECT_EQ(d.Pixels(), c.pixels) << c.file;
    EXPECT_EQ(d.record.frameCount, 1) << c.file;
  }
}

TEST(PpsFixtures, PaletteImages) {
  const Bytes redGreenBlue = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  Decoded alpha;
  Decode("palette-alpha.pps", alpha);
  EXPECT_EQ(alpha.Pixels(), (Bytes{2, 255, 0, 64}));  // index, then alpha
  ASSERT_EQ(alpha.record.paletteCount, 3);
  EXPECT_EQ(Bytes(alpha.record.palette, alpha.record.palette + 9), redGreenBlue);
  EXPECT_EQ(alpha.record.colourKey, IMAGE_NO_KEY_INDEX);
  EXPECT_TRUE(alpha.record.flags & IMAGE_FLAG_ALPHA);

  Decoded keyed;
  Decode("palette-keyed.pps", keyed);
  EXPECT_EQ(keyed.Pixels(), (Bytes{0, 1, 1, 1, 1}));
  EXPECT_EQ(keyed.record.colourKey, 1u);
  EXPECT_TRUE(keyed.record.flags & IMAGE_FLAG_KEYED);
}

TEST(PpsFixtures, FramesDelaysXorAndCapSizes) {
  Decoded d;
  Decode("raw-xor-frames.pps", d);
  ASSERT_EQ(d.record.frameCount, 2);
  EXPECT_EQ(d.Pixels(), (Bytes{0, 0, 255, 255, 255, 0, 0, 128,    // red, blue at 128
                               0, 0, 255, 255, 0, 255, 0, 200}));  // red, green at 200
  ASSERT_NE(d.record.delays, nullptr);
  EXPECT_EQ(d.record.delays[0], 100u);
  EXPECT_EQ(d.record.delays[1], 250u);
  EXPECT_EQ(d.record.capWidth, -3);
  EXPECT_EQ(d.record.capHeight, 5);
}
