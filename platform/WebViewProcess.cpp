#include "platform/WebViewProcess.h"

#include "platform/DisplayBackend.h"
#include "platform/MessageQueue.h"
#include "platform/ProcessSpawn.h"
#include "platform/ProgramFolder.h"
#include "platform/WebViewProtocol.h"
#include "platform/Window.h"
#include "platform/WindowScale.h"

#include <signal.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {
namespace {

constexpr const char* kNotifierClass = "WebViewNotifier";
constexpr UINT WM_WEBVIEW_INBOX = WM_APP + 0x3A0;
// How long a closed program gets to end before it is killed.
constexpr int kEndWaitMs = 2000;
// The program shows pages from anywhere: one that sends far more than the
// owner thread takes is cut off rather than let fill the client's memory,
// counted in frames (each a handler call) and in bytes held: the frames
// waiting and the part of one being received, room for two of the longest.
constexpr std::size_t kMaxQueuedFrames = 4096;
constexpr std::size_t kMaxHeldBytes = 2 * webview::kMaxFrame;

// What a waiting frame holds.
std::size_t HeldBy(const webview::Frame& frame) { return sizeof frame + frame.body.size(); }

std::mutex gProgramMutex;
std::string gProgram;

// The program's exit status as WaitForChild answers it (128 + N when signal
// N ended it); -1 when it could not be collected.
int EndChild(int pid)
{
    for (int waited = 0; waited < kEndWaitMs; waited += 10) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0 && errno != EINTR) return -1;
        usleep(10 * 1000);
    }
    kill(pid, SIGKILL);
    return WaitForChild(pid);
}

// A descriptor that polls readable once the process has ended (-1 where the
// kernel has none): the program's death is seen even while a process it
// left behind holds its socket open.
int OpenProcessEnd(int pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Without a native window to sit in, the view is a window of its own over
// the rectangle, placed in screen coordinates.
RECT OnScreen(HWND parent, const RECT& rect)
{
    POINT origin{0, 0};
    ClientToScreen(parent, &origin);
    return RECT{rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y};
}

// The program places its window in the screen's own pixels.
void WritePlace(webview::FrameWriter& frame, const RECT& logical)
{
    const int percent = GetScalePercent();
    frame.Number(static_cast<std::uint32_t>(ToDevicePixels(logical.left, percent)))
        .Number(static_cast<std::uint32_t>(ToDevicePixels(logical.top, percent)))
        .Number(static_cast<std::uint32_t>(ToDevicePixels(logical.right - logical.left, percent)))
        .Number(static_cast<std::uint32_t>(ToDevicePixels(logical.bottom - logical.top, percent)));
}

} // namespace

void SetWebViewProgram(std::string diskPath)
{
    std::lock_guard<std::mutex> lock(gProgramMutex);
    gProgram = std::move(diskPath);
}

std::string GetWebViewProgram()
{
    std::lock_guard<std::mutex> lock(gProgramMutex);
    return gProgram.empty() ? ProgramFolder() + "qomi-webview" : gProgram;
}

// What the reader thread has received, for the owner thread to handle.
struct WebViewProcess::Inbox {
    std::mutex mutex;
    std::deque<webview::Frame> frames;
    std::size_t heldBytes = 0;
    bool ended = false;
    std::thread reader;
};

// A message-only window on the owner thread that the reader thread wakes.
class WebViewProcess::Notifier : public Window {
public:
    explicit Notifier(WebViewProcess& owner) : owner_(owner) {}
    ~Notifier() override { DestroyWindow(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_WEBVIEW_INBOX) return Window::WindowProc(message, wParam, lParam);
        owner_.HandleInbox();
        return 0;
    }

private:
    WebViewProcess& owner_;
};

WebViewProcess::WebViewProcess(Handlers handlers) : handlers_(std::move(handlers)) {}

WebViewProcess::~WebViewProcess() { Close(); }

bool WebViewProcess::Start(HWND parent, const RECT& rect)
{
    if (fd_ >= 0 || !IsWindow(parent)) return false;
    RegisterClass(WNDCLASS{0, DefWindowProc, nullptr, kNotifierClass}); // already registered: fine
    auto notifier = std::make_unique<Notifier>(*this);
    if (!notifier->CreateEx(0, kNotifierClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE)) return false;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    const int pid = SpawnProcess(GetWebViewProgram(), {std::to_string(kHandOverDescriptor)}, pair[1]);
    close(pair[1]);
    if (pid < 0) {
        close(pair[0]);
        return false;
    }
    fd_ = pair[0];
    pid_ = pid;
    processEnd_ = OpenProcessEnd(pid);
    parent_ = parent;
    notifier_ = std::move(notifier);
    inbox_ = std::make_unique<Inbox>();
    inbox_->reader = std::thread([this] { ReadLoop(); });
    const std::uint32_t nativeParent = GetDisplayThreadId() == GetCurrentThreadId()
                                           ? GetDisplayBackend().NativeWindowId(parent) : 0;
    nativeParent_ = nativeParent != 0;
    const RECT place = nativeParent_ ? rect : OnScreen(parent, rect);
    webview::FrameWriter create(webview::Kind::Create);
    WritePlace(create, place);
    // The page is drawn at the windows' scale, as the rest of the window.
    create.Number(nativeParent).Number(static_cast<std::uint32_t>(GetScalePercent()));
    return webview::SendFrame(fd_, create);
}

bool WebViewProcess::Navigate(const std::string& address, const std::string& headers, const std::string* postData)
{
    if (!Running()) return false;
    webview::FrameWriter frame(webview::Kind::Navigate);
    frame.Bytes(address).Bytes(headers).Number(postData != nullptr).Bytes(postData ? *postData : std::string());
    return webview::SendFrame(fd_, frame);
}

bool WebViewProcess::Show(bool shown)
{
    if (!Running()) return false;
    webview::FrameWriter frame(shown ? webview::Kind::Show : webview::Kind::Hide);
    return webview::SendFrame(fd_, frame);
}

bool WebViewProcess::Move(const RECT& rect)
{
    if (!Running()) return false;
    const RECT place = nativeParent_ ? rect : OnScreen(parent_, rect);
    webview::FrameWriter frame(webview::Kind::Move);
    WritePlace(frame, place);
    return webview::SendFrame(fd_, frame);
}

bool WebViewProcess::ClickLinks(const std::string& text)
{
    if (!Running()) return false;
    webview::FrameWriter frame(webview::Kind::ClickLinks);
    return webview::SendFrame(fd_, frame.Bytes(text));
}

int WebViewProcess::Close()
{
    if (fd_ < 0) return -1;
    shutdown(fd_, SHUT_RDWR); // the program reads the end; the reader wakes
    inbox_->reader.join();
    notifier_.reset();
    close(fd_);
    fd_ = -1;
    if (processEnd_ >= 0) close(processEnd_);
    processEnd_ = -1;
    const int status = EndChild(pid_);
    pid_ = -1;
    inbox_.reset();
    return status;
}

bool WebViewProcess::Running() const
{
    // The program can be gone before the reader thread has seen the socket
    // end (it has not run yet, or a process the program left behind still
    // holds the socket): a call then would be lost, so the process itself is
    // asked too. The look leaves it to EndChild to collect.
    siginfo_t info{};
    return !EndReceived() && waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid != pid_;
}

bool WebViewProcess::EndReceived() const
{
    if (fd_ < 0) return true;
    std::lock_guard<std::mutex> lock(inbox_->mutex);
    return inbox_->ended;
}

void WebViewProcess::ReadLoop()
{
    webview::FrameReceiver receiver;
    std::uint8_t buffer[16384];
    bool open = true;
    while (open) {
        if (!AwaitInput()) break;
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        open = n > 0 && receiver.Feed(buffer, static_cast<std::size_t>(n));
        std::lock_guard<std::mutex> lock(inbox_->mutex);
        while (auto frame = receiver.Next()) {
            inbox_->heldBytes += HeldBy(*frame);
            inbox_->frames.push_back(std::move(*frame));
        }
        open = open && inbox_->frames.size() <= kMaxQueuedFrames &&
               inbox_->heldBytes + receiver.PendingBytes() <= kMaxHeldBytes;
        inbox_->ended = !open;
        PostMessage(notifier_->GetSafeHwnd(), WM_WEBVIEW_INBOX, 0, 0);
    }
    if (open) {
        std::lock_guard<std::mutex> lock(inbox_->mutex);
        inbox_->ended = true;
        PostMessage(notifier_->GetSafeHwnd(), WM_WEBVIEW_INBOX, 0, 0);
    }
    // A program cut off learns it at once, as if the client had closed.
    shutdown(fd_, SHUT_RDWR);
}

bool WebViewProcess::AwaitInput() const
{
    pollfd watched[2] = {{fd_, POLLIN, 0}, {processEnd_, POLLIN, 0}};
    for (;;) {
        const int ready = poll(watched, processEnd_ >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno == EINTR) continue;
        // What the program sent before it ended is read first.
        return ready < 0 || watched[0].revents != 0 || watched[1].revents == 0;
    }
}

void WebViewProcess::HandleInbox()
{
    for (;;) {
        webview::Frame frame;
        {
            std::lock_guard<std::mutex> lock(inbox_->mutex);
            if (inbox_->frames.empty()) break;
            frame = std::move(inbox_->frames.front());
            inbox_->frames.pop_front();
            inbox_->heldBytes -= HeldBy(frame);
        }
        webview::FrameReader reader(frame.body);
        switch (frame.kind) {
        case webview::Kind::AskNavigate: {
            const auto serial = reader.Number();
            const auto address = reader.Bytes();
            if (!address) break;
            const bool byPlayer = reader.Number().value_or(0) == 1;
            const bool allow = handlers_.beforeNavigate ? handlers_.beforeNavigate(*address, byPlayer) : true;
            webview::FrameWriter answer(webview::Kind::Decide);
            webview::SendFrame(fd_, answer.Number(*serial).Number(allow));
            break;
        }
        case webview::Kind::Loaded:
        case webview::Kind::LoadFailed: {
            const auto address = reader.Bytes();
            const auto& handler = frame.kind == webview::Kind::Loaded ? handlers_.loaded : handlers_.loadFailed;
            if (address && handler) handler(*address);
            break;
        }
        default: break;
        }
    }
    // Told once every frame the program sent has been handled.
    if (endReported_ || !EndReceived()) return;
    endReported_ = true;
    if (handlers_.ended) handlers_.ended();
}

} // namespace platform
