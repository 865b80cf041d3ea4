#pragma once
// The link to the game hall, which is another process: the window messages
// and WM_COPYDATA records the hall and the client exchange travel as frames
// over a Unix-domain stream socket in the abstract namespace, named after the
// hall's window token (command-line field 3). The hall listens; the client
// connects once and trusts only the process that started it.
//
// A frame is a 28-byte head of seven little-endian 32-bit words {kind, target
// window, message, wParam, lParam, data kind, length} and `length` bytes:
//   post       a posted message (no bytes);
//   copy data  WM_COPYDATA, not answered;
//   send       WM_COPYDATA whose sender waits: lParam is a sequence number;
//   answer     the result of a send: lParam its sequence number, wParam the result.
// The hall posts nothing to the client: only its records (copy data and send)
// are taken from it. Windows are 32-bit tokens on both sides, never addresses. Once installed,
// the window functions reach the hall through the transport: IsWindow(hall)
// tells whether the hall is still connected, PostMessage and
// SendMessageTimeout to it become frames, and FindWindow with the hall's class
// answers the hall.

#include "platform/WinTypes.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class SocketDescriptor;

// The class of the hall's main window.
constexpr const char* HALL_WINDOW_CLASS = "ZoriZavoDaruv";

enum class HallFrameKind : std::uint32_t { Post = 1, CopyData = 2, Send = 3, Answer = 4 };

constexpr std::size_t HALL_FRAME_HEAD_BYTES = 28;
// Far above the largest record of the link (an init record with every looker-on).
constexpr std::uint32_t HALL_FRAME_MAX_BYTES = 256 * 1024;

struct HallFrame {
    HallFrameKind kind = HallFrameKind::Post;
    std::uint32_t target = 0;
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;
    std::uint32_t dataKind = 0;
    std::vector<std::uint8_t> data;
};

class HallTransport {
public:
    // The socket's name (the abstract namespace's leading NUL left out).
    static std::string SocketName(std::uint32_t hallToken);

    HallTransport() = default;
    ~HallTransport();
    HallTransport(const HallTransport&) = delete;
    HallTransport& operator=(const HallTransport&) = delete;

    // Connects to the hall of the token; false when nothing listens under its
    // name or the listener is not the process `hallPid` of our own user (a
    // third process holding the name is refused and nothing is read from it).
    bool Connect(std::uint32_t hallToken, int hallPid);
    // Ends the connection and waits for the reader.
    void Close();

    HWND Hall() const { return TokenToHandle(hallToken_); }
    // Connected, and the hall has not gone away.
    bool IsAlive() const;

    // Our windows the hall may address (the game window, the wait dialog);
    // records for any other window are refused.
    void ExposeWindow(HWND window);
    // Told why a frame from the hall was refused (for the log).
    void SetRefusalReporter(std::function<void(const std::string&)> reporter);

    bool Post(UINT message, WPARAM wParam, LPARAM lParam);
    // Sends a WM_COPYDATA record and waits up to timeoutMs for the hall's
    // answer, handling messages sent to the calling thread meanwhile; false
    // on time-out or when the hall is gone.
    bool SendCopyData(WPARAM wParam, const COPYDATASTRUCT& record, UINT timeoutMs, LRESULT* result);

private:
    struct PendingSend {
        bool done = false;
        LRESULT result = 0;
    };

    bool Write(const HallFrame& frame);
    void ReadLoop(std::shared_ptr<SocketDescriptor> socket);
    void Handle(HallFrame& frame);
    void Deliver(HallFrame& frame);
    void Refuse(const std::string& why);
    void MarkGone();

    std::uint32_t hallToken_ = 0;
    std::shared_ptr<SocketDescriptor> socket_;
    std::thread reader_;
    mutable std::mutex mutex_;
    bool alive_ = false;
    std::set<std::uint32_t> exposed_;
    std::function<void(const std::string&)> reportRefusal_;
    std::uint32_t nextSequence_ = 1;
    std::map<std::uint32_t, std::shared_ptr<PendingSend>> pending_;
    std::mutex writeMutex_;
};

// The process's hall transport for the window functions (null removes it).
void InstallHallTransport(std::shared_ptr<HallTransport> transport);

namespace detail {
// The installed transport when `hwnd` is its hall's token, else null.
std::shared_ptr<HallTransport> HallTransportFor(HWND hwnd);
// The installed transport's hall while it is connected, else null.
HWND ConnectedHall();
} // namespace detail

} // namespace platform
