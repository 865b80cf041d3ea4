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

#include <algorithm>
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

// The table's area on a screen the client fills: below the 25-pixel title
// bar, 4 above the bottom edge, from x 1 to the 8-pixel bar that folds the
// side panel. On screens at most 1050 wide the panel is folded and the bar
// stands 1 pixel from the right edge; wider, the panel (282 wide from 1280
// up, else 2/9 of the screen and at least 250) and a 1-pixel gap lie right of it.
testsupport::Area TableArea(int w, int h) {
  const int panel = w <= 1050 ? 0 : w >= 1280 ? 282 : std::max(250, 2 * w / 9);
  return {1, 25, w - 1 - panel - 8, h - 4};
}
int AreaWidth(const testsupport::Area& a) { return a.right - a.left; }
int AreaHeight(const testsupport::Area& a) { return a.bottom - a.top; }

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;  // mapped, with every parent mapped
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
    if (line.find("Map State: IsViewable") != std::string::npos) g.viewable = true;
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
    screen_ = std::make_unique<testsupport::ScreenWaits>(*xvfb_, SHOTS_DIR, suffix_);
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
    const testsupport::Area area = Table();
    const Shot table = screen_->ShotAfterChange("recharge-table", black, area, AreaWidth(area) * AreaHeight(area) / 2);
    const std::string base = web_->Base() + "/recharge";
    if (!server_->Push(kRechargeUrl, std::vector<uint8_t>(base.begin(), base.end() + 1))) return false;
    tablewindow::PayloadBuilder record = tablewindow::TableInPlay();
    record.Word(tablewindow::kChairToMove, tablewindow::W(chairToMove_));
    if (!server_->Push(tablewindow::kTableInfo, record.Bytes())) return false;
    // The hand in play drawn in the table's lower half, where it comes to rest.
    inPlay_ = screen_->ShotAfterChange("recharge-table-in-play", table, LowerHalf(), 20000, 40);
    return !inPlay_.empty();
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(web_->Port()); }
  testsupport::Area Table() const { return TableArea(w_, h_); }
  // Where the own hand and discards lie, below the turn's clock.
  testsupport::Area LowerHalf() const {
    const testsupport::Area area = Table();
    return {area.left, area.top + AreaHeight(area) / 2, area.right, area.bottom};
  }

  Shot Take(const std::string& name) { return screen_->Shot(name); }
  // A point off the screen, or of a shot not taken, has no colour.
  RGB At(const Shot& shot, int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || shot.size() != size_t(w_) * h_ * 3) return {-1, -1, -1};
    const size_t i = (size_t(y) * w_ + size_t(x)) * 3;
    return {shot[i], shot[i + 1], shot[i + 2]};
  }

  // The client's shown top-level windows of that size (ids as xdotool gives
  // them). A closed dialog's window may outlive its hiding for a while: it is
  // not one of them, however long it lasts.
  std::vector<std::string> WindowsOfSize(int width, int height) {
    std::vector<std::string> found;
    std::istringstream ids(XvfbSession::Capture({"xdotool", "search", "--pid", std::to_string(client_)}));
    for (std::string id; ids >> id;) {
      const auto g = WindowGeometry(id);
      if (g && g->viewable && g->width == width && g->height == height) found.push_back(id);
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
      const auto g = WindowGeometry(id);
      return !g || !g->viewable;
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
  // The same drag while the client is stopped: it finds the press, all the
  // motions and the release waiting together, as a loaded machine may give them.
  void DragAtOnce(int x, int y, int dx, int dy) {
    ASSERT_EQ(kill(client_, SIGSTOP), 0);
    Drag(x, y, dx, dy);
    ASSERT_EQ(kill(client_, SIGCONT), 0);
  }
  // The table's recharge button: 33 left of the area's right edge, 75 below its top.
  void ClickRecharge() { Click(Table().right - 33, Table().top + 75); }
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

  // The screen's size, and what the names of its shots end with; a test
  // that needs others sets them before Start.
  int w_ = kW, h_ = kH;
  std::string suffix_;
  // Whose turn it is in the hand in play.
  int chairToMove_ = tablewindow::kOwnChair;
  // The table with the hand in play, once Start has drawn it.
  Shot inPlay_;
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
  // A drag whose events all wait for the client moves by its whole distance.
  DragAtOnce(last.x + 150, last.y + 9, 30, 20);
  EXPECT_TRUE(WaitUntilAt(dialog, last.x + 30, last.y + 20));
  const Geometry atOnce = *WindowGeometry(dialog);
  EXPECT_EQ(atOnce.x, last.x + 30);
  EXPECT_EQ(atOnce.y, last.y + 20);

  // The close button in the top-right corner ends the window, not the client.
  Click(atOnce.x + 428 + 17, atOnce.y + 10);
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

// The recharge page and then the shop, each opened by its button over the
// table and closed by its own close button, on screens of several sizes,
// where the table's area, and with it the buttons and the dialogs' places,
// follows the side panel's fold and width. Where a dialog lay the table is
// drawn again as it was before the dialog opened (the browser's place
// included, which for the shop is wider than the dialog), on an X server
// without a compositing manager, which keeps nothing of what a window
// covered; and when the round ends a while later and its boards are drawn
// over the table, no pixel of either page shows anywhere.
struct ScreenSize {
  int width, height;
};

class RechargeWindowAtSize : public RechargeWindow, public testing::WithParamInterface<ScreenSize> {
 protected:
  // The turn's clock within `area`: it goes on with the game, its picture
  // left of the table's middle, centred 35 above it.
  testsupport::Area ClockWithin(const testsupport::Area& area) const {
    const testsupport::Area table = Table();
    const int middleX = table.left + AreaWidth(table) / 2, middleY = table.top + AreaHeight(table) / 2;
    return {std::max(area.left, middleX - 70), std::max(area.top, middleY - 75), std::min(area.right, middleX),
            std::min(area.bottom, middleY + 5)};
  }
  // Pixels of the area that differ between two shots, the clock's left out.
  int ChangedBesideTheClock(const Shot& a, const Shot& b, const testsupport::Area& area) const {
    return screen_->Changed(a, b, area, 8) - screen_->Changed(a, b, ClockWithin(area), 8);
  }
  // The table once all of it but the clock shows the same in two shots in a
  // row: the boards the deal brought (the game information board fades in
  // above the middle) are whole before a dialog covers them.
  Shot TableAtRest(const std::string& name) {
    Shot last = inPlay_;
    return screen_->ShotWhere(name, [&](const Shot& now) {
      const bool settled = ChangedBesideTheClock(last, now, Table()) == 0;
      last = now;
      return settled;
    });
  }
  // Closes the dialog by the button at (x, y) once it stands at `g`, then
  // waits until the table where it lay is drawn as in `before`, but for the
  // turn's clock.
  void CloseAndCheckTheTable(const std::string& name, const std::string& dialog, const Geometry& g,
                             const testsupport::Area& lay, int closeX, int closeY, const Shot& before) {
    Click(closeX, closeY);
    ASSERT_TRUE(WaitUntilGone(dialog)) << name << " still shows";
    Shot after;
    EXPECT_TRUE(Until([&] {
      after = Take(name + "-closed");
      return ChangedBesideTheClock(before, after, lay) == 0;
    })) << ChangedBesideTheClock(before, after, lay) << " pixels where the " << name << " dialog lay at (" << g.x
        << ", " << g.y << ") are not as before";
  }
  // How many pixels of the screen have the colour.
  int Count(const Shot& shot, const RGB& colour) const {
    int found = 0;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) found += At(shot, x, y) == colour ? 1 : 0;
    return found;
  }
};

TEST_P(RechargeWindowAtSize, TheRechargePageAndTheShopClosedLeaveTheTableAsItWas) {
  w_ = GetParam().width, h_ = GetParam().height;
  suffix_ = "-" + std::to_string(w_) + "x" + std::to_string(h_);
  // The other chair's turn: the client plays nothing for the own chair, the
  // tiles stay where they are and only the turn's clock goes on.
  chairToMove_ = tablewindow::kOtherChair;
  ASSERT_TRUE(Start());
  const testsupport::Area table = Table();
  const Shot bare = TableAtRest("recharge-before");
  const int middleX = table.left + AreaWidth(table) / 2, middleY = table.top + AreaHeight(table) / 2;

  // The recharge dialog, 462 x 416, placed by the halves of the table's area
  // without its offset; its close button in its top-right corner.
  ClickRecharge();
  const std::string recharge = WaitForWindow(462, 416);
  ASSERT_FALSE(recharge.empty()) << "no 462 x 416 window of the client";
  const std::optional<Geometry> page = WaitForPage("recharge-open", recharge);
  ASSERT_TRUE(page) << "the recharge page never showed";
  EXPECT_EQ(page->x, AreaWidth(table) / 2 - 227);
  EXPECT_EQ(page->y, AreaHeight(table) / 2 - 200);
  CloseAndCheckTheTable("recharge", recharge, *page, {page->x, page->y, page->x + 462, page->y + 416},
                        page->x + 428 + 17, page->y + 10, bare);

  // The shop, 565 x 400 with the caption strip it draws itself (no window
  // manager here), from the ten-round board's claim button. The day's
  // big winners bring the ten-round button to the area's top-right corner;
  // it opens the board at the area's middle, whose claim button stands 130
  // right of and 140 above the board's middle.
  const testsupport::Area corner{table.right - 80, table.top, table.right, table.top + 50};
  const Shot rechargeClosed = screen_->SettledShot("shop-table", corner);
  ASSERT_TRUE(server_->Push(localgame::BIG_WINNER_LIST,
                            localgame::ActivityServerModel::BigWinnerList(std::vector<int32_t>(20, 1000), {})));
  const Shot button = screen_->ShotAfterChange("shop-lottery-button", rechargeClosed, corner, 500);
  Click(table.right - 20, table.top + 8);
  const Shot board = screen_->ShotAfterChange("shop-board", button, table, 5000);
  const Shot before = screen_->SettledShot("shop-before", table, board);
  Click(middleX + 130, middleY - 140);
  const std::string shop = WaitForWindow(565, 400);
  ASSERT_FALSE(shop.empty()) << "no 565 x 400 window of the client";
  std::optional<Geometry> g;
  ASSERT_TRUE(Until([&] {
    g = WindowGeometry(shop);
    return g && At(Take("shop-open"), g->x + 277, g->y + 190) == kPurple;
  })) << "the shop page never showed";
  EXPECT_EQ(g->x, AreaWidth(table) / 2 - 277);
  EXPECT_EQ(g->y, AreaHeight(table) / 2 - 190);
  // The close box at the right end of the caption the dialog draws itself.
  CloseAndCheckTheTable("shop", shop, *g, {g->x, g->y, std::min(g->x + 565, w_), std::min(g->y + 400, h_)},
                        g->x + 565 - 3 - 8, g->y + 10, before);

  // The round ends: after the level-up board the winner's board, 420 wide
  // across the area's middle, shows the gold line of its frame 183 above the
  // area's bottom (136 on an area narrower than 800 or lower than 600). No
  // pixel of either page comes back with the boards.
  const Shot closed = Take("round-playing");
  ASSERT_TRUE(server_->Push(tablewindow::kRoundResult, tablewindow::WonRoundResult().Bytes()));
  const bool small = AreaWidth(table) < 800 || AreaHeight(table) < 600;
  const int line = table.bottom - (small ? 136 : 183);
  const testsupport::Area frameLine{middleX - 200, line, middleX + 200, line + 1};
  const Shot boards = screen_->ShotWhere("round-ending", [&](const Shot& now) {
    return screen_->Changed(closed, now, frameLine, 8) >= 400 * 9 / 10;
  });
  const Shot ended = screen_->SettledShot("shop-round-ended", table, boards);
  EXPECT_EQ(Count(ended, kPurple), 0) << "the shop's page shows on the table a round later";
  EXPECT_EQ(Count(Take("recharge-round-ended"), kOrange), 0) << "the recharge page shows on the table a round later";
}

INSTANTIATE_TEST_SUITE_P(Screens, RechargeWindowAtSize,
                         testing::Values(ScreenSize{800, 600}, ScreenSize{1024, 768}, ScreenSize{1366, 768}),
                         [](const testing::TestParamInfo<ScreenSize>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
