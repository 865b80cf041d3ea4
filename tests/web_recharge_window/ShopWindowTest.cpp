// The shop dialog in a real window of this process on an X server of the
// test's own: made as the table view's page opener makes it, placed at
// 554 x 380 without a window manager, so with its own caption and close box,
// and grown to show the whole 565 x 380 browser below the caption; a line
// saying that the page loads until the test web server answers, then the
// exchange page; a click on the close box ends the window.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "platform/ProgramFolder.h"
#include "platform/WebViewProcess.h"
#include "platform/WinMessages.h"
#include "platform/WindowApi.h"
#include "platform/sdl/SdlDisplay.h"
#include "shell/app/AppLinks.h"
#include "shell/app/DuoApp.h"
#include "shell/web/ShopExchangeDlg.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScreenWaits.h"
#include "tests/support/WebServer.h"
#include "tests/support/XvfbSession.h"

// SDL's video start-up and fontconfig keep a few blocks for the life of the
// process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libfontconfig.so\n"; }

namespace {

using platform::test::PumpFor;
using platform::test::PumpUntil;
using platform::test::XvfbSession;

constexpr int kShopW = 1024, kShopH = 768;

TEST(ShopWindow, TheWholeExchangePageShowsBelowTheOwnCaption) {
  XvfbSession xvfb(kShopW, kShopH);
  ASSERT_TRUE(xvfb.Started());
  platform::SdlDisplay::Install();
  platform::SetWebViewProgram(WEBVIEW_PROGRAM);
  platform::test::WebServer web;
  ASSERT_NE(web.Port(), 0);
  web.Hold();
  const std::string folder = ::testing::TempDir() + "shop_window_" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "qomi.ini") << "[WEB]\nShopHost=127.0.0.1:" << web.Port() << "\n";
  platform::SetProgramFolder(folder);

  shell::CDuoApp app;
  shell::AppPageOpener pages(app);
  std::unique_ptr<shell::ShopDialog> shop = pages.MakeShopDialog();
  ASSERT_NE(shop, nullptr);
  shop->ShowAt(235, 194, 554, 380);
  const platform::HWND hwnd = static_cast<shell::CShopExchangeDlg&>(*shop).GetSafeHwnd();
  ASSERT_NE(hwnd, nullptr);

  // The window as the X server has it.
  std::string found;
  ASSERT_TRUE(PumpUntil([&] {
    PumpFor(100);
    std::istringstream ids(XvfbSession::Capture({"xdotool", "search", "--pid", std::to_string(getpid())}));
    for (std::string id; ids >> id;) {
      const std::string info = XvfbSession::Capture({"xwininfo", "-id", id});
      if (info.find("Width: 565") != std::string::npos && info.find("Height: 400") != std::string::npos &&
          info.find("Absolute upper-left X:  235") != std::string::npos)
        found = id;
    }
    return !found.empty();
  })) << "no 565 x 400 window at x 235";

  // No window manager frames the window: the dialog draws its own caption
  // with a close box, and until the page is there the place of the browser
  // says that it loads.
  testsupport::ScreenWaits screens(xvfb, SHOTS_DIR);
  const auto at = [&](const testsupport::Screen& shot, int x, int y) {
    const size_t i = (size_t(y) * kShopW + size_t(x)) * 3;
    return shot.size() < i + 3 ? std::array<int, 3>{-1, -1, -1} : std::array<int, 3>{shot[i], shot[i + 1], shot[i + 2]};
  };
  constexpr std::array<int, 3> kCaption{0x0A, 0x24, 0x6A}, kCloseBox{0xD4, 0xD0, 0xC8}, kPage{128, 0, 255};
  constexpr int kCaptionH = shell::CShopExchangeDlg::OWN_CAPTION_HEIGHT;
  constexpr int kBrowserW = shell::CShopExchangeDlg::BROWSER_WIDTH, kBrowserH = shell::CShopExchangeDlg::BROWSER_HEIGHT;
  const int boxX = 235 + kBrowserW - 3 - 8, boxY = 194 + kCaptionH / 2;
  // Dark text in a band across the middle of the browser's place.
  const auto loadingLine = [&](const testsupport::Screen& shot) {
    int dark = 0;
    for (int y = 194 + 190; y < 194 + 230; ++y)
      for (int x = 235 + 150; x < 235 + 400; ++x) dark += at(shot, x, y)[0] < 0x80 ? 1 : 0;
    return dark;
  };
  // The dialog draws from this thread: its messages are pumped between shots.
  const auto shotWhere = [&](const std::string& name, const std::function<bool(const testsupport::Screen&)>& shows) {
    testsupport::Screen shot;
    EXPECT_TRUE(PumpUntil([&] {
      PumpFor(100);
      shot = screens.Shot(name);
      return shows(shot);
    }, 60)) << name << " never showed";
    return shot;
  };
  // Once the browser has asked for the page it runs: the line stays over
  // its place all the same (the screen settled: two shots alike).
  EXPECT_TRUE(PumpUntil([&] { return web.Find("\"/egg/exchangeredpack.aspx\"") != ""; }, 60))
      << "the page was never asked for";
  testsupport::Screen last;
  const testsupport::Screen loading = shotWhere("shop_loading", [&](const testsupport::Screen& shot) {
    const bool settled = shot == last;
    last = shot;
    return settled;
  });
  EXPECT_EQ(at(loading, 240, 199), kCaption);
  EXPECT_GT(loadingLine(loading), 20);
  EXPECT_EQ(at(loading, boxX - 6, boxY - 5), kCloseBox);
  web.Release();
  const testsupport::Screen shown = shotWhere("shop_page", [&](const testsupport::Screen& shot) {
    return at(shot, 235 + 277, 194 + 190) == kPage;
  });
  // The page fills the window below the caption, to the browser's last row and column; the
  // caption stays.
  EXPECT_EQ(at(shown, 235, 194 + kCaptionH), kPage);
  EXPECT_EQ(at(shown, 235 + kBrowserW - 1, 194 + kCaptionH + kBrowserH - 1), kPage);
  EXPECT_EQ(at(shown, 235, 194 + kCaptionH + kBrowserH - 1), kPage);
  EXPECT_EQ(at(shown, 240, 199), kCaption);
  EXPECT_EQ(loadingLine(shown), 0);

  // A click on the close box ends the window.
  ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(boxX), std::to_string(boxY), "click", "1"}));
  ASSERT_TRUE(PumpUntil([&] { return !platform::IsWindow(hwnd); }));
  EXPECT_TRUE(PumpUntil([&] {
    return XvfbSession::Capture({"xwininfo", "-id", found}).find("IsViewable") == std::string::npos;
  })) << "the window still shows";
  shop.reset();
  platform::SetProgramFolder("");
  std::filesystem::remove_all(folder);
}

}  // namespace
