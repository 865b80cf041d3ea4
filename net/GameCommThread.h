#pragma once
#include <atomic>
#include <deque>
#include <string>
#include <thread>
#include <utility>

#include "net/CommWaitDlg.h"
#include "platform/WinTypes.h"

namespace net {

// The relay thread: owner thread of the game connection, it re-posts every
// WM_SOCKET_NOTIFY to the main window (the relay window), and it hosts the
// wait dialog, whose state it keeps while the UI thread is blocked in a
// request. Other threads talk to it only by posting. Notifications that come
// before the main window exists (the server may push right after the version
// check) are held, up to kMaxHeldNotifications, and relayed in their order
// once the relay window is set. A flood from the server must not stand between
// the player and the UI thread: at most kMaxUnhandled notifications wait in the
// main window's queue at a time, so that input and timers queued behind them
// are reached after those few; the rest wait here, in their order, until the
// window has handled what it was given (NotifyHandled).
class CGameCommThread {
public:
    static constexpr platform::UINT WM_COMM_SET_RELAY = 34125;  // wParam: relay window
    static constexpr platform::UINT WM_COMM_QUIT = 34126;
    static constexpr platform::UINT WM_COMM_STATUS = 34128;     // wParam: heap text or 0; lParam: seconds
    static constexpr platform::UINT WM_COMM_RELAY_MORE = 34129;
    static constexpr size_t kMaxHeldNotifications = 1024;
    static constexpr int kMaxUnhandled = 64;

    CGameCommThread() = default;
    ~CGameCommThread();
    CGameCommThread(const CGameCommThread&) = delete;
    CGameCommThread& operator=(const CGameCommThread&) = delete;

    // Starts the thread and waits until its queue and dialog exist.
    bool CreateThread();
    platform::DWORD GetThreadId() const { return threadId_.load(); }
    // Posts WM_COMM_QUIT and waits for the thread to end.
    void Stop();

    // Posts a status text (copied to the heap; the thread frees it) shown for
    // `seconds` (0: until hidden), or, with an empty text, hides the dialog.
    bool PostStatus(const std::string& text, int seconds);
    bool PostRelayWindow(platform::HWND window);
    // The relay window's thread has handled a notification relayed to it.
    void NotifyHandled();
    // Gives the dialog its skin ini (WM_WAITDLG_SKIN with a heap copy of the path).
    bool PostSkinIniPath(const std::string& path);

    // The dialog's state for painting, from any thread.
    WaitDialogState WaitDialogSnapshot() const { return dialog_.Snapshot(); }
    // The dialog's window (for the hall's sign answers), null before start.
    platform::HWND WaitDialogWindow() const { return dialogWindow_.load(); }
    CCommWaitDlg& WaitDialog() { return dialog_; }

private:
    void Run(std::atomic<int>* started);
    void Relay(platform::WPARAM wParam, platform::LPARAM lParam);
    void PostToWindow(platform::WPARAM wParam, platform::LPARAM lParam);
    void Hold(platform::WPARAM wParam, platform::LPARAM lParam);
    void SetRelayWindow(platform::HWND window);
    void RelayHeld();
    void FreeHeld();

    std::thread thread_;
    std::atomic<platform::DWORD> threadId_{0};
    std::atomic<platform::HWND> dialogWindow_{nullptr};
    platform::HWND relayWindow_ = nullptr;  // touched only by the thread
    std::deque<std::pair<platform::WPARAM, platform::LPARAM>> held_;  // likewise
    size_t droppedHeld_ = 0;
    // Relayed and not yet handled; a window that goes takes its share along.
    std::atomic<int> unhandled_{0};
    CCommWaitDlg dialog_;
};

} // namespace net
