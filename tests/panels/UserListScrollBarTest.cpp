// The user list's scroll bar: the thumb from (track, visible, content,
// position), the whole-pixel answers the line steps use, and the end
// buttons of each orientation.

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/users/CUserListScrollBar.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace panels_test {
namespace {

using controls_test::ControlsFixture;
using controls_test::StripImage;
using panels::CUserListScrollBar;

constexpr int kTrackTop = 100;

class UserListScrollBarTest : public ControlsFixture {
 protected:
  // A vertical bar 20 wide whose track of `length` starts at y = 100.
  CUserListScrollBar* Bar(int length, int32_t orientation = SCROLL_BAR_VERTICAL) {
    auto* bar = Make<CUserListScrollBar>();
    const bool vertical = orientation == SCROLL_BAR_VERTICAL;
    bar->Create(owner->GetId(), vertical ? 20 : length, vertical ? length : 20, orientation, 0);
    bar->SetPosition(vertical ? 200 : kTrackTop + length / 2.0, vertical ? kTrackTop + length / 2.0 : 200);
    bar->Show();
    bar->Invalidate();
    return bar;
  }
};

struct ThumbCase {
  const char* what;
  int track;
  double visible, content, position;
  double length, centre;  // of the thumb, the centre below the track start
};

class UserListThumbTest : public UserListScrollBarTest, public ::testing::WithParamInterface<ThumbCase> {};

TEST_P(UserListThumbTest, ThumbLengthAndCentre) {
  const ThumbCase c = GetParam();
  CUserListScrollBar* bar = Bar(c.track);
  bar->SetScrollInfo(c.position, c.visible, c.content, -1.0);
  EXPECT_DOUBLE_EQ(bar->GetThumb()->GetHeight(), c.length);
  EXPECT_DOUBLE_EQ(bar->GetThumb()->GetY() - kTrackTop, c.centre);
}

// T = L v / c, at least 15; centre = (L - T) p / (c - v) + T / 2, kept one
// pixel inside the start and not past the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserListThumbTest,
    ::testing::Values(ThumbCase{"AtTheStartOnePixelIn", 100, 50, 200, 0, 25, 13.5},
                      ThumbCase{"Halfway", 100, 50, 200, 75, 25, 50},
                      ThumbCase{"AtTheMaximumFlushWithTheEnd", 100, 50, 200, 150, 25, 87.5},
                      ThumbCase{"TwentyViewsGiveTheMinimum", 100, 10, 200, 0, 15, 8.5},
                      ThumbCase{"ViewAsLongAsTheContent", 100, 100, 100, 0, 100, 50},
                      ThumbCase{"ViewLongerThanTheContent", 100, 150, 100, 0, 100, 50}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(UserListScrollBarTest, NoContentKeepsTheThumbButStoresTheValues) {
  CUserListScrollBar* bar = Bar(100);
  bar->SetScrollInfo(0, 50, 200, -1.0);
  bar->SetScrollInfo(30, 40, 0, -1.0);
  EXPECT_DOUBLE_EQ(bar->GetThumb()->GetHeight(), 25);
  EXPECT_DOUBLE_EQ(bar->GetThumb()->GetY() - kTrackTop, 13.5);
  EXPECT_EQ(bar->GetPosition(), 30);
  EXPECT_EQ(bar->GetPage(), 40);
  EXPECT_EQ(bar->GetTotal(), 0);
}

struct MaxCase {
  double visible, content, position;
  int maximum, whole;
};

class UserListMaxTest : public UserListScrollBarTest, public ::testing::WithParamInterface<MaxCase> {};

// A view taller than its rows has nothing to scroll: the maximum is 0, not
// negative, so a line step down leaves the rows at the top.
TEST_P(UserListMaxTest, MaximumAndPositionInWholePixels) {
  CUserListScrollBar* bar = Bar(100);
  bar->SetScrollInfo(GetParam().position, GetParam().visible, GetParam().content, -1.0);
  EXPECT_EQ(bar->GetMaxPosition(), GetParam().maximum);
  EXPECT_EQ(bar->GetPosition(), GetParam().whole);
}

INSTANTIATE_TEST_SUITE_P(Cases, UserListMaxTest,
                         ::testing::Values(MaxCase{50, 200, 37.9, 150, 37}, MaxCase{50, 200.7, 0, 150, 0},
                                           MaxCase{150, 100, 0, 0, 0}, MaxCase{100, 100, 0, 0, 0}));

TEST_F(UserListScrollBarTest, TrackPressesAtBothEndsAndDragsOffTheTrack) {
  CUserListScrollBar* bar = Bar(100);
  bar->SetScrollInfo(40, 50, 200, -1.0);
  std::vector<double> positions;
  owner->onEvent = [&](EngineEvent* ev) {
    if (ev->eventId == EVENT_SCROLL_CHANGED) positions.push_back(reinterpret_cast<ScrollState*>(ev->param1)->position);
  };
  Tick();
  Press(200, kTrackTop);  // the very start
  Release(200, kTrackTop);
  Press(200, kTrackTop + 99);  // past what content - visible covers
  Release(200, kTrackTop + 99);
  EXPECT_EQ(positions, (std::vector<double>{0, 150}));
  // Now the thumb lies at 75..100; dragged while the pointer is above the track.
  Press(200, kTrackTop + 90);
  input->OnMouseMove(200, kTrackTop - 20, 0);
  Tick();
  Release(200, kTrackTop - 20);
  EXPECT_EQ(positions.size(), 2u);
  EXPECT_EQ(bar->GetPosition(), 150);
}

TEST_F(UserListScrollBarTest, EndButtonsOnlyForTheirOrientationAndResizeKeepsRoomForThem) {
  StripImage button(20, 16, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF});
  CUserListScrollBar* vertical = Bar(100);
  vertical->CreateLeftButton(&button.placement);
  vertical->CreateRightButton(&button.placement);
  EXPECT_EQ(vertical->GetStartButton(), nullptr);
  EXPECT_EQ(vertical->GetEndButton(), nullptr);
  vertical->CreateUpButton(&button.placement);
  vertical->CreateDownButton(&button.placement);
  ASSERT_NE(vertical->GetStartButton(), nullptr);
  EXPECT_EQ(vertical->GetBarLength(), 132);
  vertical->Resize(20, 32);  // no longer than the two buttons
  EXPECT_EQ(vertical->GetBarLength(), 132);
  vertical->Resize(20, 90);
  EXPECT_EQ(vertical->GetBarLength(), 90);
  EXPECT_EQ(vertical->GetTrack()->GetHeight(), 58);

  CUserListScrollBar* horizontal = Bar(100, SCROLL_BAR_HORIZONTAL);
  horizontal->CreateUpButton(&button.placement);
  horizontal->CreateDownButton(&button.placement);
  EXPECT_EQ(horizontal->GetStartButton(), nullptr);
  EXPECT_EQ(horizontal->GetEndButton(), nullptr);
}

}  // namespace
}  // namespace panels_test
