// The slider base: a drag or a press on the track puts the value at the
// pointer, clamped to 0-100; the label on the thumb while the pointer is over
// it or presses it; the tints of a hovered thumb and of a disabled slider.

#include <vector>

#include "engine/scene/CEngineSprite.h"
#include "table/boards/CSlider.h"
#include "tests/panels/SafeBoxFixture.h"

namespace panels_test {
namespace {

constexpr uint32_t kChanged = 80001152;
// A 120 x 14 track centred at (300, 200): left 240, right 360; the thumb 12 x 24.
constexpr int kY = 200, kLeft = 240, kRight = 360, kWidth = 120;
constexpr int kBottom = 260, kHeight = 120;  // the same track standing up, centred at (300, 200)

struct OpenSlider : table::CSlider {
  using CSlider::m_pLabel;
  using CSlider::m_pThumb;
  using CSlider::m_pTrack;
};

class SliderBaseTest : public SafeBoxFixture {
 protected:
  SliderBaseTest() {
    AddFlat("track_across", kWidth, 14, 0xFF808080, 1);
    AddFlat("track_up", 14, kHeight, 0xFF808080, 1);
    AddFlat("thumb", 12, 24, 0xFFF0F0F0, 1);
    owner->onEvent = [this](EngineEvent* ev) {
      if (ev->eventId == kChanged) changes.push_back(*reinterpret_cast<const int32_t*>(ev->param1));
    };
  }
  OpenSlider* Slider(int32_t value, int32_t vertical = 0, int32_t enabled = 1) {
    auto* slider = MakeAtDepth<OpenSlider>(100);
    const EngineEvent change{owner->GetId(), kChanged, 0, 0};
    slider->Create(vertical != 0 ? "track_up" : "track_across", "thumb", vertical, &change, value, enabled);
    slider->SetZ(100);
    slider->SetPosition(300, kY);
    slider->Draw();
    slider->Show();
    slider->Invalidate();
    Tick();
    return slider;
  }
  static int ThumbX(int32_t value) { return kLeft + kWidth * value / 100; }
  static uint32_t ThumbPixel(const OpenSlider* slider) { return slider->m_pThumb->GetPixelColour(6, 12); }

  std::vector<int32_t> changes;
};

TEST_F(SliderBaseTest, APressOnTheTrackOrADragPutsTheValueAtThePointer) {
  OpenSlider* slider = Slider(50);
  EXPECT_DOUBLE_EQ(slider->m_pThumb->GetX(), ThumbX(50));
  Press(kLeft + 30, kY);  // a quarter of the way: 25
  Release(kLeft + 30, kY);
  RunFor(600);
  EXPECT_EQ(slider->GetValue(), 25);
  EXPECT_DOUBLE_EQ(slider->m_pThumb->GetX(), ThumbX(25));
  // A drag of the thumb past the track's end stops at 100.
  Press(ThumbX(25), kY);
  input->OnMouseMove(kRight + 60, kY, 0);
  Tick();
  Release(kRight + 60, kY);
  EXPECT_EQ(slider->GetValue(), 100);
  EXPECT_EQ(changes, (std::vector<int32_t>{25, 100}));
}

TEST_F(SliderBaseTest, AStandingSliderGrowsUpward) {
  OpenSlider* slider = Slider(0, 1);
  EXPECT_DOUBLE_EQ(slider->m_pThumb->GetY(), kBottom);
  Press(300, kBottom - 90);
  EXPECT_EQ(slider->GetValue(), 75);
  EXPECT_DOUBLE_EQ(slider->m_pThumb->GetY(), kBottom - 90);
}

TEST_F(SliderBaseTest, TheThumbUnderThePointerIsTintedAndShowsTheValue) {
  OpenSlider* slider = Slider(40);
  const uint32_t plain = ThumbPixel(slider);
  MoveTo(ThumbX(40), kY);
  const uint32_t hovered = ThumbPixel(slider);
  EXPECT_NE(hovered, plain);
  // Toward red (the read colour holds red in its low byte, blue in bits 16-23): red does not
  // fall, blue does.
  EXPECT_GE(hovered & 0xFF, plain & 0xFF);
  EXPECT_LT(hovered >> 16 & 0xFF, plain >> 16 & 0xFF);
  EXPECT_TRUE(slider->m_pLabel->IsShown());
  MoveTo(ThumbX(40), kY + 60);
  EXPECT_EQ(ThumbPixel(slider), plain);
  EXPECT_FALSE(slider->m_pLabel->IsShown());
  EXPECT_TRUE(changes.empty());
}

TEST_F(SliderBaseTest, ADisabledSliderIsDarkerHidesItsLabelAndIgnoresThePointer) {
  const uint32_t plain = ThumbPixel(Slider(50));
  OpenSlider* slider = Slider(50, 0, 0);
  slider->SetPosition(300, kY + 100);
  slider->Draw();
  Tick();
  const int y = kY + 100;
  EXPECT_NE(ThumbPixel(slider), plain);
  EXPECT_LT(ThumbPixel(slider) & 0xFF, plain & 0xFF);
  MoveTo(ThumbX(50), y);
  Press(kLeft + 10, y);
  Release(kLeft + 10, y);
  EXPECT_FALSE(slider->m_pLabel->IsShown());
  EXPECT_EQ(slider->GetValue(), 50);
  EXPECT_TRUE(changes.empty());
}

TEST_F(SliderBaseTest, SetValueTakesOnlyZeroToHundredAndNeverNotifies) {
  OpenSlider* slider = Slider(40);
  for (int32_t bad : {-1, 101}) {
    slider->SetValue(bad);
    EXPECT_EQ(slider->GetValue(), 40) << bad;
    EXPECT_DOUBLE_EQ(slider->m_pThumb->GetX(), ThumbX(40)) << bad;
  }
  slider->SetValue(37);
  EXPECT_DOUBLE_EQ(slider->GetValueFraction(), 0.37);
  EXPECT_DOUBLE_EQ(slider->m_pThumb->GetX(), kLeft + kWidth * 0.37);
  // Both ends are values: a stored volume of 100 or 0 puts the thumb at the track's end.
  slider->SetValue(100);
  EXPECT_EQ(slider->GetValue(), 100);
  EXPECT_DOUBLE_EQ(slider->m_pThumb->GetX(), kRight);
  slider->SetValue(0);
  EXPECT_EQ(slider->GetValue(), 0);
  EXPECT_DOUBLE_EQ(slider->m_pThumb->GetX(), kLeft);
  EXPECT_TRUE(changes.empty());
}

}  // namespace
}  // namespace panels_test
