#pragma once
// Process-wide input state with Win32 semantics: mouse capture, keyboard
// focus, the active window and the keyboard state. The backends update the
// keyboard state as keys go down and up; capture and focus changes send
// WM_CAPTURECHANGED, WM_KILLFOCUS and WM_SETFOCUS synchronously.

#include "platform/WinTypes.h"

namespace platform {

// Mouse messages go to the capture window while there is one. Answers the
// previous capture window.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Keyboard messages go to the focus window. Answers the previous focus window
// (null when the window does not exist).
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();

// High bit (negative value) while the key is down, low bit toggled with each
// press (caps lock and the like). The buttons use VK_LBUTTON and its kin.
short GetKeyState(int virtualKey);
short GetAsyncKeyState(int virtualKey);

namespace detail {
void SetKeyDown(int virtualKey, bool down);
// Answers whether the key was down before.
bool IsKeyDown(int virtualKey);
void SetActiveWindow(HWND hwnd);
// A window went: it is no longer capture, focus or active window.
void ForgetInputWindow(HWND hwnd);
// Clears every key and button (the display lost the keyboard).
void ResetKeyState();
} // namespace detail

} // namespace platform
