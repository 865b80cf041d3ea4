#pragma once
// The screen side of the window layer. Top-level windows created on the
// display thread (the first thread that creates one) get a counterpart in the
// installed backend, which shows them, presents their pixels and turns device
// input into window messages on that thread. Only the display thread touches
// the backend, so a backend that may draw from one thread only (SDL) is safe.
// The headless backend is installed unless another one is.

#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

class MessageQueue;

// 32-bit pixels, bytes B, G, R, A in memory (0xAARRGGBB as a little-endian
// word); pitch counted in pixels.
struct SurfaceView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// A dirty rectangle cut to the surface; false when nothing of it is left.
bool ClipToSurface(const RECT& rect, const SurfaceView& surface, RECT& clipped);

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;

    // Called once on the display thread before its first window.
    virtual void AttachDisplayThread(MessageQueue& queue) = 0;
    // Titles are GBK bytes; rectangles are in screen coordinates and have no
    // frame around them (window rectangle = client rectangle).
    virtual bool CreateWindow(HWND hwnd, const std::string& title, const RECT& rect, LONG style, DWORD exStyle) = 0;
    virtual void DestroyWindow(HWND hwnd) = 0;
    virtual void ShowWindow(HWND hwnd, bool shown) = 0;
    virtual void MoveWindow(HWND hwnd, const RECT& rect) = 0;
    virtual void SetTitle(HWND hwnd, const std::string& title) = 0;
    // Copies the dirty rectangles (client coordinates) of the surface to the
    // window's picture and shows the result.
    // Answers false when the window has no counterpart here.
    virtual bool Present(HWND hwnd, const SurfaceView& surface, std::span<const RECT> dirty) = 0;
    // The cursor image to show over the backend's windows (null = none) and
    // whether the show-cursor counter lets it show.
    virtual void ApplyCursor(HCURSOR cursor, bool visible) = 0;
    // The mouse point in screen coordinates; any thread may ask.
    virtual POINT CursorPos() = 0;
    // Confines the mouse to a rectangle in screen coordinates, already cut
    // to the screen; null releases it.
    virtual void ApplyCursorClip(const RECT* clip) = 0;
    // The rectangle that all screens cover, in screen coordinates; any
    // thread may ask.
    virtual RECT ScreenRect() = 0;
    // The part of the primary screen that windows may fill (without panels
    // and docks), in screen coordinates; any thread may ask.
    virtual RECT WorkArea() { return ScreenRect(); }
    // Draws the user's attention to the window once (a taskbar flash) when
    // it is not the focused one; display thread only.
    virtual void FlashWindow(HWND /*hwnd*/) {}
    // Brings the window above the others and gives it the input focus;
    // display thread only.
    virtual void RaiseWindow(HWND /*hwnd*/) {}
    // The window system's id of a window's counterpart (an X11 window), for
    // programs of ours that place a window of their own inside it; 0 when
    // there is none.
    virtual std::uint32_t NativeWindowId(HWND /*hwnd*/) { return 0; }
    // Whether a window manager runs that gives windows with a caption their
    // frame, title bar and close box; without one a window draws its own
    // close control. Display thread only.
    virtual bool WindowManagerFramesWindows(HWND /*hwnd*/) { return false; }
    // How many device pixels, in percent, a logical pixel takes on the
    // screen. Everything the backend is told and tells (rectangles, points,
    // surfaces) is in logical pixels; any thread may ask.
    virtual int ScalePercent() { return 100; }
};

// Installs a backend; only while no window has a counterpart. Null reinstalls
// the headless one.
void SetDisplayBackend(std::unique_ptr<DisplayBackend> backend);
DisplayBackend& GetDisplayBackend();
// The thread that owns the backend's windows, 0 before the first one.
DWORD GetDisplayThreadId();
// The installed backend's screen rectangle.
RECT GetScreenRect();
// The installed backend's work area.
RECT GetWorkArea();
// The installed backend's scale factor in percent.
int GetScalePercent();
// Flashes a top-level window of the display thread; false elsewhere.
bool FlashWindow(HWND hwnd);
// Raises a top-level window of the display thread to the foreground; false
// elsewhere.
bool RaiseWindow(HWND hwnd);
// Whether a window manager frames the display thread's windows; false
// elsewhere and without a screen.
bool WindowManagerFramesWindows(HWND hwnd);

// Presents a window's surface: the dirty rectangles (client coordinates) are
// copied to the window's picture, then the whole picture is shown, so an
// empty list redraws the window as it was. The first present of a new size,
// and the first after an expose, copies the whole surface. False
// when the window has no counterpart in the backend or the call is not made
// on the display thread.
bool PresentSurface(HWND hwnd, const SurfaceView& surface, std::span<const RECT> dirty);

// Makes the calling thread the display thread now rather than at its first
// top-level window, when there is none yet; answers whether it is the display
// thread. A program opens the display before it starts other threads: the
// display's set-up reads the locale's compose table through stdio a character
// at a time, which costs twice as much once stdio must lock for threads.
bool OpenDisplay();

namespace detail {
// The calling thread becomes the display thread when there is none yet;
// answers whether it is the display thread.
bool ClaimDisplayThread(MessageQueue& queue);
} // namespace detail

} // namespace platform
