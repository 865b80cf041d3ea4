// Controls in a real window on an X server: an image button, the popup menu
// it opens and a scroll bar, operated with xdotool and checked by the events
// their owner receives and by screenshot pixels; quick Ctrl+C and Ctrl+V in
// an edit box and a rich text box, with the X clipboard read and written by
// xclip.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/CEditBox.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/CPopupMenu.h"
#include "engine/controls/CRichTextBox.h"
#include "engine/controls/CScrollBar.h"
#include "engine/scene/CEngineArea.h"
#include "engine/scene/CGlimwellWnd.h"
#include "platform/MessageLoop.h"
#include "platform/sdl/SdlDisplay.h"
#include "tests/support/MessagePump.h"
#include "tests/support/XvfbSession.h"

// SDL's video start-up leaves one block of the D-Bus library allocated for
// the life of the process; fontconfig keeps a few from parsing its
// configuration. Neither is ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libfontconfig.so\n"; }

namespace {

using namespace platform;
using test::PumpFor;
using test::PumpUntil;
using test::XvfbSession;

constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr int kLeft = 60, kTop = 40, kWidth = 480, kHeight = 360;
constexpr uint32_t kOpenMenu = 80000101, kRowBase = 80000110;

// Frames of a button, stacked vertically: normal red, hover green, pressed
// blue, disabled grey.
struct ButtonSkin {
  ButtonSkin() {
    for (uint32_t c : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u}) {
      pixels.insert(pixels.end(), 80 * 30, c);
    }
    record.width = 80;
    record.height = 30;
    record.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    record.pixelBytes = static_cast<uint32_t>(pixels.size() * 4);
    record.frameCount = 4;
    placement.image = &record;
    placement.width = 80;
    placement.height = 30;
    placement.colourKeyWord = 0xFF00FF;
  }
  std::vector<uint32_t> pixels;
  ImageRecord record;
  ImagePlacement placement;
};

class Root : public CEngineArea {
 public:
  int32_t HandleEvent(EngineEvent* ev) override {
    if (ev->eventId == EVENT_SCROLL_CHANGED) {
      positions.push_back(reinterpret_cast<const ScrollState*>(ev->param1)->position);
    } else if (ev->eventId == kOpenMenu || (ev->eventId >= kRowBase && ev->eventId < kRowBase + 3)) {
      events.push_back(ev->eventId);
      if (ev->eventId == kOpenMenu && menu != nullptr) {
        menu->Show();
        menu->Invalidate();
        SetFocus(menu->GetId());
      }
    }
    return CEngineArea::HandleEvent(ev);
  }
  std::vector<uint32_t> events;
  std::vector<double> positions;
  CPopupMenu* menu = nullptr;
};

class ControlsWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb = new XvfbSession(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(xvfb->Started()) << "Xvfb did not start";
    SdlDisplay::Install();
  }
  static void TearDownTestSuite() {
    delete xvfb;
    xvfb = nullptr;
  }
  // Moves the pointer to a point of the window's client area.
  static bool PointTo(int x, int y) {
    return XvfbSession::Xdotool({"mousemove", std::to_string(kLeft + x), std::to_string(kTop + y)});
  }
  static std::array<int, 3> At(const std::vector<unsigned char>& shot, int x, int y) {
    const size_t i = (static_cast<size_t>(kTop + y) * kScreenWidth + kLeft + x) * 3;
    return {shot[i], shot[i + 1], shot[i + 2]};
  }
  static std::vector<unsigned char> Shot() {
    return xvfb->Screenshot(std::string(::testing::TempDir()) + "controls_window_shot.rgb");
  }

  static XvfbSession* xvfb;
};

XvfbSession* ControlsWindowTest::xvfb = nullptr;

using RGB = std::array<int, 3>;

TEST_F(ControlsWindowTest, AButtonOpensAMenuWhoseRowsReportAndAScrollBarReportsPositions) {
  CGlimwellWnd window;
  ASSERT_TRUE(window.Create("controls-window-test", WS_VISIBLE, 0,
                            RECT{kLeft, kTop, kLeft + kWidth, kTop + kHeight}, nullptr));
  auto* root = new Root;
  window.Start(root);
  root->SetScreenColour(0x000000);
  root->RedrawAll();

  ButtonSkin skin;
  auto* button = new CImageButton;
  root->AddObject(button);
  const EngineEvent open{root->GetId(), kOpenMenu, 0, 0};
  button->Create(&skin.placement, &open, 0, 0);
  button->SetPosition(100, 60);
  button->Show();
  button->Invalidate();

  auto* menu = new CPopupMenu;
  root->AddObject(menu);
  menu->Create(120, 20, 12, 0xFFFFFF);
  for (uint32_t i = 0; i < 3; ++i) {
    const EngineEvent row{root->GetId(), kRowBase + i, 0, 0};
    menu->AddItem(("row " + std::to_string(i)).c_str(), &row, 0x000000);
  }
  menu->SetPosition(100 + 22, 100 + 32);  // 124 x 64: from (60, 100) to (184, 164)
  menu->Hide();
  root->menu = menu;

  auto* bar = new CScrollBar;
  root->AddObject(bar);
  bar->Create(root->GetId(), 20, 200, SCROLL_BAR_VERTICAL, 0);
  bar->SetPosition(400, 200);  // the track from y = 100 to 300
  bar->Show();
  bar->Layout(0, 100, 400, -1.0);
  PumpFor(400);

  ASSERT_TRUE(PointTo(300, 340));
  PumpFor(200);
  auto shot = Shot();
  ASSERT_FALSE(shot.empty()) << "screenshot failed";
  EXPECT_EQ(At(shot, 100, 60), (RGB{255, 0, 0}));  // the normal look

  ASSERT_TRUE(PointTo(100, 60));
  ASSERT_TRUE(PumpUntil([&] { return button->GetFrame() == BUTTON_FRAME_HOVER; }));
  PumpFor(100);
  shot = Shot();
  EXPECT_EQ(At(shot, 100, 60), (RGB{0, 255, 0}));  // the hover look
  ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
  ASSERT_TRUE(PumpUntil([&] { return !root->events.empty(); }));
  PumpFor(200);
  EXPECT_TRUE(menu->IsShown());
  shot = Shot();
  EXPECT_EQ(At(shot, 60, 100), (RGB{0, 0, 0}));  // the menu's 1-pixel border
  EXPECT_GE(At(shot, 64, 125)[1], 254);          // a white row (sprites blend with a little rounding)
  EXPECT_GE(At(shot, 61, 101)[1], 254);          // the menu's margin

  ASSERT_TRUE(PointTo(100, 132));  // the middle row
  ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
  ASSERT_TRUE(PumpUntil([&] { return root->events.size() >= 2; }));
  EXPECT_EQ(root->events, (std::vector<uint32_t>{kOpenMenu, kRowBase + 1}));
  PumpFor(100);
  EXPECT_TRUE(menu->IsShown());

  ASSERT_TRUE(PointTo(250, 330));  // outside: the focus leaves the menu
  ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
  ASSERT_TRUE(PumpUntil([&] { return !menu->IsShown(); }));
  PumpFor(200);
  shot = Shot();
  EXPECT_EQ(At(shot, 64, 125), (RGB{0, 0, 0}));  // the backdrop again

  ASSERT_TRUE(PointTo(400, 250));  // 3/4 down the track
  ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
  ASSERT_TRUE(PumpUntil([&] { return !root->positions.empty(); }));
  EXPECT_EQ(root->positions[0], 300);
  PumpFor(100);
  shot = Shot();
  EXPECT_NE(At(shot, 400, 280), At(shot, 400, 130));  // the thumb moved to the bottom

  // Drag the thumb (from y = 250 to 300) up by 20 pixels: 20 x 300 / 150 = 40 less.
  ASSERT_TRUE(PointTo(400, 270));
  ASSERT_TRUE(XvfbSession::Xdotool({"mousedown", "1"}));
  PumpFor(100);
  ASSERT_TRUE(PointTo(400, 260));
  PumpFor(100);
  ASSERT_TRUE(PointTo(400, 250));
  ASSERT_TRUE(PumpUntil([&] { return bar->GetPosition() <= 260.0; }));
  ASSERT_TRUE(XvfbSession::Xdotool({"mouseup", "1"}));
  PumpFor(100);
  EXPECT_EQ(bar->GetPosition(), 260);
  EXPECT_EQ(root->positions.back(), 260);
}

}  // namespace

namespace {

// xdotool's "key" with no delay: Ctrl, the letter and both releases reach
// the window before the engine's next tick handles the first of them.
bool QuickChord(const char* chord) { return XvfbSession::Xdotool({"key", "--delay", "0", chord}); }

// The X clipboard as another program reads it. The window owns the clipboard
// after a copy and answers the request only while its messages are handled.
std::string ClipboardFromOutside() {
  auto read = std::async(std::launch::async,
                         [] { return XvfbSession::Capture({"xclip", "-o", "-selection", "clipboard"}); });
  PumpUntil([&] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  return read.get();
}

bool HasFocus(const CEngineObject* object) { return (object->GetFlags() & OBJECT_FLAG_FOCUSED) != 0; }

std::string EditText(const CEditBox* edit) {
  std::unique_ptr<char[]> text(edit->GetText());
  return text.get();
}

TEST_F(ControlsWindowTest, QuickCtrlCAndCtrlVCopyAndPasteInAnEditBoxAndARichTextBox) {
  CGlimwellWnd window;
  ASSERT_TRUE(window.Create("controls-clipboard-test", WS_VISIBLE, 0,
                            RECT{kLeft, kTop, kLeft + kWidth, kTop + kHeight}, nullptr));
  auto* root = new Root;
  window.Start(root);
  root->SetScreenColour(0x000000);
  root->RedrawAll();

  auto* edit = new CEditBox;
  root->AddObject(edit);
  edit->Create(200, 20, RTB_FLAG_SINGLE_LINE);
  edit->SetPosition(200, 100);  // from (100, 90) to (300, 110)
  edit->Show();
  auto* rich = new CRichTextBox;
  root->AddObject(rich);
  rich->Create(200, 60, RTB_FLAG_SELECTABLE, 0);
  rich->SetFocusable(true);
  rich->SetPosition(200, 200);  // from (100, 170) to (300, 230)
  rich->Show();
  rich->AppendText("copied from rich text");
  PumpFor(300);

  // Ctrl+V in the edit box takes what another program put on the clipboard.
  const std::string scratch = std::string(::testing::TempDir()) + "controls_window_clip.txt";
  std::ofstream(scratch) << "set by xclip";
  ASSERT_EQ(XvfbSession::Run({"xclip", "-selection", "clipboard", "-i", scratch}), 0);
  edit->TakeFocus();
  ASSERT_TRUE(PumpUntil([&] { return HasFocus(edit); }, 5));
  ASSERT_TRUE(QuickChord("ctrl+v"));
  EXPECT_TRUE(PumpUntil([&] { return EditText(edit) == "set by xclip"; }, 5)) << EditText(edit);

  // Ctrl+C in the edit box puts its selection on the X clipboard.
  edit->AppendPlainText(" and typed");
  edit->SelectAll();
  ASSERT_TRUE(QuickChord("ctrl+c"));
  PumpFor(200);
  EXPECT_EQ(ClipboardFromOutside(), "set by xclip and typed");

  // Ctrl+C in the rich text box, then Ctrl+V into the emptied edit box.
  root->SetFocus(rich->GetId());
  ASSERT_TRUE(PumpUntil([&] { return HasFocus(rich); }, 5));
  rich->SelectAll();
  ASSERT_TRUE(QuickChord("ctrl+c"));
  PumpFor(200);
  EXPECT_EQ(ClipboardFromOutside(), "copied from rich text");
  edit->ClearText();
  edit->TakeFocus();
  ASSERT_TRUE(PumpUntil([&] { return HasFocus(edit); }, 5));
  ASSERT_TRUE(QuickChord("ctrl+v"));
  EXPECT_TRUE(PumpUntil([&] { return EditText(edit) == "copied from rich text"; }, 5)) << EditText(edit);
}

}  // namespace
