// The sort effect over the own hand: the sort image's start, the sparks that
// trail it, the sorted row once it arrives, and the effect's end; the
// completions of the view's tasks; on a registered two-player view in a
// headless engine on the manual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "table/sprites/SortParticleEmitter.h"
#include "tests/table/SkinnedTable.h"

namespace tabletest {
namespace {

using table::CMahjongTileSprite;

constexpr int kTileW = 40;
constexpr int kTileH = 60;

class SortEffect : public testing::Test {
 protected:
  SortEffect() : t_(1024, 768, {{"bit_SortHand", 120, 40, 1}, {"bit_particular", 40, 8, 1}}), v_(*t_.view) {
    t_.store.SetGameFlags(1);  // a hand is being played
    v_.m_nHandTileWidth = kTileW;
    v_.m_nHandTileHeight = kTileH;
  }

  // Own standing tiles at places 1.., left to right from x = 100 (centres), shown.
  void Deal(const std::vector<int32_t>& tiles) {
    for (size_t i = 0; i < tiles.size(); ++i) {
      CMahjongTileSprite* sprite = v_.FindFreeTileSprite();
      ASSERT_NE(sprite, nullptr);
      sprite->m_nRowKind = table::ROW_HAND;
      sprite->m_nSeat = OWN;
      sprite->m_bPlaced = sprite->m_bMovable = sprite->m_bFaceUp = 1;
      sprite->m_nTileId = tiles[i];
      sprite->m_nIndex = int32_t(i) + 1;
      sprite->Resize(kTileW, kTileH);
      sprite->SetPosition(100.0 + kTileW * double(i), 600.0);
      sprite->Show();
      v_.m_apHandTiles[OWN][i + 1] = sprite;
    }
  }

  std::vector<int32_t> Hand(size_t places) const {
    std::vector<int32_t> ids;
    for (size_t place = 1; place <= places; ++place) {
      const CMahjongTileSprite* sprite = v_.m_apHandTiles[OWN][place];
      ids.push_back(sprite != nullptr ? sprite->m_nTileId : -1);
    }
    return ids;
  }

  // Runs the engine until the sorting flag clears, at most `ms`; the time it took.
  int RunUntilSorted(int ms) {
    int elapsed = 0;
    while (v_.m_bSortingHand && elapsed < ms) {
      t_.engine.Tick(10);
      elapsed += 10;
    }
    return elapsed;
  }

  SkinnedTable t_;
  table::CDuoTableView& v_;
};

TEST_F(SortEffect, TheImageSweepsTheHandWithSparksSortsItAndFadesOut) {
  Deal({8, 112, 140, 109, 27});
  ASSERT_NE(v_.m_pSortHandImage, nullptr);
  v_.AnimateSortHand();
  ASSERT_EQ(v_.m_bSortingHand, 1);
  CEngineImage& image = *v_.m_pSortHandImage;
  EXPECT_TRUE(Shown(&image));
  EXPECT_DOUBLE_EQ(image.GetAlpha(), 1.0);
  // Three tiles wide and one high, centred a tile right of the last tile's left edge, a quarter down.
  EXPECT_DOUBLE_EQ(image.GetWidth(), 3 * kTileW);
  EXPECT_DOUBLE_EQ(image.GetHeight(), kTileH);
  const double lastLeft = 100.0 + 4 * kTileW - kTileW / 2;
  EXPECT_DOUBLE_EQ(image.GetX(), lastLeft + kTileW);
  EXPECT_DOUBLE_EQ(image.GetY(), 600.0 - kTileH / 2 + kTileH / 4);
  ASSERT_NE(v_.m_pSortParticles, nullptr);

  // One spark every 5 ms while the image moves; the row is not touched before it arrives.
  t_.engine.Tick(10);
  t_.engine.Tick(20);
  EXPECT_GE(v_.m_pSortParticles->Count(), 1u);
  EXPECT_LE(v_.m_pSortParticles->Count(), 6u);
  EXPECT_EQ(Hand(5), (std::vector<int32_t>{8, 112, 140, 109, 27}));

  const int took = RunUntilSorted(10000);
  EXPECT_LT(took, 10000);
  EXPECT_EQ(v_.m_bSortingHand, 0);
  EXPECT_EQ(v_.m_pSortParticles, nullptr);
  // Highest shown shape first: the flower, the dragon, the wind, then the suit down.
  EXPECT_EQ(Hand(5), (std::vector<int32_t>{140, 112, 109, 8, 27}));
  // The image arrived over place 1 (no drawn tile) and has faded out, and goes.
  EXPECT_LT(image.GetAlpha(), 0.9);
  for (int i = 0; i < 40; ++i) t_.engine.Tick(30);
  EXPECT_DOUBLE_EQ(image.GetAlpha(), 0.0);
  EXPECT_FALSE(Shown(&image));
}

// On a table narrower than the image's places (the side panel open beside it) the image keeps to the
// table: where it starts, and after a layout in its middle (the panel toggled) while it moves and
// while it fades.
TEST_F(SortEffect, TheImageKeepsToTheTableThroughALayoutInItsMiddle) {
  const auto narrow = [&](int32_t right) {
    const EngineRect area{0, 0, right, 768};
    v_.SetAreaRect(&area);
  };
  narrow(300);
  Deal({8, 112, 140, 109, 27});
  v_.AnimateSortHand();
  const CEngineImage& image = *v_.m_pSortHandImage;
  // A tile right of the last tile's left edge (280) the image would end at 340.
  EXPECT_DOUBLE_EQ(image.GetRight(), 300.0);
  t_.engine.Tick(10);
  narrow(250);
  EXPECT_LE(image.GetRight(), 250.0);
  EXPECT_GE(image.GetLeft(), 0.0);
  ASSERT_LT(RunUntilSorted(10000), 10000);
  ASSERT_LT(image.GetAlpha(), 0.9);
  narrow(200);
  EXPECT_LE(image.GetRight(), 200.0);
  for (int i = 0; i < 40; ++i) {
    t_.engine.Tick(30);
    if (Shown(&image)) {
      EXPECT_LE(image.GetRight(), 200.0) << "tick " << i;
    }
  }
  EXPECT_FALSE(Shown(&image));
}

// The sort flag clears while the image still fades: a sort started then (the exchange sorts the
// dealt hand, then the hand with the tiles it got) shows its image whole while it moves, not
// faded further by the earlier fade.
TEST_F(SortEffect, ASortDuringTheLastOnesFadeShowsItsImageWhole) {
  Deal({8, 112, 140, 109, 27});
  v_.AnimateSortHand();
  ASSERT_LT(RunUntilSorted(10000), 10000);
  const CEngineImage& image = *v_.m_pSortHandImage;
  ASSERT_GT(image.GetAlpha(), 0.0);
  ASSERT_LT(image.GetAlpha(), 0.9);
  v_.m_apHandTiles[OWN][1]->m_nTileId = 27;
  v_.m_apHandTiles[OWN][5]->m_nTileId = 140;
  v_.AnimateSortHand();
  ASSERT_EQ(v_.m_bSortingHand, 1);
  for (int i = 0; i < 3; ++i) {
    t_.engine.Tick(10);
    EXPECT_DOUBLE_EQ(image.GetAlpha(), 1.0) << "tick " << i;
  }
  ASSERT_LT(RunUntilSorted(10000), 10000);
  for (int i = 0; i < 40; ++i) t_.engine.Tick(30);
  EXPECT_DOUBLE_EQ(image.GetAlpha(), 0.0);
}

TEST_F(SortEffect, TheSparksLeaveTheProcessGeneratorAlone) {
  Deal({8, 112, 140, 109, 114});
  std::srand(1234);
  const int first = std::rand();
  std::srand(1234);
  v_.AnimateSortHand();
  for (int i = 0; i < 20; ++i) t_.engine.Tick(10);
  ASSERT_NE(v_.m_pSortParticles, nullptr);
  ASSERT_GT(v_.m_pSortParticles->Count(), 0u);
  EXPECT_EQ(std::rand(), first);
}

TEST_F(SortEffect, NoSortWhileOneRunsAChoiceWaitsOrNoHandIsPlayed) {
  Deal({8, 112, 140});
  struct Case {
    const char* what;
    int32_t flags, pendingClaim, disabledPlace;
    bool shown;
  } const cases[] = {
      {"no hand played", 0, 0, 0, false},
      {"pung choice waits", 1, 1, 0, false},
      {"a standing tile disabled", 1, 0, 2, false},
      {"free to sort", 1, 0, 0, true},
  };
  for (const Case& c : cases) {
    t_.store.SetGameFlags(c.flags);
    v_.m_nPendingClaim = c.pendingClaim;
    for (size_t place = 1; place <= 3; ++place) v_.m_apHandTiles[OWN][place]->m_bDisabled = int(place) == c.disabledPlace;
    v_.m_pSortHandImage->Hide();
    v_.AnimateSortHand();
    EXPECT_EQ(Shown(v_.m_pSortHandImage), c.shown) << c.what;
    EXPECT_EQ(v_.m_bSortingHand, c.shown ? 1 : 0) << c.what;
  }
  // A second click during the effect does not restart it.
  const double x = v_.m_pSortHandImage->GetX();
  t_.engine.Tick(30);
  const double moved = v_.m_pSortHandImage->GetX();
  ASSERT_NE(moved, x);
  v_.AnimateSortHand();
  EXPECT_DOUBLE_EQ(v_.m_pSortHandImage->GetX(), moved);
}

TEST_F(SortEffect, ANewRoundEndsARunningEffect) {
  Deal({8, 112, 140});
  v_.AnimateSortHand();
  for (int i = 0; i < 5; ++i) t_.engine.Tick(10);
  ASSERT_GT(v_.m_pSortParticles->Count(), 0u);
  v_.m_nPendingClaim = 3;
  v_.ResetForNewRound();
  EXPECT_EQ(v_.m_bSortingHand, 0);
  EXPECT_EQ(v_.m_nPendingClaim, 0);
  EXPECT_EQ(v_.m_pSortParticles, nullptr);
  // The cancelled task sends no completion later.
  v_.m_bSortingHand = 1;
  for (int i = 0; i < 100; ++i) t_.engine.Tick(30);
  EXPECT_EQ(v_.m_bSortingHand, 1);
}

TEST_F(SortEffect, TaskCompletionsReachTheirOperations) {
  ASSERT_NE(v_.m_pBtnHideSkill, nullptr);
  ASSERT_NE(v_.m_pBtnShowSkill, nullptr);
  const auto send = [&](uint32_t id) {
    EngineEvent ev{v_.GetId(), id, 0, 0};
    return v_.HandleEvent(&ev);
  };
  EXPECT_EQ(send(80001158), 1);  // the toolbar slid open
  EXPECT_TRUE(Shown(v_.m_pBtnHideSkill));
  EXPECT_FALSE(Shown(v_.m_pBtnShowSkill));
  EXPECT_EQ(send(80001159), 1);  // and closed
  EXPECT_FALSE(Shown(v_.m_pBtnHideSkill));
  EXPECT_TRUE(Shown(v_.m_pBtnShowSkill));
  v_.m_bSortingHand = 1;
  EXPECT_EQ(send(80001161), 1);
  EXPECT_EQ(v_.m_bSortingHand, 1);
  EXPECT_EQ(send(80001162), 1);  // the sparks are over
  EXPECT_EQ(v_.m_bSortingHand, 0);
}

}  // namespace
}  // namespace tabletest
