#pragma once
// Windows with Win32 semantics: window classes, creation and destruction,
// window procedures called on the owner thread, sent and posted messages,
// window properties and paint requests. A window belongs to the thread that
// created it; SendMessage from another thread blocks until that thread has
// handled the message (it handles messages sent to the caller meanwhile).

#include "platform/WinMessages.h"
#include "platform/WinTypes.h"

#include <string>
#include <vector>

namespace platform {

class Window;

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    HCURSOR hCursor = nullptr;
    const char* lpszClassName = nullptr;
};

// FALSE when the name is empty, has no procedure or is already registered.
BOOL RegisterClass(const WNDCLASS& windowClass);
BOOL UnregisterClass(const char* className);

// Creates a window of a registered class on the calling thread. parent =
// HWND_MESSAGE makes a message-only window (never shown). A top-level window
// (no parent, no WS_CHILD) gets a counterpart in the display backend when it is
// created on the display thread. Sends WM_CREATE (lParam = CREATESTRUCT*;
// -1 fails the creation) and WM_SIZE, and shows the window with WS_VISIBLE.
// CW_USEDEFAULT takes 0 for a position and 640 × 480 for a size.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, LONG style, int x, int y,
                    int width, int height, HWND parent, void* param);
// Owner thread only: sends WM_DESTROY and WM_NCDESTROY, destroys the
// window's children first, drops its queued messages, timers and capture.
BOOL DestroyWindow(HWND hwnd);

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Sends and waits at most timeoutMs for the answer (a window of this process
// always answers: the time-out matters for the hall, which gets only
// WM_COPYDATA records this way). FALSE when the window is gone, the message
// cannot go, or the time ran out; the answer in *result otherwise.
LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           DWORD_PTR* result);
constexpr UINT SMTO_NORMAL = 0x0000;
// FALSE for a window that does not exist or whose thread has ended, and for
// WM_COPYDATA (its record must be sent). A null window posts to the calling
// thread as a thread message.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// PostMessage for words that own records (handed to whoever takes the
// message): should the window go before the message is taken, `drop` frees
// them. On FALSE they stay the caller's.
BOOL PostOwningMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DROPPROC drop);
// WM_CLOSE destroys the window, WM_PAINT validates it, WM_SETCURSOR applies
// the class cursor, WM_SETTEXT sets the title, WM_NCHITTEST answers HTCLIENT;
// everything else answers 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The hall's token (platform/HallTransport.h) is a window while the hall is
// connected; posts to it and WM_COPYDATA sent to it with a time-out go there.
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
// Sends WM_SHOWWINDOW when the visibility changes; answers the previous one.
BOOL ShowWindow(HWND hwnd, int command);
// The id of the thread that owns the window, 0 when there is none.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
HWND GetParent(HWND hwnd);
std::string GetClassName(HWND hwnd);
// Titles are GBK bytes.
BOOL SetWindowText(HWND hwnd, const std::string& text);
std::string GetWindowText(HWND hwnd);
// The first live window of the class (null = any) with the title (null = any).
HWND FindWindow(const char* className, const char* windowName);
LONG GetWindowLong(HWND hwnd, int index); // GWL_STYLE / GWL_EXSTYLE
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// A top-level window's rectangle is in screen coordinates, a child's relative
// to its parent's client area; windows have no frame, so the client rectangle
// is the window rectangle moved to (0, 0).
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// The deepest visible child (or grandchild) under a point of the parent's
// client area, the parent itself when none is there.
HWND ChildWindowFromPoint(HWND parent, POINT point);
// The parent's children in the order they were made.
std::vector<HWND> GetChildWindows(HWND parent);
// Children carry their control id in GWLP_ID. A dialog's child with the id,
// null when there is none.
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
// Sends WM_SIZE when the size changes (and WM_MOVE when the position does).
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);

// Paint requests: the whole window is invalidated (the rectangle only tells
// that something needs painting); WM_PAINT comes when the queue has nothing
// else to give.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// Sends WM_PAINT at once when the window is invalid.
BOOL UpdateWindow(HWND hwnd);

namespace detail {
// The window object that the next window created on this thread belongs to.
void BeginCreate(Window* object);
void DetachWindowObject(HWND hwnd);
Window* FindWindowObject(HWND hwnd);
UINT ClassStyle(HWND hwnd);
// The backend moved, resized or minimised a window: store the rectangle and
// send WM_SIZE / WM_MOVE as they changed.
void NoteWindowRect(HWND hwnd, const RECT& rect, WPARAM sizeType);
// A thread ended: its windows go without further messages.
void ForgetThreadWindows(DWORD threadId);
} // namespace detail

} // namespace platform
