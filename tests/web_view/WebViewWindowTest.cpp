// The web view program inside a real client window: pages from a local
// server show over the view's rectangle, post data and headers reach the
// server, a clicked link reaches the client's hook before anything is
// loaded, a cancelled navigation never reaches the server, and the program
// killed mid-page leaves the client running.

#include "tests/support/MessagePump.h"
#include "tests/support/XvfbSession.h"
#include "tests/web_view/AllowListFile.h"
#include "tests/support/WebServer.h"

#include "platform/IniFile.h"
#include "platform/ProcessSpawn.h"
#include "platform/WebViewProcess.h"
#include "platform/sdl/SdlDisplay.h"
#include "shell/web/FixHtmlView.h"
#include "shell/web/WebAddress.h"
#include "shell/web/WebLinkHandler.h"
#include "tests/platform/WindowTestSupport.h"

#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <memory>
#include <thread>

// SDL's video start-up leaves one block of the D-Bus library allocated for
// the life of the process; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace platform::test {
namespace {

constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr int kLeft = 100, kTop = 80, kWidth = 400, kHeight = 300;
constexpr RECT kViewRect{50, 40, 250, 200}; // in the window's client area
constexpr const char* kClass = "WebViewTestWindow";
using RGB = std::array<int, 3>;

// The application's side of the links, recorded.
struct RecordingActions : shell::WebLinkActions {
    bool IsOffline() const override { return false; }
    int GetMyUserId() const override { return 7; }
    bool PostToHall(uint32_t, uintptr_t, uintptr_t) override { return true; }
    std::string BuildSignedUrl(const std::string& url, bool withSign) override
    {
        return withSign ? shell::AppendUrlQuery(url, "uid=7&sign=abc") : url;
    }
    void OpenUrl(const std::string&, bool) override {}
};

// A view that records what the browser tells it and, like the controls of
// the side panel and the dialogs, lets the link handler look at each
// address first.
class TestView : public shell::CFixHtmlView {
public:
    std::vector<std::string> asked, completed, failed;

    void OnBeforeNavigate2(const std::string& url, bool* cancel) override
    {
        asked.push_back(url);
        shell::CWebLinkHandler handler(this, url);
        if (handler.Handle()) {
            *cancel = true;
            return;
        }
        CFixHtmlView::OnBeforeNavigate2(url, cancel);
    }
    void OnDocumentComplete(const std::string& url) override { completed.push_back(url); }
    void OnNavigateError(const std::string& url) override { failed.push_back(url); }

    bool Completed(const std::string& tail) const
    {
        return std::any_of(completed.begin(), completed.end(), [&](const std::string& url) {
            return url.size() >= tail.size() && url.compare(url.size() - tail.size(), tail.size(), tail) == 0;
        });
    }
};

class WebViewWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        xvfb = new XvfbSession(kScreenWidth, kScreenHeight);
        ASSERT_TRUE(xvfb->Started()) << "Xvfb did not start";
        SdlDisplay::Install();
        SetWebViewProgram(WEBVIEW_PROGRAM);
        // Any misuse of GTK or the network library ends the program, so the
        // tests see it.
        setenv("G_DEBUG", "fatal-criticals", 1);
        RegisterClass(WNDCLASS{0, DefWindowProc, nullptr, kClass});
        window = new RecordingWindow;
        // What the view uncovers (moved, hidden) is exposed and painted again.
        window->handler = [](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_PAINT) return std::nullopt;
            PaintBlue();
            ValidateRect(window->GetSafeHwnd(), nullptr);
            return 0;
        };
        ASSERT_TRUE(window->CreateEx(0, kClass, "web-view-test", WS_VISIBLE, kLeft, kTop, kWidth, kHeight, nullptr));
        ASSERT_TRUE(PumpUntil([] { return !window->Of(WM_PAINT).empty(); }));
        PaintBlue();
        server = new WebServer;
        ASSERT_NE(server->Port(), 0) << "the test server did not start";
        shell::SetWebLinkActions(&actions);
    }
    static void TearDownTestSuite()
    {
        shell::SetWebLinkActions(nullptr);
        delete server;
        delete window;
        delete xvfb;
    }

    static void PaintBlue()
    {
        std::vector<std::uint32_t> surface(kWidth * kHeight, 0xFF0000FF);
        const RECT all{0, 0, kWidth, kHeight};
        PresentSurface(window->GetSafeHwnd(), SurfaceView{surface.data(), kWidth, kHeight, kWidth}, {&all, 1});
    }

    // The allow-list file with these entries, under the program's own key.
    static std::string AllowList(const std::vector<std::string>& entries)
    {
        shell::test::WriteAllowLists({{shell::test::RunPath("web_view_domain.dat"), entries}});
        return shell::test::RunPath("web_view_domain.dat");
    }

    std::unique_ptr<TestView> MakeView()
    {
        auto view = std::make_unique<TestView>();
        EXPECT_TRUE(view->Create(window->GetSafeHwnd(), kViewRect));
        EXPECT_GT(view->BrowserProcessId(), 0);
        return view;
    }

    static RGB ScreenPixel(int x, int y)
    {
        const auto shot = xvfb->Screenshot(shell::test::RunPath("web_view_shot.rgb"));
        if (shot.empty()) return RGB{-1, -1, -1};
        const std::size_t i = (static_cast<std::size_t>(y) * kScreenWidth + x) * 3;
        return RGB{shot[i], shot[i + 1], shot[i + 2]};
    }
    // Pumps until the screen pixel has the colour; false after 20 s.
    static bool WaitForPixel(int x, int y, RGB colour)
    {
        return PumpUntil([&] {
            if (ScreenPixel(x, y) == colour) return true;
            PumpFor(100);
            return false;
        });
    }

    static XvfbSession* xvfb;
    static RecordingWindow* window;
    static WebServer* server;
    static RecordingActions actions;
};

XvfbSession* WebViewWindowTest::xvfb = nullptr;
RecordingWindow* WebViewWindowTest::window = nullptr;
WebServer* WebViewWindowTest::server = nullptr;
RecordingActions WebViewWindowTest::actions;

constexpr RGB kRed{255, 0, 0}, kBlue{0, 0, 255};

TEST_F(WebViewWindowTest, APageFromTheServerShowsOverTheViewRectangleOnly)
{
    auto view = MakeView();
    ASSERT_TRUE(view->Navigate(server->Base() + "/red"));
    ASSERT_TRUE(PumpUntil([&] { return view->Completed("/red"); }));
    const int left = kLeft + kViewRect.left, top = kTop + kViewRect.top;
    const int right = kLeft + kViewRect.right, bottom = kTop + kViewRect.bottom;
    EXPECT_TRUE(WaitForPixel((left + right) / 2, (top + bottom) / 2, kRed));
    EXPECT_EQ(ScreenPixel(left, top), kRed);
    EXPECT_EQ(ScreenPixel(right - 1, bottom - 1), kRed);
    EXPECT_EQ(ScreenPixel(left - 1, top), kBlue); // the client's own picture around it
    EXPECT_EQ(ScreenPixel(right, bottom - 1), kBlue);
    EXPECT_EQ(ScreenPixel(left, bottom), kBlue);

    // The view follows its window.
    MoveWindow(view->GetSafeHwnd(), 150, 60, 200, 160, TRUE);
    EXPECT_TRUE(WaitForPixel(kLeft + 150, kTop + 60, kRed));
    EXPECT_TRUE(WaitForPixel(kLeft + 100, kTop + 100, kBlue));
    ShowWindow(view->GetSafeHwnd(), SW_HIDE);
    EXPECT_TRUE(WaitForPixel(kLeft + 200, kTop + 100, kBlue));
}

TEST_F(WebViewWindowTest, PostDataAndHeadersArriveAtTheServer)
{
    auto view = MakeView();
    const char body[] = "name=%D6%D0&x=1&y=a+b";
    ASSERT_TRUE(view->Navigate(server->Base() + "/form", 0, {},
                               "Content-Type: application/x-www-form-urlencoded\r\nX-Qomi-Test: posted\r\n", body, 0));
    ASSERT_TRUE(PumpUntil([&] { return !server->Find("\"/form\"").empty(); }));
    const std::string request = server->Find("\"/form\"");
    EXPECT_NE(request.find("\"method\": \"POST\""), std::string::npos) << request;
    EXPECT_NE(request.find("\"body\": \"name=%D6%D0&x=1&y=a+b\""), std::string::npos) << request;
    EXPECT_NE(request.find("\"x-qomi-test\": \"posted\""), std::string::npos) << request;
    EXPECT_NE(request.find("\"content-type\": \"application/x-www-form-urlencoded\""), std::string::npos) << request;
    EXPECT_EQ(view->asked.at(0), server->Base() + "/form"); // asked before it was sent
    EXPECT_TRUE(PumpUntil([&] { return view->Completed("/form"); }));

    // A length shorter than the text sends only that much.
    ASSERT_TRUE(view->Navigate(server->Base() + "/short", 0, {}, {}, body, 6));
    ASSERT_TRUE(PumpUntil([&] { return !server->Find("\"/short\"").empty(); }));
    EXPECT_NE(server->Find("\"/short\"").find("\"body\": \"name=%\""), std::string::npos);

    // Extra headers go with a GET too; a line that is no header is dropped.
    ASSERT_TRUE(view->Navigate(server->Base() + "/get", 0, {}, "X-Extra: 42\r\nnot a header\r\nBad Name: 1\r\nX-Split: a\rInjected: 1\r\n"));
    ASSERT_TRUE(PumpUntil([&] { return !server->Find("\"/get\"").empty(); }));
    const std::string get = server->Find("\"/get\"");
    EXPECT_NE(get.find("\"method\": \"GET\""), std::string::npos) << get;
    EXPECT_NE(get.find("\"x-extra\": \"42\""), std::string::npos) << get;
    EXPECT_EQ(get.find("injected"), std::string::npos) << get; // no header smuggled in
    EXPECT_EQ(get.find("bad name"), std::string::npos) << get;
}

TEST_F(WebViewWindowTest, AClickedLinkReachesTheHookAndOpensSignedInTheView)
{
    auto view = MakeView();
    const std::string host = "127.0.0.1:" + std::to_string(server->Port());
    view->SetFilterOn(true);
    view->SetAllowListFile(AllowList({host}));
    const std::string link = "kvtold://" + host + "/after";
    ASSERT_TRUE(view->Navigate(server->Base() + "/links?to=" + link));
    ASSERT_TRUE(PumpUntil([&] { return view->Completed("/links?to=" + link); }));
    ASSERT_TRUE(WaitForPixel(kLeft + 150, kTop + 120, RGB{0, 255, 0}));

    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(kLeft + 150), std::to_string(kTop + 120)}));
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
    ASSERT_TRUE(PumpUntil([&] { return std::count(view->asked.begin(), view->asked.end(), link) == 1; }));
    // The link was cancelled and opened by the view as an http address with
    // the hall's signature, its host being on the allow-list.
    ASSERT_TRUE(PumpUntil([&] { return !server->Find("\"/after").empty(); }));
    EXPECT_NE(server->Find("\"/after?uid=7&sign=abc\""), "");
}

// Links are clicked by their text, which reaches the page as a value: a
// text that would be script if pasted into one runs nothing and matches
// nothing; the two links of the text are both clicked and the near miss is
// not, each click asked about as any navigation.
TEST_F(WebViewWindowTest, EveryLinkWithTheTextIsClickedAndTheTextIsNeverScript)
{
    auto view = MakeView();
    view->SetFilterOn(true);
    view->SetAllowListFile(AllowList({"127.0.0.1:" + std::to_string(server->Port())}));
    const std::string page = server->Base() + "/advert/window/30/jq.htm";
    ASSERT_TRUE(view->Navigate(page));
    ASSERT_TRUE(PumpUntil([&] { return view->Completed("/jq.htm"); }));
    for (const char* hostile : {"';location.href='/injected';'", "\"+(location.href='/injected')+\"",
                                "`${location.href='/injected'}`", "</a><img src=/injected>", ""})
        EXPECT_TRUE(view->ClickLinksWithText(hostile)) << hostile;
    ASSERT_TRUE(view->ClickLinksWithText("刷新排名"));
    ASSERT_TRUE(PumpUntil(
        [&] { return !server->Find("\"/rank/1\"").empty() && !server->Find("\"/rank/2\"").empty(); }));
    EXPECT_NE(std::count(view->asked.begin(), view->asked.end(), server->Base() + "/rank/1"), 0);
    EXPECT_TRUE(view->Completed("/jq.htm")); // the page itself stays
    // A stray click would have been asked of the client and gone out before
    // a navigation the view is given after the clicks: once that one has
    // reached the server, none came.
    ASSERT_TRUE(view->Navigate(server->Base() + "/marker"));
    ASSERT_TRUE(PumpUntil([&] { return !server->Find("\"/marker\"").empty(); }));
    EXPECT_EQ(server->Find("/injected"), "");
    EXPECT_EQ(server->Find("/rank/3"), "");
    const std::vector<std::string> requests = server->Requests();
    const auto isPage = [](const std::string& line) {
        return line.find("\"path\": \"/advert/window/30/jq.htm\"") != std::string::npos;
    };
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), isPage), 1);
}

// The host as a canonical address written by the engine has it: after the
// scheme's "//", up to the path, after any user information.
std::string HostOfCanonical(const std::string& url)
{
    const std::size_t start = url.find("://");
    if (start == std::string::npos) return {};
    std::string authority = url.substr(start + 3, url.find('/', start + 3) - start - 3);
    const std::size_t at = authority.rfind('@');
    return at == std::string::npos ? authority : authority.substr(at + 1);
}

// The filter reads each address as the engine does: the engine's own
// reading of each tricky address (the address it asks the client about)
// names the host the filter judges.
TEST_F(WebViewWindowTest, TheFilterReadsTrickyAddressesAsTheEngineDoes)
{
    auto view = MakeView();
    view->SetFilterOn(true);  // no allow-list: every navigation is cancelled, nothing goes out
    const std::string port = std::to_string(server->Port());
    const std::vector<std::string> addresses = {
        "http://allowed.test:" + port + "\\@other.test:" + port + "/x",
        "http://a.test\\.b.test/",
        "http://a.test#@b.test/",
        "http://a.test?@b.test/",
        "http://user@a.test@b.test/",
        "http://u%40a.test@b.test/",
        "http://%61.test/",
        "http://a%2Etest/",
        "HTTP://A.TEST:80/",
        "https://a.test:443/",
        "https://a.test:80/",
        "http://a.test:0080/",
        "http://a.test:8080/",
        "http:///a.test/",
        "http://0x7f.1/",
        "http://2130706433/",
        "http://0177.0.0.1/",
        "http://127.0.0.1./",
        "http://\xd6\xd0\xce\xc4.test/",  // GBK for two Chinese characters
        "http://B\xc3\xa4r.test/",  // GBK pair C3 A4 as well
        "http://a.test/\\@b.test",
    };
    for (const std::string& address : addresses) {
        view->asked.clear();
        ASSERT_TRUE(view->Navigate(address)) << address;
        ASSERT_TRUE(PumpUntil([&] { return !view->asked.empty(); })) << address;
        const std::string engine = view->asked.front();
        EXPECT_EQ(shell::HostOfWebAddress(address), shell::ToLowerAscii(HostOfCanonical(engine)))
            << address << " read by the engine as " << engine;
        EXPECT_EQ(shell::HostOfWebAddress(engine), shell::HostOfWebAddress(address)) << engine;
    }
}

// A post to an address the network library would read otherwise: it goes
// where the engine and the filter read it, with its body.
TEST_F(WebViewWindowTest, APostGoesToTheHostTheFilterAllowed)
{
    auto view = MakeView();
    const std::string port = std::to_string(server->Port());
    view->SetFilterOn(true);
    view->SetAllowListFile(AllowList({"127.0.0.1:" + port}));
    const char body[] = "posted=2";
    // For the network library the host is 192.0.2.1 (an address that
    // answers nothing), for the engine 127.0.0.1.
    ASSERT_TRUE(view->Navigate("http://127.0.0.1:" + port + "\\@192.0.2.1:" + port + "/x", 0, {}, {}, body, 0));
    ASSERT_TRUE(PumpUntil([&] { return !server->Find("posted=2").empty(); }));
    EXPECT_NE(server->Find("/@192.0.2.1:" + port + "/x"), "");
}

// A post answered with a redirect to a local file: the view goes no
// further, even with its filter off, and tells of the failure.
TEST_F(WebViewWindowTest, APostRedirectedToALocalFileIsNotFollowed)
{
    auto view = MakeView();
    view->SetFilterOn(false);
    const char body[] = "a=1";
    ASSERT_TRUE(view->Navigate(server->Base() + "/to-file", 0, {}, {}, body, 0));
    ASSERT_TRUE(PumpUntil([&] { return !view->failed.empty(); }));
    EXPECT_EQ(view->failed, std::vector<std::string>{"file:///etc/hostname"});
    EXPECT_FALSE(server->Find("\"/to-file\"").empty());
    // A load of the file would have been asked and finished before a
    // navigation the view is given after the failure finishes.
    ASSERT_TRUE(view->Navigate(server->Base() + "/marker"));
    ASSERT_TRUE(PumpUntil([&] { return view->Completed("/marker"); }));
    for (const auto& url : view->asked) EXPECT_EQ(url.find("file:"), std::string::npos) << url;
    for (const auto& url : view->completed) EXPECT_EQ(url.find("file:"), std::string::npos) << url;
}

TEST_F(WebViewWindowTest, ACancelledNavigationNeverReachesTheServer)
{
    auto view = MakeView();
    view->SetFilterOn(true);
    view->SetAllowListFile(AllowList({"127.0.0.1:" + std::to_string(server->Port())}));
    const std::string blocked = "http://localhost:" + std::to_string(server->Port()) + "/blocked";
    ASSERT_TRUE(view->Navigate(blocked));
    ASSERT_TRUE(PumpUntil([&] { return !view->asked.empty(); }));
    EXPECT_EQ(view->asked.at(0), blocked);
    // A later allowed navigation arrives; the refused one, asked before it,
    // never did.
    ASSERT_TRUE(view->Navigate(server->Base() + "/marker"));
    ASSERT_TRUE(PumpUntil([&] { return !server->Find("\"/marker\"").empty(); }));
    EXPECT_EQ(server->Find("/blocked"), "");
    // A refused post is never sent either.
    const char body[] = "secret=1";
    ASSERT_TRUE(view->Navigate(blocked + "post", 0, {}, {}, body, 0));
    ASSERT_TRUE(view->Navigate(server->Base() + "/marker2"));
    ASSERT_TRUE(PumpUntil([&] { return !server->Find("\"/marker2\"").empty(); }));
    EXPECT_EQ(server->Find("/blockedpost"), "");
    EXPECT_EQ(server->Find("secret"), "");
}

TEST_F(WebViewWindowTest, TheProgramKilledMidPageLeavesTheClientRunning)
{
    auto view = MakeView();
    ASSERT_TRUE(view->Navigate(server->Base() + "/slow"));
    ASSERT_TRUE(PumpUntil([&] { return !server->Find("\"/slow\"").empty(); }));
    const int pid = view->BrowserProcessId();
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    // The client goes on: its window still answers and presents, and the
    // next navigation once the program is gone starts a new program that
    // shows the page. (A killed program takes its time to go: it is gone
    // once it has ended, whether or not the client has reaped it yet.)
    ASSERT_TRUE(PumpUntil([&] {
        siginfo_t info{};
        const int waited = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        return (waited == 0 && info.si_pid == pid) || (waited < 0 && errno == ECHILD);
    }));
    EXPECT_TRUE(IsWindow(window->GetSafeHwnd()));
    PaintBlue();
    ASSERT_TRUE(view->Navigate(server->Base() + "/red"));
    EXPECT_NE(view->BrowserProcessId(), pid);
    ASSERT_TRUE(PumpUntil([&] { return view->Completed("/red"); }));
    EXPECT_TRUE(WaitForPixel(kLeft + kViewRect.left + 10, kTop + kViewRect.top + 10, kRed));
}

TEST_F(WebViewWindowTest, TheProgramEndsOnItsOwnWhenTheClientSocketCloses)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const int pid = SpawnProcess(WEBVIEW_PROGRAM, {std::to_string(kHandOverDescriptor)}, pair[1]);
    close(pair[1]);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    close(pair[0]); // what the end of the client does
    int status = -1;
    for (int i = 0; i < 2000 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(WIFEXITED(status)) << "the program did not end by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace platform::test
