// The image button driven by real input: looks, the click event, latching,
// click on press, the Enter key, sounds, cursors, and a button released from
// inside its own click handler.

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/Cursor.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace controls_test {
namespace {

// A button is made over a strip of four flat colours, one per look, so a single screen pixel tells
// which look is drawn. Mouse and keys enter through the fixture's input helpers, the button
// answers with a frame change, a sound or a click event, and the tests read these from the screen,
// music->played and owner->got. Both lists grow through a test, so a count covers everything since
// the start or the last clear. A look must be drawn by a Tick before Shown can see it, while
// GetFrame tells the state at once.
constexpr uint32_t kButtonClick = 70001;
// BGRA words of the four looks.
constexpr uint32_t kNormal = 0xFF102030, kHover = 0xFF405060, kPressed = 0xFF708090, kDisabled = 0xFFA0B0C0;

class ImageButtonTest : public ControlsFixture {
 protected:
  ImageButtonTest() : skin(40, 20, {kNormal, kHover, kPressed, kDisabled}) {}
  // A button at (100, 100), 40 x 20, clicking to the owner.
  CImageButton* Button(uint32_t flags = 0) {
    // The click event is a local that is gone when this returns, yet clicks sent later still carry
    // its values, so the button cannot depend on the pointer given to Create. The skin is a member
    // and lives as long as the test.
    auto* b = Make<CImageButton>();
    const EngineEvent click{owner->GetId(), kButtonClick, 5, 6};
    b->Create(&skin.placement, &click, flags, 0);
    b->SetSound(BUTTON_SOUND_ENTER, "SndTouchButton");
    b->SetSound(BUTTON_SOUND_PRESS, "SndHitButton");
    b->SetPosition(100, 100);
    b->Show();
    b->Invalidate();
    Tick();
    return b;
  }
  StripImage skin;
};

TEST_F(ImageButtonTest, HoverPressAndReleaseShowTheLooksAndSendTheClickOnce) {
  CImageButton* b = Button();
  EXPECT_EQ(Shown(100, 100), kNormal);
  MoveTo(100, 100);
  EXPECT_EQ(b->GetFrame(), BUTTON_FRAME_HOVER);
  EXPECT_EQ(Shown(100, 100), kHover);
  Press(100, 100);
  EXPECT_EQ(Shown(100, 100), kPressed);
  // The press changes the look only; the click waits for the release.
  EXPECT_TRUE(owner->got.empty());
  Release(100, 100);
  EXPECT_EQ(b->GetFrame(), BUTTON_FRAME_HOVER);
  ASSERT_EQ(owner->got.size(), 1u);
  EXPECT_EQ(owner->got[0], (EngineEvent{owner->GetId(), kButtonClick, 5, 6}));
  EXPECT_EQ(music->played, (std::vector<std::string>{"SndTouchButton", "SndHitButton"}));
  MoveTo(300, 300);
  EXPECT_EQ(Shown(100, 100), kNormal);
}

TEST_F(ImageButtonTest, ReleasingElsewhereSendsNothingAndTheLeaveRestoresTheNormalLook) {
  CImageButton* b = Button();
  Press(100, 100);
  // The button is still held down, so moving off it keeps the pressed look until the release.
  input->OnMouseMove(300, 300, 0);
  Tick();
  EXPECT_EQ(b->GetFrame(), BUTTON_FRAME_PRESSED);
  Release(300, 300);
  EXPECT_TRUE(owner->got.empty());
  EXPECT_EQ(b->GetFrame(), BUTTON_FRAME_NORMAL);
}

// A click its body hands on counts only where the pointer is on the body.
TEST_F(ImageButtonTest, AClickHandedOnFromOffTheBodySendsNothing) {
  CImageButton* b = Button();
  // The same click is tried twice, and only the pointer position differs.
  EXPECT_FALSE(HandedClickSends(b, 300, 300, kButtonClick));
  EXPECT_TRUE(HandedClickSends(b, 100, 100, kButtonClick));
}

TEST_F(ImageButtonTest, ClickOnPressSendsOnThePressAndTheReleaseOnlyShowsHover) {
  CImageButton* b = Button(IMAGE_BUTTON_CLICK_ON_PRESS);
  Press(100, 100);
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{kButtonClick}));
  // The click went out on the press, so the release must not add a second one.
  Release(100, 100);
  EXPECT_EQ(owner->got.size(), 1u);
  EXPECT_EQ(b->GetFrame(), BUTTON_FRAME_HOVER);
}

TEST_F(ImageButtonTest, ALatchedButtonKeepsItsPressedLookOnHoverAndAHandlerMayLatchItAgain) {
  CImageButton* b = Button();
  b->SetLatched(true);
  MoveTo(100, 100);
  EXPECT_EQ(b->GetFrame(), BUTTON_FRAME_PRESSED);
  // The handler runs in the middle of the click, and what it latches must not be undone when the
  // click finishes.
  owner->onEvent = [b](EngineEvent*) { b->SetLatched(true); };
  ClickAt(100, 100);
  EXPECT_EQ(owner->got.size(), 1u);
  EXPECT_EQ(b->GetFrame(), BUTTON_FRAME_PRESSED);
  owner->onEvent = nullptr;
  // Unlatching picks the look from where the pointer is: hover here, normal when it is elsewhere.
  b->SetLatched(false);  // the pointer rests on it
  EXPECT_EQ(b->GetFrame(), BUTTON_FRAME_HOVER);
}

TEST_F(ImageButtonTest, LeavingPlaysTheLeaveSoundUnlessTheButtonIsLatched) {
  CImageButton* b = Button();
  b->SetSound(BUTTON_SOUND_LEAVE, "SndLeaveButton");
  b->SetLatched(true);
  MoveTo(100, 100);
  MoveTo(300, 300);
  EXPECT_EQ(b->GetFrame(), BUTTON_FRAME_PRESSED);
  // While latched, neither entering nor leaving makes a sound.
  EXPECT_TRUE(music->played.empty());
  b->SetLatched(false);  // the pointer is elsewhere
  EXPECT_EQ(b->GetFrame(), BUTTON_FRAME_NORMAL);
  MoveTo(100, 100);
  MoveTo(300, 300);
  EXPECT_EQ(b->GetFrame(), BUTTON_FRAME_NORMAL);
  EXPECT_EQ(music->played, (std::vector<std::string>{"SndTouchButton", "SndLeaveButton"}));
}

TEST_F(ImageButtonTest, ADisabledButtonIgnoresPointerAndKeyAndFireClickStillSends) {
  CImageButton* b = Button(IMAGE_BUTTON_ENTER_KEY);
  b->Enable(false);
  Tick();
  EXPECT_EQ(Shown(100, 100), kDisabled);
  MoveTo(100, 100);
  ClickAt(100, 100);
  KeyDown(VK_ENTER);
  EXPECT_TRUE(owner->got.empty());
  EXPECT_EQ(b->GetFrame(), BUTTON_FRAME_DISABLED);
  // Disabling blocks only the pointer and the key; a click fired from code is still sent.
  b->FireClick();
  EXPECT_EQ(owner->got.size(), 1u);
}

TEST_F(ImageButtonTest, EnablingUnderThePointerShowsTheHoverLookAtOnce) {
  CImageButton* b = Button();
  MoveTo(100, 100);
  b->Enable(false);
  EXPECT_EQ(b->GetFrame(), BUTTON_FRAME_DISABLED);
  b->Enable(true);
  EXPECT_EQ(b->GetFrame(), BUTTON_FRAME_HOVER);
  MoveTo(300, 300);
  b->Enable(false);
  b->Enable(true);
  EXPECT_EQ(b->GetFrame(), BUTTON_FRAME_NORMAL);
}

TEST_F(ImageButtonTest, EnterClicksOnlyAButtonMadeForItThatHoldsTheFocus) {
  Button();
  ClickAt(100, 100);  // a plain button takes no focus
  KeyDown(VK_ENTER);
  // The one event is from the mouse click; Enter added nothing.
  EXPECT_EQ(owner->got.size(), 1u);
  owner->got.clear();
  MoveTo(300, 300);
  CImageButton* b = Button(IMAGE_BUTTON_ENTER_KEY);
  b->SetPosition(200, 200);
  b->Invalidate();
  ClickAt(200, 200);  // the press gives it the focus
  KeyDown('A');
  // Still only the click: another key does nothing even with the focus.
  EXPECT_EQ(owner->got.size(), 1u);
  KeyDown(VK_ENTER);
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{kButtonClick, kButtonClick}));
}

TEST_F(ImageButtonTest, TheHandCursorUsesTheStandardCursorsWithoutACursorObject) {
  CImageButton* b = Button();
  b->SetHandCursor(true);
  MoveTo(100, 100);
  EXPECT_EQ(input->GetCursorHandle(), platform::LoadCursor(nullptr, platform::IDC_HAND));
  MoveTo(300, 300);
  EXPECT_EQ(input->GetCursorHandle(), platform::LoadCursor(nullptr, platform::IDC_ARROW));
}

TEST_F(ImageButtonTest, TheHandCursorGoesToTheCursorObjectWhenThereIsOne) {
  // An Owner stands in as the cursor object, found by its name, and records the events it is sent.
  auto* cursor = Make<Owner>();
  cursor->SetName(CURSOR_OBJECT_NAME);
  CImageButton* b = Button();
  b->SetHandCursor(true);
  MoveTo(100, 100);
  MoveTo(300, 300);
  EXPECT_EQ(cursor->Ids(), (std::vector<uint32_t>{EVENT_CURSOR_HAND, EVENT_CURSOR_ARROW}));
}

TEST_F(ImageButtonTest, ATransparentPixelTakesNoClickWithPixelHits) {
  // Clears the corner in every look, so the result does not depend on which one is showing.
  for (int frame = 0; frame < 4; ++frame) skin.At(0, 0, frame) = 0x00FF00FF;
  auto* b = Make<CImageButton>();
  const EngineEvent click{owner->GetId(), kButtonClick, 0, 0};
  b->Create(&skin.placement, &click, 0, OBJECT_FLAG_PIXEL_HIT);
  b->SetPosition(100, 100);
  b->Show();
  b->Invalidate();
  Tick();
  // The position is the centre, so the corner of a 40 x 20 button is 100 - 20, 100 - 10.
  ClickAt(80, 90);  // the top-left pixel
  EXPECT_TRUE(owner->got.empty());
  ClickAt(100, 100);
  EXPECT_EQ(owner->got.size(), 1u);
}

TEST_F(ImageButtonTest, AButtonReleasedFromInsideItsOwnClickHandlerIsSafe) {
  CImageButton* b = Button();
  const uint32_t id = b->GetId();
  // The button is destroyed while its own click is still being handled, so nothing after this may
  // use b; the id was saved for the lookup.
  owner->onEvent = [this, b](EngineEvent*) { owner->DestroyObject(b, false); };
  ClickAt(100, 100);
  Tick();
  EXPECT_EQ(owner->got.size(), 1u);
  EXPECT_EQ(objects->FindObject(id), nullptr);
  MoveTo(300, 300);  // the leave finds nothing
  EXPECT_EQ(Shown(100, 100), kBackdrop);
}

TEST_F(ImageButtonTest, AOneFrameImageShowsInEveryLookAndStrangeSoundIndexesAreIgnored) {
  StripImage single(40, 20, {kHover});
  auto* b = Make<CImageButton>();
  const EngineEvent click{owner->GetId(), kButtonClick, 0, 0};
  b->Create(&single.placement, &click, 0, 0);
  // The two indexes lie just outside the valid range, one on each side. The press below would play
  // a sound if either had landed in a real slot.
  b->SetSound(-1, "SndTouchButton");
  b->SetSound(BUTTON_SOUND_COUNT, "SndTouchButton");
  b->SetPosition(100, 100);
  b->Show();
  b->Invalidate();
  Tick();
  Press(100, 100);
  EXPECT_EQ(Shown(100, 100), kHover);
  Release(100, 100);
  b->Enable(false);
  Tick();
  EXPECT_EQ(Shown(100, 100), kHover);
  EXPECT_EQ(owner->got.size(), 1u);
  EXPECT_TRUE(music->played.empty());
}

TEST_F(ImageButtonTest, CaptionTextIsDrawnOverTheImageAndFollowsIt) {
  CImageButton* b = Button();
  b->SetCaptionText("OK", 0x0000FF, 14);
  CEngineSprite* caption = b->GetCaption();
  EXPECT_EQ(caption->GetWidth(), 40);
  b->Move(10, 0);
  // The caption moves with the button: 100 + 10.
  EXPECT_EQ(caption->GetX(), 110);
  EXPECT_EQ(b->GetCaption(), caption);
}

}  // namespace
}  // namespace controls_test
