// The SDL backend on a real X server: pixels presented to a window appear on
// the screen where they should, and the pointer and keyboard driven by
// xdotool reach the window as Win32 messages.

#include "tests/support/MessagePump.h"
#include "tests/support/XvfbSession.h"

#include "platform/Cursor.h"
#include "platform/InputRouter.h"
#include "platform/InputState.h"
#include "platform/Timer.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlMessageBox.h"
#include "tests/platform/WindowTestSupport.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread> // also brings the steady clock; <chrono> does not build with GBK literals

// SDL's video start-up leaves one block of the D-Bus library allocated for
// the life of the process; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace platform::test {
namespace {

constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr int kLeft = 100, kTop = 80, kWidth = 320, kHeight = 240;
constexpr const char* kTitle = "platform-window-test";

constexpr std::uint32_t kBlue = 0xFF0000FF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kYellow = 0xFFFFFF00;

class SdlWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        xvfb = new XvfbSession(kScreenWidth, kScreenHeight);
        ASSERT_TRUE(xvfb->Started()) << "Xvfb did not start";
        display = &SdlDisplay::Install();
        RegisterClass(WNDCLASS{CS_DBLCLKS, DefWindowProc, nullptr, "PlatformSdlTestWindow"});
        window = new RecordingWindow;
        ASSERT_TRUE(window->CreateEx(0, "PlatformSdlTestWindow", kTitle, WS_VISIBLE, kLeft, kTop, kWidth, kHeight,
                                     nullptr));
        ASSERT_TRUE(display->Started());
        // Shown and exposed: the first paint request arrives.
        ASSERT_TRUE(PumpUntil([] { return !window->Of(WM_PAINT).empty(); }));
    }
    static void TearDownTestSuite()
    {
        delete window;
        window = nullptr;
        delete xvfb;
        xvfb = nullptr;
    }

    static std::vector<Seen> Got(UINT message) { return window->Of(message); }
    static HWND Handle() { return window->GetSafeHwnd(); }

    static XvfbSession* xvfb;
    static SdlDisplay* display;
    static RecordingWindow* window;
};

XvfbSession* SdlWindowTest::xvfb = nullptr;
SdlDisplay* SdlWindowTest::display = nullptr;
RecordingWindow* SdlWindowTest::window = nullptr;

void Fill(std::vector<std::uint32_t>& surface, RECT r, std::uint32_t colour)
{
    for (int y = r.top; y < r.bottom; ++y)
        std::fill_n(surface.begin() + y * kWidth + r.left, r.right - r.left, colour);
}

// A whole frame and then one dirty rectangle of a frame changed everywhere:
// the screen shows the first frame with only that rectangle of the second.
void ExpectOnlyDirtyRectanglesChange(HWND window, XvfbSession& xvfb)
{
    std::vector<std::uint32_t> surface(kWidth * kHeight);
    Fill(surface, RECT{0, 0, kWidth, kHeight}, kBlue);
    Fill(surface, RECT{20, 30, 60, 50}, kRed);
    const RECT all{0, 0, kWidth, kHeight};
    ASSERT_TRUE(PresentSurface(window, SurfaceView{surface.data(), kWidth, kHeight, kWidth}, {&all, 1}));

    // Everything changes in the surface, but only one rectangle is declared dirty.
    Fill(surface, RECT{0, 0, kWidth, kHeight}, kYellow);
    Fill(surface, RECT{200, 100, 240, 140}, kGreen);
    const RECT dirty{200, 100, 240, 140};
    ASSERT_TRUE(PresentSurface(window, SurfaceView{surface.data(), kWidth, kHeight, kWidth}, {&dirty, 1}));

    const auto shot = xvfb.Screenshot(std::string(::testing::TempDir()) + "platform_window_shot.rgb");
    ASSERT_FALSE(shot.empty()) << "screenshot failed";
    auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * kScreenWidth + x) * 3;
        return std::array<int, 3>{shot[i], shot[i + 1], shot[i + 2]};
    };
    using RGB = std::array<int, 3>;
    EXPECT_EQ(at(kLeft + 40, kTop + 40), (RGB{255, 0, 0}));      // the red block
    EXPECT_EQ(at(kLeft + 20, kTop + 30), (RGB{255, 0, 0}));      // its top left pixel
    EXPECT_EQ(at(kLeft + 19, kTop + 30), (RGB{0, 0, 255}));      // just left of it
    EXPECT_EQ(at(kLeft + 59, kTop + 49), (RGB{255, 0, 0}));      // its bottom right pixel
    EXPECT_EQ(at(kLeft + 60, kTop + 49), (RGB{0, 0, 255}));      // just right of it
    EXPECT_EQ(at(kLeft + 5, kTop + 5), (RGB{0, 0, 255}));        // not dirty: still blue, never yellow
    EXPECT_EQ(at(kLeft + 220, kTop + 120), (RGB{0, 255, 0}));    // the dirty rectangle
    EXPECT_EQ(at(kLeft + 239, kTop + 139), (RGB{0, 255, 0}));
    EXPECT_EQ(at(kLeft + 240, kTop + 139), (RGB{0, 0, 255}));
    EXPECT_EQ(at(kLeft + kWidth - 1, kTop + kHeight - 1), (RGB{0, 0, 255}));
    EXPECT_EQ(at(kLeft - 1, kTop), (RGB{0, 0, 0}));              // outside the window: the black root
    EXPECT_EQ(at(kLeft + kWidth, kTop + kHeight), (RGB{0, 0, 0}));
}

TEST_F(SdlWindowTest, PresentedPixelsAppearOnTheScreenAndOnlyDirtyRectanglesChange)
{
    ExpectOnlyDirtyRectanglesChange(Handle(), *xvfb);
}

TEST_F(SdlWindowTest, PointerMovesClicksAndWheelBecomeMouseMessages)
{
    window->Clear();
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(kLeft + 50), std::to_string(kTop + 60)}));
    ASSERT_TRUE(PumpUntil([] {
        auto moves = Got(WM_MOUSEMOVE);
        return !moves.empty() && moves.back().lParam == MAKELPARAM(50, 60);
    }));
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p, (POINT{kLeft + 50, kTop + 60}));

    InputRouter::Reset();
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
    ASSERT_TRUE(PumpUntil([] { return !Got(WM_LBUTTONUP).empty(); }));
    EXPECT_EQ(Got(WM_LBUTTONDOWN).at(0).lParam, MAKELPARAM(50, 60));
    EXPECT_EQ(Got(WM_LBUTTONDOWN).at(0).wParam, MK_LBUTTON);

    InputRouter::Reset();
    window->Clear();
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "--repeat", "2", "--delay", "50", "1"}));
    ASSERT_TRUE(PumpUntil([] { return Got(WM_LBUTTONUP).size() == 2; }));
    EXPECT_EQ(window->Ids({WM_SETCURSOR, WM_NCHITTEST, WM_MOUSEMOVE, WM_PAINT, WM_TIMER, WM_ACTIVATE, WM_SETFOCUS}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));

    window->Clear();
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "3"}));
    ASSERT_TRUE(PumpUntil([] { return !Got(WM_RBUTTONUP).empty(); }));
    EXPECT_EQ(Got(WM_RBUTTONDOWN).size(), 1u);

    SetFocus(Handle());
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "4"})); // wheel away from the user: up
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "5"}));
    ASSERT_TRUE(PumpUntil([] { return Got(WM_MOUSEWHEEL).size() == 2; }));
    auto wheel = Got(WM_MOUSEWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), WHEEL_DELTA);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[1].wParam), -WHEEL_DELTA);
    EXPECT_EQ(wheel[0].lParam, MAKELPARAM(kLeft + 50, kTop + 60)); // screen point
}

TEST_F(SdlWindowTest, KeysAndTypedTextBecomeKeyAndGbkCharMessages)
{
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(kLeft + 10), std::to_string(kTop + 10)}));
    window->Clear();
    ASSERT_TRUE(XvfbSession::Xdotool({"key", "Return"}));
    ASSERT_TRUE(PumpUntil([] { return !Got(WM_KEYUP).empty(); }));
    EXPECT_EQ(Got(WM_KEYDOWN).at(0).wParam, static_cast<WPARAM>(VK_RETURN));
    EXPECT_EQ(Got(WM_CHAR).at(0).wParam, 0x0Du);
    EXPECT_EQ(GetFocus(), Handle());

    window->Clear();
    ASSERT_TRUE(XvfbSession::Xdotool({"type", "--delay", "20", "ab"}));
    ASSERT_TRUE(PumpUntil([] { return Got(WM_CHAR).size() >= 2; }));
    EXPECT_EQ(Got(WM_CHAR)[0].wParam, static_cast<WPARAM>('a'));
    EXPECT_EQ(Got(WM_CHAR)[1].wParam, static_cast<WPARAM>('b'));
    EXPECT_EQ(Got(WM_KEYDOWN).at(0).wParam, static_cast<WPARAM>('A'));
}

TEST_F(SdlWindowTest, ScreenRectIsTheXScreen)
{
    EXPECT_EQ(GetScreenRect(), (RECT{0, 0, kScreenWidth, kScreenHeight}));
}

TEST_F(SdlWindowTest, ResizingAndMovingTheXWindowSendSizeAndMove)
{
    const std::string id = XvfbSession::Capture({"xdotool", "search", "--name", kTitle});
    ASSERT_FALSE(id.empty());
    const std::string windowId = id.substr(0, id.find('\n'));
    window->Clear();
    ASSERT_TRUE(XvfbSession::Xdotool({"windowsize", windowId, "400", "300"}));
    ASSERT_TRUE(PumpUntil([] { return !Got(WM_SIZE).empty(); }));
    EXPECT_EQ(Got(WM_SIZE).back().lParam, MAKELPARAM(400, 300));
    RECT client;
    GetClientRect(Handle(), &client);
    EXPECT_EQ(client, (RECT{0, 0, 400, 300}));

    window->Clear();
    ASSERT_TRUE(XvfbSession::Xdotool({"windowmove", windowId, "150", "90"}));
    ASSERT_TRUE(PumpUntil([] { return !Got(WM_MOVE).empty(); }));
    EXPECT_EQ(Got(WM_MOVE).back().lParam, MAKELPARAM(150, 90));
    RECT rect;
    GetWindowRect(Handle(), &rect);
    EXPECT_EQ(rect, (RECT{150, 90, 550, 390}));
    MoveWindow(Handle(), kLeft, kTop, kWidth, kHeight, TRUE); // back, for the other tests
}

// Handles messages until `done` holds, with one timer only, which gives up
// after `limitMs` on a wait that nothing else ends: false then.
bool GetMessagesUntil(const std::function<bool()>& done, UINT limitMs = 5000)
{
    const UINT_PTR giveUp = SetTimer(nullptr, 0, limitMs, nullptr);
    bool reached = done();
    MSG msg;
    while (!reached && GetMessage(&msg, nullptr, 0, 0) && !(msg.message == WM_TIMER && msg.wParam == giveUp)) {
        DispatchMessage(&msg);
        reached = done();
    }
    KillTimer(nullptr, giveUp);
    return reached;
}

TEST_F(SdlWindowTest, OtherThreadsPostsWakeTheWaitingDisplayThread)
{
    window->Clear();
    HWND hwnd = Handle();
    std::thread poster([hwnd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessage(hwnd, WM_USER + 7, 1, 2);
    });
    // No other timer runs, and the limit is below the loop's longest wait
    // (a second): only the post can end this wait in time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(GetMessagesUntil([] { return !Got(WM_USER + 7).empty(); }, 800));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(700));
    poster.join();
    EXPECT_EQ(Got(WM_USER + 7).size(), 1u);
}

TEST_F(SdlWindowTest, InputFromTheXServerAloneEndsTheWait)
{
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(kLeft + 30), std::to_string(kTop + 30)}));
    ASSERT_TRUE(PumpUntil([] { return !Got(WM_MOUSEMOVE).empty(); }));
    window->Clear();
    // Clicked while the display thread waits: the program that clicks takes
    // longer to start than the thread to block.
    std::thread clicker([] { XvfbSession::Xdotool({"click", "1"}); });
    EXPECT_TRUE(GetMessagesUntil([] { return !Got(WM_LBUTTONUP).empty(); }));
    clicker.join();

    // Input the X library already read with the answer to a request (the
    // present waits for one) no longer shows on the socket; it is taken too,
    // once the display thread no longer looks again soon after input.
    PumpFor(50);
    window->Clear();
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
    std::vector<std::uint32_t> surface(kWidth * kHeight, kBlue);
    const RECT dirty{0, 0, 8, 8};
    ASSERT_TRUE(PresentSurface(Handle(), SurfaceView{surface.data(), kWidth, kHeight, kWidth}, {&dirty, 1}));
    EXPECT_TRUE(GetMessagesUntil([] { return !Got(WM_LBUTTONUP).empty(); }));
}

// A flood keeps the queue busy with posted messages, so the display thread
// never waits and no wait tells it of input: it still reads the X connection
// now and then, and a click is handled while the stream of messages goes on.
TEST_F(SdlWindowTest, AClickIsReadWhilePostedMessagesNeverRunDry)
{
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(kLeft + 40), std::to_string(kTop + 40)}));
    ASSERT_TRUE(PumpUntil([] { return !Got(WM_MOUSEMOVE).empty(); }));
    PumpFor(50);
    InputRouter::Reset();
    window->Clear();

    // Each handled message of the stream posts the next. Counted from the
    // moment the click is on the X server's side; a display that read X only
    // when it waits would never see it, and the stream ends at the bound.
    constexpr UINT kStream = WM_USER + 84;
    constexpr long kBound = 1'000'000;
    std::atomic<bool> clicked{false};
    const DWORD self = GetCurrentThreadId();
    ASSERT_TRUE(PostThreadMessage(self, kStream, 0, 0));
    std::thread clicker([&clicked] {
        XvfbSession::Xdotool({"click", "1"});
        clicked = true;
    });
    long handled = 0, afterClick = 0;
    bool streamRan = true;
    MSG msg;
    while (Got(WM_LBUTTONDOWN).empty() && afterClick < kBound && GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.message != kStream) {
            DispatchMessage(&msg);
            continue;
        }
        ++handled;
        if (clicked)
            ++afterClick;
        streamRan = PostThreadMessage(self, kStream, 0, 0) && streamRan;
    }
    clicker.join();
    EXPECT_TRUE(streamRan);
    EXPECT_FALSE(Got(WM_LBUTTONDOWN).empty())
        << "the click was not read in " << afterClick << " posted messages handled after it";
    std::printf("click read after %ld posted messages, %ld of them after xdotool ended\n", handled, afterClick);
    while (PeekMessage(&msg, nullptr, kStream, kStream, PM_REMOVE)) {
    }
    EXPECT_TRUE(PumpUntil([] { return !Got(WM_LBUTTONUP).empty(); }));
}

double ThreadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

TEST_F(SdlWindowTest, AnIdleWaitSleepsUntilItsTimer)
{
    window->Clear();
    const double before = ThreadCpuMilliseconds();
    SetTimer(Handle(), 19840324, 300, nullptr);
    EXPECT_TRUE(GetMessagesUntil([] { return !Got(WM_TIMER).empty(); }));
    KillTimer(Handle(), 19840324);
    // A wait that looked for input again and again would have used most of
    // the 300 ms.
    EXPECT_LT(ThreadCpuMilliseconds() - before, 30.0);
}

TEST_F(SdlWindowTest, FiveMillisecondTimerTicksWhileSdlWaits)
{
    window->Clear();
    SetTimer(Handle(), 19840323, 5, nullptr);
    EXPECT_TRUE(PumpUntil([] { return Got(WM_TIMER).size() >= 20; }));
    KillTimer(Handle(), 19840323);
}

TEST_F(SdlWindowTest, CursorsCanBeSetAndHidden)
{
    // The screenshot does not show the pointer; this checks the SDL calls run
    // on the display thread with standard and loaded shapes without failing.
    std::vector<std::uint32_t> pixels(16 * 16, 0xFFFFFFFF);
    HCURSOR made = CreateCursorFromPixels(1, 1, 16, 16, pixels.data());
    ASSERT_NE(made, nullptr);
    SetCursor(LoadCursor(nullptr, IDC_HAND));
    SetCursor(made);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void PresentAFrame(HWND window)
{
    const std::vector<std::uint32_t> surface(kWidth * kHeight, kBlue);
    const RECT all{0, 0, kWidth, kHeight};
    ASSERT_TRUE(PresentSurface(window, SurfaceView{surface.data(), kWidth, kHeight, kWidth}, {&all, 1}));
}

TEST_F(SdlWindowTest, ACursorSetWhileNoWindowShowsIsMadeWhenOneShows)
{
    PresentAFrame(Handle());
    SetCursor(LoadCursor(nullptr, IDC_HAND));
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    SDL_Cursor* const arrow = SDL_GetCursor();
    window->Clear();
    ShowWindow(Handle(), SW_HIDE);
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    EXPECT_EQ(SDL_GetCursor(), arrow) << "made while no window shows";
    ShowWindow(Handle(), SW_SHOW);
    SDL_Cursor* const wait = SDL_GetCursor();
    EXPECT_NE(wait, arrow) << "not made when the window, which had a frame, showed";
    // It is the wait cursor: setting that cursor again over a shown window
    // brings back the same one.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(SDL_GetCursor(), arrow);
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    EXPECT_EQ(SDL_GetCursor(), wait);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    // Shown again and exposed, as the other tests expect it.
    EXPECT_TRUE(PumpUntil([] { return !Got(WM_PAINT).empty(); }));
}

// A window's first frame does not wait for the cursor: one set before it is
// made at the pump after the frame.
TEST_F(SdlWindowTest, ACursorSetBeforeAShownWindowsFirstFrameIsMadeAfterIt)
{
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    ShowWindow(Handle(), SW_HIDE);
    RecordingWindow popup;
    ASSERT_TRUE(popup.CreateEx(0, "PlatformSdlTestWindow", "first-frame", WS_POPUP | WS_VISIBLE, kLeft, kTop, kWidth,
                               kHeight, nullptr));
    SDL_Cursor* const before = SDL_GetCursor();
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
    ASSERT_TRUE(PumpUntil([&] { return !popup.Of(WM_PAINT).empty(); }));
    EXPECT_EQ(SDL_GetCursor(), before) << "made while the shown window had no frame";
    PresentAFrame(popup.GetSafeHwnd());
    EXPECT_EQ(SDL_GetCursor(), before) << "made before the frame was out";
    EXPECT_TRUE(PumpUntil([&] { return SDL_GetCursor() != before; })) << "not made after the frame";
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    popup.DestroyWindow();
    window->Clear();
    ShowWindow(Handle(), SW_SHOW);
    EXPECT_TRUE(PumpUntil([] { return !Got(WM_PAINT).empty(); }));
}

// argv: window name, key. Polls for the window (20 s at most), focuses it and
// presses the key; exit status 0 when it did.
constexpr const char* kPressKeyInBox = R"py(
import re, subprocess, sys, time
name, key = sys.argv[1], sys.argv[2]
for _ in range(200):
    info = subprocess.run(["xwininfo", "-name", name], capture_output=True, text=True).stdout
    found = re.search(r"Window id: (0x[0-9a-f]+)", info)
    if found:
        sys.exit(subprocess.run(["xdotool", "windowfocus", found.group(1), "key", key]).returncode)
    time.sleep(0.1)
sys.exit(1)
)py";

TEST_F(SdlWindowTest, MessageBoxShowsTheStylesButtonsAndAnswersTheKeyPressed)
{
    InstallSdlMessageBox();
    struct Case {
        unsigned style;
        const char* key;
        int expected;
    };
    for (const Case c : {Case{MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, "Return", IDNO},
                         Case{MB_OKCANCEL | MB_ICONSTOP, "Escape", IDCANCEL}, Case{MB_OK, "Return", IDOK}}) {
        SCOPED_TRACE(c.key);
        // A helper process (not a thread: SDL shows the box in a forked child,
        // and a thread allocating during the fork can leave the sanitizer's
        // allocator locked in that child) waits for the box to appear, gives
        // it the keyboard and presses the key.
        const pid_t presser = XvfbSession::Start({"/usr/bin/python3", "-c", kPressKeyInBox, "platform-box", c.key});
        ASSERT_GT(presser, 0);
        const int answer = MessageBox(nullptr, "确定要退出游戏吗？", "platform-box", c.style);
        EXPECT_EQ(XvfbSession::Wait(presser), 0);
        EXPECT_EQ(answer, c.expected);
    }
    SetMessageBoxBackend({});
}

// A pop-up (the client's main window and dialogs) draws into the window's
// own image, not through a renderer: the same pixels reach the screen. Last
// of the tests: the pop-up takes the keyboard focus with it when it goes.
TEST_F(SdlWindowTest, APopUpShowsTheSamePixels)
{
    RecordingWindow popup;
    ASSERT_TRUE(popup.CreateEx(0, "PlatformSdlTestWindow", "pop-up", WS_POPUP | WS_VISIBLE, kLeft, kTop, kWidth,
                               kHeight, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return !popup.Of(WM_PAINT).empty(); }));
    ExpectOnlyDirtyRectanglesChange(popup.GetSafeHwnd(), *xvfb);
}

} // namespace
} // namespace platform::test
