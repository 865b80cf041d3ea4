#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "net/HallSignQueries.h"
#include "platform/WinTypes.h"

namespace net {

struct RgbColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const RgbColor&) const = default;
};

// The animated bar of the wait dialog: six stripes with the highlight colour
// in stripe 3 fading toward the base colour on both sides, moved one place on
// every animation tick.
class CColorCycleStatic {
public:
    static constexpr int kStripes = 6;
    static constexpr int kSteps = 3;
    static constexpr unsigned kAnimationTimer = 1;

    CColorCycleStatic() { SetColors({46, 70, 26}, {115, 148, 66}); }
    void SetColors(RgbColor highlight, RgbColor base);
    // Rotation flag 1: the pattern moves toward higher stripe numbers.
    void Rotate();
    const std::array<RgbColor, kStripes>& Stripes() const { return stripes_; }
    RgbColor Base() const { return base_; }

    bool layoutSideBySide = true;
    bool rotateForward = true;

private:
    RgbColor MoveTowardBase(RgbColor color) const;

    std::array<RgbColor, kStripes> stripes_{};
    RgbColor highlight_{};
    RgbColor base_{255, 255, 255};
    RgbColor step_{};
};

// What the wait dialog shows, as the drawing code reads it.
struct WaitDialogState {
    bool visible = false;
    std::string statusText;                  // GBK
    std::string backgroundPath;              // empty: the button-face colour
    std::array<RgbColor, CColorCycleStatic::kStripes> stripes{};
    RgbColor barBase{};
    std::uint32_t changeCount = 0;  // grows with every change of the fields above
    std::uint32_t skinCount = 0;    // grows with every skin load (the bitmap may be new)
};

// The connection wait dialog of the relay thread: a message-only window that
// keeps the dialog's state (shown or hidden, status text, auto-hide timer,
// skin, animated bar) for the UI thread's wait loop to paint; it draws
// nothing itself. Only the relay thread calls its operations; Snapshot may be
// called from any thread.
class CCommWaitDlg {
public:
    static constexpr unsigned WM_WAITDLG_SKIN = 34228;
    static constexpr unsigned kAutoHideTimer = 100;
    static constexpr unsigned kAnimationMs = 200;

    // Creates the window on the calling thread (hidden).
    bool Create();
    void Destroy();
    platform::HWND Window() const { return window_; }

    void ShowStatus(const std::string& text, int seconds);
    void Hide();
    // Reads the background bitmap and the bar colours from the skin ini.
    void LoadSkin(const std::string& skinIniPath);
    WaitDialogState Snapshot() const;
    // The snapshot's changeCount without copying it (a painter's cheap check).
    std::uint32_t ChangeCount() const;
    // From any thread: notice (null for none) is called on the relay thread
    // after every change of the state, outside the state's lock, so that a
    // painter need not look for changes while none come. A notice set before
    // may still run once after this returns: it must not point into a painter
    // that goes away.
    void SetChangeNotice(std::function<void()> notice) const;

    // The application's sign queries, which the hall's sign answers
    // (WM_COPYDATA kind 14) answer; without them the answers are dropped.
    // From any thread.
    void SetSignQueries(std::shared_ptr<CHallSignQueries> queries) { signQueries_.store(std::move(queries)); }

private:
    static platform::LRESULT WindowProc(platform::HWND window, platform::UINT message,
                                                 platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT HandleMessage(platform::UINT message, platform::WPARAM wParam,
                                    platform::LPARAM lParam);
    void SetVisible(bool visible);
    void OnCopyData(const platform::COPYDATASTRUCT& record);

    platform::HWND window_ = nullptr;
    platform::UINT_PTR autoHideTimer_ = 0;
    // Calls the change notice; outside stateLock_.
    void NoticeChange() const;

    mutable std::mutex stateLock_;
    WaitDialogState state_;
    mutable std::function<void()> changeNotice_;  // under stateLock_
    CColorCycleStatic bar_;
    std::string skinIniPath_;
    std::atomic<std::shared_ptr<CHallSignQueries>> signQueries_;
};

// "r g b" as three decimal numbers; false when the text holds fewer.
bool ParseRgbText(const std::string& text, RgbColor& color);

} // namespace net
