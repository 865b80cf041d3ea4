/*
 * Ties a C++ object to a window handle. CreateEx leaves the object for CreateWindowEx to pick up,
 * after which the window's messages arrive at OnMessage, pass through the virtual WindowProc and
 * reach the window's procedure if that calls Default.
 */
#include "platform/Window.h"

#include <utility>

namespace platform {

Window::~Window()
{
    // Detached first, so the closing messages go to the procedure and not to an object whose
    // derived part is already gone.
    if (hwnd_ != nullptr) {
        HWND hwnd = std::exchange(hwnd_, nullptr);
        detail::DetachWindowObject(hwnd);
        platform::DestroyWindow(hwnd);
    }
}

BOOL Window::CreateEx(DWORD exStyle, const char* className, const char* windowName, LONG style, int x, int y,
                      int width, int height, HWND parent, void* param)
{
    if (hwnd_ != nullptr)
        return FALSE;
    detail::BeginCreate(this);
    HWND hwnd = CreateWindowEx(exStyle, className, windowName, style, x, y, width, height, parent, param);
    detail::BeginCreate(nullptr);
    return hwnd != nullptr ? TRUE : FALSE;
}

BOOL Window::DestroyWindow() { return hwnd_ != nullptr ? platform::DestroyWindow(hwnd_) : FALSE; }

Window* Window::FromHandle(HWND hwnd) { return detail::FindWindowObject(hwnd); }

LRESULT Window::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::SendMessage(hwnd_, message, wParam, lParam);
}

BOOL Window::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::PostMessage(hwnd_, message, wParam, lParam);
}

LRESULT Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handlers can cause nested messages; the outer one is put back so that a later Default still
    // passes on the right message.
    const Current outer = std::exchange(current_, Current{message, wParam, lParam});
    const LRESULT result = WindowProc(message, wParam, lParam);
    current_ = outer;
    if (message == WM_NCDESTROY) {
        detail::DetachWindowObject(hwnd_);
        hwnd_ = nullptr;
        // The object may delete itself here, so only the local result is used afterwards.
        PostNcDestroy();
    }
    return result;
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)message;
    (void)wParam;
    (void)lParam;
    return Default();
}

LRESULT Window::Default()
{
    auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd_, GWLP_WNDPROC));
    return CallWindowProc(proc, hwnd_, current_.message, current_.wParam, current_.lParam);
}

} // namespace platform
