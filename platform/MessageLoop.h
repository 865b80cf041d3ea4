#pragma once
// The message loop functions with Win32 semantics. Loops nest: a handler may
// run its own GetMessage/DispatchMessage loop (a modal box) and return when
// it ends; timers and sent messages keep being handled inside it.

#include "platform/WinMessages.h"
#include "platform/WinTypes.h"

namespace platform {

// Waits for a message; FALSE when it is WM_QUIT. hwnd filters by window (null
// = all, (HWND)-1 = thread messages only), first/last by id (0, 0 = all).
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
// Like GetMessage without waiting; FALSE when there is nothing. PM_REMOVE takes
// the message, PM_NOREMOVE leaves it.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT removeFlags);
// Calls the window's procedure (or, for WM_TIMER with a timer procedure in
// lParam, that procedure, also for a thread timer); other thread messages (no
// window) are not dispatched.
LRESULT DispatchMessage(const MSG* msg);
// Characters already arrive as WM_CHAR from the backends: nothing to do.
BOOL TranslateMessage(const MSG* msg);
// Waits until the queue has something to give.
BOOL WaitMessage();
// FALSE when the thread does not exist or has no message queue yet, and for
// WM_COPYDATA.
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// PostThreadMessage for words that own records: should the thread end before
// the message is taken, `drop` frees them. On FALSE they stay the caller's.
BOOL PostOwningThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam, DROPPROC drop);
void PostQuitMessage(int exitCode);

} // namespace platform
