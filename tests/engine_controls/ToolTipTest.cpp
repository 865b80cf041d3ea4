// The tool-tip: its size from the text, its place above the target clamped
// to the screen, and showing and hiding with the target's mouse enter and
// leave, fading in.

#include <initializer_list>
#include <vector>

#include "engine/controls/CToolTip.h"
#include "engine/scene/CEngineSprite.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace controls_test {
namespace {

class ToolTipTest : public ControlsFixture {
 protected:
  CEngineSprite* Target(double x, double y) {
    CEngineSprite* target = owner->CreateSprite(20, 20, 0x00FF00);
    target->SetPosition(x, y);
    target->Show();
    target->Invalidate();
    return target;
  }
  // The tip's pixels as shown, with its size.
  static std::vector<uint32_t> Shown(const CToolTip& tip) {
    const CEngineSprite* surface = tip.GetTextSurface();
    std::vector<uint32_t> words{uint32_t(surface->GetCanvasWidth()), uint32_t(surface->GetCanvasHeight())};
    for (int y = 0; y < surface->GetCanvasHeight(); ++y) {
      for (int x = 0; x < surface->GetCanvasWidth(); ++x) {
        words.push_back(uint32_t(surface->GetPixelAlpha(x, y)) << 24 | surface->GetPixelColour(x, y));
      }
    }
    return words;
  }
  // A tip whose texts are set, each drawn at once.
  std::vector<uint32_t> ShownWithTexts(std::initializer_list<const char*> texts) {
    auto* tip = Make<CToolTip>();
    for (const char* text : texts) tip->SetText(text, 200);
    return Shown(*tip);
  }
};

// Attached, a tip takes its size at once and its text on the engine's next
// turn, as a tip whose text is set draws it.
TEST_F(ToolTipTest, AnAttachedTipDrawsItsTextOnTheEnginesNextTurn) {
  const std::vector<uint32_t> drawn = ShownWithTexts({"a hint"});
  auto* tip = Make<CToolTip>();
  tip->AttachTo(Target(100, 200), "a hint", 200);
  EXPECT_EQ(tip->GetWidth(), drawn[0]);
  EXPECT_EQ(tip->GetHeight(), drawn[1]);
  EXPECT_NE(Shown(*tip), drawn);
  Tick();
  EXPECT_EQ(Shown(*tip), drawn);
}

// Shown before that turn, the tip draws its text first; a text set after
// the attach is the one drawn.
TEST_F(ToolTipTest, AnAttachedTextIsDrawnByAnEarlierShowingAndGivesWayToALaterText) {
  CEngineSprite* target = Target(100, 200);
  auto* shownEarly = Make<CToolTip>();
  shownEarly->AttachTo(target, "a hint", 200);
  EngineEvent show{shownEarly->GetId(), EVENT_SHOW_OBJECT, target->GetId(), 0};
  shownEarly->HandleEvent(&show);
  EXPECT_EQ(Shown(*shownEarly), ShownWithTexts({"a hint"}));
  auto* setAfter = Make<CToolTip>();
  setAfter->AttachTo(target, "a hint", 200);
  setAfter->SetText("another hint", 200);
  Tick();
  EXPECT_EQ(Shown(*setAfter), ShownWithTexts({"a hint", "another hint"}));
}

struct LayoutCase {
  int bytes;
  int32_t maxWidth;
  double width;
};

class ToolTipLayoutTest : public ToolTipTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ToolTipLayoutTest, TheWidthIsHalfTheFontSizeAByteUpToTheMaximumPlusMargins) {
  auto* tip = Make<CToolTip>();
  tip->SetText(std::string(GetParam().bytes, 'w').c_str(), GetParam().maxWidth);
  EXPECT_EQ(tip->GetWidth(), GetParam().width);
  EXPECT_EQ(tip->GetTextSurface()->GetCanvasWidth(), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(Texts, ToolTipLayoutTest,
                         ::testing::Values(LayoutCase{10, 200, 66}, LayoutCase{100, 150, 156},
                                           LayoutCase{1, 200, 12}, LayoutCase{34, 200, 206}));

TEST_F(ToolTipTest, AWrappedTextIsTallerThanOneLine) {
  auto* tip = Make<CToolTip>();
  tip->SetText("short", 200);
  const double oneLine = tip->GetHeight();
  tip->SetText(std::string(100, 'w').c_str(), 150);
  EXPECT_GT(tip->GetHeight(), 2 * (oneLine - 6));
  EXPECT_EQ(tip->GetTextSurface()->GetPixelColour(0, 0), 0xE7BFC8u);  // the border
  EXPECT_EQ(tip->GetTextSurface()->GetPixelColour(1, 1), 0xFFFFFFu);
}

struct PlaceCase {
  const char* name;
  double targetX, targetY;
  double left, top;  // of the tip
};

class ToolTipPlaceTest : public ToolTipTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ToolTipPlaceTest, TheTipSitsAboveTheTargetInsideTheScreen) {
  const PlaceCase& c = GetParam();
  auto* tip = Make<CToolTip>();
  tip->SetText("0123456789", 200);  // 66 wide
  const double height = tip->GetHeight();
  tip->PlaceNear(Target(c.targetX, c.targetY));
  EXPECT_EQ(tip->GetLeft(), c.left);
  EXPECT_EQ(tip->GetTop(), c.top < 0 ? c.targetY - 10 - height : c.top);
}

INSTANTIATE_TEST_SUITE_P(Places, ToolTipPlaceTest,
                         ::testing::Values(PlaceCase{"free", 100, 200, 100, -1},
                                           PlaceCase{"rightEdge", 790, 200, 800 - 66, -1},
                                           PlaceCase{"topEdge", 100, 10, 100, 0},
                                           PlaceCase{"leftEdge", -40, 200, 0, -1}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ToolTipTest, EnteringTheTargetFadesTheTipInAndLeavingHidesItAtOnce) {
  CEngineSprite* target = Target(100, 200);
  auto* tip = Make<CToolTip>();
  tip->AttachTo(target, "hint", 200);
  Tick();
  EXPECT_FALSE(tip->IsShown());
  MoveTo(100, 200);
  Tick();
  EXPECT_TRUE(tip->IsShown());
  EXPECT_LT(tip->GetAlpha(), 1.0);
  RunFor(80);
  MoveTo(300, 300);  // during the fade
  EXPECT_FALSE(tip->IsShown());
  MoveTo(100, 200);
  Tick();
  EXPECT_LE(tip->GetAlpha(), 0.2);  // the fade starts again from 0
  RunFor(200);
  EXPECT_DOUBLE_EQ(tip->GetAlpha(), 1.0);
  EXPECT_EQ(tip->GetLeft(), 100);
  tip->AttachTo(nullptr, "ignored", 200);
}

TEST_F(ToolTipTest, ShowTipCanHideAgainWhenTheFadeEnds) {
  auto* tip = Make<CToolTip>();
  tip->SetText("brief", 200);
  tip->ShowTip(0.1, true);
  RunFor(200);
  EXPECT_TRUE(tip->IsShown());
  RunFor(300);
  EXPECT_FALSE(tip->IsShown());
}

TEST_F(ToolTipTest, ATargetGoneBeforeItsEnterArrivesShowsNothing) {
  CEngineSprite* target = Target(100, 200);
  auto* tip = Make<CToolTip>();
  tip->AttachTo(target, "hint", 200);
  Tick();
  input->OnMouseMove(100, 200, 0);  // the enter is posted ...
  owner->DestroyObject(target, false);  // ... and the target released first
  Tick();
  Tick();
  EXPECT_FALSE(tip->IsShown());
}

}  // namespace
}  // namespace controls_test
