// The progress bar: the filled part and the thumb from the value, timed runs,
// and the slider's drag and press reports.

#include "engine/controls/CProgressBar.h"
#include "engine/controls/CScrollBar.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace controls_test {
namespace {

// Checks a 200-pixel bar whose value from 0 to 1 maps to x = 200 to 400, so that expected pixels
// and thumb places can be worked out by hand. Timed runs are followed by advancing the engine's
// time and watching the value and the done records that reach the owner. Slider tests feed in
// mouse input and collect two kinds of report: pixel positions while the thumb moves, and the
// value after a click on the thumb or a press on the bar.
constexpr uint32_t kDone = 75001;
constexpr uint32_t kBackColour = 0xFF202020, kBarColour = 0xFF00C000;

class ProgressBarTest : public ControlsFixture {
 protected:
  // A 200 x 10 bar centred at (300, 100): its left edge at x = 200.
  CProgressBar* Bar(double value) {
    auto* bar = Make<CProgressBar>();
    bar->Create(back.placement, fill.placement, value);
    bar->SetPosition(300, 100);
    bar->Show();
    // Drawing one frame here lets a test read the bar's pixels straight away.
    bar->Invalidate();
    Tick();
    return bar;
  }
  void Slider(CProgressBar* bar) {
    bar->SetThumbImage(thumb.placement, owner->GetId());
    bar->EnableDrag(true);
    bar->Invalidate();
    Tick();
    // In both reports param1 is the address of the data, so the handler copies the value out while
    // the event is being handled.
    owner->onEvent = [this](EngineEvent* ev) {
      if (ev->eventId == EVENT_SLIDER_MOVED) values.push_back(*reinterpret_cast<double*>(ev->param1));
      if (ev->eventId == EVENT_SCROLL_CHANGED) positions.push_back(*reinterpret_cast<ScrollState*>(ev->param1));
    };
  }
  StripImage back{200, 10, {kBackColour}};
  StripImage fill{200, 10, {kBarColour}};
  StripImage thumb{6, 14, {0xFFFFFFFF, 0xFFEEEEEE}};
  std::vector<double> values;
  std::vector<ScrollState> positions;
};

TEST_F(ProgressBarTest, TheValueFillsTheLeftPartAndPlacesTheThumb) {
  CProgressBar* bar = Bar(0.5);
  EXPECT_PRED2(Near, Shown(299, 100), kBarColour);
  EXPECT_PRED2(Near, Shown(300, 100), kBackColour);
  // The thumb comes after the pixel checks because it is centred on x = 300 and would cover the
  // edge of the filled part.
  bar->SetThumbImage(thumb.placement, owner->GetId());
  EXPECT_EQ(bar->GetThumb()->GetX(), 300);
  bar->SetValue(1.7);
  EXPECT_EQ(bar->GetValue(), 1.0);
  bar->SetValue(-0.2);
  EXPECT_EQ(bar->GetValue(), 0.0);
  bar->Invalidate();
  Tick();
  // At value 0 the 6-pixel thumb is centred on x = 200, so the background is read at 210, clear of
  // it.
  EXPECT_PRED2(Near, Shown(210, 100), kBackColour);
  EXPECT_EQ(bar->GetThumb()->GetX(), 200);
}

struct RunCase {
  double from, target, step;
  std::vector<double> values;
};

class ProgressRunTest : public ProgressBarTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(ProgressRunTest, ATimedRunStepsTowardTheTargetAndSendsItsDoneRecordOnce) {
  const RunCase& c = GetParam();
  CProgressBar* bar = Bar(c.from);
  const EngineEvent done{owner->GetId(), kDone, 0, 0};
  bar->StartTimedRun(c.target, c.step, 100, &done);
  std::vector<double> seen;
  // Each pass lasts 110 ms against a step of 100 ms, so it holds one step, and the drift of 10 ms
  // a pass stays below a whole step in these short runs. The limit of 20 ends the loop if no done
  // record comes.
  for (int i = 0; i < 20 && owner->got.empty(); ++i) {
    const double before = bar->GetValue();
    RunFor(110);
    if (bar->GetValue() != before) seen.push_back(bar->GetValue());
  }
  // The loop below indexes both lists, so unequal lengths must end the test first.
  ASSERT_EQ(seen.size(), c.values.size());
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.values[i], 1e-9);
  // More time after the end would reveal a second done record.
  RunFor(500);
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{kDone}));
}

// The last case starts at its target with a step of 0: the value never changes, yet the done
// record must still arrive.
INSTANTIATE_TEST_SUITE_P(Runs, ProgressRunTest,
                         ::testing::Values(RunCase{0.0, 1.0, 0.25, {0.25, 0.5, 0.75, 1.0}},
                                           RunCase{0.5, 0.125, -0.125, {0.375, 0.25, 0.125}},
                                           RunCase{0.3, 0.3, 0.0, {}}));

TEST_F(ProgressBarTest, ASecondRunReplacesTheFirstAndSetValueSilencesIt) {
  CProgressBar* bar = Bar(0.0);
  // The records differ only in param1, which tells whose run reported its end.
  const EngineEvent first{owner->GetId(), kDone, 1, 0};
  const EngineEvent second{owner->GetId(), kDone, 2, 0};
  bar->StartTimedRun(1.0, 0.5, 100, &first);
  RunFor(50);
  // This replaces the first run before its first step at 100 ms. The target equals the current
  // value, so the bar stays at 0 and only the second record arrives.
  bar->StartTimedRun(0.0, 0.5, 100, &second);
  RunFor(600);
  ASSERT_EQ(owner->got.size(), 1u);
  EXPECT_EQ(owner->got[0].param1, 2u);
  EXPECT_EQ(bar->GetValue(), 0.0);
  bar->StartTimedRun(1.0, 0.5, 100, &first);
  // Setting the value drops the pending record but not the run, which goes on from 0.1 to 0.6 and
  // then stops at its target of 1.0.
  bar->SetValue(0.1);
  RunFor(600);
  EXPECT_EQ(owner->got.size(), 1u);
  EXPECT_EQ(bar->GetValue(), 1.0);  // it kept stepping, silently
}

TEST_F(ProgressBarTest, AStepOfAReplacedRunChangesNothing) {
  CProgressBar* bar = Bar(0.0);
  bar->StartTimedRun(1.0, 0.25, 100, nullptr);
  RunFor(50);
  // The first run would step at 100 ms, while the new one steps at 50 + 300 = 350 ms. The value
  // must still be 0 at 200 ms and be 0.25 at 400 ms.
  bar->StartTimedRun(1.0, 0.25, 300, nullptr);
  RunFor(150);  // the first run's step falls due here
  EXPECT_EQ(bar->GetValue(), 0.0);
  RunFor(200);
  EXPECT_EQ(bar->GetValue(), 0.25);
}

TEST_F(ProgressBarTest, DraggingTheThumbReportsPixelsAndReleasingReportsTheValue) {
  CProgressBar* bar = Bar(0.25);
  Slider(bar);
  Press(250, 100);  // on the thumb at x = 250
  EXPECT_TRUE(bar->GetValue() == 0.25);
  // Moving to x = 290 puts the thumb 90 pixels from the left edge, so the report says 90 of 200
  // and the value becomes 0.45.
  input->OnMouseMove(290, 100, 0);
  Tick();
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0].position, 90);
  EXPECT_EQ(positions[0].total, 200);
  EXPECT_DOUBLE_EQ(bar->GetValue(), 0.45);
  bar->SetValue(0.9);  // ignored while dragging
  EXPECT_DOUBLE_EQ(bar->GetValue(), 0.45);
  // Positions are held to the bar: x = 600 would be 400 pixels along, but 200 is reported.
  input->OnMouseMove(600, 100, 0);  // beyond the right end
  Tick();
  EXPECT_EQ(positions.back().position, 200);
  EXPECT_EQ(bar->GetValue(), 1.0);
  Release(600, 100);
  EXPECT_TRUE(values.empty());  // released off the thumb: no click
  EXPECT_TRUE(bar->IsDragging());
}

TEST_F(ProgressBarTest, ReleasingOnTheThumbAndPressingTheBarReportTheValue) {
  CProgressBar* bar = Bar(0.25);
  Slider(bar);
  ClickAt(250, 100);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0], 0.25);
  EXPECT_FALSE(bar->IsDragging());
  // A press on the bar itself reports at once, before the release: (350 - 200) / 200 = 0.75.
  Press(350, 100);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_DOUBLE_EQ(values[1], 0.75);
  Release(350, 100);
  bar->EnableDrag(false);
  // With dragging disabled this press, which would otherwise mean 0.1, neither reports nor changes
  // the value.
  Press(220, 100);
  EXPECT_EQ(values.size(), 2u);
  EXPECT_DOUBLE_EQ(bar->GetValue(), 0.75);
}

TEST_F(ProgressBarTest, ALabelSizeAppliesToOneTextOnly) {
  CProgressBar* bar = Bar(0.5);
  CEngineSprite* label = bar->GetLabel();
  ASSERT_NE(label, nullptr);
  TextStyle style;
  // Two thirds of a height of 10, rounded down, is 6. The size of 20 serves only the text it came
  // with, so the label's own format still reads 6 afterwards.
  EXPECT_EQ(label->GetTextFormat(&style)->size, 6);  // two thirds of the bar's height
  bar->SetLabel("50%", 0xFFFFFF, 20);
  EXPECT_EQ(label->GetTextFormat(&style)->size, 6);
  EXPECT_EQ(bar->GetLabel(), label);
}

}  // namespace
}  // namespace controls_test
