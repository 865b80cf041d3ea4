#pragma once
// Process-wide input state with Win32 semantics: mouse capture, keyboard
// focus, the active window and the keyboard state. The backends update the
// keyboard state as keys go down and up; capture and focus changes send
// WM_CAPTURECHANGED, WM_KILLFOCUS and WM_SETFOCUS synchronously.

#include "platform/WinTypes.h"

#include <array>
#include <cstdint>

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
// GetKeyState answers the keyboard as it was when the keyboard or mouse
// message the calling thread took last from its queue was posted (the live
// state while it has taken none), so a handler reads Ctrl as it was at its
// key even when the key was released before the message was handled;
// GetAsyncKeyState answers the keyboard as it is now.
short GetKeyState(int virtualKey);
short GetAsyncKeyState(int virtualKey);

namespace detail {
// The state byte of every key: the queue keeps one with each input message.
using KeyboardSnapshot = std::array<std::uint8_t, 256>;
KeyboardSnapshot TakeKeyboardSnapshot();
// The calling thread took an input message posted with this keyboard.
void SetMessageKeyState(const KeyboardSnapshot& keys);
// Keyboard and mouse messages carry the keyboard of their time.
bool IsInputMessage(UINT message);

void SetKeyDown(int virtualKey, bool down);
// Answers whether the key was down before.
bool IsKeyDown(int virtualKey);
void SetActiveWindow(HWND hwnd);
// A window went: it is no longer capture, focus or active window.
void ForgetInputWindow(HWND hwnd);
// Clears every key and button (the display lost the keyboard), also in the
// calling thread's message-time state.
void ResetKeyState();
} // namespace detail

} // namespace platform
