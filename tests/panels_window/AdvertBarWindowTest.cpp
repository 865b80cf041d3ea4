// The advert bar of the whole client in a real window, started by the test
// hall against the local game server: the advert page of the test web server
// ([ADVERT] WWW3) shows over the bar's browser rectangle, a "kvtnew:" link
// clicked in it reaches the user's browser (a recording stand-in on PATH) as
// an http address, a "kvtold:" link opens in the bar, a hand that starts
// after the game server named an address clicks both of the page's
// "刷新排名" links, and the web view program killed under the page is started
// again by the next address the game server sends. The screenshots stay in
// the build folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/EngineLog.h"
#include "tests/support/ProgramUnderHallFixture.h"
#include "tests/support/ScreenWaits.h"
#include "localgame/ActivityServerModel.h"
#include "localgame/GameServer.h"
#include "tests/support/WebServer.h"
#include "tests/support/XvfbSession.h"
#include "tests/web_view/AllowListFile.h"

namespace {

namespace fs = std::filesystem;
using platform::test::XvfbSession;
using testsupport::Until;

constexpr int kScreenW = 1366, kScreenH = 768;
// The side panel (282 wide) stands at the window's right edge; its upper
// bars are 8 narrower. The browser is as wide as the advert bar and
// 4 x 26 + 22 + 14 (the default skin's "ScrollBar_HorzBack") high.
constexpr int kPanelWidth = 282, kBrowserWidth = kPanelWidth - 8, kBrowserHeight = 140;
constexpr uint32_t kSubSystemText = 211400, kHandStart = 211040;
constexpr size_t kHandStartBytes = 264;
constexpr unsigned char kOrange[3] = {0xFF, 0x80, 0x00};

struct Box {
  int left = kScreenW, top = kScreenH, right = -1, bottom = -1;  // right and bottom exclusive
};

// Where the advert page's orange is on a screen `width` x `height`.
Box OrangeBox(const std::vector<unsigned char>& shot, int width = kScreenW, int height = kScreenH) {
  Box box;
  // A screenshot that could not be taken (or was cut short) shows no page.
  if (shot.size() < size_t(width) * height * 3) return box;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = &shot[(size_t(y) * width + x) * 3];
      if (p[0] != kOrange[0] || p[1] != kOrange[1] || p[2] != kOrange[2]) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

// The web view program the client started, -1 when there is none.
int WebViewChildOf(pid_t client) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t close = line.rfind(')');
    if (close == std::string::npos || line.find("(qomi-webview)") == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    int parent = 0;
    rest >> state >> parent;
    if (parent == client && state != 'Z') return std::stoi(entry.path().filename().string());
  }
  return -1;
}

class AdvertBarWindow : public testsupport::ProgramUnderHallFixture {
 protected:
  void SetUp() override {
    xvfb_ = std::make_unique<XvfbSession>(screenW_, screenH_);
    ASSERT_TRUE(xvfb_->Started()) << "Xvfb did not start";
    fs::create_directories(SHOTS_DIR);
    unsetenv("QOMI_HEADLESS");
    web_ = std::make_unique<platform::test::WebServer>();
    ASSERT_NE(web_->Port(), 0);
    // The user's browser: a stand-in first on PATH that writes down its address.
    opener_ = ::testing::TempDir() + "advert_opener_" + std::to_string(getpid()) + "/";
    fs::create_directories(opener_);
    std::ofstream(opener_ + "xdg-open") << "#!/bin/sh\necho \"$1\" >> \"" << opener_ << "opened\"\n";
    fs::permissions(opener_ + "xdg-open", fs::perms::owner_all);
    path_ = getenv("PATH");
    setenv("PATH", (opener_ + ":" + path_).c_str(), 1);
    StartPeers(QOMI_PROGRAM, {"skins", "cursors", "qomi-webview"});
    // The hall folder is the test's own: the built pictures, and the
    // allow-list naming the web server.
    const fs::path built = fs::path(QOMI_PROGRAM).parent_path() / "hall" / "Share";
    fs::create_directories(folder_ + "hall/Share/advert");
    fs::create_directory_symlink(built / "Image", folder_ + "hall/Share/Image");
    std::ofstream(folder_ + "wqtz.ini") << "[SYSTEM]\r\nExePath=" << folder_ << "hall/hall.exe\r\n";
    shell::test::WriteAllowLists({{shell::test::RunPath("advert_window_domain.dat"), {Host()}}});
    fs::copy_file(shell::test::RunPath("advert_window_domain.dat"), folder_ + "hall/Share/advert/domain.dat");
    std::ofstream(folder_ + "qomi.ini", std::ios::app) << "[ADVERT]\r\nWWW3=" << Page() << "\r\n";
  }
  void TearDown() override {
    EndPeers();
    web_.reset();
    setenv("PATH", path_.c_str(), 1);
    fs::remove_all(opener_);
    xvfb_.reset();
  }

  std::string Host() const { return "127.0.0.1:" + std::to_string(web_->Port()); }
  std::string Page() const { return web_->Base() + "/advert/window/30/jq.htm"; }

  bool Spawn() {
    if (!SpawnClient()) return false;
    const std::string post = "post 37125 ";
    const std::string ready = hall_->Take(post, 30000);
    if (ready.empty()) return false;
    hall_->Command("init-game " + ready.substr(post.size(), ready.find(' ', post.size()) - post.size()) + " 777 3 1");
    return true;
  }
  // The game server's address for the bar: a text from byte 32 on.
  bool SendAddress(const std::string& address) {
    std::vector<uint8_t> text(32, 0);
    text.insert(text.end(), address.begin(), address.end());
    text.push_back(0);
    return server_->Push(kSubSystemText, text);
  }
  // The screen now, also kept as a PPM file in the build folder.
  std::vector<unsigned char> Shot(const std::string& name) {
    return xvfb_->KeepScreenshot(std::string(SHOTS_DIR) + "/" + name);
  }
  // Waits for the page over the browser rectangle; its box on the screen.
  Box WaitForPage(const std::string& shot) {
    Box box;
    Until([&] {
      box = OrangeBox(Shot(shot), screenW_, screenH_);
      return box.right - box.left == kBrowserWidth && box.bottom - box.top == kBrowserHeight;
    });
    return box;
  }
  static void Click(int x, int y) {
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
  }
  // The pages the bar's web view finished loading (the run log notes each).
  size_t PagesLoaded() const { return testsupport::LogLinesWith(folder_ + kRunLogName, "page loaded: "); }
  std::string RunLog() const {
    std::ifstream file(folder_ + kRunLogName);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  std::string Opened() const {
    std::ifstream file(opener_ + "opened");
    std::string line;
    std::getline(file, line);
    return line;
  }

  int screenW_ = kScreenW, screenH_ = kScreenH;
  std::unique_ptr<XvfbSession> xvfb_;
  std::unique_ptr<platform::test::WebServer> web_;
  std::string opener_, path_;
};

// The smallest screen, where the panel lies beside a table whose boards reach it.
class AdvertBarSmallWindow : public AdvertBarWindow {
 protected:
  AdvertBarSmallWindow() {
    screenW_ = 800;
    screenH_ = 600;
  }
};

TEST_F(AdvertBarWindow, ThePageShowsOverTheBarAndItsLinksReachTheirPlaces) {
  ASSERT_TRUE(Spawn());
  ASSERT_TRUE(Until([&] { return !web_->Find("\"/advert/window/30/jq.htm\"").empty(); })) << RunLog();
  const Box page = WaitForPage("advert-page");
  EXPECT_GT(page.left, kScreenW - kPanelWidth);
  EXPECT_EQ(page.right - page.left, kBrowserWidth);
  EXPECT_EQ(page.bottom - page.top, kBrowserHeight);

  // "kvtnew:" goes to the user's browser as http, signed (its host is on
  // the allow-list); the page stays.
  Click(page.left + 30, page.top + 20);
  ASSERT_TRUE(Until([&] { return !Opened().empty(); })) << "the browser was not started";
  // The sign is the hall's answer for the player.
  EXPECT_EQ(Opened(), "http://" + Host() + "/from-advert/new?uid=777&sign=local-sign");
  EXPECT_EQ(web_->Find("/from-advert/new"), "");
  // "kvtold:" opens in the bar itself.
  Click(page.left + 90, page.top + 20);
  EXPECT_TRUE(Until([&] { return !web_->Find("\"/from-advert/old").empty(); }));
  Shot("advert-old-link");
}

// A listed page whose script navigates to a "kvtnew:" link again and again starts no browser:
// only the player's click in the page does; each refusal is in the run log.
TEST_F(AdvertBarWindow, APagesScriptAloneNeverStartsTheBrowser) {
  ASSERT_TRUE(Spawn());
  ASSERT_TRUE(Until([&] { return PagesLoaded() >= 1; })) << RunLog();
  ASSERT_TRUE(SendAddress(Page() + "?script"));
  // The script's last navigation, after its ten to "kvtnew:", opens in the bar.
  ASSERT_TRUE(Until([&] { return !web_->Find("\"/from-advert/done").empty(); })) << RunLog();
  EXPECT_EQ(Opened(), "");
  EXPECT_GE(testsupport::LogLinesWith(folder_ + kRunLogName, "not opened in the browser: not by the player's click"), 1u);
}

TEST_F(AdvertBarWindow, AHandStartClicksBothRankingLinksOnceTheServerNamedAnAddress) {
  ASSERT_TRUE(Spawn());
  const Box page = WaitForPage("advert-ranking-before");
  ASSERT_EQ(page.bottom - page.top, kBrowserHeight);
  ASSERT_TRUE(Until([&] { return PagesLoaded() >= 1; })) << RunLog();
  const size_t loaded = PagesLoaded();
  ASSERT_TRUE(SendAddress(Page() + "?ranking"));
  ASSERT_TRUE(Until([&] { return !web_->Find("jq.htm?ranking").empty(); }));
  // The page loaded before the hand starts.
  ASSERT_TRUE(Until([&] { return PagesLoaded() > loaded; })) << RunLog();
  EXPECT_EQ(web_->Find("\"/rank/"), "");
  ASSERT_TRUE(server_->Push(kHandStart, std::vector<uint8_t>(kHandStartBytes, 0)));
  EXPECT_TRUE(Until([&] { return !web_->Find("\"/rank/1\"").empty() && !web_->Find("\"/rank/2\"").empty(); }))
      << RunLog();
  // The web view takes the next address after the clicks: by then a third
  // link clicked would have been asked for.
  ASSERT_TRUE(SendAddress(Page() + "?after"));
  ASSERT_TRUE(Until([&] { return !web_->Find("jq.htm?after").empty(); }));
  EXPECT_EQ(web_->Find("\"/rank/3\""), "");  // "排名" is not the text
  Shot("advert-ranking-after");
}

// Pure white pixels of the row between x0 and x1.
int WhiteIn(const std::vector<unsigned char>& shot, int y, int x0, int x1) {
  if (shot.size() < size_t(kScreenW) * kScreenH * 3) return 0;
  int n = 0;
  for (int x = x0; x < x1; ++x) {
    const unsigned char* p = &shot[(size_t(y) * kScreenW + x) * 3];
    n += p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF ? 1 : 0;
  }
  return n;
}

// The web view program killed under the page is collected at once (no
// zombie stays) and the day's log says so; the browser's place says the page
// has gone (the line's white plate, 188 x 20, on its middle) until the next
// address starts a new program.
TEST_F(AdvertBarWindow, TheNextAddressStartsANewWebViewAfterTheOldOneWasKilled) {
  ASSERT_TRUE(Spawn());
  const Box first = WaitForPage("advert-before-kill");
  ASSERT_EQ(first.bottom - first.top, kBrowserHeight);
  const int killed = WebViewChildOf(client_);
  ASSERT_GT(killed, 0);
  ASSERT_EQ(kill(killed, SIGKILL), 0);
  ASSERT_TRUE(Until([&] { return !fs::exists("/proc/" + std::to_string(killed)); })) << "left a zombie";
  EXPECT_TRUE(testsupport::LogLinesReach(DayLogPath(), "web view program ended (exit status 137)", 1));
  const int middleX = (first.left + first.right) / 2, plateTop = (first.top + first.bottom) / 2 - 10;
  std::vector<unsigned char> gone;
  EXPECT_TRUE(Until([&] {
    gone = Shot("advert-page-gone");
    return WhiteIn(gone, plateTop + 1, middleX - 94, middleX + 94) >= 180;
  })) << RunLog();
  ASSERT_TRUE(SendAddress(Page() + "?again"));
  ASSERT_TRUE(Until([&] { return !web_->Find("jq.htm?again").empty(); })) << RunLog();
  const int started = WebViewChildOf(client_);
  EXPECT_GT(started, 0);
  EXPECT_NE(started, killed);
  const Box second = WaitForPage("advert-after-kill");
  EXPECT_EQ(second.left, first.left);
  EXPECT_EQ(second.top, first.top);
  EXPECT_EQ(second.bottom - second.top, kBrowserHeight);
}

// The day's ranking opened at 800 x 600 reaches over the page's place: the page's window, another
// program's, hides for as long as the board is open, so that the board shows whole; its close box
// closes it, and the page is back where it was.
TEST_F(AdvertBarSmallWindow, ABoardOverThePageHidesItForAsLongAsItIsOpen) {
  ASSERT_TRUE(Spawn());
  // The panel starts folded on this screen: the splitter's arrow at the right edge opens it.
  ASSERT_TRUE(Until([&] { return !web_->Find("\"/advert/window/30/jq.htm\"").empty(); })) << RunLog();
  Click(screenW_ - 6, screenH_ / 2 + 11);
  // The page as high as the browser (the panel is narrower on this screen).
  const auto pageShows = [&](const std::string& shot, Box& box) {
    return Until([&] {
      box = OrangeBox(Shot(shot), screenW_, screenH_);
      return box.bottom - box.top == kBrowserHeight;
    });
  };
  Box page;
  ASSERT_TRUE(pageShows("small-page", page)) << RunLog();
  const localgame::RankingEntry own{"Alpha", 98765, 1, 3};
  ASSERT_TRUE(server_->Push(localgame::RANKING_LIST, localgame::ActivityServerModel::RankingList({own}, own)));
  EXPECT_TRUE(Until([&] { return OrangeBox(Shot("small-ranking-over-page"), screenW_, screenH_).right < 0; }))
      << "the page stays over the ranking board";
  // The board's "关闭", 360 right of the table's left edge and 200 below the board's middle.
  Click(361, 510);
  Box back;
  ASSERT_TRUE(pageShows("small-page-back", back)) << RunLog();
  EXPECT_EQ(back.left, page.left);
  EXPECT_EQ(back.top, page.top);
}

}  // namespace
