#pragma once
// Turns device input into posted window messages the way Win32 does, for
// both display backends (the SDL backend calls it for its events; headless
// tests call it to inject input). Points are in the client coordinates of the
// window the device reported on; mouse messages go to the capture window
// while there is one. Call on the thread that owns the windows.

#include "platform/WinTypes.h"

#include <string>

namespace platform {

class InputRouter {
public:
    enum class Button { Left, Right, Middle };

    // Sends WM_SETCURSOR (when nothing has the capture) and posts WM_MOUSEMOVE
    // (to the deepest visible child under the point).
    static void MouseMove(HWND hwnd, int x, int y);
    // A left press on a point where the window answers WM_NCHITTEST with
    // HTCAPTION posts nothing: the window follows the mouse until the button
    // goes up. Otherwise posts the button's DOWN, UP or, for the second press within the
    // double-click time and distance in a window whose class has CS_DBLCLKS,
    // DBLCLK message, with the MK_ key flags after the change.
    static void MouseButton(HWND hwnd, Button button, bool down, int x, int y);
    // Whether a window is following the mouse, and moving it to follow the
    // mouse at this screen point (a backend whose window-relative points lag
    // behind the move tells the screen point itself).
    static bool MovingWindow();
    static void MoveWindowWithMouse(POINT screen);
    // Posts WM_MOUSEWHEEL to the focus window (else the window), with the
    // point in screen coordinates as Win32 does; delta in WHEEL_DELTA units.
    static void MouseWheel(HWND hwnd, int x, int y, int delta);
    // Posts WM_KEYDOWN / WM_KEYUP (WM_SYSKEY* while Alt is held) to the focus
    // window, and for Enter, Backspace, Tab, Escape and Ctrl+letter the
    // character as WM_CHAR.
    static void Key(int virtualKey, bool down, bool repeat = false, int scanCode = 0);
    // Posts each GBK byte as one WM_CHAR to the focus window: a double-byte
    // character arrives as two messages, lead byte first.
    static void TextGbk(const std::string& gbk);
    // Typed text in UTF-8 (as input methods give it), sent as GBK; characters
    // GBK does not have are dropped.
    static void TextUtf8(const std::string& utf8);
    // The window became the active one (WM_ACTIVATE, then the focus), or
    // stopped being it (WM_ACTIVATE, the focus and capture go, keys clear).
    static void Activate(HWND hwnd, bool active);

    // The last mouse point in screen coordinates.
    static POINT MousePoint();
    // The pointer left all windows (the point moves to where the device says).
    static void SetMousePoint(POINT screen);
    // Forgets the pending double click (tests start clean).
    static void Reset();
};

} // namespace platform
