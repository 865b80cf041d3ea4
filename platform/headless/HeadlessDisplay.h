#pragma once
// The display backend of tests and of runs without a screen: windows keep
// their presented pixels in memory, the cursor and its visibility are
// recorded, and input is injected through InputRouter by the test itself.
// The screen is a rectangle that tests may set; the cursor clip applied to
// it is recorded.

#include "platform/DisplayBackend.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

class HeadlessDisplay : public DisplayBackend {
public:
    struct WindowState {
        std::string title;
        RECT rect;
        LONG style = 0;
        DWORD exStyle = 0;
        bool shown = false;
        int width = 0; // size of the picture, which follows the surface presented
        int height = 0;
        std::vector<std::uint32_t> picture;
        int presentCount = 0;
        std::vector<RECT> lastDirty;
        int flashCount = 0;
        int raiseCount = 0;
    };

    // Installs a new headless backend (see SetDisplayBackend) and answers it.
    static HeadlessDisplay& Install();

    void AttachDisplayThread(MessageQueue& queue) override;
    bool CreateWindow(HWND hwnd, const std::string& title, const RECT& rect, LONG style, DWORD exStyle) override;
    void DestroyWindow(HWND hwnd) override;
    void ShowWindow(HWND hwnd, bool shown) override;
    void MoveWindow(HWND hwnd, const RECT& rect) override;
    void SetTitle(HWND hwnd, const std::string& title) override;
    bool Present(HWND hwnd, const SurfaceView& surface, std::span<const RECT> dirty) override;
    void ApplyCursor(HCURSOR cursor, bool visible) override;
    POINT CursorPos() override;
    void ApplyCursorClip(const RECT* clip) override;
    RECT ScreenRect() override;
    // The screen unless a test set a work area of its own.
    RECT WorkArea() override;
    void FlashWindow(HWND hwnd) override;
    void RaiseWindow(HWND hwnd) override;

    // Another window uncovered this one: its picture is lost, the window is
    // asked to paint, and its next present sends the whole surface, as the
    // X server asks of a window without a compositing manager.
    void Expose(HWND hwnd);
    // A copy of a window's state; nothing when the window has no counterpart.
    std::optional<WindowState> State(HWND hwnd) const;
    // A presented pixel (BGRA word); 0 outside the picture.
    std::uint32_t Pixel(HWND hwnd, int x, int y) const;
    HCURSOR ShownCursor() const;
    bool CursorVisible() const;
    // The clip last applied; nothing while the cursor is free.
    std::optional<RECT> CursorClip() const;
    void SetScreenRect(const RECT& screen);
    void SetWorkArea(const RECT& area);

private:
    mutable std::mutex mutex_;
    std::map<HWND, WindowState> windows_;
    HCURSOR cursor_ = nullptr;
    bool cursorVisible_ = true;
    std::optional<RECT> cursorClip_;
    RECT screen_{0, 0, 1024, 768};
    std::optional<RECT> workArea_;
};

} // namespace platform
