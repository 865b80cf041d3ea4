// Frames that draw only what changed show, pixel for pixel, what the scene
// drawn whole shows: after moves, hides and shows, depth changes, fades,
// canvases drawn on again, changes made while hidden, objects invalidated as
// they were, changes far apart in one frame, several changes of one object
// between frames, and canvases drawn on again however they are written,
// several times and shared.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/CEngineSprite.h"
#include "tests/support/HeadlessEngine.h"

namespace {

constexpr int kScreenW = 320, kScreenH = 240;

class PartialFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    // Half-transparent and opaque canvases, overlapping, some far apart.
    const uint32_t colours[] = {0xFF2040C0, 0x8040A020, 0xC0C02020, 0x60FFFFFF, 0xFF808000, 0x40102030};
    for (int i = 0; i < 6; ++i) {
      CEngineSprite* s = engine_.root->CreateSprite(60 + 10 * i, 40 + 5 * i, 0xFF00FF);
      s->SetBackgroundColour(colours[i]);
      s->Clear();
      s->SetTextColour(0xFFFFFFFF, 1.0);
      s->FillRect(5, 5, 15, 15);
      s->SetPosition(40 + 45 * i, 50 + 25 * (i % 3));
      s->SetZ(i);
      s->Show();
      s->Invalidate();
      sprites_.push_back(s);
    }
    engine_.Tick();
  }

  // The frame shown after the change equals the scene drawn whole, which
  // draws in the order of draw order and depth.
  void ExpectSameAsWhole(const std::string& what) {
    EXPECT_TRUE(engine_.objects->IsDrawListSorted()) << what;
    engine_.Tick();
    EXPECT_EQ(engine_.PixelsDifferingFromWhole(), 0u) << what;
  }

  HeadlessEngine engine_{kScreenW, kScreenH};
  std::vector<CEngineSprite*> sprites_;
};

TEST_F(PartialFrameTest, EachChangeDrawnAloneShowsWhatTheWholeSceneShows) {
  struct Change {
    std::string what;
    std::function<void(std::vector<CEngineSprite*>&)> make;
  };
  const std::vector<Change> changes = {
      {"a move over others", [](auto& s) { s[1]->Move(30, 12); }},
      {"a move off and back", [](auto& s) { s[2]->Move(-200, 0); }},
      {"", [](auto& s) { s[2]->Move(200, 0); }},
      {"a hide", [](auto& s) { s[3]->Hide(); }},
      {"a move while hidden", [](auto& s) { s[3]->Move(-25, 40); }},
      {"a show", [](auto& s) { s[3]->Show(); }},
      {"a raise", [](auto& s) { s[0]->SetZ(10); }},
      {"a lower", [](auto& s) { s[4]->SetZ(-1); }},
      {"a fade", [](auto& s) { s[5]->SetAlpha(0.5); }},
      {"a canvas drawn on", [](auto& s) {
         s[0]->SetBackgroundColour(0xFF00C000);
         s[0]->Clear();
       }},
      {"a canvas drawn on while hidden, then shown", [](auto& s) {
         s[4]->Hide();
         s[4]->Invalidate();
         s[4]->SetBackgroundColour(0x80000080);
         s[4]->Clear();
         s[4]->Show();
       }},
      {"an object invalidated as it was", [](auto&) {}},
      {"changes far apart", [](auto& s) {
         s[0]->Move(-10, 100);
         s[5]->Move(0, 120);
       }},
      {"two changes whose areas overlap", [](auto& s) {
         s[1]->SetAlpha(0.7);
         s[2]->SetAlpha(0.6);
       }},
      {"a resize", [](auto& s) { s[1]->ResizeCanvas(90, 30); }},
      {"a move in two steps between frames", [](auto& s) {
         s[1]->Move(-40, 30);
         s[1]->Invalidate();
         s[1]->Move(90, -10);
       }},
      {"a move away and back between frames", [](auto& s) {
         s[2]->Move(50, 50);
         s[2]->Invalidate();
         s[2]->Move(-50, -50);
       }},
      {"a hide, a move and a show between frames", [](auto& s) {
         s[5]->Hide();
         s[5]->Invalidate();
         s[5]->Move(-120, -60);
         s[5]->Invalidate();
         s[5]->Show();
       }},
      {"a canvas drawn on again where it lies", [](auto& s) {
         s[0]->SetBackgroundColour(0xFF0000C0);
         s[0]->Clear();
       }},
      {"a pixel set", [](auto& s) { s[2]->SetPixel(3, 3, 0xFFFFFF00); }},
      {"a pixel's opacity set", [](auto& s) { s[5]->SetPixelAlpha(10, 5, 0.25); }},
      {"pixels written in place", [](auto& s) { s[3]->GetPixels()[7] = 0xFF123456; }},
      {"a canvas shared, then drawn on by its first holder", [this](auto& s) {
         CEngineSprite* copy = engine_.objects->CreateSharingSprite(*s[4], nullptr);
         copy->SetPosition(250, 200);
         copy->SetZ(20);
         copy->Show();
         copy->Invalidate();
         engine_.Tick();
         s[4]->SetBackgroundColour(0xFFC0C0C0);
         s[4]->Clear();
       }},
  };
  for (const Change& change : changes) {
    change.make(sprites_);
    for (CEngineSprite* s : sprites_) s->Invalidate();
    ExpectSameAsWhole(change.what);
  }
}

// Two changes whose rectangles overlap corner to corner: the box round both
// holds two corners neither changed, under a half-transparent backdrop that
// must not be drawn there again.
TEST_F(PartialFrameTest, OverlappingChangesLeaveTheCornersBetweenThemAsTheyWere) {
  CEngineSprite* backdrop = engine_.root->CreateSprite(kScreenW, kScreenH, 0xFF00FF);
  backdrop->SetBackgroundColour(0xFF4080C0);
  backdrop->Clear();
  backdrop->SetPosition(kScreenW / 2, kScreenH / 2);
  backdrop->SetAlpha(0.5);
  backdrop->SetZ(30);
  backdrop->Show();
  backdrop->Invalidate();
  engine_.Tick();
  sprites_[0]->SetPosition(100, 100);
  sprites_[0]->Invalidate();
  engine_.objects->RedrawAll();
  sprites_[0]->Move(30, 20);
  sprites_[0]->Invalidate();
  ExpectSameAsWhole("a move corner to corner");
}

}  // namespace

// Where a move by task leaves a sprite: a hair short of a whole number, the
// view's offset added before truncating would round it up for the drawing
// and not for its clip, moving the sprite's rows within the frame's area.
TEST_F(PartialFrameTest, ASpriteAHairShortOfAWholePlaceDrawsTheSameRowsInAPartialFrame) {
  CEngineSprite* tile = engine_.root->CreateSprite(25, 22, 0xFF00FF);
  tile->SetBackgroundColour(0xFF30A0E0);
  tile->Clear();
  tile->SetTextColour(0xFFE0E020, 1.0);
  tile->FillRect(0, 20, 25, 22);  // the last rows differ, so a lost row shows
  tile->SetPosition(188.708, -0.167);
  tile->SetZ(40);
  tile->Show();
  tile->Invalidate();
  engine_.objects->RedrawAll();
  tile->SetPosition(186.24999999999994, 2.9999999999999982);
  tile->Invalidate();
  ExpectSameAsWhole("a sprite moved to (186.24999999999994, 2.9999999999999982)");
}

// A dialog the player opens is drawn above every board, whatever layer and
// depth each was made with: its own parts made topmost or not, at depths
// below the board's, and parts added after it was raised.
TEST_F(PartialFrameTest, ADialogRaisedToTheDialogsLayerDrawsAboveEveryBoard) {
  const auto solid = [this](int w, int h, uint32_t colour, double x, double y, double z) {
    CEngineSprite* s = engine_.root->CreateSprite(w, h, 0xFF00FF);
    s->SetBackgroundColour(colour);
    s->Clear();
    s->SetPosition(x, y);
    s->SetZ(z);
    s->Show();
    s->Invalidate();
    return s;
  };
  // Red and blue alike, as the canvas takes its colours in either order.
  constexpr uint32_t kBoard = 0xFFC040C0, kFrame = 0xFF204020, kKey = 0xFF60E060, kLater = 0xFF101010;
  CEngineSprite* board = solid(200, 150, kBoard, 160, 120, 80000);
  board->SetTopmost();
  board->Invalidate();
  CEngineSprite* dialog = solid(100, 80, kFrame, 160, 120, 10);
  CEngineSprite* topmostKey = solid(10, 10, kKey, 140, 120, 11);
  topmostKey->SetTopmost();
  CEngineSprite* plainKey = solid(10, 10, kKey, 180, 120, 11);
  dialog->AddChild(topmostKey, CHILD_LINK_FOLLOW_ALL);
  dialog->AddChild(plainKey, CHILD_LINK_FOLLOW_ALL);
  dialog->RaiseToDialogLayer();
  CEngineSprite* later = solid(10, 10, kLater, 160, 140, 12);
  dialog->AddChild(later, CHILD_LINK_FOLLOW_ALL);
  later->SetTopmost();  // a part made topmost afterwards stays with its dialog
  dialog->Invalidate();
  engine_.Tick();
  const auto shown = [this](int x, int y) { return engine_.paint->GetPresentBuffer()[size_t(y) * kScreenW + x]; };
  EXPECT_EQ(shown(160, 100), kFrame);
  EXPECT_EQ(shown(140, 120), kKey);
  EXPECT_EQ(shown(180, 120), kKey);
  EXPECT_EQ(shown(160, 140), kLater);
  EXPECT_EQ(shown(70, 120), kBoard);
  ExpectSameAsWhole("a dialog over a board");
}
