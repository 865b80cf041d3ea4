// The info box (buttons, countdown, fade-out and release) and the actor's
// system boards built on it and on plain sprites.

#include "engine/controls/CInfoBox.h"
#include "engine/core/ObjectGeometry.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace controls_test {
namespace {

// Runs info boxes and system boards on the fixture's engine by advancing time in fixed spans, then
// checks their state, the pixels on screen and the records posted to the owner. Some tests create
// a box directly; those that go through ShowMessageBox or ShowSystemDetails depend on the
// installed factory and find the box by a hit test on the screen. Closing takes time: a button or
// the end of the countdown starts a fade, and the release follows it. Tests that outlive the box
// therefore save its id first and look that up afterwards instead of using the pointer.
constexpr uint32_t kOk = 74001, kCancel = 74002;

class InfoBoxTest : public ControlsFixture {
 protected:
  // The owner's Show calls build their box through this factory and show nothing without it. The
  // destructor takes it out again so that it does not outlast the test.
  InfoBoxTest() { CInfoBox::Install(); }
  ~InfoBoxTest() override { SetInfoBoxFactory(nullptr); }
  // The box whose message surface lies under the screen point.
  CInfoBox* BoxAt(int x, int y) {
    // The hit object is a child of the box, so the box is its parent. A miss, or a hit on
    // something whose parent is no info box, gives null, so callers assert the result before using
    // it.
    CEngineObject* hit = objects->HitTest(x, y);
    return hit != nullptr ? dynamic_cast<CInfoBox*>(hit->GetParent()) : nullptr;
  }
  const EngineEvent ok{0, kOk, 0, 0};
  const EngineEvent cancel{0, kCancel, 0, 0};
  // Only the event id is taken from the constant; the target becomes the owner's id, which is why
  // the constants can leave it at 0.
  EngineEvent To(const EngineEvent& e) { return {owner->GetId(), e.eventId, 0, 0}; }
};

struct CountdownCase {
  int32_t seconds;
  bool withCancel;
  std::vector<int32_t> shown;  // second by second
  std::vector<uint32_t> posted;
};

class CountdownTest : public InfoBoxTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownTest, TheCountdownShowsEachSecondAndEndsAsCancel) {
  const CountdownCase& c = GetParam();
  auto* box = Make<CInfoBox>();
  const EngineEvent okRecord = To(ok), cancelRecord = To(cancel);
  // A null cancel record means that the countdown's end has nothing to post: the first case
  // expects no record at all, although it has an OK record.
  box->Create(10, 10, &okRecord, c.withCancel ? &cancelRecord : nullptr, c.seconds);
  const uint32_t id = box->GetId();
  // The box is looked up again each second: it is released once it closes.
  const auto counting = [&] { return objects->FindObject(id) != nullptr && !box->IsClosing(); };
  // The first sample is taken at once and the others at 1.5 s, 2.5 s and so on. From 3 seconds
  // this reads 3, 2, 1, 0, and at 4.5 s the box is already closing, so 0 is shown for a full
  // second before the end. The limit of 10 samples stops the loop if the box never closes.
  std::vector<int32_t> shown{box->GetSeconds()};
  RunFor(500);  // sampled half-way between ticks
  while (counting() && shown.size() < 10) {
    RunFor(1000);
    if (counting()) shown.push_back(box->GetSeconds());
  }
  EXPECT_EQ(shown, c.shown);
  RunFor(600);  // the fade-out, then the release
  EXPECT_EQ(owner->Ids(), c.posted);
  EXPECT_EQ(objects->FindObject(id), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Seconds, CountdownTest,
                         ::testing::Values(CountdownCase{3, false, {3, 2, 1, 0}, {}},
                                           CountdownCase{1, true, {1, 0}, {kCancel}},
                                           CountdownCase{2, true, {2, 1, 0}, {kCancel}}));

TEST_F(InfoBoxTest, ACountdownBeyondNinetyNineStartsAtNinetyNine) {
  auto* box = Make<CInfoBox>();
  // 250 is cut to 99 at creation, and the one tick within the next 1.5 s brings it to 98.
  box->Create(10, 10, nullptr, nullptr, 250);
  EXPECT_EQ(box->GetSeconds(), 99);
  RunFor(1500);
  EXPECT_EQ(box->GetSeconds(), 98);
}

TEST_F(InfoBoxTest, NoCountdownWithoutSeconds) {
  auto* box = Make<CInfoBox>();
  // Zero seconds creates no countdown surface and null records create no buttons, so nothing here
  // can close the box and it must still exist after two seconds.
  box->Create(10, 10, nullptr, nullptr, 0);
  EXPECT_EQ(box->GetCountdownSurface(), nullptr);
  EXPECT_EQ(box->GetOkButton(), nullptr);
  RunFor(2000);
  EXPECT_NE(objects->FindObject(box->GetId()), nullptr);
}

TEST_F(InfoBoxTest, TheMessageBoxIsCentredItsOkPostsOnlyOkAndItIsReleased) {
  const EngineEvent okRecord = To(ok), cancelRecord = To(cancel);
  owner->ShowMessageBox("hello", &okRecord, &cancelRecord, 5);
  RunFor(400);  // faded in
  CInfoBox* box = BoxAt(400, 300);
  ASSERT_NE(box, nullptr);
  // The probe has the font and margins expected of the message surface, so the expected height
  // follows from real text measurement and holds with whatever font the machine supplies.
  CEngineSprite* probe = owner->CreateSprite(200, 10, 0);
  probe->SetFont(15, 400, "宋体");
  probe->SetTextMargins(10, 10);
  EXPECT_EQ(box->GetWidth(), 200);
  EXPECT_EQ(box->GetHeight(), 70 + probe->MeasureTextHeight("hello", 200));
  EXPECT_DOUBLE_EQ(box->GetAlpha(), 1.0);
  // The cast makes the halving a whole-number one: a height of 95 gives 300 + 47 - 20 = 327. With
  // both buttons present, OK lies at x = 350 and Cancel at x = 450 on this row.
  const double y1 = 300 + static_cast<int32_t>(box->GetHeight()) / 2 - 20;
  EXPECT_EQ(box->GetOkButton()->GetX(), 400 - 40 - 10);
  EXPECT_EQ(box->GetOkButton()->GetY(), y1);
  EXPECT_EQ(box->GetCancelButton()->GetX(), 400 + 40 + 10);
  EXPECT_EQ(box->GetCountdownSurface()->GetY(), y1 - 15 - 10);  // just above OK
  EXPECT_TRUE(NearBy(Shown(400, 300 - 20), 0xFF008000u, 3));  // the green message background

  const uint32_t id = box->GetId();
  // A real click at OK's centre also covers hit testing, where other tests call OnClick directly.
  ClickAt(350, static_cast<int>(y1));
  RunFor(1500);  // a tick due during the fade changes nothing
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{kOk}));
  EXPECT_EQ(objects->FindObject(id), nullptr);
}

TEST_F(InfoBoxTest, PressingOkWhileFadingInStillReleasesTheBox) {
  const EngineEvent okRecord = To(ok);
  owner->ShowMessageBox("hi", &okRecord, nullptr, 0);
  // A single tick leaves the box early in its fade-in, so the press has to turn a running fade
  // around; the box must still be gone 600 ms later.
  Tick();
  CInfoBox* box = BoxAt(400, 300);
  ASSERT_NE(box, nullptr);
  const uint32_t id = box->GetId();
  box->GetOkButton()->OnClick();
  RunFor(600);
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{kOk}));
  EXPECT_EQ(objects->FindObject(id), nullptr);
}

TEST_F(InfoBoxTest, AClosingBoxPostsNoSecondRecord) {
  auto* box = Make<CInfoBox>();
  const EngineEvent okRecord = To(ok), cancelRecord = To(cancel);
  box->Create(10, 10, &okRecord, &cancelRecord, 0);
  box->GetOkButton()->OnClick();
  // No time passes between the two clicks, so the box still exists and its pointer is valid. It is
  // already closing, and the second click must be ignored.
  box->GetCancelButton()->OnClick();
  RunFor(600);
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{kOk}));
}

TEST_F(InfoBoxTest, ALongMessageWidensInStepsOfFiftyAndKeepsEmptyLines) {
  // The text has 20 lines: "a", an empty one and 18 times "b". The height is therefore 19 text
  // lines plus one empty line, measured separately because their heights may differ.
  std::string text = "a\n";  // then an empty line and 18 more
  for (int i = 0; i < 18; ++i) text += "\nb";
  owner->ShowMessageBox(text.c_str(), nullptr, nullptr, 0);
  Tick();
  CInfoBox* box = BoxAt(400, 300);
  ASSERT_NE(box, nullptr);
  CEngineSprite* probe = owner->CreateSprite(200, 10, 0);
  probe->SetFont(15, 400, "宋体");
  probe->SetTextMargins(10, 10);
  const int32_t line = probe->MeasureTextHeight("a", 200);
  const int32_t empty = probe->MeasureTextHeight("", 200);
  const int32_t height = 70 + 19 * line + empty;
  EXPECT_EQ(box->GetHeight(), height);
  // Widths grow from 200 in steps of 50 until they reach 0.8 of the height or 500. For a height of
  // 370 the limit is 296, so the width goes 200, 250, 300.
  int32_t width = 200;
  while (width < 500 && width < 0.8 * height) width += 50;
  EXPECT_EQ(box->GetWidth(), width);
  // Makes sure that the text is tall enough for at least one widening step; otherwise the test
  // would pass without checking any.
  EXPECT_GT(width, 200);
}

TEST_F(InfoBoxTest, DraggingTheMessageMovesTheWholeBox) {
  const EngineEvent okRecord = To(ok);
  owner->ShowMessageBox("drag", &okRecord, nullptr, 9);
  RunFor(400);
  CInfoBox* box = BoxAt(400, 300);
  ASSERT_NE(box, nullptr);
  // The children's places depend on the measured height, so they are recorded before the drag and
  // compared by offset.
  const double okX = box->GetOkButton()->GetX();
  const double countdownX = box->GetCountdownSurface()->GetX();
  const double okY = box->GetOkButton()->GetY();
  const double countdownY = box->GetCountdownSurface()->GetY();
  // The pointer goes from (400, 290) to (430, 270), which is 30 right and 20 up. The box and its
  // children must move by exactly that, wherever on the message the press fell.
  Press(400, 290);
  input->OnMouseMove(430, 270, 0);
  Tick();
  Release(430, 270);
  EXPECT_EQ(box->GetX(), 430);
  EXPECT_EQ(box->GetY(), 280);
  EXPECT_EQ(box->GetOkButton()->GetX(), okX + 30);
  EXPECT_EQ(box->GetOkButton()->GetY(), okY - 20);
  EXPECT_EQ(box->GetCountdownSurface()->GetX(), countdownX + 30);
  EXPECT_EQ(box->GetCountdownSurface()->GetY(), countdownY - 20);
}

struct PlacementCase {
  bool withOk, withCancel;
  double okX, cancelX;  // 0: no such button
  double countdownX;
  bool countdownOnButtonRow;  // else just above OK
};

class MessageBoxPlacementTest : public InfoBoxTest, public ::testing::WithParamInterface<PlacementCase> {};

// Centres in a 200-pixel wide box centred at (400, 300); y1 is the button row.
TEST_P(MessageBoxPlacementTest, ButtonsAndCountdownSitWhereTheirCombinationPutsThem) {
  const PlacementCase& c = GetParam();
  const EngineEvent okRecord = To(ok), cancelRecord = To(cancel);
  owner->ShowMessageBox("hello", c.withOk ? &okRecord : nullptr, c.withCancel ? &cancelRecord : nullptr, 5);
  RunFor(400);
  // A lone Cancel button sits at (400, 300) and would take the hit there. The box spans x 300 to
  // 500, so 310 is still inside it.
  CInfoBox* box = BoxAt(310, 300);  // on the message, clear of the buttons
  ASSERT_NE(box, nullptr);
  EXPECT_NEAR(box->GetZ(), 100000.0, 1.0);  // the message surface lies just above the box's depth
  // The x positions in the cases hold only for a width of 200, so another width ends the test
  // here.
  ASSERT_EQ(box->GetWidth(), 200);
  const double y1 = 300 + static_cast<int32_t>(box->GetHeight()) / 2 - 20;
  if (c.withOk) {
    EXPECT_EQ(box->GetOkButton()->GetX(), c.okX);
    EXPECT_EQ(box->GetOkButton()->GetY(), y1);
  }
  if (c.withCancel) {
    EXPECT_EQ(box->GetCancelButton()->GetX(), c.cancelX);
    EXPECT_EQ(box->GetCancelButton()->GetY(), c.withOk ? y1 : 300);  // alone it stays at the centre
  }
  EXPECT_EQ(box->GetCountdownSurface()->GetX(), c.countdownX);
  EXPECT_EQ(box->GetCountdownSurface()->GetY(), c.countdownOnButtonRow ? y1 : y1 - 15 - 10);
}

// With OK present the countdown is at x = 490, otherwise at 410. Only the pair of buttons lifts it
// above the button row; a lone Cancel stays at the box's centre while the countdown keeps to the
// row.
INSTANTIATE_TEST_SUITE_P(Buttons, MessageBoxPlacementTest,
                         ::testing::Values(PlacementCase{true, false, 400, 0, 500 - 10, true},
                                           PlacementCase{true, true, 400 - 40 - 10, 400 + 40 + 10, 500 - 10, false},
                                           PlacementCase{false, true, 0, 400, 400 + 20 / 2, true},
                                           PlacementCase{false, false, 0, 0, 400 + 20 / 2, true}));

TEST_F(InfoBoxTest, TheSystemBoardCanBeDragged) {
  owner->ShowSystemBoard("board", 0);
  RunFor(400);
  CEngineObject* board = owner->FindSystemBoard();
  ASSERT_NE(board, nullptr);
  // The press is at the board's centre, so the board's new position equals the release point.
  Press(400, 300);
  input->OnMouseMove(420, 330, 0);
  Tick();
  Release(420, 330);
  EXPECT_EQ(board->GetX(), 420);
  EXPECT_EQ(board->GetY(), 330);
}

TEST_F(InfoBoxTest, WithoutTheControlInstalledNoBoxIsShown) {
  SetInfoBoxFactory(nullptr);
  // Counting objects shows that neither call leaves even a hidden or half-built box behind.
  const size_t before = objects->GetObjectCount();
  owner->ShowMessageBox("nothing", nullptr, nullptr, 3);
  owner->ShowSystemDetails();
  EXPECT_EQ(objects->GetObjectCount(), before);
}

TEST_F(InfoBoxTest, TheSystemDetailsBoxIsA300By200BoardWithoutButtons) {
  owner->ShowSystemDetails();
  RunFor(400);
  CInfoBox* box = BoxAt(400, 300);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetWidth(), 300);
  EXPECT_EQ(box->GetHeight(), 200);
  EXPECT_EQ(box->GetOkButton(), nullptr);
  // The box spans (250, 200) to (550, 400), so this point is 10 pixels in from its bottom left
  // corner and shows that the background reaches that far.
  EXPECT_TRUE(NearBy(Shown(260, 390), 0xFF008000u, 3));
}

struct BoardCase {
  int bytes;
  double width;
};

class SystemBoardTest : public InfoBoxTest, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(SystemBoardTest, TheBoardIsHalfTheFontSizeABytePlusItsMarginsUpToHalfTheScreen) {
  owner->ShowSystemBoard(std::string(GetParam().bytes, 'x').c_str(), 0);
  CEngineObject* board = owner->FindSystemBoard();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->GetWidth(), GetParam().width);
  EXPECT_EQ(board->GetX(), 400);
}

// Each byte takes 7.5 pixels and the margins add 20: 20 bytes give 150 + 20 = 170, and 2 give 15 +
// 20 = 35. For 200 bytes the text would need 1500; it is cut to 400 before the margins are added,
// which gives 420.
INSTANTIATE_TEST_SUITE_P(Widths, SystemBoardTest,
                         ::testing::Values(BoardCase{20, 170}, BoardCase{200, 420}, BoardCase{2, 35}));

TEST_F(InfoBoxTest, TheSystemBoardHidesAfterItsSecondsOrWhenClosed) {
  owner->ShowSystemBoard("notice", 3);
  CEngineObject* board = owner->FindSystemBoard();
  // The board is still shown at 2.9 s and hidden at 3.1 s. It is hidden, not released, so the
  // pointer stays usable.
  RunFor(2900);
  EXPECT_TRUE(board->IsShown());
  RunFor(200);
  EXPECT_FALSE(board->IsShown());
  // Zero seconds sets no time limit, so the same board is still up after four seconds, until it is
  // closed.
  owner->ShowSystemBoard(nullptr, 0);
  RunFor(4000);
  EXPECT_TRUE(board->IsShown());
  EXPECT_EQ(owner->FindSystemBoard(), board);
  owner->CloseSystemBoard();
  EXPECT_FALSE(board->IsShown());
}

TEST_F(InfoBoxTest, TheStatsOverlayKeepsOneRefreshTask) {
  owner->ShowStatsOverlay(true);
  // The second call must not add another task, or hiding the overlay could leave one running.
  owner->ShowStatsOverlay(true);
  Tick();
  EXPECT_EQ(objects->GetTaskCount(), 1u);
  RunFor(1100);
  auto* overlay = dynamic_cast<CEngineSprite*>(owner->FindObjectByName("object_systemnote"));
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->IsShown());
  // GetPixelColour has red in its low byte, so 0x0000FF is red. Counting pixels avoids depending
  // on the exact figures or their places.
  uint32_t red = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) red += overlay->GetPixelColour(x, y) == 0x0000FF ? 1 : 0;
  EXPECT_GT(red, 0u);  // the figures are drawn
  owner->ShowStatsOverlay(false);
  Tick();
  EXPECT_EQ(objects->GetTaskCount(), 0u);
  EXPECT_FALSE(overlay->IsShown());
}

TEST_F(InfoBoxTest, AShadowIsTheOutlineBlurredByOnePixel) {
  StripImage square(10, 10, {0xFFFFFFFF});
  CEngineImage* image = owner->CreateImage(&square.placement);
  image->SetPosition(100, 100);
  image->Show();
  CEngineSprite* shadow = owner->CreateShadow(image);
  ASSERT_NE(shadow, nullptr);
  // The blur reaches one pixel beyond the outline on each side, so a 10 x 10 image needs a 12 x 12
  // canvas.
  EXPECT_EQ(shadow->GetCanvasWidth(), 12);
  EXPECT_EQ(shadow->GetCanvasHeight(), 12);
  EXPECT_EQ(shadow->GetX(), 102);
  EXPECT_EQ(shadow->GetY(), 102);
  EXPECT_LT(shadow->GetZ(), image->GetZ());
  EXPECT_TRUE(shadow->IsShown());
  EXPECT_EQ(shadow->GetPixelAlpha(5, 5), 255);
  EXPECT_EQ(shadow->GetPixelAlpha(2, 2), 255);
  // Alpha is the mean over the neighbours inside the canvas, rounded down: 255 * 4 / 9 = 113. At
  // the corner only 4 samples exist, giving 255 / 4 = 63, and at an edge 6, giving 255 * 3 / 6 =
  // 127.
  EXPECT_EQ(shadow->GetPixelAlpha(1, 1), 113);  // 4 of 9 samples
  EXPECT_EQ(shadow->GetPixelAlpha(0, 0), 63);   // 1 of 4
  EXPECT_EQ(shadow->GetPixelAlpha(0, 5), 127);  // 3 of 6
  EXPECT_EQ(shadow->GetPixelColour(5, 5), 0u);
  // The shadow follows its image and keeps its offset of 2: the image goes to 105 and the shadow
  // to 107.
  image->Move(5, 0);
  EXPECT_EQ(shadow->GetX(), 107);
}

TEST_F(InfoBoxTest, AnObjectWithoutAGraphicGetsNoShadow) {
  CEngineObject* plain = owner->CreateObject();
  const size_t before = objects->GetObjectCount();
  EXPECT_EQ(owner->CreateShadow(plain), nullptr);
  EXPECT_EQ(owner->CreateShadow(nullptr), nullptr);
  EXPECT_EQ(objects->GetObjectCount(), before);
}

}  // namespace
}  // namespace controls_test
