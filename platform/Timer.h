#pragma once
// Window and thread timers with Win32 semantics: WM_TIMER comes when the
// queue has nothing else to give, at most one per period (a late timer fires
// once, not in a burst), on the clock of TimerClock. Periods down to 1 ms are
// kept (a 5 ms engine tick works).

#include "platform/WinTypes.h"

namespace platform {

// With a window: the timer (window, id) is set or replaced, on the window's
// thread; answers id (0 when the window does not exist). Without a window: a
// thread timer of the calling thread with a new id (or the given id when that
// timer exists), answered. WM_TIMER carries the id in wParam and the
// procedure in lParam; DispatchMessage calls the procedure when there is one.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT periodMs, TIMERPROC proc);
// SetTimer for a timer that may come up to toleranceMs late: a thread that
// wakes for something else meanwhile takes it then, so that a slow watch
// costs a resting thread no wake-up of its own. Never early.
UINT_PTR SetCoalescableTimer(HWND hwnd, UINT_PTR id, UINT periodMs, TIMERPROC proc, UINT toleranceMs);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

} // namespace platform
