// The scroll bar: thumb size and place from position, page and total; drags
// and track presses reported to the owner; end buttons; and a range that
// does not scroll.

#include "engine/controls/CImageButton.h"
#include "engine/controls/CScrollBar.h"
#include "engine/scene/CEngineSprite.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace controls_test {
namespace {

class ScrollBarTest : public ControlsFixture {
 protected:
  // A vertical bar 20 wide with a track `length` long, its top at y = 100.
  CScrollBar* Bar(int length, int32_t orientation = SCROLL_BAR_VERTICAL) {
    auto* bar = Make<CScrollBar>();
    const bool vertical = orientation == SCROLL_BAR_VERTICAL;
    bar->Create(owner->GetId(), vertical ? 20 : length, vertical ? length : 20, orientation, 0);
    bar->SetPosition(vertical ? 200 : 100 + length / 2.0, vertical ? 100 + length / 2.0 : 200);
    bar->Show();
    bar->Invalidate();
    owner->onEvent = [this](EngineEvent* ev) {
      if (ev->eventId == EVENT_SCROLL_CHANGED) states.push_back(*reinterpret_cast<ScrollState*>(ev->param1));
    };
    return bar;
  }
  static double ThumbTop(const CScrollBar* bar) { return bar->GetThumb()->GetTop(); }
  std::vector<ScrollState> states;
};

struct ThumbCase {
  int track;
  double position, page, total;
  double length;  // thumb length
  double top;     // thumb top below the track top
};

class ScrollThumbTest : public ScrollBarTest, public ::testing::WithParamInterface<ThumbCase> {};

TEST_P(ScrollThumbTest, LayoutSizesAndPlacesTheThumb) {
  const ThumbCase c = GetParam();
  CScrollBar* bar = Bar(c.track);
  bar->Layout(c.position, c.page, c.total, -1.0);
  EXPECT_DOUBLE_EQ(bar->GetThumb()->GetHeight(), c.length);
  EXPECT_DOUBLE_EQ(ThumbTop(bar) - 100, c.top);
  EXPECT_EQ(bar->GetThumb()->GetX(), 200);
  EXPECT_TRUE(owner->got.empty());  // the owner's own layout is not reported
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ScrollThumbTest,
    ::testing::Values(ThumbCase{200, 0, 100, 400, 50, 1},       // the 1-pixel start margin
                      ThumbCase{200, 300, 100, 400, 50, 150},   // ends on the track's end
                      ThumbCase{200, 100, 100, 400, 50, 50},
                      ThumbCase{100, 0, 10, 1000, 15, 1},       // raised to the minimum length
                      ThumbCase{200, 500, 100, 400, 50, 150},   // past the end: held at the end
                      ThumbCase{200, 0, 400, 400, 200, 0},      // everything visible
                      ThumbCase{200, 0, 500, 400, 200, 0},      // page beyond the total: fills the track
                      ThumbCase{200, 30, 0, 0, 200, 0}));       // no total: nothing is placed

struct JumpCase {
  double fraction;  // of the track's length
  double position;
};

class ScrollJumpTest : public ScrollBarTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(ScrollJumpTest, APressOnTheTrackJumpsAndTellsTheOwner) {
  CScrollBar* bar = Bar(200);
  bar->Layout(0, 100, 400, -1.0);
  Tick();
  const int y = 100 + static_cast<int>(200 * GetParam().fraction);
  Press(200, y);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].position, GetParam().position);
  EXPECT_EQ(states[0].page, 100);
  EXPECT_EQ(states[0].total, 400);
  EXPECT_EQ(bar->GetPosition(), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(Presses, ScrollJumpTest,
                         ::testing::Values(JumpCase{0.75, 300}, JumpCase{0.875, 300}, JumpCase{0.5, 200}));

TEST_F(ScrollBarTest, APressAboveTheThumbJumpsBack) {
  CScrollBar* bar = Bar(200);
  bar->Layout(300, 100, 400, -1.0);
  Tick();
  Press(200, 150);  // 1/4 of the track
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].position, 100);
  EXPECT_EQ(bar->GetPosition(), 100);
}

TEST_F(ScrollBarTest, DraggingTheThumbMovesThePositionByTheScaledDelta) {
  CScrollBar* bar = Bar(200);
  bar->Layout(100, 100, 400, -1.0);  // thumb from y = 150 to 200
  Tick();
  Press(200, 170);
  input->OnMouseMove(200, 180, 0);
  Tick();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_DOUBLE_EQ(states[0].position, 120);
  EXPECT_DOUBLE_EQ(ThumbTop(bar), 160);
  input->OnMouseMove(200, 400, 0);  // beyond the track's end: no step
  Tick();
  EXPECT_EQ(states.size(), 1u);
  Release(200, 400);
}

// The track's two ends count as inside it: a drag to either end still steps.
TEST_F(ScrollBarTest, ADragToTheTracksEndsStepsAndStopsAtTheRange) {
  CScrollBar* bar = Bar(200);  // the track from y = 100 to 300
  bar->Layout(100, 100, 400, -1.0);  // thumb from y = 150 to 200
  Tick();
  Press(200, 170);
  input->OnMouseMove(200, 300, 0);  // 130 down: (150 + 130 - 100) x 300 / 150 = 360, held at 300
  Tick();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_DOUBLE_EQ(states[0].position, 300);
  EXPECT_DOUBLE_EQ(ThumbTop(bar), 250);
  input->OnMouseMove(200, 100, 0);  // 200 up: (250 - 200 - 100) x 2 = -100, held at 0
  Tick();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_DOUBLE_EQ(states[1].position, 0);
  input->OnMouseMove(200, 99, 0);  // before the track: no step
  Tick();
  EXPECT_EQ(states.size(), 2u);
  Release(200, 99);
}

TEST_F(ScrollBarTest, TheThumbLooksFollowHoverPressAndRelease) {
  CScrollBar* bar = Bar(200);
  StripImage thumb(20, 10, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000});
  thumb.record.capHeight = -2;  // caps 3 pixels long, a middle of 4
  bar->SetThumbImage(&thumb.placement);
  bar->Layout(0, 100, 400, -1.0);
  Tick();
  const int y = static_cast<int>(ThumbTop(bar)) + 25;
  EXPECT_PRED2(Near, Shown(200, y), 0xFF0000FFu);
  MoveTo(200, y);
  EXPECT_PRED2(Near, Shown(200, y), 0xFF00FF00u);
  Press(200, y);
  EXPECT_PRED2(Near, Shown(200, y), 0xFFFF0000u);
  Release(200, y);
  EXPECT_PRED2(Near, Shown(200, y), 0xFF00FF00u);
}

TEST_F(ScrollBarTest, NothingScrollsWhenEverythingIsVisible) {
  CScrollBar* bar = Bar(200);
  bar->Layout(0, 400, 300, -1.0);
  Tick();
  Press(200, 150);  // on the thumb, which covers the track
  input->OnMouseMove(200, 180, 0);
  Tick();
  Release(200, 180);
  EXPECT_TRUE(states.empty());
  EXPECT_EQ(bar->GetPosition(), 0);
  EXPECT_DOUBLE_EQ(ThumbTop(bar), 100);
}

TEST_F(ScrollBarTest, EndButtonsSitOutsideTheTrackAndSendLineEvents) {
  CScrollBar* bar = Bar(200);
  StripImage arrow(20, 16, {0xFF808080});
  bar->CreateUpButton(&arrow.placement);
  bar->CreateDownButton(&arrow.placement);
  bar->CreateLeftButton(&arrow.placement);  // not on a vertical bar
  EXPECT_EQ(bar->GetStartButton()->GetY(), -100000);  // placed by the first layout with a total
  bar->Layout(0, 100, 400, -1.0);
  EXPECT_EQ(bar->GetBarLength(), 232);
  EXPECT_EQ(bar->GetStartButton()->GetY(), 92);
  EXPECT_EQ(bar->GetEndButton()->GetY(), 308);
  Tick();
  ClickAt(200, 92);
  ClickAt(200, 308);
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{EVENT_SCROLL_LINE_UP, EVENT_SCROLL_LINE_DOWN}));
}

TEST_F(ScrollBarTest, AHorizontalBarTakesOnlyLeftAndRightButtons) {
  CScrollBar* bar = Bar(200, SCROLL_BAR_HORIZONTAL);
  StripImage arrow(16, 20, {0xFF808080});
  bar->CreateUpButton(&arrow.placement);
  EXPECT_EQ(bar->GetStartButton(), nullptr);
  bar->CreateLeftButton(&arrow.placement);
  bar->CreateRightButton(&arrow.placement);
  bar->Layout(0, 100, 400, -1.0);
  Tick();
  ClickAt(92, 200);
  ClickAt(308, 200);
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{EVENT_SCROLL_LINE_LEFT, EVENT_SCROLL_LINE_RIGHT}));
  Press(100 + 150, 200);  // 3/4 along
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].position, 300);
}

TEST_F(ScrollBarTest, ResizingKeepsRoomForTheButtonsAndRefusesNoRoom) {
  CScrollBar* bar = Bar(200);
  StripImage arrow(20, 16, {0xFF808080});
  bar->CreateUpButton(&arrow.placement);
  bar->CreateDownButton(&arrow.placement);
  bar->Layout(0, 100, 400, -1.0);
  bar->Resize(20, 132);
  EXPECT_EQ(bar->GetHeight(), 100);
  EXPECT_EQ(bar->GetThumbLength(), 25);
  bar->Resize(20, 32);
  EXPECT_EQ(bar->GetHeight(), 100);
}

TEST_F(ScrollBarTest, WithoutSkinsTheTrackAndThumbAreFlatWithBlackBorders) {
  CScrollBar* bar = Bar(200);
  bar->Layout(0, 100, 400, -1.0);
  Tick();
  EXPECT_EQ(Shown(190, 190), 0xFF000000u);  // the track's border
  EXPECT_PRED2(Near, Shown(195, 190), 0xFF408080u);  // track colour 0x808040 as BGRA
  EXPECT_PRED2(Near, Shown(195, 120), 0xFF808080u);  // the thumb
  EXPECT_EQ(bar->GetLineStep(), 0);
  bar->Layout(0, 100, 400, 12);
  EXPECT_EQ(bar->GetLineStep(), 12);
}

}  // namespace
}  // namespace controls_test
