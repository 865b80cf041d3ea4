/*
 * Checks the window layer's Win32 behaviour, from creation and painting to focus, capture,
 * subclassing and handles, with the headless display standing behind top-level windows. The tests
 * drive RecordingWindow objects, which note each message before the handler or Default() sees it,
 * then compare the noted ids and parameters with the expected sequence. The fixture empties the
 * thread's queue around every test, so Pump() counts start from zero. Clear() has to come after
 * set-up and before the step under test, or the creation messages would be compared too.
 */
#include "WindowTestSupport.h"

#include "platform/InputState.h"
#include "platform/Timer.h"

namespace platform::test {
namespace {

using WindowTest = WindowFixture;

TEST_F(WindowTest, CreationAndDestructionSendTheirMessagesInOrder)
{
    RecordingWindow window;
    int param = 0;
    void* createParam = nullptr;
    window.handler = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        // The CREATESTRUCT is only good while WM_CREATE is being handled, so the pointer is copied
        // out here; the empty answer lets Default() go on with the creation.
        if (message == WM_CREATE)
            createParam = reinterpret_cast<const CREATESTRUCT*>(lParam)->lpCreateParams;
        return std::nullopt;
    };
    ASSERT_TRUE(window.CreateEx(0, kTestClass, "title", WS_VISIBLE, 10, 20, 300, 200, nullptr, &param));
    // Kept apart from the object, whose own handle is null after DestroyWindow(), so that the old
    // value can still be looked up below.
    HWND hwnd = window.GetSafeHwnd();
    EXPECT_EQ(window.Ids(), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
    EXPECT_EQ(createParam, &param);
    // The width is the low word and the height the high word: 200 * 65536 + 300 = 13107500.
    EXPECT_EQ(window.Of(WM_SIZE)[0].lParam, MAKELPARAM(300, 200));
    EXPECT_EQ(window.Of(WM_MOVE)[0].lParam, MAKELPARAM(10, 20));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(GetWindowText(hwnd), "title");
    EXPECT_EQ(GetClassName(hwnd), kTestClass);
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), GetCurrentThreadId());
    EXPECT_EQ(Window::FromHandle(hwnd), &window);

    window.Clear();
    ASSERT_TRUE(window.DestroyWindow());
    EXPECT_EQ(window.Ids(), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(window.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(Window::FromHandle(hwnd), nullptr);
}

TEST_F(WindowTest, CreateFailsForUnknownClassOrWhenCreateAnswersMinusOne)
{
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr), nullptr);
    RecordingWindow refusing;
    refusing.handler = [](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // -1 refuses the creation. The window already exists by then, so it is torn down with the
        // usual two messages, and WM_SIZE and WM_MOVE are not sent.
        return message == WM_CREATE ? std::optional<LRESULT>(-1) : std::nullopt;
    };
    EXPECT_FALSE(refusing.Create());
    EXPECT_EQ(refusing.GetSafeHwnd(), nullptr);
    EXPECT_EQ(refusing.Ids(), (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(WindowTest, ClassNamesAreCaseInsensitiveAndRegisteredOnce)
{
    // The fixture registered this name in other letter case, so this counts as a duplicate.
    EXPECT_FALSE(RegisterClass(WNDCLASS{0, DefWindowProc, nullptr, "platformtestwindow"}));
    EXPECT_FALSE(RegisterClass(WNDCLASS{0, nullptr, nullptr, "NoProcedure"}));
    RecordingWindow a, b;
    ASSERT_TRUE(a.CreateEx(0, "PLATFORMTESTWINDOW", "one", 0, 0, 0, 1, 1, HWND_MESSAGE));
    ASSERT_TRUE(b.CreateEx(0, kTestClass, "two", 0, 0, 0, 1, 1, HWND_MESSAGE));
    // Both windows are of this class and a null title matches either; the one created first is
    // expected.
    EXPECT_EQ(FindWindow("platformTestWindow", nullptr), a.GetSafeHwnd());
    EXPECT_EQ(FindWindow(kTestClass, "two"), b.GetSafeHwnd());
    EXPECT_EQ(FindWindow(kTestClass, "three"), nullptr);
}

TEST_F(WindowTest, MessageOnlyWindowsAreNeverShownNorGivenToTheDisplay)
{
    RecordingWindow window;
    ASSERT_TRUE(window.Create(WS_VISIBLE, HWND_MESSAGE));
    EXPECT_FALSE(IsWindowVisible(window.GetSafeHwnd()));
    // ShowWindow answers whether the window was visible before, so FALSE alone proves little; the
    // next check shows that it stayed hidden.
    EXPECT_FALSE(ShowWindow(window.GetSafeHwnd(), SW_SHOW));
    EXPECT_FALSE(IsWindowVisible(window.GetSafeHwnd()));
    EXPECT_FALSE(display().State(window.GetSafeHwnd()));
    EXPECT_EQ(GetParent(window.GetSafeHwnd()), nullptr);
}

TEST_F(WindowTest, TopLevelWindowHasADisplayCounterpartThatFollowsIt)
{
    RecordingWindow window;
    ASSERT_TRUE(window.Create());
    HWND hwnd = window.GetSafeHwnd();
    ASSERT_TRUE(display().State(hwnd));
    EXPECT_FALSE(display().State(hwnd)->shown);
    ShowWindow(hwnd, SW_SHOW);
    SetWindowText(hwnd, "新标题");
    MoveWindow(hwnd, 5, 6, 400, 300, FALSE);
    auto state = display().State(hwnd);
    EXPECT_TRUE(state->shown);
    EXPECT_EQ(state->title, "新标题");
    // RECT holds edges, not sizes: 5 + 400 = 405 and 6 + 300 = 306.
    EXPECT_EQ(state->rect, (RECT{5, 6, 405, 306}));
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client, (RECT{0, 0, 400, 300}));
    POINT p{1, 2};
    ClientToScreen(hwnd, &p);
    // The client area starts at the window's own corner, with no frame between: 5 + 1 = 6 and 6 +
    // 2 = 8.
    EXPECT_EQ(p, (POINT{6, 8}));
    window.DestroyWindow();
    EXPECT_FALSE(display().State(hwnd));
}

TEST_F(WindowTest, MoveWindowSendsSizeOnlyWhenTheSizeChanges)
{
    RecordingWindow window;
    ASSERT_TRUE(window.Create());
    HWND hwnd = window.GetSafeHwnd();
    window.Clear();
    MoveWindow(hwnd, 10, 20, 200, 100, FALSE); // what it already is
    EXPECT_TRUE(window.Ids().empty());
    MoveWindow(hwnd, 10, 20, 1024, 768, FALSE);
    EXPECT_EQ(window.Ids(), (std::vector<UINT>{WM_SIZE}));
    EXPECT_EQ(window.Of(WM_SIZE)[0].lParam, MAKELPARAM(1024, 768));
    // The same rectangle as before (10 + 1024 = 1034, 20 + 768 = 788), yet WM_SIZE is sent,
    // because the minimized state is news; its size is then given as 0.
    detail::NoteWindowRect(hwnd, RECT{10, 20, 1034, 788}, SIZE_MINIMIZED);
    EXPECT_EQ(window.Of(WM_SIZE).back().wParam, SIZE_MINIMIZED);
    EXPECT_EQ(window.Of(WM_SIZE).back().lParam, 0);
}

TEST_F(WindowTest, PaintComesAfterOtherMessagesOnceAndDefaultValidates)
{
    RecordingWindow window;
    ASSERT_TRUE(window.Create(WS_VISIBLE));
    HWND hwnd = window.GetSafeHwnd();
    Pump(); // the first paint after showing
    window.Clear();
    // Two invalidations merge into one WM_PAINT, which is handed out only when no posted message
    // is left, so WM_USER overtakes it.
    InvalidateRect(hwnd, nullptr, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
    PostMessage(hwnd, WM_USER, 0, 0);
    Pump();
    EXPECT_EQ(window.Ids(), (std::vector<UINT>{WM_USER, WM_PAINT}));
    window.Clear();
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd); // paints at once
    EXPECT_EQ(window.Ids(), (std::vector<UINT>{WM_PAINT}));
    // Default() validated the window during UpdateWindow(), so no paint is left to fetch.
    EXPECT_EQ(Pump(), 0);
    ShowWindow(hwnd, SW_HIDE);
    window.Clear();
    InvalidateRect(hwnd, nullptr, TRUE); // a hidden window is not painted
    Pump();
    EXPECT_TRUE(window.Of(WM_PAINT).empty());
}

TEST_F(WindowTest, CloseDestroysByDefaultAndChildrenGoFirst)
{
    RecordingWindow parent, child;
    ASSERT_TRUE(parent.Create());
    ASSERT_TRUE(child.Create(WS_CHILD, parent.GetSafeHwnd()));
    EXPECT_EQ(GetParent(child.GetSafeHwnd()), parent.GetSafeHwnd());
    EXPECT_FALSE(display().State(child.GetSafeHwnd())); // only top-level windows are shown by the display
    HWND parentHandle = parent.GetSafeHwnd(), childHandle = child.GetSafeHwnd();
    // No handler is set, so WM_CLOSE reaches DefWindowProc, which destroys the window and its
    // child with it.
    SendMessage(parentHandle, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(parentHandle));
    EXPECT_FALSE(IsWindow(childHandle));
    EXPECT_EQ(child.Ids({WM_CREATE, WM_SIZE, WM_MOVE}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(WindowTest, WindowWordsAndSubclassing)
{
    RecordingWindow window;
    ASSERT_TRUE(window.Create(0, HWND_MESSAGE));
    HWND hwnd = window.GetSafeHwnd();
    EXPECT_EQ(SetWindowLongPtr(hwnd, GWLP_USERDATA, 0x1234), 0);
    EXPECT_EQ(GetWindowLongPtr(hwnd, GWLP_USERDATA), 0x1234);
    // Static because a lambda turned into a plain WNDPROC cannot capture a local variable.
    static WNDPROC original;
    original = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
    // The stored procedure is the class's, not the object's WindowProc; replacing it changes what
    // Default() calls.
    EXPECT_EQ(original, &DefWindowProc);
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        return m == WM_USER ? 77 : CallWindowProc(original, h, m, w, l);
    }));
    // The object's Default() now reaches the new procedure.
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 77);
}

TEST_F(WindowTest, DestroyingAWindowDropsItsQueuedMessagesAndInputState)
{
    RecordingWindow window;
    ASSERT_TRUE(window.Create());
    HWND hwnd = window.GetSafeHwnd();
    SetFocus(hwnd);
    SetCapture(hwnd);
    PostMessage(hwnd, WM_USER, 0, 0);
    window.DestroyWindow();
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    // Pump() counts a message even if its window is gone, so 0 means that WM_USER left the queue.
    EXPECT_EQ(Pump(), 0);
}

TEST_F(WindowTest, FocusAndCaptureChangesNotifyBothWindows)
{
    RecordingWindow a, b;
    ASSERT_TRUE(a.Create());
    ASSERT_TRUE(b.Create());
    a.Clear();
    b.Clear();
    EXPECT_EQ(SetFocus(a.GetSafeHwnd()), nullptr);
    EXPECT_EQ(SetFocus(b.GetSafeHwnd()), a.GetSafeHwnd());
    EXPECT_EQ(a.Ids(), (std::vector<UINT>{WM_SETFOCUS, WM_KILLFOCUS}));
    EXPECT_EQ(b.Ids(), (std::vector<UINT>{WM_SETFOCUS}));
    // WM_SETFOCUS names the window that lost the focus.
    EXPECT_EQ(b.Of(WM_SETFOCUS)[0].wParam, reinterpret_cast<WPARAM>(a.GetSafeHwnd()));
    // Gives up the focus before clearing, so that its WM_KILLFOCUS stays out of the capture
    // checks.
    SetFocus(nullptr);
    a.Clear();
    b.Clear();
    SetCapture(a.GetSafeHwnd());
    EXPECT_EQ(SetCapture(b.GetSafeHwnd()), a.GetSafeHwnd());
    // Only losing the capture is announced; gaining it sends nothing.
    EXPECT_EQ(a.Ids(), (std::vector<UINT>{WM_CAPTURECHANGED}));
    ReleaseCapture();
    EXPECT_EQ(b.Ids(), (std::vector<UINT>{WM_CAPTURECHANGED}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowTest, WindowsOfAnEndedThreadAreGone)
{
    HWND hwnd = nullptr;
    std::thread([&] {
        RegisterClass(WNDCLASS{0, DefWindowProc, nullptr, kTestClass});
        hwnd = CreateWindowEx(0, kTestClass, "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr);
    }).join();
    // Without this, a failed creation would pass the next check, as a null handle is no window
    // either.
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, HandlesAreSmallTokensThatRoundTrip)
{
    RecordingWindow window;
    ASSERT_TRUE(window.Create(0, HWND_MESSAGE));
    const std::uint32_t token = HandleToToken(window.GetSafeHwnd());
    EXPECT_EQ(TokenToHandle(token), window.GetSafeHwnd());
    // The upper half of the 64-bit handle is zero, so a 32-bit token can hold it whole.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(window.GetSafeHwnd()) >> 32, 0u);
}

} // namespace
} // namespace platform::test
