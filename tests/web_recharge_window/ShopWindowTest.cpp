// The shop dialog in a real window of this process on an X server of the
// test's own: made as the table view's page opener makes it, placed at
// 554 x 380, the exchange page of the test web server in it; closed, the
// window goes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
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

TEST(ShopWindow, TheExchangePageShowsInA554By380Window) {
  XvfbSession xvfb(kShopW, kShopH);
  ASSERT_TRUE(xvfb.Started());
  platform::SdlDisplay::Install();
  platform::SetWebViewProgram(WEBVIEW_PROGRAM);
  platform::test::WebServer web;
  ASSERT_NE(web.Port(), 0);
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
      if (info.find("Width: 554") != std::string::npos && info.find("Height: 380") != std::string::npos &&
          info.find("Absolute upper-left X:  235") != std::string::npos)
        found = id;
    }
    return !found.empty();
  })) << "no 554 x 380 window at x 235";

  // The purple exchange page fills the window from its corner.
  const auto pixel = [&](int x, int y) {
    const auto shot = xvfb.Screenshot(std::string(SHOTS_DIR) + "/shop.rgb");
    const size_t i = (size_t(y) * kShopW + size_t(x)) * 3;
    return shot.empty() ? std::array<int, 3>{-1, -1, -1} : std::array<int, 3>{shot[i], shot[i + 1], shot[i + 2]};
  };
  std::filesystem::create_directories(SHOTS_DIR);
  ASSERT_TRUE(PumpUntil([&] {
    PumpFor(100);
    return pixel(235 + 277, 194 + 190) == std::array<int, 3>{128, 0, 255};
  }));
  EXPECT_EQ(pixel(235, 194), (std::array<int, 3>{128, 0, 255}));
  EXPECT_EQ(pixel(235 + 553, 194 + 379), (std::array<int, 3>{128, 0, 255}));
  EXPECT_NE(web.Find("\"/egg/exchangeredpack.aspx\""), "");

  // The close box ends the window.
  platform::PostMessage(hwnd, platform::WM_CLOSE, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !platform::IsWindow(hwnd); }));
  EXPECT_TRUE(PumpUntil([&] {
    return XvfbSession::Capture({"xwininfo", "-id", found}).find("IsViewable") == std::string::npos;
  })) << "the window still shows";
  shop.reset();
  platform::SetProgramFolder("");
  std::filesystem::remove_all(folder);
}

}  // namespace
