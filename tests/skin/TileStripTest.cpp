// The tile pictures of the table: every family the sprites name exists at
// its size with its frames, each frame shows the tile the table's strip
// order gives it, lying faces turn toward their seat, and standing and
// lying faces are opaque from edge to edge so that neighbours touch.

#include <cmath>
#include <string>
#include <vector>

#include "tests/skin/SkinFixture.h"
#include "tests/skin/SkinNameRecorder.h"

namespace {

using skin_test::PixelOf;

struct TileFamily {
  const char* name;
  int width;
  int height;
  int frames;
};

// Upright faces step by the own hand's tile width and are as high as the
// room kept below them (50 x 72, 54 x 78, 58 x 86, 64 x 94); lying faces are
// as wide as the meld step (26, 32, 36), turned sideways for the side seats;
// face strips have every frame up to the back (47), single pictures one.
const TileFamily kFamilies[] = {
    {"800_largecard", 50, 72, 48},  {"1024_largecard", 54, 78, 48},   {"1366_largecard", 58, 86, 48},
    {"1600_largecard", 64, 94, 48}, {"800_largecard_jokerCover", 50, 72, 1},
    {"1024_largecard_jokerCover", 54, 78, 1},   {"1366_largecard_jokerCover", 58, 86, 1},
    {"1600_largecard_jokerCover", 64, 94, 1},   {"800_middle0", 38, 26, 48},
    {"800_middle1", 26, 38, 48},    {"800_middle2", 38, 26, 48},      {"800_middle3", 26, 38, 48},
    {"1366_middle0", 46, 32, 48},   {"1366_middle1", 32, 46, 48},     {"1366_middle2", 46, 32, 48},
    {"1366_middle3", 32, 46, 48},   {"1600_middle0", 52, 36, 48},     {"1600_middle1", 36, 52, 48},
    {"1600_middle2", 52, 36, 48},   {"1600_middle3", 36, 52, 48},     {"1366_deal02", 38, 26, 1},
    {"1366_deal13", 26, 38, 1},     {"1366_back02", 46, 32, 1},       {"1366_back13", 32, 46, 1},
    {"1600_back02", 52, 36, 1},     {"1600_back13", 36, 52, 1},       {"800_side0", 16, 40, 1},
    {"800_side1", 26, 40, 1},       {"800_side2", 16, 40, 1},         {"1024_side0", 18, 48, 1},
    {"1024_side1", 32, 48, 1},      {"1024_side2", 18, 48, 1},        {"1366_side0", 20, 54, 1},
    {"1366_side1", 36, 54, 1},      {"1366_side2", 20, 54, 1},        {"1600_side0", 24, 62, 1},
    {"1600_side1", 42, 62, 1},      {"1600_side2", 24, 62, 1},        {"shadow", 68, 20, 1},
    {"throw_cardbk", 92, 122, 1},
};

struct TileSkin : ::testing::Test {
  void SetUp() override { skin_test::LoadSkinPackages(engine); }
  ImagePlacement Image(const std::string& name, int frame = 0) {
    ImagePlacement placement;
    engine.root->GetImage(&placement, name.c_str(), frame);
    return placement;
  }
  HeadlessEngine engine{skin_test::kScreenWidth, skin_test::kScreenHeight};
};

TEST_F(TileSkin, EveryFamilyTheSpritesNameIsInTheSkinAtItsSizeWithItsFrames) {
  skin_test::SkinNameRecorder recorder(engine);
  for (const TileFamily& family : kFamilies) {
    const ImagePlacement image = Image(family.name);
    ASSERT_NE(image.image, nullptr) << family.name;
    EXPECT_EQ(image.width, family.width) << family.name;
    EXPECT_EQ(image.height, family.height) << family.name;
    EXPECT_EQ(image.image->frameCount, family.frames) << family.name;
  }
  EXPECT_EQ(recorder.Missing(), std::vector<std::string>{});
}

// What a pixel is drawn with.
enum Ink { Red, Green, Blue, Black, Gold, Ivory };

bool IsInk(uint32_t argb, Ink ink) {
  const int a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  if (a != 0xFF) return false;
  switch (ink) {
    case Red: return r > 150 && g < 80 && b < 80;
    case Green: return g > 90 && r < 80 && b < 100;
    case Blue: return b > 110 && r < 80 && g < 110;
    case Black: return r < 60 && g < 60 && b < 70;
    case Gold: return r > 200 && g > 140 && g < 200 && b < 120;
    case Ivory: return r > 200 && g > 200 && b > 180;
  }
  return false;
}

// Pixels of the ink in the middle of a frame, away from the tile's rims.
int CountInk(const ImagePlacement& image, int frame, Ink ink) {
  int count = 0;
  for (int y = image.height / 5; y < image.height * 9 / 10; ++y) {
    for (int x = image.width / 5; x < image.width * 4 / 5; ++x) count += IsInk(PixelOf(image.image, x, y, frame), ink);
  }
  return count;
}

struct FaceCase {
  int frame;
  const char* tile;
  std::vector<Ink> drawn;
  std::vector<Ink> absent;
};

// Frames by the strip order: characters 0-8, circles 9-17, bamboos 18-26,
// east south west north red green white 27-33, flowers 34-41, joker 42,
// blank 43-46, back 47.
const FaceCase kFaces[] = {
    {0, "one of characters", {Black, Red}, {Green, Blue}},
    {4, "five of characters", {Black, Red}, {Green, Blue}},
    {9, "one of circles", {Red}, {Green, Blue, Black}},
    {13, "five of circles", {Red, Green, Blue}, {Black}},
    {18, "one of bamboos", {Red}, {Black, Blue}},
    {19, "two of bamboos", {Green}, {Red, Blue}},
    {27, "east", {Black}, {Red, Green}},
    {31, "red dragon", {Red}, {Black, Green}},
    {32, "green dragon", {Green}, {Red, Black}},
    {33, "white dragon", {Blue}, {Red, Green}},
    {34, "spring", {Green}, {Red, Blue}},
    {35, "summer", {Red}, {Green, Blue}},
    {42, "joker", {Gold, Red}, {Green, Blue}},
    {43, "blank", {Ivory}, {Red, Green, Blue, Black, Gold}},
    {47, "back", {Green}, {Ivory, Red, Black}},
};

TEST_F(TileSkin, EveryFrameShowsTheTileOfItsPlaceInTheStrip) {
  for (const char* strip : {"800_largecard", "1024_largecard", "1366_largecard", "1600_largecard", "1366_middle3"}) {
    const ImagePlacement image = Image(strip);
    ASSERT_NE(image.image, nullptr) << strip;
    for (const FaceCase& face : kFaces) {
      for (Ink ink : face.drawn) {
        EXPECT_GT(CountInk(image, face.frame, ink), 0) << strip << " " << face.tile << " ink " << ink;
      }
      for (Ink ink : face.absent) {
        EXPECT_EQ(CountInk(image, face.frame, ink), 0) << strip << " " << face.tile << " ink " << ink;
      }
    }
  }
}

// The centre of the pixels of an ink in a frame.
struct Centre {
  double x = 0, y = 0;
};

Centre InkCentre(const ImagePlacement& image, int frame, Ink ink) {
  Centre centre;
  int count = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!IsInk(PixelOf(image.image, x, y, frame), ink)) continue;
      centre.x += x;
      centre.y += y;
      ++count;
    }
  }
  EXPECT_GT(count, 0);
  return count ? Centre{centre.x / count, centre.y / count} : centre;
}

// One of characters is the black number over the red sign: the sign lies
// below the number for the own seat (3), above it for the seat across (1),
// left of it for the left seat (0, whose tiles' tops point right) and right
// of it for the right seat (2).
TEST_F(TileSkin, LyingFacesAreTurnedTowardTheirSeat) {
  struct Turn {
    const char* strip;
    double signRight;  // sign of (red - black) along x, 0: level
    double signDown;   // along y
  };
  for (const Turn& turn : {Turn{"800_middle3", 0, 1}, Turn{"800_middle1", 0, -1}, Turn{"800_middle0", -1, 0},
                           Turn{"800_middle2", 1, 0}, Turn{"1600_middle3", 0, 1}, Turn{"1366_middle1", 0, -1}}) {
    const ImagePlacement image = Image(turn.strip);
    ASSERT_NE(image.image, nullptr) << turn.strip;
    const Centre sign = InkCentre(image, 0, Red), number = InkCentre(image, 0, Black);
    const double dx = sign.x - number.x, dy = sign.y - number.y;
    if (turn.signRight != 0) {
      EXPECT_GT(dx * turn.signRight, 2) << turn.strip;
    } else {
      EXPECT_LT(std::abs(dx), 2) << turn.strip;
    }
    if (turn.signDown != 0) {
      EXPECT_GT(dy * turn.signDown, 2) << turn.strip;
    } else {
      EXPECT_LT(std::abs(dy), 2) << turn.strip;
    }
  }
}

// Tiles of a hand, a river or a meld stand one picture width apart: every
// face is opaque at its left and right edge, so the row shows no gaps.
TEST_F(TileSkin, FacesAreOpaqueToTheirLeftAndRightEdge) {
  for (const TileFamily& family : kFamilies) {
    if (family.frames == 1) continue;
    const ImagePlacement image = Image(family.name);
    ASSERT_NE(image.image, nullptr) << family.name;
    for (int frame : {0, 30, 47}) {
      for (int y = image.height / 4; y < image.height * 3 / 4; ++y) {
        EXPECT_EQ(PixelOf(image.image, 0, y, frame) >> 24, 0xFFu) << family.name << " frame " << frame << " y " << y;
        EXPECT_EQ(PixelOf(image.image, image.width - 1, y, frame) >> 24, 0xFFu)
            << family.name << " frame " << frame << " y " << y;
      }
    }
  }
}

}  // namespace
