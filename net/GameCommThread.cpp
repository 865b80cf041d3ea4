#include "net/GameCommThread.h"

#include <cstring>
#include <memory>

#include "net/PklLog.h"
#include "net/WireFormat.h"
#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "platform/WindowApi.h"

namespace net {
namespace {

char* HeapCopy(const std::string& text) {
    auto* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Drops a heap text posted in wParam.
void FreeText(platform::WPARAM wParam, platform::LPARAM) { delete[] reinterpret_cast<char*>(wParam); }

} // namespace

CGameCommThread::~CGameCommThread() { Stop(); }

bool CGameCommThread::CreateThread() {
    if (thread_.joinable()) return true;
    std::atomic<int> started{0};  // 1 running, -1 failed
    thread_ = std::thread(&CGameCommThread::Run, this, &started);
    while (started.load() == 0) std::this_thread::yield();
    if (started.load() < 0) {
        thread_.join();
        return false;
    }
    return true;
}

void CGameCommThread::Stop() {
    if (!thread_.joinable()) return;
    platform::PostThreadMessage(threadId_.load(), WM_COMM_QUIT, 0, 0);
    thread_.join();
    threadId_ = 0;
}

bool CGameCommThread::PostStatus(const std::string& text, int seconds) {
    char* copy = text.empty() ? nullptr : HeapCopy(text);
    if (platform::PostOwningThreadMessage(threadId_.load(), WM_COMM_STATUS, reinterpret_cast<platform::WPARAM>(copy),
                                          seconds, FreeText)) {
        return true;
    }
    delete[] copy;
    return false;
}

bool CGameCommThread::PostRelayWindow(platform::HWND window) {
    return platform::PostThreadMessage(threadId_.load(), WM_COMM_SET_RELAY,
                                       reinterpret_cast<platform::WPARAM>(window), 0);
}

bool CGameCommThread::PostSkinIniPath(const std::string& path) {
    char* copy = HeapCopy(path);
    if (platform::PostOwningMessage(dialogWindow_.load(), CCommWaitDlg::WM_WAITDLG_SKIN,
                                    reinterpret_cast<platform::WPARAM>(copy), 0, FreeText)) {
        return true;
    }
    delete[] copy;
    return false;
}

void CGameCommThread::NotifyHandled() {
    // Half of what the window was given is handled: the queue is topped up
    // before it runs dry. A half, not all: a handler that pumps messages in a
    // loop of its own (a request's wait) keeps its own notification unhandled
    // meanwhile, and those after it must still flow.
    if (unhandled_.fetch_sub(1) == kMaxUnhandled / 2 + 1) {
        platform::PostThreadMessage(threadId_.load(), WM_COMM_RELAY_MORE, 0, 0);
    }
}

void CGameCommThread::Relay(platform::WPARAM wParam, platform::LPARAM lParam) {
    if (relayWindow_ == nullptr || !held_.empty() || unhandled_.load() >= kMaxUnhandled) {
        Hold(wParam, lParam);
        return;
    }
    PostToWindow(wParam, lParam);
}

void CGameCommThread::PostToWindow(platform::WPARAM wParam, platform::LPARAM lParam) {
    ++unhandled_;
    // Posted, the records are the main window's, or freed should it go first.
    if (!platform::PostOwningMessage(relayWindow_, WM_SOCKET_NOTIFY, wParam, lParam, FreeNotifyMessage)) {
        --unhandled_;
        FreeNotifyMessage(wParam, lParam);
    }
}

void CGameCommThread::RelayHeld() {
    while (!held_.empty() && unhandled_.load() < kMaxUnhandled) {
        const auto [wParam, lParam] = held_.front();
        held_.pop_front();
        PostToWindow(wParam, lParam);
    }
}

void CGameCommThread::Hold(platform::WPARAM wParam, platform::LPARAM lParam) {
    // Behind a window that handles what it is given, the socket's bound on
    // what waits for its owner holds the queue; before one, this bound does.
    if (relayWindow_ != nullptr || held_.size() < kMaxHeldNotifications) {
        held_.emplace_back(wParam, lParam);
        return;
    }
    // A window that never comes must not cost unbounded memory; what is held
    // keeps its order, later ones are dropped.
    if (droppedHeld_++ == 0) LogPrintf("relay: no main window yet, notifications beyond %zu dropped", held_.size());
    FreeNotifyMessage(wParam, lParam);
}

void CGameCommThread::SetRelayWindow(platform::HWND window) {
    relayWindow_ = window;
    unhandled_ = 0;
    if (window != nullptr) RelayHeld();
}

void CGameCommThread::FreeHeld() {
    for (const auto& [wParam, lParam] : held_) FreeNotifyMessage(wParam, lParam);
    held_.clear();
}

void CGameCommThread::Run(std::atomic<int>* started) {
    platform::MSG msg;
    platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_NOREMOVE);  // makes the queue
    threadId_ = platform::GetCurrentThreadId();
    if (!dialog_.Create()) {
        *started = -1;
        return;
    }
    dialogWindow_ = dialog_.Window();
    *started = 1;
    while (platform::GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.hwnd != nullptr) {
            platform::DispatchMessage(&msg);
            continue;
        }
        switch (msg.message) {
        case WM_SOCKET_NOTIFY:
            Relay(msg.wParam, msg.lParam);
            break;
        case WM_COMM_RELAY_MORE:
            RelayHeld();
            break;
        case WM_COMM_SET_RELAY:
            SetRelayWindow(reinterpret_cast<platform::HWND>(msg.wParam));
            break;
        case WM_COMM_STATUS: {
            std::unique_ptr<char[]> text(reinterpret_cast<char*>(msg.wParam));
            if (text) {
                dialog_.ShowStatus(text.get(), int(msg.lParam));
            } else {
                dialog_.Hide();
            }
            break;
        }
        case WM_COMM_QUIT:
            dialogWindow_ = nullptr;
            dialog_.Destroy();
            FreeHeld();
            // Records and texts still queued for us, or posted until the
            // queue closes as the thread ends, are dropped by the queue.
            return;
        default:
            break;
        }
    }
}

} // namespace net
