#pragma once
// A C++ object that owns a window: its messages reach the virtual WindowProc,
// and Default() hands the message being handled to the class procedure. The
// object is attached before WM_CREATE and detached after WM_NCDESTROY;
// destroying the object destroys a window it still has.

#include "platform/WindowApi.h"

namespace platform {

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, LONG style, int x, int y,
                  int width, int height, HWND parent, void* param = nullptr);
    BOOL DestroyWindow();
    HWND GetSafeHwnd() const { return hwnd_; }
    static Window* FromHandle(HWND hwnd);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Called by the window layer for every message of the window.
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Called by the window layer when the window is created for this object.
    void Attach(HWND hwnd) { hwnd_ = hwnd; }

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The window is gone (after WM_NCDESTROY); the object may delete itself here.
    virtual void PostNcDestroy() {}
    // Passes the message being handled to the window's procedure.
    LRESULT Default();

private:
    struct Current {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    HWND hwnd_ = nullptr;
    Current current_{};
};

} // namespace platform
