/*
 * Runs a message-only window whose timers and messages update a dialog state that another thread
 * paints. Timer ticks, skin messages and direct calls work on bar_ and the window on the relay
 * thread, then copy the outcome into state_ under stateLock_, raise its change count and call the
 * notice. Painters read through Snapshot and ChangeCount, so bar_ itself needs no lock. Create
 * must come first for timers and messages to work; Destroy detaches the object before the window
 * goes.
 */
#include "net/CommWaitDlg.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "net/PklLog.h"
#include "net/PklUtil.h"
#include "platform/IniFile.h"
#include "platform/Timer.h"
#include "platform/WindowApi.h"

namespace net {
namespace {

constexpr const char* kWindowClass = "CommWaitDlg";

// The step has the sign of highlight minus base, so subtracting it heads for base. With the
// default reds, 46 and 115, the step is -23 and the channel runs 46, 69, 92, 115.
int MoveChannel(int value, int step, int base) {
    int moved = value - step;
    bool stays = step >= 0 ? moved >= base : moved <= base;
    return stays ? moved : base;
}

} // namespace

// Leaves color alone unless all three numbers are read, which lets LoadSkin preset its defaults
// and ignore the result.
bool ParseRgbText(const std::string& text, RgbColor& color) {
    RgbColor parsed;
    if (std::sscanf(text.c_str(), "%d %d %d", &parsed.red, &parsed.green, &parsed.blue) != 3) return false;
    color = parsed;
    return true;
}

void CColorCycleStatic::SetColors(RgbColor highlight, RgbColor base) {
    highlight_ = highlight;
    base_ = base;
    step_ = {(highlight.red - base.red) / kSteps, (highlight.green - base.green) / kSteps,
             (highlight.blue - base.blue) / kSteps};
    stripes_[3] = highlight;
    for (int i = 2; i >= 0; --i) stripes_[size_t(i)] = MoveTowardBase(stripes_[size_t(i) + 1]);
    for (int i = 4; i < kStripes; ++i) stripes_[size_t(i)] = MoveTowardBase(stripes_[size_t(i) - 1]);
}

RgbColor CColorCycleStatic::MoveTowardBase(RgbColor color) const {
    return {MoveChannel(color.red, step_.red, base_.red), MoveChannel(color.green, step_.green, base_.green),
            MoveChannel(color.blue, step_.blue, base_.blue)};
}

void CColorCycleStatic::Rotate() {
    // Over reverse iterators a left rotation moves each stripe up one place and the last one to
    // place 0.
    if (rotateForward) {
        std::rotate(stripes_.rbegin(), stripes_.rbegin() + 1, stripes_.rend());
    } else {
        std::rotate(stripes_.begin(), stripes_.begin() + 1, stripes_.end());
    }
}

platform::LRESULT CCommWaitDlg::WindowProc(platform::HWND window, platform::UINT message,
                                                    platform::WPARAM wParam, platform::LPARAM lParam) {
    auto* dialog = reinterpret_cast<CCommWaitDlg*>(platform::GetWindowLongPtr(window, platform::GWLP_USERDATA));
    // No object is attached while CreateWindowEx runs or after Destroy clears the pointer, so
    // messages at those moments get default handling.
    if (dialog == nullptr) return platform::DefWindowProc(window, message, wParam, lParam);
    return dialog->HandleMessage(message, wParam, lParam);
}

bool CCommWaitDlg::Create() {
    platform::WNDCLASS windowClass;
    windowClass.lpfnWndProc = &CCommWaitDlg::WindowProc;
    windowClass.lpszClassName = kWindowClass;
    platform::RegisterClass(windowClass);  // already registered by an earlier dialog: fine
    window_ = platform::CreateWindowEx(0, kWindowClass, "", 0, 0, 0, 0, 0, platform::HWND_MESSAGE, nullptr);
    if (window_ == nullptr) return false;
    platform::SetWindowLongPtr(window_, platform::GWLP_USERDATA, reinterpret_cast<platform::LONG_PTR>(this));
    return true;
}

void CCommWaitDlg::Destroy() {
    if (window_ == nullptr) return;
    platform::KillTimer(window_, kAutoHideTimer);
    platform::KillTimer(window_, CColorCycleStatic::kAnimationTimer);
    platform::SetWindowLongPtr(window_, platform::GWLP_USERDATA, 0);
    platform::DestroyWindow(window_);
    window_ = nullptr;
    SetVisible(false);
}

// Also serves as the publishing step: every call copies the bar and counts a change, even when the
// visibility stays the same.
void CCommWaitDlg::SetVisible(bool visible) {
    {
        std::lock_guard guard(stateLock_);
        state_.visible = visible;
        state_.stripes = bar_.Stripes();
        state_.barBase = bar_.Base();
        ++state_.changeCount;
    }
    NoticeChange();
}

void CCommWaitDlg::NoticeChange() const {
    // The notice is copied so that it can run unlocked; if it called Snapshot with the
    // non-recursive stateLock_ held, it would deadlock.
    std::function<void()> notice;
    {
        std::lock_guard guard(stateLock_);
        notice = changeNotice_;
    }
    if (notice) notice();
}

void CCommWaitDlg::ShowStatus(const std::string& text, int seconds) {
    {
        std::lock_guard guard(stateLock_);
        state_.statusText = text;
    }
    if (window_ != nullptr) {
        platform::SetTimer(window_, CColorCycleStatic::kAnimationTimer, kAnimationMs, nullptr);
        // Setting a timer id that is already running restarts it, so a new status gets its full
        // time. Zero or fewer seconds start no auto-hide timer.
        if (seconds > 0) autoHideTimer_ = platform::SetTimer(window_, kAutoHideTimer, unsigned(seconds) * 1000, nullptr);
    }
    SetVisible(true);
}

void CCommWaitDlg::Hide() {
    if (window_ != nullptr) {
        platform::KillTimer(window_, CColorCycleStatic::kAnimationTimer);
        platform::KillTimer(window_, kAutoHideTimer);
    }
    autoHideTimer_ = 0;
    SetVisible(false);
}

void CCommWaitDlg::LoadSkin(const std::string& skinIniPath) {
    skinIniPath_ = skinIniPath;
    platform::IniFile ini(skinIniPath);
    std::string bitmap = ini.GetString("BitmapResource", "CommDlgBK", "");
    RgbColor highlight{46, 70, 26}, base{115, 148, 66};
    ParseRgbText(ini.GetString("CommColors", "WaitBarfg", ""), highlight);
    ParseRgbText(ini.GetString("CommColors", "WaitBarbg", ""), base);
    bar_.SetColors(highlight, base);
    {
        std::lock_guard guard(stateLock_);
        // The bitmap name is taken relative to the folder of the skin file.
        state_.backgroundPath = bitmap.empty() ? "" : SplitPath(skinIniPath, PATH_DRIVE | PATH_DIRECTORY) + bitmap;
        state_.stripes = bar_.Stripes();
        state_.barBase = bar_.Base();
        ++state_.skinCount;
        ++state_.changeCount;
    }
    NoticeChange();
}

WaitDialogState CCommWaitDlg::Snapshot() const {
    std::lock_guard guard(stateLock_);
    return state_;
}

std::uint32_t CCommWaitDlg::ChangeCount() const {
    std::lock_guard guard(stateLock_);
    return state_.changeCount;
}

void CCommWaitDlg::SetChangeNotice(std::function<void()> notice) const {
    std::lock_guard guard(stateLock_);
    changeNotice_ = std::move(notice);
}

platform::LRESULT CCommWaitDlg::HandleMessage(platform::UINT message, platform::WPARAM wParam,
                                              platform::LPARAM lParam) {
    switch (message) {
    case platform::WM_TIMER:
        if (wParam == kAutoHideTimer) {
            Hide();
        } else if (wParam == CColorCycleStatic::kAnimationTimer) {
            bar_.Rotate();
            // Keeps the visibility and publishes the rotated stripes.
            SetVisible(Snapshot().visible);
        }
        return 0;
    case WM_WAITDLG_SKIN: {
        // The sender hands over a new[] array with the message; the unique_ptr frees it once the
        // skin is loaded.
        std::unique_ptr<char[]> path(reinterpret_cast<char*>(wParam));
        if (path) LoadSkin(path.get());
        return 0;
    }
    case platform::WM_COPYDATA:
        if (lParam != 0) OnCopyData(*reinterpret_cast<const platform::COPYDATASTRUCT*>(lParam));
        break;
    default:
        break;
    }
    return platform::DefWindowProc(window_, message, wParam, lParam);
}

void CCommWaitDlg::OnCopyData(const platform::COPYDATASTRUCT& record) {
    // One load holds a reference for the whole call, so a concurrent SetSignQueries can't destroy
    // the object in use.
    const std::shared_ptr<CHallSignQueries> queries = signQueries_.load();
    if (record.dwData != HALL_DATA_SIGN_REPLY || queries == nullptr || record.lpData == nullptr) return;
    const auto* bytes = static_cast<const uint8_t*>(record.lpData);
    if (!queries->OnSignReply({bytes, record.cbData}))
        LogPrintf("hall sign answer of %u bytes dropped", unsigned(record.cbData));
}

} // namespace net
