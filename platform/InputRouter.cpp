#include "platform/InputRouter.h"

#include "platform/InputState.h"
#include "platform/TextEncoding.h"
#include "platform/TimerClock.h"
#include "platform/WinMessages.h"
#include "platform/WindowApi.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace platform {
namespace {

constexpr std::uint64_t DOUBLE_CLICK_MS = 500;
constexpr int DOUBLE_CLICK_SLACK = 2; // half of the 4-pixel double-click rectangle

struct ClickState {
    std::mutex mutex;
    HWND hwnd = nullptr;
    InputRouter::Button button = InputRouter::Button::Left;
    POINT point;
    std::uint64_t time = 0;
    bool pending = false;
};

ClickState& clicks()
{
    static ClickState state;
    return state;
}

// A window being moved with the mouse: pressed on a point that answered
// HTCAPTION, it follows the mouse until the button goes up.
struct WindowMove {
    HWND hwnd = nullptr;
    POINT grab{}; // the mouse point relative to the window's top-left corner
};

WindowMove& windowMove()
{
    static WindowMove move;
    return move;
}

std::atomic<LONG> mouseX{0};
std::atomic<LONG> mouseY{0};

// The screen point the last mouse move was posted for. The display does not
// report a move when the mouse comes back from a window of another program
// laid in ours (a web view's) straight onto the point it left that window
// at; a press there must still reach what lies under it.
struct MovedTo {
    std::mutex mutex;
    std::optional<POINT> screen;
};

MovedTo& movedTo()
{
    static MovedTo moved;
    return moved;
}

// True when the window last heard of the mouse somewhere else.
bool MovedElsewhere(HWND hwnd, int x, int y)
{
    POINT screen{x, y};
    ClientToScreen(hwnd, &screen);
    MovedTo& moved = movedTo();
    std::lock_guard lock(moved.mutex);
    return !moved.screen || *moved.screen != screen;
}

int ButtonKey(InputRouter::Button button)
{
    switch (button) {
    case InputRouter::Button::Left: return VK_LBUTTON;
    case InputRouter::Button::Right: return VK_RBUTTON;
    default: return VK_MBUTTON;
    }
}

UINT ButtonMessage(InputRouter::Button button, bool down, bool doubleClick)
{
    const UINT base = button == InputRouter::Button::Left    ? WM_LBUTTONDOWN
                      : button == InputRouter::Button::Right ? WM_RBUTTONDOWN
                                                             : WM_MBUTTONDOWN;
    return doubleClick ? base + 2 : down ? base : base + 1;
}

WPARAM KeyFlags()
{
    WPARAM flags = 0;
    if (detail::IsKeyDown(VK_LBUTTON)) flags |= MK_LBUTTON;
    if (detail::IsKeyDown(VK_RBUTTON)) flags |= MK_RBUTTON;
    if (detail::IsKeyDown(VK_MBUTTON)) flags |= MK_MBUTTON;
    if (detail::IsKeyDown(VK_SHIFT)) flags |= MK_SHIFT;
    if (detail::IsKeyDown(VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

// Stores the mouse point and answers the window the mouse message goes to,
// with the point in that window's client coordinates.
HWND Target(HWND hwnd, int& x, int& y)
{
    POINT screen{x, y};
    ClientToScreen(hwnd, &screen);
    mouseX.store(screen.x);
    mouseY.store(screen.y);
    HWND capture = GetCapture();
    // Without a capture the deepest visible child under the point takes it.
    HWND target = capture != nullptr ? capture : ChildWindowFromPoint(hwnd, POINT{x, y});
    POINT client = screen;
    ScreenToClient(target, &client);
    x = client.x;
    y = client.y;
    return target;
}

bool IsDoubleClick(HWND hwnd, InputRouter::Button button, POINT point)
{
    ClickState& state = clicks();
    std::lock_guard lock(state.mutex);
    const std::uint64_t now = TimerClock::Now();
    const bool second = state.pending && state.hwnd == hwnd && state.button == button &&
                        now - state.time <= DOUBLE_CLICK_MS && std::abs(point.x - state.point.x) <= DOUBLE_CLICK_SLACK &&
                        std::abs(point.y - state.point.y) <= DOUBLE_CLICK_SLACK;
    if (second || (detail::ClassStyle(hwnd) & CS_DBLCLKS) == 0) {
        state.pending = false;
        return second;
    }
    state.pending = true;
    state.hwnd = hwnd;
    state.button = button;
    state.point = point;
    state.time = now;
    return false;
}

void PostChar(HWND target, unsigned char byte) { PostMessage(target, WM_CHAR, byte, 1); }

// The character a key gives besides typed text, 0 for none.
unsigned char KeyCharacter(int virtualKey)
{
    switch (virtualKey) {
    case VK_RETURN: return 0x0D;
    case VK_BACK: return 0x08;
    case VK_TAB: return 0x09;
    case VK_ESCAPE: return 0x1B;
    default:
        if (detail::IsKeyDown(VK_CONTROL) && !detail::IsKeyDown(VK_MENU) && virtualKey >= 'A' && virtualKey <= 'Z')
            return static_cast<unsigned char>(virtualKey - 'A' + 1);
        return 0;
    }
}

// Typed text as GBK, one character at a time, so that a character GBK lacks
// (an emoji) is dropped alone.
std::string TypedTextToGbk(const std::string& utf8)
{
    std::string gbk;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length =
            std::min<std::size_t>(lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1,
                                  utf8.size() - i);
        if (auto character = Utf8ToGbk(std::string_view(utf8).substr(i, length)))
            gbk += *character;
        i += length;
    }
    return gbk;
}

// A left press where the window under the mouse (a child of the reported
// window, or that window) answers HTCAPTION starts moving the reported one.
bool StartWindowMove(HWND hwnd, int x, int y)
{
    if (GetCapture() != nullptr)
        return false;
    POINT screen{x, y};
    ClientToScreen(hwnd, &screen);
    const HWND under = ChildWindowFromPoint(hwnd, POINT{x, y});
    if (SendMessage(under, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) != HTCAPTION)
        return false;
    RECT rect;
    GetWindowRect(hwnd, &rect);
    windowMove() = WindowMove{hwnd, POINT{screen.x - rect.left, screen.y - rect.top}};
    return true;
}

} // namespace

bool InputRouter::MovingWindow() { return windowMove().hwnd != nullptr; }

void InputRouter::MoveWindowWithMouse(POINT screen)
{
    const WindowMove move = windowMove();
    RECT rect;
    if (move.hwnd == nullptr || !GetWindowRect(move.hwnd, &rect))
        return;
    mouseX.store(screen.x);
    mouseY.store(screen.y);
    if (rect.left == screen.x - move.grab.x && rect.top == screen.y - move.grab.y)
        return;
    MoveWindow(move.hwnd, screen.x - move.grab.x, screen.y - move.grab.y, rect.right - rect.left,
               rect.bottom - rect.top, FALSE);
}

void InputRouter::MouseMove(HWND hwnd, int x, int y)
{
    if (MovingWindow()) {
        POINT screen{x, y};
        ClientToScreen(hwnd, &screen);
        MoveWindowWithMouse(screen);
        return;
    }
    {
        POINT screen{x, y};
        ClientToScreen(hwnd, &screen);
        MovedTo& moved = movedTo();
        std::lock_guard lock(moved.mutex);
        moved.screen = screen;
    }
    HWND target = Target(hwnd, x, y);
    if (GetCapture() == nullptr)
        SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(1 /*HTCLIENT*/, WM_MOUSEMOVE));
    PostMessage(target, WM_MOUSEMOVE, KeyFlags(), MAKELPARAM(x, y));
}

void InputRouter::MouseButton(HWND hwnd, Button button, bool down, int x, int y)
{
    if (button == Button::Left) {
        if (!down && MovingWindow()) {
            windowMove() = WindowMove{};
            detail::SetKeyDown(VK_LBUTTON, false);
            return;
        }
        if (down && StartWindowMove(hwnd, x, y)) {
            detail::SetKeyDown(VK_LBUTTON, true);
            return;
        }
    }
    // As a window hears of the mouse's arrival before a press there.
    if (down && MovedElsewhere(hwnd, x, y))
        MouseMove(hwnd, x, y);
    HWND target = Target(hwnd, x, y);
    detail::SetKeyDown(ButtonKey(button), down);
    const bool doubleClick = down && IsDoubleClick(target, button, POINT{x, y});
    PostMessage(target, ButtonMessage(button, down, doubleClick), KeyFlags(), MAKELPARAM(x, y));
}

void InputRouter::MouseWheel(HWND hwnd, int x, int y, int delta)
{
    Target(hwnd, x, y);
    HWND focus = GetFocus();
    const POINT screen = MousePoint();
    PostMessage(focus != nullptr ? focus : hwnd, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(KeyFlags()), delta),
                MAKELPARAM(screen.x, screen.y));
}

void InputRouter::Key(int virtualKey, bool down, bool repeat, int scanCode)
{
    const bool wasDown = detail::IsKeyDown(virtualKey);
    detail::SetKeyDown(virtualKey, down);
    HWND focus = GetFocus();
    if (focus == nullptr)
        return;
    const bool alt = detail::IsKeyDown(VK_MENU) || (!down && virtualKey == VK_MENU);
    const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    // lParam: repeat count 1, scan code, previous state (bit 30), transition (bit 31).
    std::uint32_t flags = 1u | (static_cast<std::uint32_t>(scanCode & 0xFF) << 16);
    if (wasDown || repeat || !down)
        flags |= 1u << 30;
    if (!down)
        flags |= 1u << 31;
    PostMessage(focus, message, static_cast<WPARAM>(virtualKey), static_cast<LPARAM>(flags));
    if (down)
        if (unsigned char c = KeyCharacter(virtualKey))
            PostChar(focus, c);
}

void InputRouter::TextGbk(const std::string& gbk)
{
    HWND focus = GetFocus();
    if (focus == nullptr)
        return;
    for (char c : gbk)
        PostChar(focus, static_cast<unsigned char>(c));
}

void InputRouter::TextUtf8(const std::string& utf8) { TextGbk(TypedTextToGbk(utf8)); }

void InputRouter::Activate(HWND hwnd, bool active)
{
    SendMessage(hwnd, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
    if (active) {
        detail::SetActiveWindow(hwnd);
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        return;
    }
    if (GetActiveWindow() == hwnd)
        detail::SetActiveWindow(nullptr);
    ReleaseCapture();
    SetFocus(nullptr);
    detail::ResetKeyState();
    Reset();
}

POINT InputRouter::MousePoint() { return POINT{mouseX.load(), mouseY.load()}; }

void InputRouter::SetMousePoint(POINT screen)
{
    mouseX.store(screen.x);
    mouseY.store(screen.y);
}

void InputRouter::Reset()
{
    std::lock_guard lock(clicks().mutex);
    clicks().pending = false;
}

} // namespace platform
