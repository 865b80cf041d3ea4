// The advert bar of the two-player side panel: where its tab and browser
// window go (computed by hand from the layout values), which pages it opens
// and which it refuses, the clicks on the page's links, the tab, and the
// platform's own links in the page. The browser is the stand-in web view
// program (tests/web_view/fake_web_view.py), which records what it is told.

#include <cstdlib>
#include <fstream>

#include "engine/controls/CImageButton.h"
#include "net/GameNotifySink.h"
#include "panels/side/AdvertBar.h"
#include "platform/WebViewProcess.h"
#include "platform/WindowApi.h"
#include "shell/frame/GameFrameEvents.h"
#include "shell/web/WebLinkHandler.h"
#include "tests/panels/SidePanelFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/web_view/AllowListFile.h"

namespace panels_test {
namespace {

using platform::test::PumpUntil;

constexpr int kTabWidth = 60, kTabHeight = 20;
// "刷新排名" as the browser gets it.
constexpr const char* kRefreshUtf8 = "\xe5\x88\xb7\xe6\x96\xb0\xe6\x8e\x92\xe5\x90\x8d";

struct RecordingActions : shell::WebLinkActions {
  std::vector<std::pair<uint32_t, uintptr_t>> hall;
  std::vector<std::string> opened;
  bool IsOffline() const override { return false; }
  int GetMyUserId() const override { return kMe; }
  bool PostToHall(uint32_t message, uintptr_t wParam, uintptr_t) override {
    hall.emplace_back(message, wParam);
    return true;
  }
  std::string BuildSignedUrl(const std::string& url, bool withSign) override {
    return withSign ? url + "?signed" : url;
  }
  void OpenUrl(const std::string& url, bool withSign) override { opened.push_back(url + (withSign ? " signed" : "")); }
};

class AdvertBarTest : public SidePanelFixture {
 protected:
  AdvertBarTest() {
    AddFlat(panels::ADVERT_TAB_IMAGE, kTabWidth, kTabHeight, 0xFF00C000, 4);
    platform::SetWebViewProgram(std::string(std::getenv("PROJECT_SOURCE_DIR")) + "/tests/web_view/fake_web_view.py");
    std::remove(record_.c_str());
    setenv("FAKE_WEB_VIEW", ("record:" + record_).c_str(), 1);
    shell::SetWebLinkActions(&actions);
  }
  ~AdvertBarTest() override {
    shell::SetWebLinkActions(nullptr);
    platform::SetWebViewProgram({});
    unsetenv("FAKE_WEB_VIEW");
  }

  panels::CDuoAdvertBar* MakeBar() {
    MakePanel();
    return Find<panels::CDuoAdvertBar>(panels::ADVERT_BAR_NAME);
  }
  // What the browser program was told, one line a navigation or click,
  // once it holds `count` lines.
  std::vector<std::string> Told(size_t count) {
    std::vector<std::string> lines;
    PumpUntil([&] {
      lines.clear();
      std::ifstream file(record_);
      for (std::string line; std::getline(file, line);) lines.push_back(line);
      return lines.size() >= count;
    });
    return lines;
  }
  static platform::RECT WindowRect(platform::HWND hwnd) {
    platform::RECT rect{};
    platform::GetWindowRect(hwnd, &rect);
    return rect;
  }

  RecordingActions actions;
  std::string record_ = ::testing::TempDir() + "advert_bar_told";
};

struct LayoutCase {
  const char* what;
  int32_t partHeight;
  platform::RECT tab, browser;
};

class AdvertLayout : public AdvertBarTest, public ::testing::WithParamInterface<LayoutCase> {};

// The panel's area is (550, 30)-(800, 600): the bar is 242 wide from x 554.
// Its height is 4 rows of 26 + the part height + 16 (scroll bar) + 25 (tab
// strip) + 1; the browser is 4 x 26 + the part height + 16 high, under the
// 25-pixel strip. The tab stands 1 pixel in from the bar's left edge with
// its foot on the strip's lower edge.
const LayoutCase kLayouts[] = {
    // Bar 168 high centred at y 114: top 30.
    {"EvenStrips", 22, {555, 35, 615, 55}, {554, 55, 796, 197}},
    // Bar 169 high centred at y 114: top 29.5, taken as 29; the odd strips
    // (127) put the tab one pixel lower, back on the line of the even case.
    {"OddStrips", 23, {555, 35, 615, 55}, {554, 54, 796, 197}},
};

TEST_P(AdvertLayout, TabAndBrowserSitOnTheStrip) {
  core->SetCoreInt(50008, GetParam().partHeight);
  panels::CDuoAdvertBar* bar = MakeBar();
  ASSERT_NE(bar, nullptr);
  const CImageButton* tab = bar->GetAdvertTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ((platform::RECT{int(tab->GetLeft()), int(tab->GetTop()), int(tab->GetRight()), int(tab->GetBottom())}),
            GetParam().tab);
  EXPECT_EQ(WindowRect(bar->GetBrowser().GetSafeHwnd()), GetParam().browser);
  EXPECT_EQ(platform::GetParent(bar->GetBrowser().GetSafeHwnd()), window);
}

INSTANTIATE_TEST_SUITE_P(AdvertBar, AdvertLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(AdvertBarTest, PagesOpenWithinTheAddressBufferAndLinksAreClickedByText) {
  panels::CDuoAdvertBar* bar = MakeBar();
  ASSERT_NE(bar, nullptr);
  bar->LoadAdvertPage();
  const std::string longest = "http://a.test/" + std::string(259 - 14, 'x');
  // The game server's address reaches the bar as a heap copy the panel frees.
  // Longer addresses are refused, not cut to another; only web pages open.
  for (const std::string& address : {longest + "y", "http://a.test/" + std::string(1986, 'x'),
                                     std::string("javascript:alert(1)"), std::string("file:///etc/passwd"), longest}) {
    char* copy = new char[address.size() + 1];
    std::memcpy(copy, address.c_str(), address.size() + 1);
    Send(Find<panels::SubSystem>(panels::SUBSYSTEM_NAME), net::EVT_NOTICE_TEXT, reinterpret_cast<uintptr_t>(copy));
  }
  bar->ClickPageElement("刷新排名");
  app.offline = true;
  bar->LoadAdvertPage();
  app.shopHost.clear();
  bar->LoadAdvertPage();  // offline without a shop: nothing
  bar->ClickPageElement("x");
  EXPECT_EQ(Told(5), (std::vector<std::string>{app.advertUrl, longest, std::string("click ") + kRefreshUtf8,
                                               "http://shop.test/", "click x"}));
}

TEST_F(AdvertBarTest, TheTabShowsTheBrowserOnClickAndHoverAndTheScoreEventsDoNothing) {
  panels::CDuoAdvertBar* bar = MakeBar();
  ASSERT_NE(bar, nullptr);
  const platform::HWND browser = bar->GetBrowser().GetSafeHwnd();
  CImageButton* tab = bar->GetAdvertTab();
  EXPECT_TRUE(tab->IsShown());
  EXPECT_TRUE(tab->IsLatched());
  EXPECT_TRUE(bar->IsAdvertShown());
  EXPECT_FALSE(platform::IsWindowVisible(browser));  // until the scene root shows it
  bar->ShowBrowser();
  EXPECT_TRUE(platform::IsWindowVisible(browser));
  bar->HideBrowser();
  EXPECT_FALSE(platform::IsWindowVisible(browser));

  const auto send = [&](uint32_t id) {
    EngineEvent ev{bar->GetId(), id, 0, 0};
    bar->HandleEvent(&ev);
  };
  for (uint32_t id : {panels::CMD_SHOW_SCORE_TAB, shell::EVENT_ROUND_HISTORY_CHANGED, panels::EVENT_HISTORY_SCROLLED,
                      panels::CMD_HISTORY_LEFT, panels::CMD_HISTORY_RIGHT}) {
    send(id);
    EXPECT_FALSE(platform::IsWindowVisible(browser)) << id;
    EXPECT_EQ(bar->GetActiveTab(), panels::ADVERT_TAB) << id;
  }
  send(panels::CMD_SHOW_ADVERT_TAB);
  EXPECT_TRUE(platform::IsWindowVisible(browser));

  // Hovering the tab selects it as a click does.
  bar->HideBrowser();
  MoveTo(int(tab->GetLeft()) + 5, int(tab->GetTop()) + 5);
  EXPECT_TRUE(platform::IsWindowVisible(browser));

  // Once the tab is gone the advert is no longer shown: the browser stays hidden.
  bar->HideBrowser();
  tab->Hide();
  EXPECT_FALSE(bar->IsAdvertShown());
  bar->ShowBrowser();
  EXPECT_FALSE(platform::IsWindowVisible(browser));
}

// The platform's links in the page: which the control takes over (and how
// it opens them), which go on to the allow-list.
struct LinkCase {
  const char* link;
  bool cancelled;
  std::vector<std::pair<uint32_t, uintptr_t>> hall;
  std::vector<std::string> opened;
  const char* navigated;  // what the control then opens itself; empty for nothing
};

TEST_F(AdvertBarTest, ThePlatformsLinksAreTakenOverAndTheRestGoToTheAllowList) {
  shell::test::WriteAllowLists({{shell::test::RunPath("advert_domain.dat"), {"good.test"}}});
  panels::CDuoAdvertBar* bar = MakeBar();
  ASSERT_NE(bar, nullptr);
  panels::CAdvertHtmlCtrl& control = bar->GetBrowser();
  control.SetAllowListFile(shell::test::RunPath("advert_domain.dat"));
  const uintptr_t me = static_cast<uintptr_t>(kMe);
  const LinkCase cases[] = {
      // The user's browser: not for a navigation the player's click in the page did not make.
      {"kvtnew://good.test/a", true, {}, {}, ""},
      {"kvtnew://else.test/a", true, {}, {}, ""},
      // Opened in the control itself.
      {"kvtold://good.test/b", true, {}, {}, "http://good.test/b?signed"},
      {"kvtapp://changeclothing/", true, {{shell::CWebLinkHandler::WM_HALL_CHANGE_CLOTHING, me}}, {}, ""},
      {"kvtapp://becomemember/", true, {{shell::CWebLinkHandler::WM_HALL_BECOME_MEMBER, me}}, {}, ""},
      {"kvtapp://memberclose/", true, {}, {}, ""},
      // Not the platform's: the allow-list decides.
      {"kvtapp://other/", true, {}, {}, ""},
      {"http://good.test/c", false, {}, {}, ""},
      {"http://www.good.test/c", false, {}, {}, ""},
      {"http://else.test/c", true, {}, {}, ""},
      {"file:///etc/passwd", true, {}, {}, ""},
  };
  for (const LinkCase& c : cases) {
    actions = RecordingActions{};
    std::remove(record_.c_str());
    bool cancel = false;
    control.OnBeforeNavigate2(c.link, &cancel);
    EXPECT_EQ(cancel, c.cancelled) << c.link;
    // Links to open later are opened once the browser's event has returned.
    EXPECT_TRUE(actions.opened.empty()) << c.link;
    platform::test::PumpFor(50);
    EXPECT_EQ(actions.hall, c.hall) << c.link;
    EXPECT_EQ(actions.opened, c.opened) << c.link;
    if (*c.navigated != '\0') {
      EXPECT_EQ(Told(1), std::vector<std::string>{c.navigated}) << c.link;
    }
  }
  EXPECT_TRUE(Told(0).empty());  // nothing else was opened in the control
}

}  // namespace
}  // namespace panels_test
