// The recharge dialog of the whole client, started by the test hall against
// the test game server on an X server of the test's own: the server names
// the recharge page of the test web server, the table's recharge button is
// clicked, and a second top-level window of 462 x 416 shows the page in its
// browser rectangle; dragged by its top 18 pixels it moves, and its close
// button ends it, also after its web view program was killed. The
// screenshots stay in shots/ in the build folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ProgramUnderHallFixture.h"
#include "tests/support/WebServer.h"
#include "tests/support/XvfbSession.h"
#include "tests/table_window/TableRecords.h"
#include "tests/web_view/AllowListFile.h"

namespace {

using platform::test::XvfbSession;
using Shot = std::vector<unsigned char>;
using RGB = std::array<int, 3>;

constexpr int kW = 1024, kH = 768;
constexpr uint32_t kRechargeUrl = 225805;
constexpr RGB kOrange{255, 128, 0};

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// xwininfo's reading of a window.
std::optional<Geometry> WindowGeometry(const std::string& id) {
  std::istringstream info(XvfbSession::Capture({"xwininfo", "-id", id}));
  Geometry g;
  int found = 0;
  for (std::string line; std::getline(info, line);) {
    const auto value = [&](const char* key, int& out) {
      const size_t at = line.find(key);
      if (at != std::string::npos) out = std::stoi(line.substr(at + std::strlen(key))), ++found;
    };
    value("Absolute upper-left X:", g.x);
    value("Absolute upper-left Y:", g.y);
    value("Width:", g.width);
    value("Height:", g.height);
  }
  if (found != 4) return std::nullopt;
  return g;
}

class RechargeWindow : public testsupport::ProgramUnderHallFixture {
 protected:
  void TearDown() override {
    EndPeers();
    web_.reset();
    xvfb_.reset();
  }

  // The client on the X server with the recharge key, the allow-list naming
  // the web server, and its table in play.
  bool Start() {
    xvfb_ = std::make_unique<XvfbSession>(kW, kH);
    if (!xvfb_->Started()) return false;
    std::filesystem::create_directories(SHOTS_DIR);
    web_ = std::make_unique<platform::test::WebServer>();
    if (web_->Port() == 0) return false;
    unsetenv("QOMI_HEADLESS");
    StartPeers(QOMI_PROGRAM, {"skins", "cursors"});
    std::filesystem::copy_file(WEBVIEW_PROGRAM, folder_ + "qomi-webview");
    std::ofstream(folder_ + "qomi.ini", std::ios::app) << "[WEB]\r\nRechargeKey=k3y0f16charsabcd\r\n";
    std::ofstream(folder_ + "wqtz.ini") << "[SYSTEM]\r\nExePath=" << folder_ << "hall/hall\r\n";
    std::filesystem::create_directories(folder_ + "hall/Share/advert");
    const std::string allowList = "recharge_window_domain.dat";
    shell::test::WriteAllowLists({{allowList, {Host()}}});
    std::filesystem::copy_file(shell::test::AllowListPath(allowList), folder_ + "hall/Share/advert/domain.dat",
                               std::filesystem::copy_options::overwrite_existing);
    if (!SpawnClient()) return false;
    const std::string ready = hall_->Take("post 37125 ", 30000);
    if (ready.empty()) return false;
    hall_->Command("init-game " + ready.substr(11, ready.find(' ', 11) - 11) + " 777 3 1");
    Wait(3000);
    const std::string base = web_->Base() + "/recharge";
    if (!server_->Push(kRechargeUrl, std::vector<uint8_t>(base.begin(), base.end() + 1))) return false;
    if (!server_->Push(tablewindow::kTableInfo, tablewindow::TableInPlay().Bytes())) return false;
    Wait(2500);
    return true;
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(web_->Port()); }
  static void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  Shot Take(const std::string& name) { return xvfb_->KeepScreenshot(std::string(SHOTS_DIR) + "/" + name); }
  static RGB At(const Shot& shot, int x, int y) {
    const size_t i = (size_t(y) * kW + size_t(x)) * 3;
    return {shot[i], shot[i + 1], shot[i + 2]};
  }

  // The client's top-level windows of that size (ids as xdotool gives them).
  std::vector<std::string> WindowsOfSize(int width, int height) {
    std::vector<std::string> found;
    std::istringstream ids(XvfbSession::Capture({"xdotool", "search", "--pid", std::to_string(client_)}));
    for (std::string id; ids >> id;) {
      const auto g = WindowGeometry(id);
      if (g && g->width == width && g->height == height) found.push_back(id);
    }
    return found;
  }
  // Waits up to 10 s for exactly one such window.
  std::string WaitForWindow(int width, int height) {
    for (int i = 0; i < 100; ++i) {
      const auto found = WindowsOfSize(width, height);
      if (found.size() == 1) return found[0];
      Wait(100);
    }
    return {};
  }
  bool WaitUntilGone(const std::string& id) {
    for (int i = 0; i < 100; ++i) {
      const auto g = WindowGeometry(id);
      if (!g || std::string(XvfbSession::Capture({"xwininfo", "-id", id})).find("IsViewable") == std::string::npos)
        return true;
      Wait(100);
    }
    return false;
  }
  static void Click(int x, int y) {
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
    Wait(200);
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
  }
  // The table's recharge button: 33 left of the area's right edge (W - 9), 75 below its top (25).
  void ClickRecharge() { Click(kW - 9 - 33, 25 + 75); }
  // Waits up to 20 s for the page's colour at a screen point.
  bool WaitForPixel(const std::string& name, int x, int y, RGB colour) {
    for (int i = 0; i < 100; ++i) {
      if (At(Take(name), x, y) == colour) return true;
      Wait(200);
    }
    return false;
  }
  int WebViewPid() {
    const std::string pids = XvfbSession::Capture({"pgrep", "-P", std::to_string(client_), "-x", "qomi-webview"});
    return pids.empty() ? -1 : std::stoi(pids);
  }

  std::unique_ptr<XvfbSession> xvfb_;
  std::unique_ptr<platform::test::WebServer> web_;
};

TEST_F(RechargeWindow, TheDialogShowsThePageMovesByItsTopAndClosesByItsButton) {
  ASSERT_TRUE(Start());
  ClickRecharge();
  const std::string dialog = WaitForWindow(462, 416);
  ASSERT_FALSE(dialog.empty()) << "no 462 x 416 window of the client";
  Geometry g = *WindowGeometry(dialog);
  // Placed by the table's area, (1, 25)-(W - 9, H - 4) beside the folded side panel, from its
  // halves without its offset: not by the window's whole client area (285, 184).
  EXPECT_EQ(g.x, (kW - 9 - 1) / 2 - 227);
  EXPECT_EQ(g.y, (kH - 4 - 25) / 2 - 200);
  // The page in the browser rectangle (4, 22)-(458, 412), the frame around it.
  ASSERT_TRUE(WaitForPixel("recharge-open", g.x + 4 + 200, g.y + 22 + 190, kOrange));
  Shot shot = Take("recharge-open");
  EXPECT_EQ(At(shot, g.x + 4, g.y + 22), kOrange);
  EXPECT_EQ(At(shot, g.x + 457, g.y + 411), kOrange);
  EXPECT_NE(At(shot, g.x + 2, g.y + 200), kOrange);
  EXPECT_NE(At(shot, g.x + 200, g.y + 10), kOrange);
  EXPECT_NE(web_->Find("\"/recharge?hall_id="), "");
  const std::string request = web_->Find("\"/recharge?hall_id=");
  EXPECT_NE(request.find("&uid=777&"), std::string::npos) << request;
  EXPECT_NE(request.find("&v_sign=local-sign&"), std::string::npos) << request;  // the hall's answer
  EXPECT_EQ(request.find("k3y0f16charsabcd"), std::string::npos);
  // A second click keeps the window and its page.
  ClickRecharge();
  Wait(500);
  EXPECT_EQ(WindowsOfSize(462, 416), std::vector<std::string>{dialog});

  // Dragged by its top 18 pixels: 60 right and 50 down.
  ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(g.x + 150), std::to_string(g.y + 9)}));
  ASSERT_TRUE(XvfbSession::Xdotool({"mousedown", "1"}));
  for (int step = 1; step <= 5; ++step) {
    ASSERT_TRUE(XvfbSession::Xdotool(
        {"mousemove", std::to_string(g.x + 150 + 12 * step), std::to_string(g.y + 9 + 10 * step)}));
    Wait(100);
  }
  ASSERT_TRUE(XvfbSession::Xdotool({"mouseup", "1"}));
  Wait(500);
  const Geometry moved = *WindowGeometry(dialog);
  EXPECT_EQ(moved.x, g.x + 60);
  EXPECT_EQ(moved.y, g.y + 50);
  EXPECT_TRUE(WaitForPixel("recharge-moved", moved.x + 4 + 200, moved.y + 22 + 190, kOrange));
  // Below them the frame does not drag.
  ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(moved.x + 2), std::to_string(moved.y + 100)}));
  ASSERT_TRUE(XvfbSession::Xdotool({"mousedown", "1"}));
  ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(moved.x + 2 + 80), std::to_string(moved.y + 180)}));
  ASSERT_TRUE(XvfbSession::Xdotool({"mouseup", "1"}));
  Wait(500);
  EXPECT_EQ(WindowGeometry(dialog)->x, moved.x);

  // The close button in the top-right corner ends the window, not the client.
  Click(moved.x + 428 + 17, moved.y + 10);
  EXPECT_TRUE(WaitUntilGone(dialog));
  Take("recharge-closed");
  EXPECT_TRUE(hall_->Take("exited ", 200).empty());

  // Opened again, its web view program killed: the dialog still closes.
  ClickRecharge();
  const std::string again = WaitForWindow(462, 416);
  ASSERT_FALSE(again.empty());
  g = *WindowGeometry(again);
  ASSERT_TRUE(WaitForPixel("recharge-again", g.x + 4 + 200, g.y + 22 + 190, kOrange));
  const int browser = WebViewPid();
  ASSERT_GT(browser, 0);
  ASSERT_EQ(kill(browser, SIGKILL), 0);
  Wait(500);
  Click(g.x + 428 + 17, g.y + 10);
  EXPECT_TRUE(WaitUntilGone(again));
  Take("recharge-killed-closed");
  EXPECT_TRUE(hall_->Take("exited ", 200).empty());
}

// Where the page lay the table is drawn again once the dialog is closed by
// its own button: the uncovered part of the client's window is presented
// again, with nothing changed on the table, on an X server without a
// compositing manager, which keeps nothing of what a window covered.
TEST_F(RechargeWindow, ClosedByItsButtonTheDialogLeavesTheTableDrawnWhereThePageLay) {
  ASSERT_TRUE(Start());
  ClickRecharge();
  const std::string dialog = WaitForWindow(462, 416);
  ASSERT_FALSE(dialog.empty()) << "no 462 x 416 window of the client";
  const Geometry g = *WindowGeometry(dialog);
  ASSERT_TRUE(WaitForPixel("recharge-page", g.x + 4 + 200, g.y + 22 + 190, kOrange));
  Click(g.x + 428 + 17, g.y + 10);
  ASSERT_TRUE(WaitUntilGone(dialog));
  // No orange is left where the page lay.
  const auto pageLeft = [&](const Shot& shot) {
    for (int y = g.y + 22; y < g.y + 412; y += 7) {
      for (int x = g.x + 4; x < g.x + 458; x += 7) {
        if (At(shot, x, y) == kOrange) return true;
      }
    }
    return false;
  };
  Shot after;
  for (int i = 0; i < 100; ++i) {
    after = Take("recharge-closed-table");
    if (!pageLeft(after)) break;
    Wait(100);
  }
  EXPECT_FALSE(pageLeft(after)) << "the page stays painted on the table";
}

}  // namespace
