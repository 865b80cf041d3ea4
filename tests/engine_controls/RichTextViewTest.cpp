// The view: coalesced redraws, the pixel cache on small scrolls (checked
// against a full render), scrolling bounds, wheel steps, password drawing
// and growing to the content.

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/controls/CScrollBar.h"
#include "engine/core/FrameView.h"
#include "engine/core/GameCore.h"
#include "engine/scene/CEngineSprite.h"
#include "tests/engine_controls/RichTextFixture.h"

namespace controls_test {
namespace {

class CountingBox : public CRichTextBox {
 public:
  void Redraw(bool reuse) override {
    ++redraws;
    CRichTextBox::Redraw(reuse);
  }
  int redraws = 0;
};

class RichTextViewTest : public RichTextFixture {
 protected:
  static std::vector<uint32_t> Pixels(const CRichTextBox* box) {
    const CEngineSprite* s = box->GetTextSurface();
    const uint32_t* p = s->GetPixels();
    return {p, p + static_cast<size_t>(s->GetCanvasWidth()) * s->GetCanvasHeight()};
  }
  static bool HasText(const std::vector<uint32_t>& pixels) {
    return std::adjacent_find(pixels.begin(), pixels.end(), std::not_equal_to<>()) != pixels.end();
  }
  // Twenty lines of 14-pixel text (line pitch 16) in a 200 x 100 view.
  CRichTextBox* Lines(int count = 20) {
    CRichTextBox* box = Box(200, 100);
    box->SetFontSize(14);
    for (int i = 0; i < count; ++i) box->AppendText(("line " + std::to_string(i) + " <c=255>red<>\n").c_str());
    Tick();
    return box;
  }
};

TEST_F(RichTextViewTest, TenAppendsInOneTickCostOneRedraw) {
  auto* box = Make<CountingBox>();
  box->Create(200, 100, 0, 0);
  const int before = box->redraws;
  for (int i = 0; i < 10; ++i) box->AppendText("hello\n");
  EXPECT_EQ(box->redraws, before);
  EXPECT_TRUE(box->IsRedrawPending());
  RunFor(50);
  EXPECT_EQ(box->redraws, before + 1);
  EXPECT_FALSE(box->IsRedrawPending());
}

// A chat line drawn at once by its owner leaves the redraw it asked for
// nothing to do; a line appended after it gets its own.
TEST_F(RichTextViewTest, ARedrawAtOnceLeavesTheRequestedOneUndone) {
  auto* box = Make<CountingBox>();
  box->Create(200, 100, 0, 0);
  box->AppendText("hello\n");
  box->Redraw(true);
  const int drawn = box->redraws;
  EXPECT_FALSE(box->IsRedrawPending());
  RunFor(50);
  EXPECT_EQ(box->redraws, drawn);
  box->AppendText("again\n");
  RunFor(50);
  EXPECT_EQ(box->redraws, drawn + 1);
}

TEST_F(RichTextViewTest, ScrollingByOneLineCopiesTheRunsThatStayedAndMatchesAFullRender) {
  CRichTextBox* box = Lines();
  box->ScrollToEnd();
  RunFor(60);
  const int top = box->GetScrollY();
  box->ScrollTo(top - 16);
  RunFor(60);
  EXPECT_GT(box->GetCopiedRuns(), 0);
  EXPECT_LT(box->GetRenderedRuns(), box->GetCopiedRuns());
  const auto reused = Pixels(box);
  box->Redraw(false);
  EXPECT_EQ(box->GetCopiedRuns(), 0);
  EXPECT_EQ(Pixels(box), reused);
}

// Runs after a removed or hidden one move up the text: their old pixels in
// the cache are not theirs any more.
TEST_F(RichTextViewTest, RemovingOrHidingARunRendersWhatMovedAndMatchesAFullRender) {
  // Four lines of "line i red\n": eleven runs each, 7 pixels wide, lines 16 apart.
  constexpr int32_t kInThirdLine = 2 * 11 + 3;  // the "e" of "line 2", at x 21, line top 32
  const std::vector<std::pair<const char*, std::function<void(CRichTextBox*)>>> changes{
      {"RemoveRun", [](CRichTextBox* box) { box->RemoveRun(kInThirdLine); }},
      {"HideRun", [](CRichTextBox* box) {
         box->HideRun(kInThirdLine);
         box->RelayoutAll();
       }},
  };
  for (const auto& [name, change] : changes) {
    CRichTextBox* box = Lines(4);
    RunFor(60);
    ASSERT_EQ(List(box)[kInThirdLine]->x, 21);
    change(box);
    box->RequestRedraw();
    RunFor(60);
    const auto reused = Pixels(box);
    box->Redraw(false);
    EXPECT_EQ(Pixels(box), reused) << name;
  }
  // What stayed in place before the removed run is still copied.
  CRichTextBox* box = Lines(4);
  RunFor(60);
  box->RemoveRun(kInThirdLine);
  box->RequestRedraw();
  RunFor(60);
  EXPECT_EQ(box->GetCopiedRuns(), 9);  // "lin" of the first three lines
}

// A redraw of an empty box draws nothing and must not count as the last
// picture: the next text would be copied from its blank pixels.
TEST_F(RichTextViewTest, TextAfterAnEmptyRedrawIsRenderedAndMatchesAFullRender) {
  CRichTextBox* box = Lines(4);
  RunFor(60);
  box->ClearText();
  box->Redraw(true);
  box->AppendText("fresh text\nand more");
  RunFor(60);
  EXPECT_EQ(box->GetCopiedRuns(), 0);
  const auto reused = Pixels(box);
  box->Redraw(false);
  EXPECT_EQ(Pixels(box), reused);
}

// A full box drops its first line for each new one and draws by copying
// what only moved up: after many appends it shows what a box given the same
// last lines at once shows.
TEST_F(RichTextViewTest, AFullBoxAfterAppendsDrawsLikeABoxGivenItsLinesAtOnce) {
  const auto line = [](int i) { return "line " + std::to_string(i) + " <c=255>red<> #bblue #wwhite\n"; };
  const auto fullBox = [this]() {
    CRichTextBox* box = Box(200, 100, RTB_FLAG_FOLLOW_END);
    box->SetFontSize(14);
    box->SetMaxLines(8);
    return box;
  };
  CRichTextBox* appended = fullBox();
  int copied = 0;
  for (int i = 0; i < 30; ++i) {
    appended->AppendText(line(i).c_str());
    RunFor(60);
    copied += appended->GetCopiedRuns();
  }
  EXPECT_GT(copied, 0);
  CRichTextBox* whole = fullBox();
  for (int i = 22; i < 30; ++i) whole->AppendText(line(i).c_str());
  RunFor(60);
  EXPECT_TRUE(HasText(Pixels(whole)));
  EXPECT_EQ(Pixels(appended), Pixels(whole));
}

// A redraw after one at the end starts its search for the first visible run
// where the last one stopped; back at the top it must start from the first run.
TEST_F(RichTextViewTest, BackAtTheTopAfterDrawingTheEndTheFirstLinesAreDrawn) {
  CRichTextBox* scrolled = Lines();
  scrolled->ScrollToEnd();
  RunFor(60);
  scrolled->ScrollTo(0);
  RunFor(60);
  CRichTextBox* fresh = Lines();
  RunFor(60);
  EXPECT_EQ(fresh->GetScrollY(), 0);
  EXPECT_TRUE(HasText(Pixels(fresh)));
  EXPECT_EQ(Pixels(scrolled), Pixels(fresh));
}

TEST_F(RichTextViewTest, ScrollingByPartOfALineRendersTheLinesCutByTheEdges) {
  CRichTextBox* box = Lines();
  box->ScrollTo(40);
  RunFor(60);
  for (int offset : {48, 37, 45}) {
    box->ScrollTo(offset);
    RunFor(60);
    const auto reused = Pixels(box);
    box->Redraw(false);
    EXPECT_EQ(Pixels(box), reused) << offset;
  }
}

TEST_F(RichTextViewTest, ABoxWithACaretNeverReusesPixels) {
  CRichTextBox* box = Box(200, 100, RTB_FLAG_CARET);
  for (int i = 0; i < 20; ++i) box->AppendText("some text\n");
  box->ScrollToEnd();
  RunFor(60);
  box->ScrollTo(box->GetScrollY() - 16);
  RunFor(60);
  EXPECT_EQ(box->GetCopiedRuns(), 0);
}

TEST_F(RichTextViewTest, ScrollOffsetsStayInsideTheContent) {
  CRichTextBox* box = Lines();
  // 20 lines: the last line's bottom is 19 * 16 + 14 = 318.
  ASSERT_EQ(box->GetContentHeight(), 318);
  box->ScrollTo(-50);
  EXPECT_EQ(box->GetScrollY(), 0);
  box->ScrollTo(5000);
  EXPECT_EQ(box->GetScrollY(), 218);
  box->ScrollTo(0);
  box->ScrollDown();
  EXPECT_EQ(box->GetScrollY(), 42);
  box->ScrollUp();
  EXPECT_EQ(box->GetScrollY(), 0);
  CRichTextBox* small = Lines(2);
  small->ScrollTo(30);
  EXPECT_EQ(small->GetScrollY(), 0);
  small->ScrollToEnd();
  EXPECT_EQ(small->GetScrollY(), 0);
}

TEST_F(RichTextViewTest, AfterDroppedLinesTheEndIsStillTheLastLine) {
  CRichTextBox* box = Lines();
  box->SetMaxLines(10);
  ASSERT_GT(box->GetTopOffset(), 0);
  box->ScrollToEnd();
  EXPECT_EQ(box->GetScrollY(), box->GetTopOffset() + box->GetContentHeight() - 100);
  box->ScrollTo(0);
  EXPECT_EQ(box->GetScrollY(), box->GetTopOffset());
}

TEST_F(RichTextViewTest, TheScrollBarAppearsWithContentHigherThanTheViewAndTakesItsWidth) {
  StripImage part(12, 12, {0xFF304050});
  for (uint32_t i = 0; i < 5; ++i) AddImage(owner->GetCoreText(CORE_TEXT_SCROLLBAR_FIRST + i), part);
  CRichTextBox* box = Box(200, 100, RTB_FLAG_SCROLL_BAR);
  ASSERT_NE(box->GetVerticalScrollBar(), nullptr);
  EXPECT_FALSE(box->GetVerticalScrollBar()->IsShown());
  for (int i = 0; i < 20; ++i) box->AppendText("line\n");
  RunFor(60);
  EXPECT_TRUE(box->GetVerticalScrollBar()->IsShown());
  EXPECT_EQ(box->GetViewWidth(), 188);
  box->ClearText();
  EXPECT_FALSE(box->GetVerticalScrollBar()->IsShown());
  EXPECT_EQ(box->GetViewWidth(), 200);
}

TEST_F(RichTextViewTest, ASingleLineBoxShowsAHorizontalBarBelowItsTextAndScrollsWithIt) {
  StripImage part(10, 10, {0xFF304050});
  for (uint32_t i = 0; i < 5; ++i) AddImage(owner->GetCoreText(CORE_TEXT_SCROLLBAR_FIRST + 5 + i), part);
  CRichTextBox* box = Box(100, 40, RTB_FLAG_SINGLE_LINE | RTB_FLAG_SCROLL_BAR);
  CScrollBar* bar = box->GetHorizontalScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(box->GetVerticalScrollBar(), nullptr);
  EXPECT_FALSE(bar->IsShown());
  box->AppendText(std::string(30, 'x').c_str());  // 30 x 6 = 180 pixels
  RunFor(60);
  EXPECT_TRUE(bar->IsShown());
  EXPECT_EQ(box->GetViewWidth(), 100);
  EXPECT_EQ(box->GetViewHeight(), 30);
  // The text moves up by half the bar; the bar sits under it, as wide as the box.
  EXPECT_EQ(box->GetTextSurface()->GetY(), 295);
  EXPECT_EQ(bar->GetY(), 315);
  EXPECT_EQ(bar->GetWidth(), 80);  // the track between two 10-pixel buttons
  EXPECT_EQ(bar->GetHeight(), 10);
  // The bar's position is the horizontal offset; its right button steps by a view width.
  ScrollState state{50, 100, 180};
  EngineEvent moved{box->GetId(), EVENT_SCROLL_CHANGED, reinterpret_cast<uintptr_t>(&state), 0};
  box->HandleEvent(&moved);
  EXPECT_EQ(box->GetScrollX(), 50);
  EngineEvent left{box->GetId(), EVENT_SCROLL_LINE_LEFT, 0, 0};
  box->HandleEvent(&left);
  EXPECT_EQ(box->GetScrollX(), 0);
  EngineEvent right{box->GetId(), EVENT_SCROLL_LINE_RIGHT, 0, 0};
  box->HandleEvent(&right);
  EXPECT_EQ(box->GetScrollX(), 80);  // at most content width - view width
  box->ClearText();
  EXPECT_FALSE(bar->IsShown());
  EXPECT_EQ(box->GetViewHeight(), 40);
  EXPECT_EQ(box->GetTextSurface()->GetY(), 300);
}

TEST_F(RichTextViewTest, TheBarsLineStepIsTheSizeOfTheFontDrawnLast) {
  StripImage part(12, 12, {0xFF304050});
  for (uint32_t i = 0; i < 5; ++i) AddImage(owner->GetCoreText(CORE_TEXT_SCROLLBAR_FIRST + i), part);
  CRichTextBox* box = Box(200, 100, RTB_FLAG_SCROLL_BAR);
  box->SetFontSize(14);
  for (int i = 0; i < 20; ++i) box->AppendText("line\n");
  RunFor(60);
  ASSERT_TRUE(box->GetVerticalScrollBar()->IsShown());
  EXPECT_EQ(box->GetVerticalScrollBar()->GetLineStep(), 14);
  box->SetFontSize(20);  // the format for what comes next; nothing drawn with it yet
  box->UpdateScrollBar();
  EXPECT_EQ(box->GetVerticalScrollBar()->GetLineStep(), 14);
}

TEST_F(RichTextViewTest, TextOffsetsAndScalingKeepTheBarsRoomCountedOnce) {
  StripImage part(12, 12, {0xFF304050});
  for (uint32_t i = 0; i < 5; ++i) AddImage(owner->GetCoreText(CORE_TEXT_SCROLLBAR_FIRST + i), part);
  CRichTextBox* box = Box(200, 100, RTB_FLAG_SCROLL_BAR);
  box->SetTextOffset(10, -5);
  EXPECT_EQ(box->GetTextSurface()->GetX(), 410);
  EXPECT_EQ(box->GetTextSurface()->GetY(), 295);
  EXPECT_EQ(box->GetViewWidth(), 200);
  for (int i = 0; i < 20; ++i) box->AppendText("line\n");
  RunFor(60);
  ASSERT_TRUE(box->GetVerticalScrollBar()->IsShown());
  EXPECT_EQ(box->GetViewWidth(), 188);
  box->SetTextOffset(0, 0);
  EXPECT_EQ(box->GetViewWidth(), 188);
  EXPECT_EQ(box->GetTextSurface()->GetX(), 394);  // left of the bar by half its width
  box->Scale(1.5, 0.5);
  EXPECT_EQ(box->GetWidth(), 300);
  EXPECT_EQ(box->GetViewWidth(), 288);
  EXPECT_EQ(box->GetViewHeight(), 50);
}

TEST_F(RichTextViewTest, DrawingOnTheBackgroundLastsUntilItIsRedrawn) {
  StripImage red(4, 3, {0xFFFF0000});
  FrameView view;
  view.SetPlacement(&red.placement);
  CRichTextBox* box = Box(200, 100);
  CEngineSprite* back = box->GetBackground();
  box->DrawOnBackground(&view, 10, 5, 8, 6);
  EXPECT_EQ(back->GetPixelColour(10, 5), 0x0000FFu);
  EXPECT_EQ(back->GetPixelColour(17, 10), 0x0000FFu);
  EXPECT_EQ(back->GetPixelColour(18, 10), 0xFFFFFFu);
  box->RedrawBackground();
  EXPECT_EQ(back->GetPixelColour(10, 5), 0xFFFFFFu);
}

class ExtraBox : public CRichTextBox {
 public:
  void CreateExtra() override { ++extras; }
  int extras = 0;
};

TEST_F(RichTextViewTest, TheExtraFlagCallsTheHookOnce) {
  auto* plain = Make<ExtraBox>();
  plain->Create(100, 40, 0, 0);
  EXPECT_EQ(plain->extras, 0);
  auto* extra = Make<ExtraBox>();
  extra->Create(100, 40, RTB_FLAG_EXTRA, 0);
  EXPECT_EQ(extra->extras, 1);
}

TEST_F(RichTextViewTest, ThePasswordModeDrawsStars) {
  CRichTextBox* secret = Box(200, 40, RTB_FLAG_PASSWORD);
  secret->AppendText("ab\xb0\xa1");
  CRichTextBox* stars = Box(200, 40);
  stars->AppendText("****");
  RunFor(60);
  EXPECT_EQ(Pixels(secret), Pixels(stars));
  EXPECT_NE(Pixels(secret), std::vector<uint32_t>(Pixels(secret).size(), Pixels(secret)[0]));
}

TEST_F(RichTextViewTest, AnAutoHeightBoxGrowsToItsLines) {
  CRichTextBox* box = Box(200, 20, RTB_FLAG_AUTO_HEIGHT);
  box->SetFontSize(14);
  box->AppendText("a\nb\nc");
  EXPECT_EQ(box->GetViewHeight(), 46);
}

// It grows only while the content stays lower than the screen (600) less
// the box's own height (100): 31 lines of pitch 16 are 494 high, 32 are 510.
TEST_F(RichTextViewTest, AnAutoHeightBoxStopsGrowingAtTheScreenLessItsHeight) {
  for (const auto& [lines, view] : std::vector<std::pair<int, int>>{{31, 494}, {32, 100}}) {
    CRichTextBox* box = Box(200, 100, RTB_FLAG_AUTO_HEIGHT);
    box->SetFontSize(14);
    std::string text;
    for (int i = 0; i < lines; ++i) text += i + 1 < lines ? "x\n" : "x";
    box->AppendText(text.c_str());
    EXPECT_EQ(box->GetViewHeight(), view) << lines;
  }
}

TEST_F(RichTextViewTest, AFollowingBoxShowsTheEnd) {
  CRichTextBox* box = Box(200, 100, RTB_FLAG_FOLLOW_END);
  box->SetFontSize(14);
  for (int i = 0; i < 20; ++i) box->AppendText("x\n");
  EXPECT_EQ(box->GetScrollY(), box->GetTopOffset() + box->GetContentHeight() - 100);
}

}  // namespace
}  // namespace controls_test
