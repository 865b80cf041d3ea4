// The recharge dialog under the headless display: made from its template
// at its place and size with its close button, browser and frame, drawn,
// dragged by its top 18 pixels, closed by its button (id 34465) and opened
// again; a second opening keeps the first window; and every address it
// must not sign is refused with no window.

#include <gtest/gtest.h>

#include <memory>

#include "platform/DialogControls.h"
#include "platform/InputRouter.h"
#include "platform/MessageLoop.h"
#include "platform/WinMessages.h"
#include "platform/WindowApi.h"
#include "platform/headless/HeadlessDisplay.h"
#include "shell/app/DuoApp.h"
#include "shell/web/WebRechargeDlg.h"
#include "tests/web_recharge/DialogFolder.h"

// fontconfig keeps (and loses track of) a few blocks of its configuration
// when the title is first drawn; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace shell::test {
namespace {

using platform::HWND;
using platform::InputRouter;
using platform::RECT;

void Pump() {
  platform::MSG msg;
  while (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) platform::DispatchMessage(&msg);
}

RECT WindowRect(HWND hwnd) {
  RECT rect{};
  platform::GetWindowRect(hwnd, &rect);
  return rect;
}

std::string QueryValue(const std::string& address, const std::string& key) {
  const size_t at = address.find("&" + key + "=");
  if (at == std::string::npos) return "?";
  const size_t start = at + key.size() + 2;
  return address.substr(start, address.find('&', start) - start);
}

class WebRechargeDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = &platform::HeadlessDisplay::Install();
    app_ = std::make_unique<CDuoApp>();
    app_->Room().hallId = 7;
    app_->Room().rechargeValue = 12000;
    app_->CmdLine().userId = 12345;
    app_->SetRechargeUrl("http://pay.test/charge.aspx");
  }
  void TearDown() override {
    app_.reset();
    Pump();
  }
  CWebRechargeDlg& Dialog() { return app_->RechargeDialog(); }
  HWND Hwnd() { return Dialog().GetSafeHwnd(); }
  void Click(int x, int y) {
    InputRouter::MouseButton(Hwnd(), InputRouter::Button::Left, true, x, y);
    InputRouter::MouseButton(Hwnd(), InputRouter::Button::Left, false, x, y);
    Pump();
  }
  uint32_t Shown(int x, int y) { return display_->Pixel(Hwnd(), x, y) & 0xFFFFFF; }

  DialogFolder folder_;
  platform::HeadlessDisplay* display_ = nullptr;
  std::unique_ptr<CDuoApp> app_;
};

TEST_F(WebRechargeDlgTest, OpensAtItsPlaceWithButtonBrowserAndSignedPage) {
  app_->OpenRecharge();
  const HWND hwnd = Hwnd();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(platform::IsWindowVisible(hwnd));
  EXPECT_EQ(platform::GetParent(hwnd), nullptr);
  EXPECT_EQ(platform::GetWindowLong(hwnd, platform::GWL_STYLE) & platform::WS_CAPTION, 0);
  // No main window: the 1024 × 768 screen's halves less 227 and 200.
  const RECT rect = WindowRect(hwnd);
  EXPECT_EQ(rect.left, 512 - 227);
  EXPECT_EQ(rect.top, 384 - 200);
  EXPECT_EQ(rect.right - rect.left, 462);
  EXPECT_EQ(rect.bottom - rect.top, 416);

  // The close button: at (428, -1), sized to one state of its bitmap.
  const HWND button = platform::GetDlgItem(hwnd, 100001);
  ASSERT_NE(button, nullptr);
  const RECT place = WindowRect(button);
  EXPECT_EQ(place.left, 428);
  EXPECT_EQ(place.top, -1);
  EXPECT_EQ(place.right - place.left, kSliceWidth);
  EXPECT_EQ(place.bottom - place.top, kSliceHeight);
  const HWND browser = platform::GetDlgItem(hwnd, 100000);
  ASSERT_NE(browser, nullptr);
  const RECT view = WindowRect(browser);
  EXPECT_EQ(view.left, 4);
  EXPECT_EQ(view.top, 22);
  EXPECT_EQ(view.right, 458);
  EXPECT_EQ(view.bottom, 412);

  const std::string& address = Dialog().Address();
  EXPECT_EQ(address.rfind("http://pay.test/charge.aspx?hall_id=7&game_id=475&game_code=qomi&uid=12345&sign=", 0), 0u)
      << address;
  EXPECT_EQ(QueryValue(address, "init_money"), "10");
  EXPECT_EQ(QueryValue(address, "v_sign"), "");  // no hall to sign

  // Drawn: the frame stretched over the whole, the button's normal state at its place.
  Pump();
  EXPECT_EQ(Shown(0, 0), kFrameColour);
  EXPECT_EQ(Shown(461, 415), kFrameColour);
  EXPECT_EQ(Shown(428, 0), kStateColours[0]);
  EXPECT_EQ(Shown(428 + kSliceWidth - 1, kSliceHeight - 2), kStateColours[0]);
  EXPECT_EQ(Shown(428 + kSliceWidth, 0), kFrameColour);
  // The title "充值" in black at (10, 6), 13 pixels high, smoothed.
  int black = 0;
  for (int y = 6; y < 6 + 13; ++y)
    for (int x = 10; x < 10 + 26; ++x) black += (Shown(x, y) & 0xFF) < 0x30;  // mostly covered
  EXPECT_GT(black, 20);
  EXPECT_EQ(Shown(9, 10), kFrameColour);
  // Pressed, it shows its second state.
  InputRouter::MouseButton(hwnd, InputRouter::Button::Left, true, 430, 5);
  Pump();
  EXPECT_EQ(Shown(430, 5), kStateColours[1]);
  InputRouter::MouseButton(hwnd, InputRouter::Button::Left, false, 200, 200);
  Pump();
  EXPECT_EQ(Shown(430, 5), kStateColours[0]);
  EXPECT_NE(Hwnd(), nullptr);  // released away from it: not closed
}

TEST_F(WebRechargeDlgTest, TheRoomsValueGivesTheSuggestedAmount) {
  const struct {
    int32_t roomValue;
    const char* amount;
  } cases[] = {{2500, "5"}, {12000, "10"}, {100000, "100"}, {3000, "0"}};
  for (const auto& c : cases) {
    app_->Room().rechargeValue = c.roomValue;
    app_->OpenRecharge();
    ASSERT_NE(Hwnd(), nullptr);
    EXPECT_EQ(QueryValue(Dialog().Address(), "init_money"), c.amount) << c.roomValue;
    Click(430, 5);
    ASSERT_EQ(Hwnd(), nullptr);
  }
}

TEST_F(WebRechargeDlgTest, TheCloseButtonEndsTheWindowAndASecondOpenKeepsTheFirst) {
  std::vector<uint32_t> commands;
  app_->OpenRecharge();
  const HWND first = Hwnd();
  const std::string address = Dialog().Address();
  ASSERT_NE(first, nullptr);
  app_->OpenRecharge();
  EXPECT_EQ(Hwnd(), first);
  EXPECT_EQ(Dialog().Address(), address);

  // The button's command carries the low 16 bits of 100001.
  platform::SendMessage(first, platform::WM_COMMAND, platform::MAKEWPARAM(100001 & 0xFFFF, 1), 0);
  EXPECT_FALSE(platform::IsWindow(first));
  app_->OpenRecharge();
  ASSERT_NE(Hwnd(), nullptr);
  platform::SendMessage(Hwnd(), platform::WM_COMMAND, platform::MAKEWPARAM(100000 & 0xFFFF, 0), 0);
  EXPECT_NE(Hwnd(), nullptr);  // another id closes nothing
  Click(430, 5);
  EXPECT_EQ(Hwnd(), nullptr);
  EXPECT_FALSE(platform::IsWindow(first));
}

TEST_F(WebRechargeDlgTest, OnlyTheTop18PixelsDragTheWindow) {
  app_->OpenRecharge();
  const HWND hwnd = Hwnd();
  ASSERT_NE(hwnd, nullptr);
  const RECT start = WindowRect(hwnd);
  InputRouter::MouseButton(hwnd, InputRouter::Button::Left, true, 100, 17);
  InputRouter::MouseMove(hwnd, 150, 57);
  InputRouter::MouseButton(hwnd, InputRouter::Button::Left, false, 100, 17);
  Pump();
  RECT moved = WindowRect(hwnd);
  EXPECT_EQ(moved.left, start.left + 50);
  EXPECT_EQ(moved.top, start.top + 40);
  // A press below them, or on the frame's side, moves nothing.
  for (const auto& [x, y] : {std::pair{100, 18}, std::pair{1, 300}}) {
    InputRouter::MouseButton(hwnd, InputRouter::Button::Left, true, x, y);
    InputRouter::MouseMove(hwnd, x + 60, y + 60);
    InputRouter::MouseButton(hwnd, InputRouter::Button::Left, false, x + 60, y + 60);
    Pump();
    EXPECT_EQ(WindowRect(hwnd).left, moved.left);
    EXPECT_EQ(WindowRect(hwnd).top, moved.top);
  }
}

TEST_F(WebRechargeDlgTest, WithoutItsSkinTheDialogStillOpens) {
  folder_.Remove("skins/reswebcharge/btnChargeClose.bmp");
  folder_.Write("skins/reswebcharge/charge_frame.bmp", "BM not a bitmap");
  app_->OpenRecharge();
  ASSERT_NE(Hwnd(), nullptr);
  const RECT place = WindowRect(platform::GetDlgItem(Hwnd(), 100001));
  EXPECT_EQ(place.right - place.left, 34);  // its creation size
  EXPECT_EQ(place.bottom - place.top, 23);
  Click(430, 5);
  EXPECT_EQ(Hwnd(), nullptr);
}

TEST_F(WebRechargeDlgTest, AddressesItMustNotSignOpenNothing) {
  const struct {
    std::string base;
    const char* logged;
  } cases[] = {
      {"javascript:alert(document.cookie)//http://pay.test/", "host \"\""},
      {"file:///etc/passwd", "host \"\""},
      {"http://evil.test/charge.aspx", "host \"evil.test\""},
      {"http://pay.test.evil.test/", "host \"pay.test.evil.test\""},
      {"ftp://pay.test/charge", "host \"\""},
      {"http://pay.test/" + std::string(2000, 'x'), "too long"},
      // 16 + 880 + the query's 128 characters: one past the browser's 1023.
      {"http://pay.test/" + std::string(880, 'x'), "too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base.substr(0, 40));
    ASSERT_TRUE(Dialog().GetSafeHwnd() == nullptr);
    EXPECT_FALSE(Dialog().Open(c.base, 10));
    EXPECT_EQ(Hwnd(), nullptr);
    EXPECT_NE(folder_.DailyLog().find(c.logged), std::string::npos) << folder_.DailyLog();
  }
  // No key set (or one not of its form): nothing opens, and no key is written anywhere.
  for (const char* key : {"", "SHORT", "K3Y0F16CHARSABCD"}) {
    folder_.WriteIni(std::string("[WEB]\nRechargeKey=") + key + "\n");
    app_->OpenRecharge();
    EXPECT_EQ(Hwnd(), nullptr) << key;
  }
  EXPECT_NE(folder_.DailyLog().find("RechargeKey is not set"), std::string::npos);
  EXPECT_EQ(folder_.DailyLog().find(kRechargeKey), std::string::npos);
  // An empty base (the server named none) opens nothing either.
  folder_.WriteIni(std::string("[WEB]\nRechargeKey=") + kRechargeKey + "\n");
  EXPECT_FALSE(Dialog().Open("", 10));
  EXPECT_TRUE(Dialog().Open("http://pay.test/" + std::string(879, 'x'), 10));
  EXPECT_EQ(Dialog().Address().size(), 1023u);
}

}  // namespace
}  // namespace shell::test
