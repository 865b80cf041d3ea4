/*
 * Feeds mouse, wheel, key and text input to the InputRouter and checks which window messages a
 * recording window gets, with the cursor, focus, capture and key state that go with them. Mouse,
 * key and text messages are posted, so a test calls Pump() before it reads them; the cursor's
 * question and the messages of activation are sent at once. The fixture resets the router and
 * activates the window before each test and deactivates it afterwards, because router, focus,
 * capture and keys are state the tests share. Time comes from a manual clock, which makes the
 * double-click limits exact.
 */
#include "WindowTestSupport.h"

#include "platform/Cursor.h"
#include "platform/InputRouter.h"
#include "platform/InputState.h"

namespace platform::test {
namespace {

class InputRouterTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        TimerClock::UseManual(5000);
        InputRouter::Reset();
        ASSERT_TRUE(window.Create(WS_VISIBLE, nullptr, kDoubleClickClass)); // at (10, 20)
        Pump();
        // Activation gives the window the focus; without it the router would post no key or text
        // messages at all.
        InputRouter::Activate(window.GetSafeHwnd(), true);
        Pump();
        // Drops what creation and activation recorded, so that the exact message lists in the
        // tests begin with their own input.
        window.Clear();
        hwnd = window.GetSafeHwnd();
    }
    void TearDown() override
    {
        // Done while the window still exists. It also lets go of whatever a test left held, such
        // as the left button at the end of KeyStateIsThatOfTheMessageBeingHandled.
        InputRouter::Activate(hwnd, false);
        window.DestroyWindow();
        WindowFixture::TearDown();
    }
    // What the window handled but the cursor's questions and the moves that bring the mouse to a press.
    std::vector<UINT> Handled()
    {
        // Delivers what is queued, then empties the record, so each call answers only for the
        // input since the one before.
        Pump();
        auto ids = window.Ids({WM_SETCURSOR, WM_NCHITTEST, WM_MOUSEMOVE});
        window.Clear();
        return ids;
    }
    void Click(InputRouter::Button button, int x, int y)
    {
        InputRouter::MouseButton(hwnd, button, true, x, y);
        InputRouter::MouseButton(hwnd, button, false, x, y);
    }

    RecordingWindow window;
    HWND hwnd = nullptr;
};

TEST_F(InputRouterTest, MouseMoveSetsTheCursorThenPostsClientPoint)
{
    InputRouter::MouseMove(hwnd, 30, 40);
    EXPECT_EQ(window.Ids(), (std::vector<UINT>{WM_SETCURSOR})); // sent at once, the move is posted
    Pump();
    auto moves = window.Of(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 40);
    POINT p;
    GetCursorPos(&p);
    // The cursor is kept in screen points: client (30, 40) in a window at (10, 20) is (40, 60).
    EXPECT_EQ(p, (POINT{40, 60}));
}

// The display tells no move when the mouse comes back from another program's window laid in ours
// (a web view's) straight onto a point: the press there comes after a move to it, as the window would
// otherwise keep what lay under the mouse's last known point and give that the press.
TEST_F(InputRouterTest, APressWhereNoMoveBroughtTheMouseComesAfterAMoveThere)
{
    InputRouter::MouseMove(hwnd, 30, 40);
    Pump();
    window.Clear();
    // The cursor is already at this point, so the press brings no move of its own.
    Click(InputRouter::Button::Left, 30, 40);
    Pump();
    EXPECT_EQ(window.Ids({WM_SETCURSOR, WM_NCHITTEST}), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    window.Clear();

    Click(InputRouter::Button::Left, 70, 15);
    Pump();
    EXPECT_EQ(window.Ids({WM_SETCURSOR, WM_NCHITTEST}),
              (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    const auto moves = window.Of(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].wParam, 0u); // a plain move: the button goes down after it
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 70);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 15);
}

TEST_F(InputRouterTest, ButtonsCarryKeyFlagsAndFollowTheCapture)
{
    InputRouter::MouseButton(hwnd, InputRouter::Button::Left, true, 5, 5);
    Pump();
    // The flags give the state after the event: a button is in the wParam of its own press and
    // gone from that of its release.
    EXPECT_EQ(window.Of(WM_LBUTTONDOWN).at(0).wParam, MK_LBUTTON);
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    window.Clear(); // the move that brought the mouse to the press asked for the cursor

    RecordingWindow other;
    ASSERT_TRUE(other.Create()); // also at (10, 20)
    MoveWindow(other.GetSafeHwnd(), 100, 100, 50, 50, FALSE);
    SetCapture(hwnd);
    other.Clear();
    InputRouter::MouseMove(other.GetSafeHwnd(), 1, 2); // screen (101, 102)
    InputRouter::MouseButton(other.GetSafeHwnd(), InputRouter::Button::Left, false, 1, 2);
    Pump();
    EXPECT_TRUE(other.Messages().empty());
    auto up = window.Of(WM_LBUTTONUP);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].wParam, 0u);
    // Screen (101, 102) less the capturing window's origin (10, 20) gives (91, 82).
    EXPECT_EQ(GET_X_LPARAM(up[0].lParam), 91); // in the capturing window's client coordinates
    EXPECT_EQ(GET_Y_LPARAM(up[0].lParam), 82);
    EXPECT_EQ(window.Of(WM_SETCURSOR).size(), 0u); // not while captured
    ReleaseCapture();
}

TEST_F(InputRouterTest, DoubleClickNeedsTheClassStyleTimeAndPlace)
{
    struct Case {
        const char* name;
        std::uint64_t gapMs;
        int dx;
        bool expectDouble;
    };
    // Both limits are tried from each side: 500 ms and 2 points still make a double click, 501 ms
    // and 3 points do not.
    const Case cases[] = {
        {"quick, same point", 200, 0, true},
        {"at the time limit", 500, 0, true},
        {"too slow", 501, 0, false},
        {"within the rectangle", 100, 2, true},
        {"moved too far", 100, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the last click. The clock does not move between cases, so a case's first press
        // could otherwise pair with the click that ended the case before.
        InputRouter::Reset();
        Click(InputRouter::Button::Left, 50, 50);
        // Nothing is pumped between the two clicks, so the gap has to be taken from the clock when
        // the router is called, not when the messages are handled.
        TimerClock::Advance(c.gapMs);
        Click(InputRouter::Button::Left, 50 + c.dx, 50);
        const UINT second = c.expectDouble ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        EXPECT_EQ(Handled(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, second, WM_LBUTTONUP}));
    }
    // A third quick press starts a new click rather than another double click.
    InputRouter::Reset();
    for (int i = 0; i < 3; ++i)
        Click(InputRouter::Button::Right, 5, 5);
    EXPECT_EQ(Handled(), (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_RBUTTONUP,
                                            WM_RBUTTONDOWN, WM_RBUTTONUP}));

    RecordingWindow plain; // no CS_DBLCLKS
    ASSERT_TRUE(plain.Create());
    plain.Clear();
    Click(InputRouter::Button::Left, 5, 5);
    Click(InputRouter::Button::Left, 5, 5);
    (void)Handled();
    InputRouter::MouseButton(plain.GetSafeHwnd(), InputRouter::Button::Left, true, 5, 5);
    InputRouter::MouseButton(plain.GetSafeHwnd(), InputRouter::Button::Left, true, 5, 5);
    Pump();
    // The two presses share one instant and one point, which would pair in a window whose class
    // has CS_DBLCLKS.
    EXPECT_EQ(plain.Of(WM_LBUTTONDOWN).size(), 2u);
    EXPECT_TRUE(plain.Of(WM_LBUTTONDBLCLK).empty());
    InputRouter::MouseButton(plain.GetSafeHwnd(), InputRouter::Button::Left, false, 5, 5);
}

TEST_F(InputRouterTest, WheelGoesToTheFocusWithScreenPointAndSignedDelta)
{
    InputRouter::MouseWheel(hwnd, 3, 4, -WHEEL_DELTA);
    Pump();
    auto wheel = window.Of(WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -120);
    // Unlike the other mouse messages, the wheel carries a screen point: client (3, 4) becomes
    // (13, 24).
    EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), 13);
    EXPECT_EQ(GET_Y_LPARAM(wheel[0].lParam), 24);
}

TEST_F(InputRouterTest, KeysPostWin32FlagsAndControlCharacters)
{
    InputRouter::Key('A', true, false, 0x1E);
    InputRouter::Key('A', true, true, 0x1E);
    InputRouter::Key('A', false, false, 0x1E);
    Pump();
    auto downs = window.Of(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>('A'));
    // The low word is the repeat count 1 and the scan code 0x1E stands in bits 16 to 23. A repeat
    // adds bit 30 (previously down), and a release sets bits 30 and 31, hence 0xC01E0001.
    EXPECT_EQ(downs[0].lParam, 0x001E0001);
    EXPECT_EQ(downs[1].lParam, 0x401E0001); // auto-repeat: previously down
    EXPECT_EQ(static_cast<std::uint32_t>(window.Of(WM_KEYUP).at(0).lParam), 0xC01E0001u);
    EXPECT_TRUE(window.Of(WM_CHAR).empty()); // letters come as text, not from keys
    window.Clear();

    struct Case {
        int key;
        bool control;
        WPARAM character;
    };
    // With Control held, a letter gives its code less 0x40: 'V' is 0x56 and gives 0x16, 'C' is
    // 0x43 and gives 0x03.
    for (const Case c : {Case{VK_RETURN, false, 0x0D}, Case{VK_BACK, false, 0x08}, Case{VK_ESCAPE, false, 0x1B},
                         Case{VK_TAB, false, 0x09}, Case{'V', true, 0x16}, Case{'C', true, 0x03}}) {
        if (c.control)
            InputRouter::Key(VK_CONTROL, true);
        InputRouter::Key(c.key, true);
        // The asynchronous state follows the router call itself, before any message is pumped.
        EXPECT_LT(GetAsyncKeyState(c.key), 0);
        InputRouter::Key(c.key, false);
        if (c.control)
            InputRouter::Key(VK_CONTROL, false);
        EXPECT_GE(GetAsyncKeyState(c.key), 0);
        Pump();
        auto chars = window.Of(WM_CHAR);
        // Exactly one: neither the releases nor Control by itself makes a character.
        ASSERT_EQ(chars.size(), 1u) << c.key;
        EXPECT_EQ(chars[0].wParam, c.character);
        window.Clear();
    }

    InputRouter::Key(VK_MENU, true);
    InputRouter::Key(VK_F1, true);
    InputRouter::Key(VK_F1, false);
    InputRouter::Key(VK_MENU, false);
    // While Alt is down, its own messages and those of F1 come as the WM_SYSKEY kind.
    EXPECT_EQ(Handled(), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSKEYUP}));
}

// A quick Ctrl+C arrives whole before the first of its messages is handled:
// each handler must still read the keyboard of its own message.
TEST_F(InputRouterTest, KeyStateIsThatOfTheMessageBeingHandled)
{
    std::vector<std::pair<UINT, bool>> controlAt;
    window.handler = [&](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        // Control's own key messages are passed over; only those of C and the mouse press are
        // noted.
        if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_LBUTTONDOWN)
            if (wParam == 'C' || message == WM_LBUTTONDOWN)
                controlAt.emplace_back(message, GetKeyState(VK_CONTROL) < 0);
        return std::nullopt;
    };
    InputRouter::Key(VK_CONTROL, true);
    InputRouter::Key('C', true);
    InputRouter::Key('C', false);
    InputRouter::Key(VK_CONTROL, false);
    InputRouter::MouseButton(hwnd, InputRouter::Button::Left, true, 5, 5);
    EXPECT_GE(GetAsyncKeyState(VK_CONTROL), 0); // up now
    Pump();
    // Control was already up when the first message was handled, yet both messages of C read it as
    // down. GetKeyState moves on message by message, and the mouse press, queued after Control's
    // release, reads it as up.
    EXPECT_EQ(controlAt, (std::vector<std::pair<UINT, bool>>{{WM_KEYDOWN, true}, {WM_KEYUP, true}, {WM_LBUTTONDOWN, false}}));
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(InputRouterTest, TypedTextArrivesAsGbkBytesOneCharMessageEach)
{
    // Input methods give UTF-8; the emoji has no GBK code and is dropped.
    const char8_t* typed = u8"中a\U0001F600文";
    InputRouter::TextUtf8(reinterpret_cast<const char*>(typed));
    Pump();
    std::vector<WPARAM> bytes;
    for (const Seen& s : window.Of(WM_CHAR))
        bytes.push_back(s.wParam);
    // A two-byte character comes as two messages, lead byte first: D6 D0, then 'a', then CE C4.
    EXPECT_EQ(bytes, (std::vector<WPARAM>{0xD6, 0xD0, 'a', 0xCE, 0xC4}));
}

TEST_F(InputRouterTest, DeactivationDropsFocusCaptureAndKeys)
{
    SetCapture(hwnd);
    InputRouter::Key(VK_SHIFT, true);
    InputRouter::MouseButton(hwnd, InputRouter::Button::Left, true, 1, 1);
    Pump();
    window.Clear();
    InputRouter::Activate(hwnd, false);
    // Read without pumping, since Activate sends these before it returns; the order is part of the
    // check.
    EXPECT_EQ(window.Ids(), (std::vector<UINT>{WM_ACTIVATE, WM_CAPTURECHANGED, WM_KILLFOCUS}));
    EXPECT_EQ(window.Of(WM_ACTIVATE)[0].wParam, WA_INACTIVE);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    // Neither Shift nor the button was released by any input; deactivation alone must let them go,
    // or they would still read as held when the window is active again.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
    window.Clear();
    InputRouter::Activate(hwnd, true);
    EXPECT_EQ(window.Ids(), (std::vector<UINT>{WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(GetActiveWindow(), hwnd);
}

TEST_F(InputRouterTest, KeyboardInputWithoutFocusGoesNowhere)
{
    SetFocus(nullptr);
    InputRouter::Key(VK_RETURN, true);
    InputRouter::Key(VK_RETURN, false);
    InputRouter::TextGbk("a");
    // Nothing was even queued: input without a focus window is dropped, not kept for the next
    // window that gets the focus.
    EXPECT_EQ(Pump(), 0);
}

} // namespace
} // namespace platform::test
