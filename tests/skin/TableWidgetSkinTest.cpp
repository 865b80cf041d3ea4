// The table's widget pictures have the frames their users pick: four looks
// of a button, ten digits, a clock hand frame for every direction, a title
// frame for every pattern and level, and the clock hand points where the
// table turns it.

#include <cmath>
#include <string>

#include "tests/skin/SkinFixture.h"

namespace {

using skin_test::PixelOf;

struct TableWidgetSkin : ::testing::Test {
  void SetUp() override { skin_test::LoadSkinPackages(engine); }
  ImagePlacement Image(const std::string& name) {
    ImagePlacement placement;
    engine.root->GetImage(&placement, name.c_str(), 0);
    return placement;
  }
  HeadlessEngine engine{skin_test::kScreenWidth, skin_test::kScreenHeight};
};

struct FrameCount {
  const char* name;
  int frames;
};

TEST_F(TableWidgetSkin, EveryStripHasTheFramesItsUsersPick) {
  const FrameCount counts[] = {
      // Image buttons: normal, hover, pressed, disabled.
      {"btn_StartGame", 4}, {"btn_Guo_big", 4}, {"btn_Hu_big", 4}, {"btn_Ting_big", 4}, {"btn_VolumeOff", 4},
      {"加倍", 4}, {"btnShowAct", 4}, {"btn_十局抽大奖", 4},
      // Digits 0-9 of the number displays.
      {"digit_Clock_big", 10}, {"digit_flower", 10}, {"digit_basesdeposit_small", 10}, {"结算数字", 10},
      {"digit_抽奖数字红", 10},
      // The clock hand turns through eight directions; the banker's dice show 1-6.
      {"clock_hand_big", 8}, {"banker_dice", 6},
      // Titles: 36 best patterns, 20 levels, 32 pattern tasks, four parts of the experience.
      {"结算番数", 36}, {"等级称号", 20}, {"任务_番数", 32}, {"加经验条目", 4},
      // Lit frames: the choice box (1), a fan card's hover (2) and the list row's (3), a
      // player board's hover (2), an owned flower (2).
      {"吃碰杠提示底", 2}, {"结算_番数底", 4}, {"结算_番数底透明", 4}, {"PlayerBoardSmall", 3}, {"梅", 3},
  };
  for (const FrameCount& count : counts) {
    const ImagePlacement image = Image(count.name);
    ASSERT_NE(image.image, nullptr) << count.name;
    EXPECT_EQ(image.image->frameCount, count.frames) << count.name;
  }
}

// The table turns the hand to direction 2 × seat: left 0, top 2, right 4,
// own seat 6, the odd frames between. The hand's red tip shows where.
TEST_F(TableWidgetSkin, TheClockHandPointsToTheSeatOfItsFrame) {
  const ImagePlacement hand = Image("clock_hand_big");
  ASSERT_NE(hand.image, nullptr);
  const double cx = hand.width / 2.0, cy = hand.height / 2.0;
  // Unit directions on the screen (y down) of frames 0-7.
  const double kDirections[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
  for (int frame = 0; frame < 8; ++frame) {
    double x = 0, y = 0;
    int count = 0;
    for (int py = 0; py < hand.height; ++py) {
      for (int px = 0; px < hand.width; ++px) {
        const uint32_t p = PixelOf(hand.image, px, py, frame);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r < 200 || g > 120 || b > 90) continue;
        x += px + 0.5 - cx;
        y += py + 0.5 - cy;
        ++count;
      }
    }
    ASSERT_GT(count, 0) << frame;
    x /= count;
    y /= count;
    for (int axis = 0; axis < 2; ++axis) {
      const double along = axis == 0 ? x : y, wanted = kDirections[frame][axis];
      if (wanted == 0) {
        EXPECT_LT(std::abs(along), 3) << "frame " << frame << " axis " << axis;
      } else {
        EXPECT_GT(along * wanted, hand.width / 5.0) << "frame " << frame << " axis " << axis;
      }
    }
  }
}

}  // namespace

// A row of the winning-tile panel is two cells of the row's width laid over one another, both at
// the panel's right edge: the left entry draws from x 16 to about 85 (its texts at 50), the right
// one from x 100 to about 165 (its tile at 102, 26 x 38 from y 5, its texts "99番" and "%d张",
// 15 pixels high, from x 132 at y 10 and 28). Each cell's picture leaves the other entry's half
// clear, and the panel's top and bottom are as wide as its rows.
TEST_F(TableWidgetSkin, TheWinningTilePanelsRowHoldsBothEntries) {
  const ImagePlacement left = Image("胡牌番数底_02"), right = Image("胡牌番数底_05");
  const ImagePlacement top = Image("胡牌番数底_01"), bottom = Image("胡牌番数底_03");
  for (const ImagePlacement* part : {&left, &right, &top, &bottom}) ASSERT_NE(part->image, nullptr);
  EXPECT_EQ(right.width, left.width);
  EXPECT_EQ(right.height, left.height);
  EXPECT_GE(left.width, 132 + 30);
  EXPECT_GE(left.height, 5 + 38);
  EXPECT_EQ(top.width, left.width);
  EXPECT_EQ(bottom.width, left.width);
  const auto alpha = [](const ImagePlacement& p, int x, int y) { return PixelOf(p.image, x, y, 0) >> 24; };
  const int middle = left.height / 2;
  EXPECT_EQ(alpha(left, 40, middle), 255u) << "the left entry's background";
  EXPECT_EQ(alpha(left, 140, middle), 0u) << "the right entry shows through";
  EXPECT_EQ(alpha(right, 40, middle), 0u) << "the left entry shows through";
  EXPECT_EQ(alpha(right, 140, middle), 255u) << "the right entry's background";
}
