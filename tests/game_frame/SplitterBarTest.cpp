// The splitter's arrow as the screen shows it: the hover frame, the normal
// frame of the new arrow after a press even with the mouse still on it, a
// fold state set alone that waits for the next drawing, and the arrow's size
// when the skin lacks its image.

#include <gtest/gtest.h>

#include "shell/frame/SplitterBar.h"
#include "tests/game_frame/FrameFixture.h"

namespace gameframe {
namespace {

constexpr int kWidth = 1366, kHeight = 728;
constexpr uint32_t kBack = 0xFF808080, kRight = 0xFFC00000, kRightHover = 0xFF00C000, kLeft = 0xFF0000C0,
                   kLeftHover = 0xFFC0C000;

class SplitterBarTest : public ::testing::Test {
 protected:
  SplitterBarTest() { f.AddImage("左右分隔条_bg", 10, 40, 1, kBack); }
  void AddArrow(const char* name, int w, int h, uint32_t normal, uint32_t hover) {
    const testsupport::StripImage image(w, h, std::vector<uint32_t>{normal, hover});
    f.engine->paint->AddImageCopy(&image.placement, name);
  }
  shell::SplitterBar& Start() {
    f.Start();
    splitter = dynamic_cast<shell::SplitterBar*>(f.frame->FindObjectByName("SplitterBar"));
    EXPECT_NE(splitter, nullptr);
    return *splitter;
  }
  void Send(uint32_t eventId) {
    EngineEvent ev{splitter->GetId(), eventId, 0, 0};
    splitter->HandleEvent(&ev);
    f.engine->Tick();
  }
  uint32_t Shown(int x, int y) const {
    return f.engine->paint->GetPresentBuffer()[size_t(y) * kWidth + size_t(x)] | 0xFF000000;
  }
  // What the screen shows in the middle of the bar.
  uint32_t Arrow() {
    f.engine->Tick();
    return Shown(int(splitter->GetX()), int(splitter->GetY()));
  }
  // How far the colour in the middle of the bar reaches across and down.
  std::pair<int, int> ArrowSize() {
    f.engine->Tick();
    const int cx = int(splitter->GetX()), cy = int(splitter->GetY());
    const uint32_t colour = Shown(cx, cy);
    int w = 0, h = 0;
    for (int x = 0; x < kWidth; ++x) w += Shown(x, cy) == colour ? 1 : 0;
    for (int y = 0; y < kHeight; ++y) h += Shown(cx, y) == colour ? 1 : 0;
    return {w, h};
  }

  FrameFixture f{MakeRect(0, 0, kWidth, kHeight)};
  shell::SplitterBar* splitter = nullptr;
};

TEST_F(SplitterBarTest, APressShowsTheNewArrowsNormalFrameThoughTheMouseIsStillOnIt) {
  AddArrow("箭头右", 10, 60, kRight, kRightHover);
  AddArrow("箭头左", 10, 60, kLeft, kLeftHover);
  Start();
  EXPECT_EQ(Arrow(), kRight);
  Send(shell::SplitterBar::EVENT_ARROW_ENTER);
  EXPECT_EQ(Arrow(), kRightHover);
  Send(shell::SplitterBar::EVENT_ARROW_PRESS);
  EXPECT_EQ(Arrow(), kLeft);
  Send(shell::SplitterBar::EVENT_ARROW_ENTER);
  EXPECT_EQ(Arrow(), kLeftHover);
  Send(shell::SplitterBar::EVENT_ARROW_LEAVE);
  EXPECT_EQ(Arrow(), kLeft);
}

TEST_F(SplitterBarTest, AFoldStateSetAloneWaitsForTheNextDrawing) {
  AddArrow("箭头右", 10, 60, kRight, kRightHover);
  AddArrow("箭头左", 10, 60, kLeft, kLeftHover);
  Start();
  const double x = splitter->GetX();
  splitter->SetFoldState(1);
  EXPECT_EQ(Arrow(), kRight);
  EXPECT_EQ(splitter->GetX(), x);
  EXPECT_FALSE(splitter->IsFoldStateClear());
  splitter->Draw();
  EXPECT_EQ(Arrow(), kLeft);
}

TEST_F(SplitterBarTest, WithoutTheRightArrowTheArrowIsSixByEightyFive) {
  // The left arrow is larger than the fallback: only the arrow's own size shows of it.
  AddArrow("箭头左", 30, 200, kLeft, kLeftHover);
  Start();
  Send(shell::SplitterBar::EVENT_ARROW_PRESS);
  EXPECT_EQ(Arrow(), kLeft);
  EXPECT_EQ(ArrowSize(), (std::pair<int, int>{6, 85}));
}

}  // namespace
}  // namespace gameframe
