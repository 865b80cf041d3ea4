// The family slider: drags and track presses clamped to 0-100, the 20-step
// track press, SetValue's range and silence, the fill bar's height and a
// disabled slider that ignores the pointer.

#include <vector>

#include "engine/scene/CEngineSprite.h"
#include "panels/boards/CMahjongSlider.h"
#include "tests/panels/SafeBoxFixture.h"

namespace panels_test {
namespace {

using panels::CMahjongSlider;

// Drives a real slider with simulated presses and moves, then compares its value, thumb, fill and
// notices with numbers worked out by hand. Slider() builds and shows one at a fixed place and
// names the owner as the target of its change event; the owner's handler gathers the announced
// values in changes. Most checks therefore look at two things, where the slider ended and what it
// announced on the way.
constexpr uint32_t kChanged = 80001152;
// A 14 x 120 track centred at (200, 300): top 240, bottom 360; the thumb 24 x 12.
constexpr int kX = 200, kTop = 240, kBottom = 360, kHeight = 120;
constexpr uint32_t kTrackColour = 0xFF808080;

class MahjongSliderTest : public SafeBoxFixture {
 protected:
  MahjongSliderTest() {
    AddFlat("slider_bk", 14, kHeight, kTrackColour, 1);
    AddFlat("slider_bar", 24, 12, 0xFFF0F0F0, 3);
    AddFlat("slider_fill", 8, kHeight, 0xFF30C030, 1);
    // param1 holds the address of the new value, not the value itself, so the number is read and
    // copied while the event is being handled.
    owner->onEvent = [this](EngineEvent* ev) {
      if (ev->eventId == kChanged) changes.push_back(*reinterpret_cast<const int32_t*>(ev->param1));
    };
  }
  CMahjongSlider* Slider(int32_t value, int32_t enabled = 1, bool withEvent = true) {
    auto* slider = MakeAtDepth<CMahjongSlider>(100);
    // This event lives on the stack and is gone when Slider() returns, so the pointer given to
    // Create is good for the length of that call only.
    const EngineEvent change{owner->GetId(), kChanged, 0, 0};
    slider->Create("slider_bk", "slider_bar", 1, withEvent ? &change : nullptr, value, enabled);
    slider->SetZ(100);
    slider->SetPosition(kX, (kTop + kBottom) / 2);
    slider->Draw();
    slider->Show();
    slider->Invalidate();
    Tick();
    return slider;
  }
  void Remove(CMahjongSlider* slider) {
    slider->Hide();
    slider->Invalidate();
    Tick();
  }
  // The division drops fractions: 40 gives 360 - 48 = 312, and 37 gives 360 - 44 = 316.
  static int ThumbY(int32_t value) { return kBottom - kHeight * value / 100; }
  // Starts on the thumb, since a press beside it would step the value instead, and leaves the
  // button down so that a test can go on moving.
  void Drag(CMahjongSlider* slider, int y) {
    Press(kX, ThumbY(slider->GetValue()));
    input->OnMouseMove(kX, y, 0);
    Tick();
  }

  std::vector<int32_t> changes;
};

TEST_F(MahjongSliderTest, DragsBelowAndAboveTheTrackStopAtItsEnds) {
  CMahjongSlider* slider = Slider(50);
  Drag(slider, kBottom + 80);
  EXPECT_EQ(slider->GetValue(), 0);
  EXPECT_DOUBLE_EQ(slider->GetThumb()->GetY(), kBottom);
  // The same drag goes on from below the track to above it in one move, so it adds one notice,
  // 100.
  input->OnMouseMove(kX, kTop - 50, 0);
  Tick();
  EXPECT_EQ(slider->GetValue(), 100);
  input->OnMouseMove(kX, kTop - 70, 0);  // still above: no change, no notice
  Tick();
  Release(kX, kTop - 70);
  EXPECT_EQ(changes, (std::vector<int32_t>{0, 100}));
}

TEST_F(MahjongSliderTest, ADragInsideTheTrackTakesThePointersHeight) {
  CMahjongSlider* slider = Slider(50);
  Drag(slider, kBottom - 30);  // 30 of 120 pixels up: 25
  EXPECT_EQ(slider->GetValue(), 25);
  EXPECT_DOUBLE_EQ(slider->GetValueFraction(), 0.25);
  EXPECT_EQ(changes, (std::vector<int32_t>{25}));
}

TEST_F(MahjongSliderTest, TrackPressesStepByTwentyTowardThePointerWithinTheRange) {
  struct Case {
    int32_t start;
    int y;
    int32_t expected;
  } cases[] = {
      {10, kBottom - 2, 0},  // below the thumb at 10: 0, never -10
      {90, kTop + 2, 100},   // above the thumb at 90
      {50, kBottom - 5, 30},
      {50, kTop + 5, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    changes.clear();
    CMahjongSlider* slider = Slider(c.start);
    // The presses must miss the 12 high thumb: at 10 it covers 342 to 354 and the press is at 358;
    // at 90 it covers 246 to 258 and the press is at 242.
    Press(kX, c.y);
    Release(kX, c.y);
    RunFor(600);
    EXPECT_EQ(slider->GetValue(), c.expected);
    EXPECT_EQ(changes, (std::vector<int32_t>{c.expected}));
    // The next slider takes the same place, so the old one must be out of the pointer's way.
    Remove(slider);
  }
}

TEST_F(MahjongSliderTest, SetValueTakesOnlyZeroToHundredAndNeverNotifies) {
  CMahjongSlider* slider = Slider(40);
  for (int32_t bad : {-1, 101}) {
    // A value out of range is ignored, not clamped: the thumb stays at 312.
    slider->SetValue(bad);
    EXPECT_EQ(slider->GetValue(), 40) << bad;
    EXPECT_DOUBLE_EQ(slider->GetThumb()->GetY(), ThumbY(40)) << bad;
  }
  slider->SetValue(0);
  EXPECT_EQ(slider->GetValue(), 0);
  slider->SetValue(100);
  EXPECT_EQ(slider->GetValue(), 100);
  EXPECT_DOUBLE_EQ(slider->GetValueFraction(), 1.0);
  EXPECT_TRUE(changes.empty());
}

TEST_F(MahjongSliderTest, TheFillRisesFromTheTracksBottomToTheValue) {
  CMahjongSlider* slider = Slider(0);
  struct Case {
    int32_t value;
    double height;
  } cases[] = {{0, 0}, {37, 44}, {38, 45}, {100, kHeight}};  // 44.4 and 45.6 pixels: whole pixels cut off
  for (const Case& c : cases) {
    slider->SetValue(c.value);
    EXPECT_DOUBLE_EQ(slider->GetFill()->GetHeight(), c.height) << c.value;
    EXPECT_DOUBLE_EQ(slider->GetFill()->GetBottom(), kBottom) << c.value;
  }
}

TEST_F(MahjongSliderTest, ADisabledSliderIgnoresThePointerAndIsDrawnDarker) {
  CMahjongSlider* enabled = Slider(50);
  const uint32_t normal = enabled->GetTrack()->GetPixelColour(7, 60);
  Remove(enabled);
  CMahjongSlider* slider = Slider(50, 0);
  EXPECT_NE(slider->GetTrack()->GetPixelColour(7, 60), normal);
  // Tries both ways of moving a slider, a drag from the thumb and then a press near the track's
  // top.
  Drag(slider, kBottom + 80);
  Release(kX, kBottom + 80);
  RunFor(600);
  Press(kX, kTop + 2);
  EXPECT_EQ(slider->GetValue(), 50);
  EXPECT_TRUE(changes.empty());
}

TEST_F(MahjongSliderTest, WithoutAChangeEventTheSliderStillMoves) {
  CMahjongSlider* slider = Slider(50, 1, false);
  Drag(slider, kBottom + 10);
  EXPECT_EQ(slider->GetValue(), 0);
  EXPECT_TRUE(owner->got.empty());
}

}  // namespace
}  // namespace panels_test
