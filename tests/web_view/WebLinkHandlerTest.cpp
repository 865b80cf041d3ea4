// The program's link schemes: which links are the client's, what they ask
// of the hall, how they are opened, signed and freed.

#include "shell/web/WebLinkHandler.h"

#include "platform/BrowserLauncher.h"
#include "platform/WebViewProcess.h"
#include "shell/web/FixHtmlView.h"
#include "tests/platform/WindowTestSupport.h"
#include "tests/web_view/AllowListFile.h"

namespace shell {
namespace {

struct Recorded {
  uint32_t message;
  uintptr_t wParam;
};

struct RecordingActions : WebLinkActions {
  bool offline = false;
  std::vector<Recorded> hall;
  // The two lists keep the two routes apart: "kvtold:" links end in BuildSignedUrl, "kvtnew:"
  // links in OpenUrl. A link that took the wrong route shows up in the wrong list.
  std::vector<std::pair<std::string, bool>> signedUrls, opened;

  bool IsOffline() const override { return offline; }
  int GetMyUserId() const override { return 4711; }
  bool PostToHall(uint32_t message, uintptr_t wParam, uintptr_t) override {
    hall.push_back({message, wParam});
    return true;
  }
  std::string BuildSignedUrl(const std::string& url, bool withSign) override {
    signedUrls.emplace_back(url, withSign);
    // The address comes back unchanged, so whether a signature was asked for can be read only from
    // the recorded flag.
    return url;
  }
  void OpenUrl(const std::string& url, bool withSign) override { opened.emplace_back(url, withSign); }
};

class WebLinkHandlerTest : public platform::test::WindowFixture {
 protected:
  static void SetUpTestSuite() { test::WriteAllowLists({{test::RunPath("links_domain.dat"), {"good.com"}}}); }
  void SetUp() override {
    WindowFixture::SetUp();
    // Each test's clock starts far past any start of the browser before it.
    static uint64_t start = 0;
    // The clock is moved on by 2^30 ms, about 12 days, per test: the first begins at 2^30, the
    // second at 2^31. Without this, a browser start in one test could fall within the gap of the
    // next and suppress its first click.
    platform::TimerClock::UseManual(start += uint64_t(1) << 30);
    platform::SetWebViewProgram("/nonexistent/qomi-webview");  // the logic needs no browser
    SetWebLinkActions(&actions);
    ASSERT_TRUE(parent.Create());
    view = std::make_unique<CFixHtmlView>();
    ASSERT_TRUE(view->Create(parent.GetSafeHwnd(), platform::RECT{0, 0, 50, 50}));
    view->SetAllowListKey(DEFAULT_ALLOW_LIST_KEY);
    view->SetAllowListFile(test::RunPath("links_domain.dat"));
  }
  void TearDown() override {
    // The view goes first, while the actions and the parent window it was set up with still exist.
    view.reset();
    // The registered pointer refers to a member of this fixture and would dangle once the test
    // object is destroyed.
    SetWebLinkActions(nullptr);
    platform::SetWebViewProgram({});
    WindowFixture::TearDown();
  }

  RecordingActions actions;
  platform::test::RecordingWindow parent;
  std::unique_ptr<CFixHtmlView> view;
};

// What a link is and whether it is handled are separate columns, because an app link with an
// unknown or incomplete command is recognised yet left unhandled.
struct SchemeCase {
  const char* link;
  bool oldScheme, newScheme, blank, http, app, handled;
  uint32_t hallMessage;  // 0: nothing to the hall
};

TEST_F(WebLinkHandlerTest, SchemesAndWhatHandleDoes) {
  const SchemeCase cases[] = {
      {"kvtold://good.com/x", true, false, false, false, false, true, 0},
      {"KVTOLD://good.com/x", true, false, false, false, false, true, 0},
      {"kvtnew://good.com/x", false, true, false, false, false, true, 0},
      {"kvtapp://changeclothing/", false, false, false, false, true, true, CWebLinkHandler::WM_HALL_CHANGE_CLOTHING},
      {"KVTAPP://ChangeClothing/", false, false, false, false, true, true, CWebLinkHandler::WM_HALL_CHANGE_CLOTHING},
      {"kvtapp://changeclothing", false, false, false, false, true, false, 0},  // without its closing "/"
      {"kvtapp://becomemember/", false, false, false, false, true, true, CWebLinkHandler::WM_HALL_BECOME_MEMBER},
      {"kvtapp://memberclose/", false, false, false, false, true, true, 0},
      {"kvtapp://memberclose/x", false, false, false, false, true, false, 0},
      {"kvtapp://other/", false, false, false, false, true, false, 0},
      {"http://good.com/", false, false, false, true, false, false, 0},
      {"https://good.com/", false, false, false, false, false, false, 0},
      {"about:blank", false, false, true, false, false, false, 0},
      {"About:Blank", false, false, true, false, false, false, 0},
      {"javascript:alert(1)", false, false, false, false, false, false, 0},
      {"kvtol", false, false, false, false, false, false, 0},
  };
  for (const SchemeCase& c : cases) {
    // Emptied for each link, so that the count of one below means one message from this link.
    actions.hall.clear();
    CWebLinkHandler handler(view.get(), c.link);
    EXPECT_EQ(handler.IsOldScheme(), c.oldScheme) << c.link;
    EXPECT_EQ(handler.IsNewScheme(), c.newScheme) << c.link;
    EXPECT_EQ(handler.IsBlank(), c.blank) << c.link;
    EXPECT_EQ(handler.IsHttp(), c.http) << c.link;
    EXPECT_EQ(handler.IsAppScheme(), c.app) << c.link;
    EXPECT_EQ(handler.Handle(), c.handled) << c.link;
    if (c.hallMessage == 0) {
      EXPECT_TRUE(actions.hall.empty()) << c.link;
    } else {
      ASSERT_EQ(actions.hall.size(), 1u) << c.link;
      EXPECT_EQ(actions.hall[0].message, c.hallMessage);
      EXPECT_EQ(actions.hall[0].wParam, 4711u);
    }
  }
  // Both links are handled, but memberclose posts nothing to the hall; this query is what tells it
  // apart.
  EXPECT_TRUE(CWebLinkHandler(view.get(), "kvtapp://memberclose/").IsMemberCloseLink());
  EXPECT_FALSE(CWebLinkHandler(view.get(), "kvtapp://becomemember/").IsMemberCloseLink());
}

// Whatever stands before the colon becomes "http", without a check that it was a client scheme;
// with no colon the whole text is replaced, so "nocolon" gives "http".
TEST_F(WebLinkHandlerTest, ToHttpUrlReplacesTheSchemeNameOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"kvtold://good.com/x?y=1", "http://good.com/x?y=1"},
      {"kvtnew:good.com/x", "http:good.com/x"},  // no slashes added
      {"KVTNEW://a.com", "http://a.com"},
      {"nocolon", "http"},
  };
  for (const auto& [link, url] : cases) EXPECT_EQ(CWebLinkHandler(view.get(), link).ToHttpUrl(), url) << link;
}

// The flag beside each address is true only when the client is online and the host is listed. An
// unlisted host stops a "kvtnew:" link altogether, but a "kvtold:" link still goes on, unsigned.
// The host alone is judged: "good.com" in the query of evil.com does not help.
TEST_F(WebLinkHandlerTest, OwnerLinksAreOpenedAfterTheEventAndSignedOnlyForListedHosts) {
  struct Case {
    const char* link;
    bool offline;
    std::vector<std::pair<std::string, bool>> opened, signedUrls;
  };
  const Case cases[] = {
      {"kvtnew://good.com/p", false, {{"http://good.com/p", true}}, {}},
      {"kvtnew://www.good.com/p", false, {{"http://www.good.com/p", true}}, {}},
      {"kvtnew://evil.com/p?to=good.com", false, {}, {}},  // the browser opens listed hosts only
      {"kvtnew://good.com/p", true, {{"http://good.com/p", false}}, {}},
      {"kvtnew:/etc/passwd", false, {}, {}},  // not a web address: nothing leaves the client
      {"kvtnew:good.com", false, {}, {}},
      {"kvtold://good.com/q", false, {}, {{"http://good.com/q", true}}},
      {"kvtold://evil.com/q", false, {}, {{"http://evil.com/q", false}}},
      {"kvtold://good.com/q", true, {}, {{"http://good.com/q", false}}},
  };
  for (const Case& c : cases) {
    actions.offline = c.offline;
    actions.opened.clear();
    actions.signedUrls.clear();
    // Lets the gap after the previous row's start run out; otherwise the second row's click would
    // be refused as too soon.
    platform::TimerClock::Advance(CWebLinkHandler::kBrowserStartGapMs);
    // True also for the rows that open nothing: handled means the client has claimed the link, not
    // that it was opened.
    ASSERT_TRUE(CWebLinkHandler(view.get(), c.link, true).Handle());
    EXPECT_TRUE(actions.opened.empty() && actions.signedUrls.empty()) << "opened inside the browser's event";
    platform::test::Pump();
    EXPECT_EQ(actions.opened, c.opened) << c.link;
    EXPECT_EQ(actions.signedUrls, c.signedUrls) << c.link;
  }
}

// A page's script navigating to "kvtnew:" links again and again starts no browser; the player's
// clicks start it at most once a second.
TEST_F(WebLinkHandlerTest, OnlyThePlayersClicksStartTheBrowserAndAtMostOnceASecond) {
  struct Step {
    uint64_t advanceMs;
    bool byPlayer;
    bool opened;
  };
  const uint64_t gap = CWebLinkHandler::kBrowserStartGapMs;
  // Starts are expected at steps 3, 6 and 7. Step 4 comes 1 ms too early; step 5 completes the gap
  // but is no click. Step 6 then opens with no further wait, so neither the refused click nor the
  // script's attempt restarts or uses up the gap.
  const Step steps[] = {{0, false, false}, {gap, false, false}, {0, true, true},        {gap - 1, true, false},
                        {1, false, false}, {0, true, true},     {gap * 3, true, true}};
  size_t expected = 0;
  for (const Step& s : steps) {
    platform::TimerClock::Advance(s.advanceMs);
    ASSERT_TRUE(CWebLinkHandler(view.get(), "kvtnew://good.com/p", s.byPlayer).Handle());
    platform::test::Pump();
    expected += s.opened ? 1 : 0;
    // The list is not cleared between steps, so the running total also catches a start that comes
    // late or twice.
    EXPECT_EQ(actions.opened.size(), expected) << s.advanceMs << " " << s.byPlayer;
  }
}

TEST_F(WebLinkHandlerTest, QueuedLinksAreFreedWithTheViewAndForeignOnesIgnored) {
  // Left unopened: the view frees them (the leak check of the sanitizer
  // build would fail otherwise).
  ASSERT_TRUE(CWebLinkHandler(view.get(), "kvtold://good.com/a").Handle());
  ASSERT_TRUE(CWebLinkHandler(view.get(), "kvtnew://good.com/b").Handle());
  // A message whose handler the view never queued is not acted on.
  CWebLinkHandler foreign(view.get(), "kvtnew://good.com/c");
  // The handler's address travels in wParam. This one lives on the test's stack, so freeing it
  // like a queued handler would be an error.
  platform::PostMessage(view->GetSafeHwnd(), CWebLinkHandler::WM_FRAME_WEB_LINK,
                        reinterpret_cast<platform::WPARAM>(&foreign), 0);
  // Destroyed before any pumping, so the links are still waiting when the window goes; the pump
  // after it would reveal one that opened all the same.
  view->DestroyWindow();
  platform::test::Pump();
  EXPECT_TRUE(actions.opened.empty());
  EXPECT_TRUE(actions.signedUrls.empty());
}

TEST_F(WebLinkHandlerTest, WithoutApplicationActionsLinksStayInsideOrGoToTheBrowser) {
  SetWebLinkActions(nullptr);
  std::vector<std::string> started;
  // With no actions registered, a "kvtnew:" link goes to this starter, already turned into its
  // http address.
  platform::SetBrowserStarter([&](const std::string&, const std::string& address) {
    started.push_back(address);
    return true;
  });
  ASSERT_TRUE(CWebLinkHandler(view.get(), "kvtnew://good.com/p", true).Handle());
  ASSERT_TRUE(CWebLinkHandler(view.get(), "kvtnew:/bin/sh", true).Handle());
  EXPECT_TRUE(CWebLinkHandler(view.get(), "kvtapp://changeclothing/").Handle());  // no hall: still handled
  platform::test::Pump();
  // The starter holds a reference to the local list and must not outlive it.
  platform::SetBrowserStarter(nullptr);
  EXPECT_EQ(started, std::vector<std::string>{"http://good.com/p"});
}

}  // namespace
}  // namespace shell
