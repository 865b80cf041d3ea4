// The two-player tile sprite on a registered view: the picture for each row,
// seat, face and screen size, the places of every row at 1024 x 768 and
// 800 x 600 computed from the table's rectangle and metrics, the lifts, the
// scale on small screens, the cover, the events and the slide from the centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/core/ObjectGeometry.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectModule.h"
#include "tests/support/StripImage.h"
#include "tests/table/FamilyTileSprite.h"
#include "tests/table/TileSpriteFixture.h"

namespace tabletest {
namespace {

using table::CDuoTileSprite;

constexpr EngineRect kRect1024 = {0, 0, 1024, 768};
constexpr EngineRect kRect800 = {0, 0, 800, 600};

// Every picture family the sprite may ask for, 48 frames each (so every strip
// index is its own frame), two pixels square: the tests tell them apart by record.
void AddEveryPicture(SpriteTable& t) {
  std::vector<std::string> names = {"1366_back02", "1366_back13", "1600_back02", "1600_back13",
                                    "1366_deal02", "1366_deal13", "shadow",      "throw_cardbk"};
  for (int bucket : {800, 1024, 1366, 1600}) {
    names.push_back(std::to_string(bucket) + "_largecard");
    names.push_back(std::to_string(bucket) + "_largecard_jokerCover");
    for (int side = 0; side < 3; ++side) names.push_back(std::to_string(bucket) + "_side" + std::to_string(side));
  }
  for (int bucket : {800, 1366, 1600}) {
    for (int d = 0; d < 4; ++d) names.push_back(std::to_string(bucket) + "_middle" + std::to_string(d));
  }
  for (const std::string& name : names) t.Picture(name, 2, 2, 48);
}

// Pictures of the 1024 x 768 table with sizes chosen for the hand-computed places.
void AddMediumPictures(SpriteTable& t) {
  t.Picture("1024_largecard", 54, 78);
  t.Picture("1024_side1", 32, 48);
  for (int d = 0; d < 4; ++d) t.Picture("1366_middle" + std::to_string(d), 32, 46);
  t.Picture("1366_deal13", 24, 34);
  t.Picture("1366_back13", 32, 46);
  t.Picture("shadow", 50, 16);
  t.Picture("throw_cardbk", 60, 80);
  t.Picture("1024_largecard_jokerCover", 20, 20, 1, 0xFF00C000);
}

struct Tile {
  int32_t kind;
  int32_t seat;
  int32_t index = 0;
  int32_t size = 0;
  int32_t tile = 40;
  int32_t faceUp = 1;
  int32_t meld = 0;
  int32_t faceSeat = 0;
};

void Lay(CDuoTileSprite& s, const Tile& t) {
  s.Reset();
  s.m_nRowKind = t.kind;
  s.m_nSeat = t.seat;
  s.m_nIndex = t.index;
  s.m_nRowSize = t.size;
  s.m_nTileId = t.tile;
  s.m_bFaceUp = t.faceUp;
  s.m_nMeldType = t.meld;
  s.m_nFaceSeat = t.faceSeat;
  s.m_bPlaced = 1;
  s.Relayout();
}

std::string Describe(const Tile& t) {
  char text[96];
  std::snprintf(text, sizeof text, "kind %d seat %d index %d size %d tile %d face %d meld %d from %d", t.kind,
                t.seat, t.index, t.size, t.tile, t.faceUp, t.meld, t.faceSeat);
  return text;
}

// --- picture choice

struct PictureCase {
  Tile tile;
  const char* name;
  int32_t frame;
};

struct Screen {
  int width, height;
  EngineRect rect;
  std::vector<PictureCase> cases;
};

TEST(DuoTileSprite, PictureByRowSeatFaceAndScreen) {
  // Tile 40: colour 1, face 5 -> frame 13; tile 100: colour 2, face 2 -> frame 19.
  const Screen screens[] = {
      {1024,
       768,
       kRect1024,
       {
           {{1, 3}, "800_middle3", 13},
           {{1, 1, 0, 0, 40, 0}, "1366_deal13", 0},
           {{1, 0, 0, 0, 40, 0}, "1366_deal02", 0},
           {{1, 3, 0, 0, 200, 1}, "1366_deal13", 0},
           {{8, 1}, "800_middle1", 13},
           {{8, 2, 0, 0, 40, 0}, "1366_deal02", 0},
           {{2, 3}, "1024_largecard", 13},
           {{2, 3, 0, 0, 40, 0}, "1024_largecard", 47},
           {{2, 3, 0, 0, 144, 1}, "1024_largecard", 47},
           {{2, 1}, "1024_side1", 0},
           {{2, 0}, "1024_side0", 0},
           {{2, 2}, "1024_side2", 0},
           {{2, 3, 0, 0, 40, 1, 1, 1}, "1366_middle3", 13},
           {{2, 1, 0, 0, 40, 1, 1, 3}, "1366_middle1", 13},
           {{2, 3, 0, 0, 40, 1, 2, 0}, "1366_middle2", 13},
           {{2, 3, 0, 0, 40, 0, 1, 1}, "1366_back13", 0},
           {{2, 0, 0, 0, 40, 0, 1, 1}, "1366_back02", 0},
           {{5, 3, 0, 0, 40, 0}, "1366_middle3", 13},
           {{5, 1, 0, 0, 100, 0}, "1366_middle1", 19},
           {{7, 3, 0, 0, 100, 0}, "1366_middle3", 19},
           {{6, 1, 0, 0, 40, 0}, "1024_largecard", 13},
           {{6, 3, 0, 0, 200, 1}, "1024_largecard", 47},
       }},
      // A table only 600 high takes the small pictures; the wall follows the screen width alone.
      {1024,
       768,
       {0, 0, 1024, 600},
       {
           {{2, 3}, "800_largecard", 13},
           {{2, 1}, "800_side1", 0},
           {{2, 3, 0, 0, 40, 1, 1, 1}, "800_middle3", 13},
           {{2, 3, 0, 0, 40, 0, 1, 1}, "1366_deal13", 0},
           {{5, 3}, "800_middle3", 13},
           {{1, 3}, "800_middle3", 13},
           {{6, 3}, "800_largecard", 13},
       }},
      {1365, 768, {0, 0, 1000, 700}, {{{2, 3}, "1024_largecard", 13}, {{2, 1}, "1024_side1", 0}}},
      {1366,
       768,
       {0, 0, 1000, 700},
       {
           {{2, 3}, "1366_largecard", 13},
           {{2, 1}, "1366_side1", 0},
           {{2, 3, 0, 0, 40, 1, 1, 1}, "1366_middle3", 13},
           {{2, 3, 0, 0, 40, 0, 1, 1}, "1366_back13", 0},
           {{1, 3}, "800_middle3", 13},
       }},
      {1600,
       1000,
       {0, 0, 1200, 900},
       {
           {{2, 3}, "1600_largecard", 13},
           {{2, 1}, "1600_side1", 0},
           {{2, 3, 0, 0, 40, 1, 1, 1}, "1600_middle3", 13},
           {{2, 3, 0, 0, 40, 0, 1, 1}, "1600_back13", 0},
           {{5, 1}, "1600_middle1", 13},
           {{1, 3}, "1366_middle3", 13},
           {{1, 1, 0, 0, 40, 0}, "1366_back13", 0},
       }},
      {1600, 1000, {0, 0, 1200, 600}, {{{2, 3}, "800_largecard", 13}, {{1, 3}, "1366_middle3", 13}}},
  };
  for (const Screen& screen : screens) {
    SpriteTable t(screen.width, screen.height, screen.rect);
    AddEveryPicture(t);
    SetMediumMetrics(*t.view);
    CDuoTileSprite* sprite = t.NewSprite();
    for (const PictureCase& c : screen.cases) {
      Lay(*sprite, c.tile);
      ImagePlacement shown;
      sprite->m_pTileImage->GetGraphic()->GetPlacement(&shown);
      const std::string where = std::to_string(screen.width) + " wide: " + Describe(c.tile);
      EXPECT_EQ(shown.image, t.Record(c.name)) << where << " should show " << c.name;
      EXPECT_EQ(sprite->m_pTileImage->GetFrame(), c.frame) << where;
    }
  }
}

TEST(DuoTileSprite, RiverTileWithoutAFaceKeepsItsPicture) {
  SpriteTable t(1024, 768, kRect1024);
  AddEveryPicture(t);
  CDuoTileSprite* sprite = t.NewSprite();
  Lay(*sprite, {5, 3, 0, 0, 40, 0});
  Lay(*sprite, {5, 3, 0, 0, 200, 0});
  ImagePlacement shown;
  sprite->m_pTileImage->GetGraphic()->GetPlacement(&shown);
  EXPECT_EQ(shown.image, t.Record("1366_middle3"));
  EXPECT_EQ(sprite->m_pTileImage->GetFrame(), 13);
}

TEST(DuoTileSprite, MissingPicturesLeaveAnEmptyTile) {
  SpriteTable t(1024, 768, kRect1024);
  SetMediumMetrics(*t.view);
  CDuoTileSprite* sprite = t.NewSprite();
  ASSERT_NE(sprite->m_pTileImage, nullptr);
  for (int32_t kind : {1, 2, 5, 6, 7, 8}) {
    Lay(*sprite, {kind, 3});
    sprite->m_bSelected = 1;
    t.store.SetGameFlags(table::GAME_FLAG_EXCHANGE);
    sprite->Relayout();
    EXPECT_EQ(sprite->GetWidth(), 0.0) << kind;
  }
  t.engine.Tick();
}

// --- places

struct PlaceCase {
  Tile tile;
  int32_t x, y, depth;
};

void ExpectPlaces(SpriteTable& t, const std::vector<PlaceCase>& cases) {
  CDuoTileSprite* sprite = t.NewSprite();
  for (const PlaceCase& c : cases) {
    Lay(*sprite, c.tile);
    EXPECT_EQ(int32_t(sprite->GetX()), c.x) << Describe(c.tile);
    EXPECT_EQ(int32_t(sprite->GetY()), c.y) << Describe(c.tile);
    EXPECT_EQ(sprite->m_nDepth, c.depth) << Describe(c.tile);
    EXPECT_EQ(int32_t(sprite->GetZ()), c.depth) << Describe(c.tile);
    EXPECT_TRUE(sprite->IsShown()) << Describe(c.tile);
  }
}

TEST(DuoTileSprite, PlacesOfEveryRowAt1024x768) {
  SpriteTable t(1024, 768, kRect1024);
  AddMediumPictures(t);
  SetMediumMetrics(*t.view);
  // Own hand, 54 x 78, centre 512, 14 tiles: 869 - 54 i, 12 less from place 1;
  // y = 768 - 7 - 35 - 39. Opponent's backs 32 x 48: 299 + 32 i, 10 more from place 1.
  // River 32 x 46: own rows from y3 = 768 - 65 - 7 - 98 - 41 - 35 = 522, the
  // opponent's from y1 = 35 + 41 + 10 + 36 + 10 + 7 + 3 = 142.
  // Wall backs 24 x 34, 36 tiles a side: own x = 716 - 24 s, y = 768 - 17 - 35 - 7 - 98 - 65;
  // opponent x = 308 + 24 s, y = 35 + 3 + 7 + 36 + 10 + 17; lower layer 10 lower.
  // Melds 32 x 46 from 128 + 60 (own), 829 (opponent), 108 a meld.
  ExpectPlaces(t, {
                      {{2, 3, 0, 14}, 869, 687, 2800},
                      {{2, 3, 1, 14}, 803, 687, 2799},
                      {{2, 3, 13, 14}, 155, 687, 2787},
                      {{2, 1, 0, 14}, 299, 66, 2400},
                      {{2, 1, 1, 14}, 341, 66, 2401},
                      {{2, 1, 13, 14}, 725, 66, 2413},
                      {{5, 3, 0}, 336, 499, 200},
                      {{5, 3, 11}, 688, 499, 200},
                      {{5, 3, 12}, 368, 464, 100},
                      {{5, 3, 21}, 656, 464, 100},
                      {{5, 3, 22}, 384, 476, 300},
                      {{5, 1, 0}, 688, 165, 100},
                      {{5, 1, 11}, 336, 165, 100},
                      {{5, 1, 12}, 656, 200, 200},
                      {{5, 1, 22}, 640, 188, 300},
                      {{1, 3, 0, 36, 40, 0}, 716, 546, 0},
                      {{1, 3, 1, 36, 40, 0}, 716, 556, 0},
                      {{1, 3, 35, 36, 40, 0}, 308, 556, 0},
                      {{1, 1, 0, 36, 40, 0}, 308, 108, 0},
                      {{1, 1, 3, 36, 40, 0}, 332, 118, 0},
                      {{8, 3, 0, 36, 40, 0}, 716, 421, 0},
                      {{8, 3, 1, 36, 40, 0}, 716, 431, 0},
                      {{8, 1, 2, 36, 40, 0}, 332, 277, 0},
                      {{2, 3, 0, 0, 40, 1, 1, 1}, 204, 703, 2800},
                      {{2, 3, 1, 0, 40, 1, 1, 1}, 248, 703, 2799},
                      {{2, 3, 2, 0, 40, 1, 1, 1}, 280, 703, 2798},
                      {{2, 3, 3, 0, 40, 1, 1, 1}, 248, 692, 2800},
                      {{2, 3, 0, 1, 40, 1, 1, 1}, 312, 703, 2800},
                      {{2, 1, 0, 0, 40, 1, 1, 3}, 813, 65, 2400},
                      {{2, 1, 1, 0, 40, 1, 1, 3}, 769, 65, 2401},
                      {{2, 1, 2, 0, 40, 1, 1, 3}, 737, 65, 2402},
                      {{2, 1, 3, 0, 40, 1, 1, 3}, 769, 54, 2403},
                      {{2, 1, 0, 1, 40, 1, 1, 3}, 705, 65, 2400},
                      {{7, 3, 0, 14}, 724, 703, 2800},
                      {{7, 3, 1, 14}, 684, 703, 2799},
                      {{7, 1, 0, 14}, 300, 65, 2400},
                      {{7, 1, 1, 14}, 340, 65, 2401},
                  });
}

TEST(DuoTileSprite, MeldLayoutOneTakesThePlainStepForEveryTile) {
  SpriteTable t(1024, 768, kRect1024);
  AddMediumPictures(t);
  SetMediumMetrics(*t.view);
  CDuoTileSprite* sprite = t.NewSprite();
  const int32_t own[] = {204, 236, 268, 236};
  for (int32_t i = 0; i < 4; ++i) {
    Lay(*sprite, {2, 3, i, 0, 40, 1, 1, 1});
    sprite->m_nMeldLayout = 1;
    sprite->Relayout();
    EXPECT_EQ(int32_t(sprite->GetX()), own[i]) << i;
  }
  // A fifth tile of a meld has no place.
  Lay(*sprite, {2, 3, 4, 0, 40, 1, 1, 1});
  EXPECT_EQ(int32_t(sprite->GetX()), 0);
}

TEST(DuoTileSprite, ThrownTileStandsInFrontOfTheHandWithItsBacking) {
  SpriteTable t(1024, 768, kRect1024);
  AddMediumPictures(t);
  SetMediumMetrics(*t.view);
  CDuoTileSprite* sprite = t.NewSprite();
  // The family's point for a tile 48 high: 768 - 78 - 35 - 48.
  sprite->m_nSeat = 3;
  sprite->m_pTileImage->Resize(36, 48);
  const table::TilePoint own = sprite->GetThrownPosition();
  EXPECT_EQ(own.x, 512);
  EXPECT_EQ(own.y, 607);
  sprite->m_nSeat = -1;
  EXPECT_EQ(sprite->GetThrownPosition().x, 0);
  EXPECT_EQ(sprite->GetThrownPosition().y, 0);
  // Laid out, the 54 x 78 picture stands 5 higher: 768 - 78 - 35 - 78 - 5.
  // The opponent's stands left of its river's first row (12 tiles of 32
  // centred on 512), 8 from it, its backing (82 x 106) from the row's top,
  // 35 + 41 (the wall band) + 10 + 36 + 10 + 7 + 3 = 142, down.
  Lay(*sprite, {6, 3});
  EXPECT_EQ(sprite->GetX(), 512.0);
  EXPECT_EQ(sprite->GetY(), 572.0);
  EXPECT_EQ(sprite->GetZ(), 3000.0);
  ASSERT_NE(sprite->ThrowBack(), nullptr);
  EXPECT_TRUE(sprite->ThrowBack()->IsShown());
  EXPECT_EQ(sprite->ThrowBack()->GetX(), 512.0);
  EXPECT_EQ(sprite->ThrowBack()->GetY(), 572.0);
  EXPECT_EQ(sprite->ThrowBack()->GetWidth(), 54.0 + 28);
  EXPECT_EQ(sprite->ThrowBack()->GetHeight(), 78.0 + 28);
  EXPECT_EQ(sprite->ThrowBack()->GetZ(), 2999.0);
  Lay(*sprite, {6, 1});
  EXPECT_EQ(sprite->GetX(), 512.0 - 6 * 32 - 8 - 41);
  EXPECT_EQ(sprite->GetY(), 142.0 + 53);
  // Into the river: the backing goes; unplaced, the tile goes too.
  Lay(*sprite, {5, 3});
  EXPECT_FALSE(sprite->ThrowBack()->IsShown());
  Lay(*sprite, {6, 3});
  sprite->m_bPlaced = 0;
  sprite->Relayout();
  EXPECT_FALSE(sprite->IsShown());
  EXPECT_FALSE(sprite->ThrowBack()->IsShown());
}

TEST(DuoTileSprite, MeldRowOriginsOfBothSeats) {
  SpriteTable t(1024, 768, kRect1024);
  SetMediumMetrics(*t.view);
  CDuoTileSprite* sprite = t.NewSprite();
  // (1024 - 54 * 14 - 12) / 2; 512 + 2 (32 + 88 + 128) + 50 - (32 * 14 + 10) / 2.
  EXPECT_EQ(sprite->GetMeldRowOrigin(3), 128);
  EXPECT_EQ(sprite->GetMeldRowOrigin(1), 829);
  // 384 + (18 * 14 + 34 + 12) / 2 - 2 (18 + 70 + 100 + 31) - 34;
  // 384 + 34 + 4 (35 + 50 + 18) - 8 - (18 * 14 + 34 + 12) / 2.
  EXPECT_EQ(sprite->GetMeldRowOrigin(0), 61);
  EXPECT_EQ(sprite->GetMeldRowOrigin(2), 673);
}

// The family's face-up rows also serve the side seats (the side rows overlap
// by the metric of their seat) and take any other seat for the bottom one.
TEST(DuoTileSprite, ShownRowsOfTheSideSeats) {
  SpriteTable t(1024, 768, kRect1024);
  SetMediumMetrics(*t.view);
  CDuoTileSprite* sprite = t.NewSprite();
  sprite->m_pTileImage->Resize(32, 46);
  sprite->m_nMarginX = 15;
  sprite->m_nMarginY = 7;
  sprite->m_nRowSize = 14;
  // 14 tiles 46 high overlapping by 11: the row is 14 * 35 + 11 + 8 = 509 long,
  // from y = 768 - 259 / 2 up (left) and from 259 / 2 down (right).
  struct Case {
    int32_t seat, index, x, y, depth;
  };
  const Case cases[] = {{0, 0, 66, 615, 2400}, {0, 1, 66, 572, 2399}, {2, 0, 958, 152, 2400},
                        {2, 1, 958, 195, 2401}, {5, 0, 724, 703, 2800}, {5, 1, 684, 703, 2799}};
  for (const Case& c : cases) {
    sprite->m_nSeat = c.seat;
    sprite->m_nIndex = c.index;
    const table::TilePoint at = sprite->GetShownPosition();
    EXPECT_EQ(at.x, c.x) << c.seat << " " << c.index;
    EXPECT_EQ(at.y, c.y) << c.seat << " " << c.index;
    EXPECT_EQ(sprite->m_nDepth, c.depth) << c.seat << " " << c.index;
  }
}

TEST(DuoTileSprite, LiftOfPickedAndHoveredOwnTiles) {
  SpriteTable t(1024, 768, kRect1024);
  AddMediumPictures(t);
  SetMediumMetrics(*t.view);
  CDuoTileSprite* sprite = t.NewSprite();
  struct Case {
    int32_t selected, hovered, disabled, y;
  };
  const Case cases[] = {{0, 0, 0, 687}, {1, 0, 0, 677}, {0, 1, 0, 677},
                        {1, 1, 0, 677}, {0, 1, 1, 687}, {1, 0, 1, 677}};
  for (const Case& c : cases) {
    Lay(*sprite, {2, 3, 2, 14});
    sprite->m_bSelected = c.selected;
    sprite->m_bHovered = c.hovered;
    sprite->m_bDisabled = c.disabled;
    sprite->Relayout();
    EXPECT_EQ(sprite->GetY(), c.y) << c.selected << c.hovered << c.disabled;
  }
}

TEST(DuoTileSprite, KeptDepthsStayUntilReset) {
  SpriteTable t(1024, 768, kRect1024);
  AddMediumPictures(t);
  SetMediumMetrics(*t.view);
  CDuoTileSprite* sprite = t.NewSprite();
  Lay(*sprite, {2, 3, 4, 14});
  EXPECT_EQ(sprite->m_nDepth, 2796);
  sprite->m_bKeepZ = 1;
  sprite->m_nDepth = 5000;
  sprite->Relayout();
  EXPECT_EQ(sprite->m_nDepth, 5000);
  EXPECT_EQ(sprite->GetZ(), 5000.0);
  // A kong's fourth tile lies on top whatever is kept.
  sprite->m_nMeldType = 2;
  sprite->m_nIndex = 3;
  sprite->Relayout();
  EXPECT_EQ(sprite->m_nDepth, 2800);
  sprite->m_nMarginX = 99;
  sprite->m_dScale = 0.75;
  sprite->Reset();
  EXPECT_EQ(sprite->m_bKeepZ, 0);
  EXPECT_EQ(sprite->m_bDimmed, 0);
  EXPECT_EQ(sprite->m_nDepth, 0);
  EXPECT_EQ(sprite->m_nMarginX, 99);
  EXPECT_EQ(sprite->m_dScale, 0.75);
  sprite->m_nRowKind = 2;
  sprite->m_nSeat = 3;
  sprite->m_nIndex = 4;
  sprite->m_nRowSize = 14;
  sprite->m_bPlaced = 1;
  sprite->Relayout();
  EXPECT_EQ(sprite->m_nDepth, 2796);
}

// The own hand drawn on the screen: from the left end of the row to the
// right edge of place 1 no background shows; place 0 stands 12 apart.
TEST(DuoTileSprite, OwnHandTilesTouchEdgeToEdge) {
  SpriteTable t(1024, 768, kRect1024);
  SetMediumMetrics(*t.view);
  constexpr uint32_t kTile = 0xFF3070A0;
  t.Picture("1024_largecard", 54, 78, 48, kTile);
  t.engine.root->SetScreenColour(0);
  std::vector<CDuoTileSprite*> hand;
  for (int32_t i = 0; i < 14; ++i) {
    hand.push_back(t.NewSprite());
    Lay(*hand.back(), {2, 3, i, 14, 0, 1});
  }
  t.engine.root->RedrawAll();
  t.engine.Tick();
  const std::span<const uint32_t> screen = t.engine.paint->GetPresentBuffer();
  ASSERT_EQ(screen.size(), 1024u * 768u);
  const size_t row = 687;
  auto at = [&](int32_t x) { return screen[row * 1024 + size_t(x)] & 0xFFFFFF00u; };
  const uint32_t tile = kTile & 0xFFFFFF00u;
  for (int32_t x = 128; x < 830; ++x) ASSERT_EQ(at(x), tile) << x;
  for (int32_t x = 830; x < 842; ++x) ASSERT_NE(at(x), tile) << x;
  for (int32_t x = 842; x < 896; ++x) ASSERT_EQ(at(x), tile) << x;
  EXPECT_NE(at(127), tile);
  EXPECT_NE(at(896), tile);
}

// --- small screens

TEST(DuoTileSprite, ThreeQuartersOn800WithThePanelOpen) {
  SpriteTable t(800, 600, kRect800);
  t.Picture("800_largecard", 50, 72, 48);
  SetSmallMetrics(*t.view);
  CDuoTileSprite* sprite = t.NewSprite();
  // 37 x 54 pictures, centre 400: 400 + 265 - 18.5 - 37 i, 12 less from place 1;
  // y = 600 - 5 - 35 - 27 with the margins of a screen 600 high.
  Lay(*sprite, {2, 3, 0, 14});
  EXPECT_EQ(sprite->m_dScale, 0.75);
  EXPECT_EQ(sprite->GetWidth(), 37.0);
  EXPECT_EQ(sprite->GetHeight(), 54.0);
  EXPECT_EQ(sprite->GetX(), 646.0);
  EXPECT_EQ(sprite->GetY(), 533.0);
  EXPECT_EQ(sprite->m_nMarginY, 5);
  EXPECT_EQ(sprite->m_nRiverInset, 50);
  Lay(*sprite, {2, 3, 1, 14});
  EXPECT_EQ(sprite->GetX(), 597.0);
  // The thrown tile: 600 - 72 - 35 - 54, 5 higher.
  Lay(*sprite, {6, 3});
  EXPECT_EQ(sprite->GetX(), 400.0);
  EXPECT_EQ(sprite->GetY(), 434.0);
  // Lying tiles of 26 x 38 drawn 19 x 28. River from y3 = 600 - 50 - 5 - 92 - 41 - 35 = 377:
  // (800 - 12 * 19) / 2 + 9.5 and (800 - 10 * 19) / 2 + 9.5, the second row 28 - 10 higher.
  // Wall: 400 + 19 * 36 / 4 - 9.5, y = 600 - 14 - 35 - 5 - 92 - 50.
  t.Picture("800_middle3", 26, 38, 48);
  t.Picture("1366_deal13", 26, 38);
  ExpectPlaces(t, {{{5, 3, 0}, 295, 363, 200}, {{5, 3, 12}, 314, 345, 100}, {{1, 3, 0, 36, 40, 0}, 561, 404, 0}});
  // Folded away, the panel leaves the pictures whole: 400 + 356 - 25, y = 600 - 5 - 35 - 36.
  t.splitter.SetFoldState(1);
  Lay(*sprite, {2, 3, 0, 14});
  EXPECT_EQ(sprite->m_dScale, 1.0);
  EXPECT_EQ(sprite->GetWidth(), 50.0);
  EXPECT_EQ(sprite->GetX(), 731.0);
  EXPECT_EQ(sprite->GetY(), 524.0);
  t.splitter.SetFoldState(0);
  Lay(*sprite, {2, 3, 0, 14});
  EXPECT_EQ(sprite->GetWidth(), 37.0);
}

TEST(DuoTileSprite, FiveSixthsBetween800And1024) {
  SpriteTable t(1000, 700, {0, 0, 750, 700});
  t.Picture("800_largecard", 50, 72, 48);
  SetSmallMetrics(*t.view);
  CDuoTileSprite* sprite = t.NewSprite();
  Lay(*sprite, {2, 3, 0, 14});
  EXPECT_EQ(sprite->m_dScale, 0.83);
  EXPECT_EQ(sprite->GetWidth(), 41.0);
  EXPECT_EQ(sprite->GetHeight(), 60.0);
  // From 1024 on the picture is whole and the scale 1, whatever a smaller window left (the own melds
  // stand by it).
  SpriteTable wide(1024, 768, kRect1024);
  wide.Picture("1024_largecard", 54, 78, 48);
  CDuoTileSprite* other = wide.NewSprite();
  other->m_dScale = 0.83;
  Lay(*other, {2, 3, 0, 14});
  EXPECT_EQ(other->m_dScale, 1.0);
  EXPECT_EQ(other->GetWidth(), 54.0);
}

TEST(DuoTileSprite, MarginsFollowTheScreenHeight) {
  struct Case {
    int height, marginY, riverInset;
  };
  for (const Case& c : {Case{600, 5, 50}, Case{601, 5, 65}, Case{767, 5, 65}, Case{768, 7, 65}, Case{899, 7, 65},
                        Case{900, 9, 65}}) {
    SpriteTable t(1024, c.height, {0, 0, 1024, c.height});
    CDuoTileSprite* sprite = t.NewSprite();
    sprite->Relayout();
    EXPECT_EQ(sprite->m_nMarginY, c.marginY) << c.height;
    EXPECT_EQ(sprite->m_nRiverInset, c.riverInset) << c.height;
    EXPECT_EQ(sprite->m_nMarginX, 15);
    EXPECT_EQ(sprite->m_nGapX, 3);
    EXPECT_EQ(sprite->m_nGapY, 3);
    EXPECT_FALSE(sprite->IsShown());
  }
}

// --- state of the picture

TEST(DuoTileSprite, OwnTileOpacityAndJokerKey) {
  SpriteTable t(1024, 768, kRect1024);
  AddEveryPicture(t);
  CDuoTileSprite* sprite = t.NewSprite();
  struct Case {
    int32_t dimmed, disabled, joker;
    double alpha;
  };
  const Case cases[] = {{0, 0, 0, 1.0}, {1, 0, 0, 0.9}, {0, 1, 0, 0.6},
                        {1, 1, 0, 0.6}, {0, 0, 1, 0.7}, {1, 1, 1, 0.7}};
  for (const Case& c : cases) {
    Lay(*sprite, {2, 3, 0, 14});
    sprite->m_bDimmed = c.dimmed;
    sprite->m_bDisabled = c.disabled;
    sprite->m_bJoker = c.joker;
    sprite->Relayout();
    EXPECT_DOUBLE_EQ(sprite->m_pTileImage->GetAlpha(), c.alpha) << c.dimmed << c.disabled << c.joker;
    EXPECT_EQ(sprite->m_pTileImage->GetGraphic()->GetColourKeyWord(), c.joker ? 0x120AF5u : 0xFF00FFu);
  }
  // The opponent's tiles and face-down tiles stay opaque.
  Lay(*sprite, {2, 1, 0, 14});
  sprite->m_bDisabled = 1;
  sprite->Relayout();
  EXPECT_DOUBLE_EQ(sprite->m_pTileImage->GetAlpha(), 1.0);
}

TEST(DuoTileSprite, ShadowUnderThePicture) {
  SpriteTable t(1024, 768, kRect1024);
  AddMediumPictures(t);
  SetMediumMetrics(*t.view);
  CDuoTileSprite* sprite = t.NewSprite();
  ASSERT_NE(sprite->m_pShadow, nullptr);
  Lay(*sprite, {2, 3, 0, 14});
  // (54 + 4) x 20, under the picture's bottom: 687 + 39 - 8 + 3.
  EXPECT_EQ(sprite->m_pShadow->GetWidth(), 58.0);
  EXPECT_EQ(sprite->m_pShadow->GetHeight(), 20.0);
  EXPECT_EQ(sprite->m_pShadow->GetX(), 869.0);
  EXPECT_EQ(sprite->m_pShadow->GetY(), 721.0);
  EXPECT_EQ(sprite->m_pShadow->GetZ(), sprite->m_pTileImage->GetZ() - 1.0);
}

// The record a sprite's canvas shows.
const ImageRecord* CanvasOf(const CEngineSprite& s) {
  ImagePlacement placement;
  return s.GetPlacement(&placement)->image;
}

TEST(DuoTileSprite, PoolSpritesShowTheFirstOnesPicturesUntilTheirOwnChange) {
  SpriteTable t(1024, 768, kRect1024);
  AddMediumPictures(t);
  SetMediumMetrics(*t.view);
  CDuoTileSprite* first = t.NewSprite();
  CDuoTileSprite* second = t.NewSprite(first);
  CDuoTileSprite* third = t.NewSprite(first);
  for (CDuoTileSprite* s : {second, third}) {
    ASSERT_NE(s->m_pShadow, nullptr);
    ASSERT_NE(s->ThrowBack(), nullptr);
    ASSERT_NE(s->m_pCover, nullptr);
    EXPECT_EQ(CanvasOf(*s->m_pShadow), CanvasOf(*first->m_pShadow));
    EXPECT_EQ(CanvasOf(*s->ThrowBack()), CanvasOf(*first->ThrowBack()));
    EXPECT_EQ(CanvasOf(*s->m_pCover), CanvasOf(*first->m_pCover));
  }
  // The skin's 50 x 16 shadow and 60 x 80 backing (colour 0x204060) as drawn.
  EXPECT_EQ(second->m_pShadow->GetCanvasWidth(), 50);
  EXPECT_EQ(second->m_pShadow->GetCanvasHeight(), 16);
  EXPECT_EQ(second->m_pShadow->GetPixelColour(49, 15), 0x604020u);
  EXPECT_EQ(second->ThrowBack()->GetCanvasWidth(), 60);
  EXPECT_EQ(second->ThrowBack()->GetPixelColour(0, 79), 0x604020u);
  EXPECT_EQ(second->ThrowBack()->GetPixelAlpha(0, 79), 0xFF);
  EXPECT_EQ(second->m_pCover->GetPixelAlpha(0, 0), 0);

  // Thrown, the backing is stretched, not redrawn: still the one picture.
  Lay(*second, {6, 3});
  EXPECT_EQ(second->ThrowBack()->GetWidth(), 54.0 + 28);
  EXPECT_EQ(CanvasOf(*second->ThrowBack()), CanvasOf(*first->ThrowBack()));
  // In the hand the shadow is resampled to the tile's width (54 + 4) on a
  // canvas of its own; the others keep the skin's.
  Lay(*second, {2, 3, 0, 14});
  EXPECT_EQ(second->m_pShadow->GetCanvasWidth(), 58);
  EXPECT_EQ(second->m_pShadow->GetPixelColour(57, 19), 0x604020u);
  EXPECT_NE(CanvasOf(*second->m_pShadow), CanvasOf(*first->m_pShadow));
  EXPECT_EQ(first->m_pShadow->GetCanvasWidth(), 50);
  EXPECT_EQ(CanvasOf(*third->m_pShadow), CanvasOf(*first->m_pShadow));
  // A joker's cover drawn on one leaves the others' blank.
  second->m_bSelected = 1;
  t.store.SetGameFlags(table::GAME_FLAG_EXCHANGE);
  second->Relayout();
  EXPECT_EQ(second->m_pCover->GetPixelColour(0, 0), 0x00C000u);
  for (const CDuoTileSprite* s : {first, third}) {
    for (int y = 0; y < s->m_pCover->GetCanvasHeight(); ++y) {
      for (int x = 0; x < s->m_pCover->GetCanvasWidth(); ++x) ASSERT_EQ(s->m_pCover->GetPixelAlpha(x, y), 0);
    }
  }
}

// What a player sees of a thrown tile's backing, as one comparable text.
std::string PlateText(CEngineSprite& plate) {
  const std::string z = plate.IsShown() != 0 ? std::to_string(plate.GetZ()) : "";
  const uint32_t* pixels = plate.GetPixels();
  uint64_t sum = 0;
  const size_t count = size_t(plate.GetCanvasWidth()) * size_t(plate.GetCanvasHeight());
  for (size_t i = 0; pixels != nullptr && i < count; ++i) sum = sum * 1000003u + pixels[i];
  return std::to_string(plate.IsShown()) + " at " + std::to_string(plate.GetX()) + "," + std::to_string(plate.GetY()) +
         " z " + z + " size " + std::to_string(plate.GetWidth()) + "x" + std::to_string(plate.GetHeight()) +
         " alpha " + std::to_string(plate.GetAlpha()) + " order " + std::to_string(plate.GetDrawOrder()) +
         " canvas " + std::to_string(count) + " " + std::to_string(sum);
}

std::vector<uint32_t> Drawn(SpriteTable& t) {
  t.engine.objects->RedrawAll();
  const std::span<const uint32_t> shown = t.engine.paint->GetPresentBuffer();
  return {shown.begin(), shown.end()};
}

// A pool whose sprites made their backings as they were made, and one left to
// make each when its tile is first thrown (a sprite before the first one, whose
// backing the others share, as often as after it), go through the same random
// throws, moves into the river and removals: each backing made is as in the
// first pool, one not made yet is hidden there, and the frames are the same.
TEST(DuoTileSprite, ABackingMadeWhenItsTileIsFirstThrownIsAsOneMadeWithTheSprite) {
  constexpr size_t kPool = 6;
  int modelMadeByAnother = 0;
  for (uint32_t seed = 0; seed < 16; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SpriteTable eagerTable(1024, 768, kRect1024), lazyTable(1024, 768, kRect1024);
    std::vector<CDuoTileSprite*> eager, lazy;
    for (SpriteTable* t : {&eagerTable, &lazyTable}) {
      AddMediumPictures(*t);
      SetMediumMetrics(*t->view);
    }
    for (size_t i = 0; i < kPool; ++i) {
      eager.push_back(eagerTable.NewSprite(eager.empty() ? nullptr : eager.front()));
      ASSERT_NE(eager.back()->ThrowBack(), nullptr);
      lazy.push_back(lazyTable.NewSprite(lazy.empty() ? nullptr : lazy.front()));
    }
    for (CDuoTileSprite* s : lazy) EXPECT_FALSE(s->ThrowBackMade()) << "a backing made before any throw";
    std::vector<bool> thrown(kPool, false);
    std::mt19937 random(seed);
    for (int n = 0; n < 24; ++n) {
      const size_t which = random() % kPool;
      const int32_t seat = int32_t(random() % 2) * 2 + 1;
      const uint32_t action = random() % 4;
      const int32_t place = int32_t(random() % 6), tile = int32_t(11 + random() % 9);
      if (!lazy.front()->ThrowBackMade() && action == 0 && which != 0) ++modelMadeByAnother;
      for (CDuoTileSprite* s : {eager[which], lazy[which]}) {
        switch (action) {
          case 0: Lay(*s, {6, seat}); break;  // thrown
          case 1: Lay(*s, {5, seat, place}); break;  // into the river
          case 2:  // taken off the table
            s->m_bPlaced = 0;
            s->Relayout();
            break;
          default: Lay(*s, {6, seat, 0, 0, tile}); break;
        }
      }
      thrown[which] = thrown[which] || action == 0 || action == 3;
      for (size_t i = 0; i < kPool; ++i) {
        SCOPED_TRACE("step " + std::to_string(n) + " sprite " + std::to_string(i));
        // Made for a tile once thrown, and for the first sprite, whose backing the others show.
        const bool wanted = thrown[i] || (i == 0 && std::find(thrown.begin(), thrown.end(), true) != thrown.end());
        EXPECT_EQ(lazy[i]->ThrowBackMade(), wanted);
        if (!lazy[i]->ThrowBackMade()) {
          EXPECT_EQ(eager[i]->ThrowBack()->IsShown(), 0);
          continue;
        }
        EXPECT_EQ(PlateText(*lazy[i]->ThrowBack()), PlateText(*eager[i]->ThrowBack()));
      }
      if (n % 6 == 5) {
        ASSERT_EQ(Drawn(lazyTable), Drawn(eagerTable)) << "step " << n;
      }
    }
  }
  EXPECT_GT(modelMadeByAnother, 2) << "the first sprite's backing was seldom made by another's throw";
}

// The pictures the rows of seats 1 and 3 show on the 1024 x 768 table, of
// four widths, and a shadow whose every column and row differs: a shadow
// resampled from one width to the next loses columns that one resampled
// from the picture keeps.
void AddPicturesOfManySizes(SpriteTable& t) {
  t.Picture("1024_largecard", 54, 78, 48);
  t.Picture("1024_side1", 32, 48);
  for (int d = 0; d < 4; ++d) t.Picture("1366_middle" + std::to_string(d), 32, 46, 48);
  for (int d : {1, 3}) t.Picture("800_middle" + std::to_string(d), 22, 30, 48);
  t.Picture("1366_deal13", 24, 34);
  t.Picture("1366_back13", 32, 46);
  t.Picture("throw_cardbk", 60, 80);
  testsupport::StripImage shadow(50, 16, {0});
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 50; ++x) shadow.At(x, y) = uint32_t(0x80 + 8 * y) << 24 | uint32_t(x * 5) << 16 | uint32_t(y * 15);
  }
  t.engine.paint->AddImageCopy(&shadow.placement, "shadow");
}

// The sprite and the pictures it made, which outlive it otherwise.
void RemoveWithParts(SpriteTable& t, CDuoTileSprite& sprite) {
  for (const CEngineObject* part : std::initializer_list<const CEngineObject*>{
           sprite.m_pCover, sprite.m_pShadow, sprite.ThrowBackMade() ? sprite.ThrowBack() : nullptr, sprite.m_pTileImage,
           &sprite}) {
    if (part != nullptr) t.engine.objects->RemoveObject(part->GetId());
  }
}

std::span<const uint32_t> ShownPixels(SpriteTable& t) { return t.engine.paint->GetPresentBuffer(); }

// A pool laid out one changed tile at a time, its sprites sharing the first
// one's pictures and shadows, against fresh sprites of their own laid out
// whole after every change: each frame of the pool (only what changed
// drawn) equals the fresh table drawn whole, pixel for pixel.
TEST(DuoTileSprite, PooledShadowsAndSingleLayoutsMatchFreshTilesOverRandomChanges) {
  constexpr int kTiles = 10, kSteps = 16;
  constexpr int32_t kKinds[] = {table::ROW_WALL, table::ROW_HAND, table::ROW_RIVER, table::ROW_THROWN,
                                table::ROW_SHOWN};
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    std::mt19937 random(seed);
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    SpriteTable pooled(1024, 768, kRect1024), fresh(1024, 768, kRect1024);
    for (SpriteTable* t : {&pooled, &fresh}) {
      AddPicturesOfManySizes(*t);
      SetMediumMetrics(*t->view);
    }
    std::vector<CDuoTileSprite*> pool, own;
    for (int i = 0; i < kTiles; ++i) pool.push_back(pooled.NewSprite(pool.empty() ? nullptr : pool.front()));
    std::vector<Tile> tiles(kTiles, Tile{table::ROW_FREE, 3});
    pooled.engine.objects->RedrawAll();
    for (int step = 0; step < kSteps; ++step) {
      const int changed = pick(0, kTiles - 1);
      Tile& tile = tiles[size_t(changed)];
      tile = {kKinds[pick(0, 4)], pick(0, 1) != 0 ? 3 : 1, changed, 14, pick(0, 3) != 0 ? pick(0, 135) : 200,
              pick(0, 3) != 0, pick(0, 2) != 0 ? 0 : 1, pick(0, 3)};
      if (tile.kind == table::ROW_WALL) tile = {tile.kind, tile.seat, 2 * changed, 36, tile.tile, tile.faceUp};
      // A river or shown tile without a face keeps the picture it had: one with a face.
      if (tile.kind == table::ROW_RIVER || tile.kind == table::ROW_SHOWN) tile.tile %= 136;
      Lay(*pool[size_t(changed)], tile);
      pooled.engine.objects->Render();

      for (CDuoTileSprite* s : own) RemoveWithParts(fresh, *s);
      own.clear();
      for (const Tile& t : tiles) {
        own.push_back(fresh.NewSprite());
        Lay(*own.back(), t);
      }
      fresh.engine.objects->RedrawAll();
      const std::span<const uint32_t> a = ShownPixels(pooled), b = ShownPixels(fresh);
      ASSERT_EQ(a.size(), b.size());
      size_t differing = 0;
      for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
      ASSERT_EQ(differing, 0u) << "seed " << seed << " step " << step << ": " << Describe(tile);
    }
    // Backings are made for the tiles thrown (and a pool's first sprite): the rest is alike.
    const auto backings = [](const std::vector<CDuoTileSprite*>& sprites) {
      return size_t(std::count_if(sprites.begin(), sprites.end(), [](auto* s) { return s->ThrowBackMade(); }));
    };
    EXPECT_EQ(fresh.engine.objects->GetObjectCount() - backings(own),
              pooled.engine.objects->GetObjectCount() - backings(pool));
  }
}

TEST(DuoTileSprite, JokerCoverDuringTheExchange) {
  SpriteTable t(1024, 768, kRect1024);
  AddMediumPictures(t);
  SetMediumMetrics(*t.view);
  CDuoTileSprite* sprite = t.NewSprite();
  ASSERT_NE(sprite->m_pCover, nullptr);
  EXPECT_FALSE(sprite->m_pCover->IsShown());
  Lay(*sprite, {2, 3, 0, 14});
  sprite->m_bSelected = 1;
  sprite->Relayout();
  EXPECT_FALSE(sprite->m_pCover->IsShown());
  t.store.SetGameFlags(table::GAME_FLAG_EXCHANGE);
  sprite->Relayout();
  ASSERT_TRUE(sprite->m_pCover->IsShown());
  EXPECT_EQ(sprite->m_pCover->GetWidth(), 54.0);
  EXPECT_EQ(sprite->m_pCover->GetHeight(), 78.0);
  EXPECT_EQ(sprite->m_pCover->GetX(), 869.0);
  EXPECT_EQ(sprite->m_pCover->GetY(), 677.0);
  EXPECT_GT(sprite->m_pCover->GetZ(), sprite->m_pTileImage->GetZ());
  EXPECT_EQ(sprite->m_pCover->GetPixels()[0], 0xFF00C000u);
  // Outside the exchange a picked tile keeps the cover as it was; picked no more, it goes.
  t.store.SetGameFlags(0);
  sprite->Relayout();
  EXPECT_TRUE(sprite->m_pCover->IsShown());
  sprite->m_bSelected = 0;
  sprite->Relayout();
  EXPECT_FALSE(sprite->m_pCover->IsShown());
}

TEST(DuoTileSprite, LookerOnSpritesHaveNoCoverAndReportOnlyTheMouse) {
  SpriteTable t(1024, 768, kRect1024, true);
  AddMediumPictures(t);
  CDuoTileSprite* sprite = t.NewSprite();
  EXPECT_EQ(sprite->m_pCover, nullptr);
  const EngineEvent* enter = sprite->m_pTileImage->FindBinding(EVENT_MOUSE_ENTER);
  ASSERT_NE(enter, nullptr);
  EXPECT_EQ(enter->eventId, 80001117u);
  EXPECT_EQ(sprite->m_pTileImage->FindBinding(EVENT_MOUSE_LEAVE)->eventId, 80001118u);
  EXPECT_EQ(sprite->m_pTileImage->FindBinding(EVENT_RBUTTON_DOWN), nullptr);
  t.store.SetGameFlags(table::GAME_FLAG_EXCHANGE);
  Lay(*sprite, {2, 3, 0, 14});
  sprite->m_bSelected = 1;
  sprite->Relayout();
  EXPECT_TRUE(sprite->IsShown());
}

TEST(DuoTileSprite, PlayerSpritesReportMouseAndRightButtonToTheView) {
  SpriteTable t(1024, 768, kRect1024);
  AddMediumPictures(t);
  CDuoTileSprite* sprite = t.NewSprite();
  const std::pair<uint32_t, uint32_t> bindings[] = {{EVENT_MOUSE_ENTER, 80001119}, {EVENT_MOUSE_LEAVE, 80001120},
                                                    {EVENT_RBUTTON_DOWN, 80001125}, {EVENT_RBUTTON_UP, 80001127},
                                                    {EVENT_RBUTTON_DRAG, 80001126}};
  for (auto [source, id] : bindings) {
    const EngineEvent* bound = sprite->m_pTileImage->FindBinding(source);
    ASSERT_NE(bound, nullptr) << source;
    EXPECT_EQ(bound->eventId, id);
    EXPECT_EQ(bound->targetId, t.view->GetId());
    EXPECT_EQ(bound->param1, reinterpret_cast<uintptr_t>(sprite));
    EXPECT_EQ(bound->param2, 0u);
  }
  EXPECT_EQ(sprite->m_pTileImage->FindBinding(EVENT_CLICK), nullptr);
}

// Binding again to what the click already does keeps the one binding; a
// picture whose input was turned off meanwhile takes clicks again.
TEST(DuoTileSprite, ClickBindingFollowsTheLastMode) {
  struct Case {
    const char* what;
    std::vector<uint32_t> modes;
    bool inputOffBeforeLast;
  };
  const Case cases[] = {
      {"another mode", {80001121, 80001122}, false},
      {"the same mode again", {80001122, 80001122}, false},
      {"the same mode after the input was turned off", {80001122, 80001122}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpriteTable t(1024, 768, kRect1024);
    AddMediumPictures(t);
    CDuoTileSprite* sprite = t.NewSprite();
    for (size_t i = 0; i < c.modes.size(); ++i) {
      if (c.inputOffBeforeLast && i + 1 == c.modes.size()) sprite->m_pTileImage->SetInputEnabled(false);
      sprite->BindEvents(c.modes[i]);
    }
    int32_t pos = 0;
    const EngineEvent* click = sprite->m_pTileImage->FindNextBinding(EVENT_CLICK, &pos);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->eventId, c.modes.back());
    EXPECT_EQ(click->targetId, t.view->GetId());
    EXPECT_EQ(click->param1, reinterpret_cast<uintptr_t>(sprite));
    EXPECT_EQ(sprite->m_pTileImage->FindNextBinding(EVENT_CLICK, &pos), nullptr);
    EXPECT_TRUE(sprite->m_pTileImage->IsInputEnabled());
  }
}

TEST(DuoTileSprite, RelayoutEventOnlyLaysTheSpriteOut) {
  SpriteTable t(1024, 768, kRect1024);
  AddMediumPictures(t);
  SetMediumMetrics(*t.view);
  CDuoTileSprite* sprite = t.NewSprite();
  Lay(*sprite, {2, 3, 0, 14});
  sprite->m_nIndex = 1;
  const Tile before{2, 3, 1, 14};
  EngineEvent relayout{sprite->GetId(), table::EVENT_TILE_RELAYOUT, 0, 0};
  EXPECT_EQ(sprite->SendEvent(&relayout), 1);
  EXPECT_EQ(sprite->GetX(), 803.0) << Describe(before);
  EXPECT_EQ(sprite->m_nIndex, 1);
  EXPECT_TRUE(t.view->got.empty());
}

TEST(DuoTileSprite, JokerImageIsFrame42OfTheUprightStrip) {
  SpriteTable t(1024, 768, kRect1024);
  AddEveryPicture(t);
  CDuoTileSprite* sprite = t.NewSprite();
  sprite->ShowJokerImage();
  ImagePlacement shown;
  sprite->m_pTileImage->GetGraphic()->GetPlacement(&shown);
  EXPECT_EQ(shown.image, t.Record("1024_largecard"));
  EXPECT_EQ(sprite->m_pTileImage->GetFrame(), 42);
}

TEST(DuoTileSprite, SlideFromTheCentreToTheWall) {
  SpriteTable t(1024, 768, kRect1024);
  AddMediumPictures(t);
  SetMediumMetrics(*t.view);
  CDuoTileSprite* sprite = t.NewSprite();
  Lay(*sprite, {8, 3, 0, 36, 40, 0});
  sprite->m_nRowKind = 1;
  sprite->Relayout();
  sprite->SlideFromCentre(EngineEvent{t.view->GetId(), 80001181, reinterpret_cast<uintptr_t>(sprite), 0});
  EXPECT_EQ(sprite->GetX(), 716.0);
  EXPECT_EQ(sprite->GetY(), 421.0);
  for (int step = 0; step < 200 && t.view->got.empty(); ++step) t.engine.Tick(30);
  ASSERT_EQ(t.view->got.size(), 1u);
  EXPECT_EQ(t.view->got[0].eventId, 80001181u);
  EXPECT_EQ(t.view->got[0].param1, reinterpret_cast<uintptr_t>(sprite));
  EXPECT_EQ(sprite->GetX(), 716.0);
  EXPECT_EQ(sprite->GetY(), 546.0);
}

TEST(TileSprite, StripIndexOfTheSpecialTiles) {
  FamilyTileSprite sprite;
  const std::pair<int32_t, int32_t> cases[] = {{35, 8},   {107, 26}, {135, 33},
                                               {143, 41}, {-5, 0},   {1000, 0}};
  for (auto [tile, frame] : cases) EXPECT_EQ(sprite.GetStripIndex(tile), frame) << tile;
}

}  // namespace
}  // namespace tabletest
