// The recharge dialog of the whole client, started by the local hall against
// the local game server on an X server of the test's own: the server names
// the recharge page of the test web server, the table's recharge button is
// clicked, and a second top-level window of 462 x 416 says that the page is
// opening while the web server holds it back, then shows the page in its
// browser rectangle; dragged by its top 18 pixels it moves, and its close
// button ends it, also after its web view program was killed. The
// screenshots stay in shots/ in the build folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "localgame/ActivityServerModel.h"
#include "tests/support/ProgramUnderHallFixture.h"
#include "tests/support/ScreenWaits.h"
#include "tests/support/WebServer.h"
#include "tests/support/XvfbSession.h"
#include "tests/table_window/TableRecords.h"
#include "tests/web_view/AllowListFile.h"

namespace {

using platform::test::XvfbSession;
using testsupport::Until;
using Shot = testsupport::Screen;
using RGB = std::array<int, 3>;

constexpr int kW = 1024, kH = 768;
constexpr uint32_t kRechargeUrl = 225805;
constexpr RGB kOrange{255, 128, 0}, kPurple{128, 0, 255};
constexpr uint32_t kEnterGameRequest = 200110;
// The table's recharge button: 33 left of the area's right edge (W - 9), 75 below its top (25).
constexpr int kRechargeX = kW - 9 - 33, kRechargeY = 25 + 75;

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
    screen_.reset();
    xvfb_.reset();
  }

  // The client on the X server with the recharge key, the allow-list naming
  // the web server, and its table in play.
  bool Start() {
    xvfb_ = std::make_unique<XvfbSession>(w_, h_);
    if (!xvfb_->Started()) return false;
    screen_ = std::make_unique<testsupport::ScreenWaits>(*xvfb_, SHOTS_DIR);
    std::filesystem::create_directories(SHOTS_DIR);
    web_ = std::make_unique<platform::test::WebServer>();
    if (web_->Port() == 0) return false;
    unsetenv("QOMI_HEADLESS");
    StartPeers(QOMI_PROGRAM, {"skins", "cursors"});
    std::filesystem::copy_file(WEBVIEW_PROGRAM, folder_ + "qomi-webview");
    std::ofstream(folder_ + "qomi.ini", std::ios::app) << "[WEB]\r\nRechargeKey=k3y0f16charsabcd\r\nShopHost=" << Host()
                                                       << "\r\n";
    std::ofstream(folder_ + "wqtz.ini") << "[SYSTEM]\r\nExePath=" << folder_ << "hall/hall\r\n";
    std::filesystem::create_directories(folder_ + "hall/Share/advert");
    const std::string allowList = "recharge_window_domain.dat";
    shell::test::WriteAllowLists({{shell::test::RunPath(allowList), {Host()}}});
    std::filesystem::copy_file(shell::test::RunPath(allowList), folder_ + "hall/Share/advert/domain.dat",
                               std::filesystem::copy_options::overwrite_existing);
    if (!SpawnClient()) return false;
    const std::string ready = hall_->Take("post 37125 ", 30000);
    if (ready.empty()) return false;
    hall_->Command("init-game " + ready.substr(11, ready.find(' ', 11) - 11) + " 777 3 1");
    // The table is there once the client asks to enter it, and drawn once the screen shows it.
    localgame::WireMessage enter;
    if (!server_->TakeRequest(kEnterGameRequest, enter, 30000)) return false;
    const Shot black(size_t(w_) * h_ * 3, 0);
    const Shot table = screen_->ShotAfterChange("recharge-table", black, {1, 25, w_ - 9, h_ - 4}, (w_ - 10) * (h_ - 29) / 2);
    const std::string base = web_->Base() + "/recharge";
    if (!server_->Push(kRechargeUrl, std::vector<uint8_t>(base.begin(), base.end() + 1))) return false;
    if (!server_->Push(tablewindow::kTableInfo, tablewindow::TableInPlay().Bytes())) return false;
    // The hand in play drawn in the table's lower half, where it comes to rest.
    const testsupport::Area hand{1, 25 + (h_ - 29) / 2, w_ - 9, h_ - 4};
    return !screen_->ShotAfterChange("recharge-table-in-play", table, hand, 20000, 40).empty();
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(web_->Port()); }

  Shot Take(const std::string& name) { return screen_->Shot(name); }
  // A point off the screen, or of a shot not taken, has no colour.
  RGB At(const Shot& shot, int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || shot.size() != size_t(w_) * h_ * 3) return {-1, -1, -1};
    const size_t i = (size_t(y) * w_ + size_t(x)) * 3;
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
  // Waits for exactly one such window.
  std::string WaitForWindow(int width, int height) {
    std::vector<std::string> found;
    Until([&] {
      found = WindowsOfSize(width, height);
      return found.size() == 1;
    });
    return found.size() == 1 ? found[0] : std::string();
  }
  static bool WaitUntilGone(const std::string& id) {
    return Until([&] {
      return !WindowGeometry(id) ||
             XvfbSession::Capture({"xwininfo", "-id", id}).find("IsViewable") == std::string::npos;
    });
  }
  // Waits until the window stands at the point.
  static bool WaitUntilAt(const std::string& id, int x, int y) {
    return Until([&] {
      const auto g = WindowGeometry(id);
      return g && g->x == x && g->y == y;
    });
  }
  static void Click(int x, int y) {
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
  }
  // Drags with the left button from (x, y) by (dx, dy) in five steps.
  static void Drag(int x, int y, int dx, int dy) {
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(XvfbSession::Xdotool({"mousedown", "1"}));
    for (int step = 1; step <= 5; ++step) {
      ASSERT_TRUE(
          XvfbSession::Xdotool({"mousemove", std::to_string(x + dx * step / 5), std::to_string(y + dy * step / 5)}));
    }
    ASSERT_TRUE(XvfbSession::Xdotool({"mouseup", "1"}));
  }
  void ClickRecharge() { Click(kRechargeX, kRechargeY); }
  // Waits for the page in the window's browser rectangle (4, 22)-(458, 412),
  // wherever the window stands; where that is, once it shows.
  std::optional<Geometry> WaitForPage(const std::string& name, const std::string& id) {
    std::optional<Geometry> g;
    const bool shown = Until([&] {
      g = WindowGeometry(id);
      return g && At(Take(name), g->x + 4 + 200, g->y + 22 + 190) == kOrange;
    });
    return shown ? g : std::nullopt;
  }
  int WebViewPid() {
    const std::string pids = XvfbSession::Capture({"pgrep", "-P", std::to_string(client_), "-x", "qomi-webview"});
    return pids.empty() ? -1 : std::stoi(pids);
  }

  // The screen's size; a test that needs another sets it before Start.
  int w_ = kW, h_ = kH;
  std::unique_ptr<XvfbSession> xvfb_;
  std::unique_ptr<testsupport::ScreenWaits> screen_;
  std::unique_ptr<platform::test::WebServer> web_;
};

TEST_F(RechargeWindow, TheDialogShowsThePageMovesByItsTopAndClosesByItsButton) {
  ASSERT_TRUE(Start());
  web_->Hold();
  ClickRecharge();
  const std::string dialog = WaitForWindow(462, 416);
  ASSERT_FALSE(dialog.empty()) << "no 462 x 416 window of the client";
  // While the web server holds the page back, the browser's place says that
  // it is opening: dark text across its middle.
  const auto loadingLine = [&](const Shot& shot) {
    const auto w = WindowGeometry(dialog);
    int dark = 0;
    for (int y = 200; w && y < 240; ++y)
      for (int x = 100; x < 360; ++x) dark += At(shot, w->x + x, w->y + y)[0] < 0x80 ? 1 : 0;
    return dark;
  };
  // Once the browser has asked for the page it runs: the line stays.
  EXPECT_TRUE(Until([&] { return !web_->Find("\"/recharge?hall_id=").empty(); })) << "the page was never asked for";
  EXPECT_GT(loadingLine(screen_->SettledShot("recharge-loading", {0, 0, kW, kH})), 20);
  web_->Release();
  // The page in the browser rectangle, the frame around it.
  const std::optional<Geometry> opened = WaitForPage("recharge-open", dialog);
  ASSERT_TRUE(opened) << "the page never showed in the dialog";
  Geometry g = *opened;
  // Placed by the table's area, (1, 25)-(W - 9, H - 4) beside the folded side panel, from its
  // halves without its offset: not by the window's whole client area (285, 184).
  EXPECT_EQ(g.x, (kW - 9 - 1) / 2 - 227);
  EXPECT_EQ(g.y, (kH - 4 - 25) / 2 - 200);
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
  // A second click keeps the window and its page (looked at once the drag
  // that follows it has moved the window: the client took the click first).
  ClickRecharge();

  // Dragged by its top 18 pixels: 60 right and 50 down.
  Drag(g.x + 150, g.y + 9, 60, 50);
  EXPECT_TRUE(WaitUntilAt(dialog, g.x + 60, g.y + 50));
  EXPECT_EQ(WindowsOfSize(462, 416), std::vector<std::string>{dialog});
  const Geometry moved = *WindowGeometry(dialog);
  EXPECT_EQ(moved.x, g.x + 60);
  EXPECT_EQ(moved.y, g.y + 50);
  EXPECT_TRUE(WaitForPage("recharge-moved", dialog));
  // Below them the frame does not drag: a drag by the top after it moves the
  // window from where it stood by that drag's distance only.
  Drag(moved.x + 2, moved.y + 100, 80, 80);
  Drag(moved.x + 150, moved.y + 9, 10, 10);
  EXPECT_TRUE(WaitUntilAt(dialog, moved.x + 10, moved.y + 10));
  const Geometry last = *WindowGeometry(dialog);
  EXPECT_EQ(last.x, moved.x + 10);
  EXPECT_EQ(last.y, moved.y + 10);

  // The close button in the top-right corner ends the window, not the client.
  Click(last.x + 428 + 17, last.y + 10);
  EXPECT_TRUE(WaitUntilGone(dialog));
  Take("recharge-closed");
  EXPECT_TRUE(hall_->Take("exited ", 200).empty());

  // Opened again, its web view program killed: the dialog still closes.
  ClickRecharge();
  const std::string again = WaitForWindow(462, 416);
  ASSERT_FALSE(again.empty());
  const std::optional<Geometry> reopened = WaitForPage("recharge-again", again);
  ASSERT_TRUE(reopened) << "the page never showed in the dialog opened again";
  g = *reopened;
  const int browser = WebViewPid();
  ASSERT_GT(browser, 0);
  ASSERT_EQ(kill(browser, SIGKILL), 0);
  ASSERT_TRUE(Until([&] { return testsupport::ProcessEnded(browser); }));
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
  const std::optional<Geometry> opened = WaitForPage("recharge-page", dialog);
  ASSERT_TRUE(opened) << "the page never showed";
  const Geometry g = *opened;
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
  EXPECT_TRUE(Until([&] { return !pageLeft(Take("recharge-closed-table")); })) << "the page stays painted on the table";
}

}  // namespace

namespace {

// At 800 x 600 the shop dialog opens from the ten-round board's claim button
// over the table; closed by the close box of its own caption, it leaves the
// table drawn where it lay (the browser's place included, which is wider
// than the dialog) as it was before it opened: no purple of its page stays.
TEST_F(RechargeWindow, ClosedByItsCloseBoxTheShopLeavesTheTableAsItWasAt800x600) {
  w_ = 800, h_ = 600;
  ASSERT_TRUE(Start());
  // The table's area (1, 25)-(W - 9, H - 4); the ten-round button in its
  // top-right corner opens the board at the area's middle, whose claim
  // button stands 130 right of and 140 above the board's middle.
  const int areaRight = w_ - 9, middleX = 1 + (w_ - 10) / 2, middleY = 25 + (h_ - 29) / 2;
  const testsupport::Area table{1, 25, areaRight, h_ - 4};
  const Shot bare = screen_->SettledShot("shop-table", table);
  // The day's big winners bring the ten-round button.
  ASSERT_TRUE(server_->Push(localgame::BIG_WINNER_LIST,
                            localgame::ActivityServerModel::BigWinnerList(std::vector<int32_t>(20, 1000), {})));
  const Shot button = screen_->ShotAfterChange("shop-lottery-button", bare, {areaRight - 80, 25, areaRight, 75}, 500);
  Click(areaRight - 20, 25 + 8);
  const Shot board = screen_->ShotAfterChange("shop-board", button, table, 5000);
  const Shot before = screen_->SettledShot("shop-before", table, board);
  Click(middleX + 130, middleY - 140);
  const std::string dialog = WaitForWindow(554, 380);
  ASSERT_FALSE(dialog.empty()) << "no 554 x 380 window of the client";
  std::optional<Geometry> g;
  ASSERT_TRUE(Until([&] {
    g = WindowGeometry(dialog);
    return g && At(Take("shop-open"), g->x + 277, g->y + 190) == kPurple;
  })) << "the shop page never showed";
  // Placed by the halves of the table's area, without its offset.
  EXPECT_EQ(g->x, (w_ - 10) / 2 - 277);
  EXPECT_EQ(g->y, (h_ - 29) / 2 - 190);
  // The close box at the right end of the caption the dialog draws itself.
  Click(g->x + 554 - 3 - 8, g->y + 10);
  ASSERT_TRUE(WaitUntilGone(dialog));
  const testsupport::Area lay{g->x, g->y, std::min(g->x + 565, w_), std::min(g->y + 400, h_)};
  Shot after;
  EXPECT_TRUE(Until([&] {
    after = Take("shop-closed");
    return screen_->Changed(before, after, lay, 8) == 0;
  })) << screen_->Changed(before, after, lay, 8) << " pixels where the dialog lay are not as before";
  // Nor does any come back when the round ends and its boards are drawn over the table.
  ASSERT_TRUE(server_->Push(tablewindow::kRoundResult, tablewindow::WonRoundResult().Bytes()));
  const Shot boards = screen_->SettledShot("shop-round-ended", table, screen_->ShotAfterChange("shop-round-ended", after, table, 20000));
  int purple = 0;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) purple += At(boards, x, y) == kPurple ? 1 : 0;
  EXPECT_EQ(purple, 0) << "the shop's page shows on the table a round later";
}

}  // namespace
