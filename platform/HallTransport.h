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

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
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
// Frames to the hall wait in a queue that the link's own writer drains, so
// that no caller (the window's thread above all) ever waits for the hall to
// read. A hall holding this much unread (four of the largest frames, beyond
// what the socket itself buffers), or taking none of our bytes for the stall
// time, has stopped reading: the link is closed as if it had died.
constexpr std::size_t HALL_OUTGOING_MAX_BYTES = 4 * HALL_FRAME_MAX_BYTES;
constexpr int HALL_WRITE_STALL_MS = 5000;
// On closing, what is still queued may take this long to leave.
constexpr int HALL_CLOSE_DRAIN_MS = 100;
// Refusals logged in a second at most; the rest are counted in one line.
constexpr int HALL_REFUSALS_LOGGED_PER_SECOND = 10;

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
    // Told why a frame from the hall was refused, at most
    // HALL_REFUSALS_LOGGED_PER_SECOND a second, and why the link was closed
    // (for the log).
    void SetRefusalReporter(std::function<void(const std::string&)> reporter);

    bool Post(UINT message, WPARAM wParam, LPARAM lParam);
    // Sends a WM_COPYDATA record and waits up to timeoutMs for the hall's
    // answer, handling messages sent to the calling thread meanwhile; false
    // on time-out or when the hall is gone.
    bool SendCopyData(WPARAM wParam, const COPYDATASTRUCT& record, UINT timeoutMs, LRESULT* result);
    // From any thread, when the program is ending: a record waiting for the
    // hall's answer gives up now, and later ones do not wait.
    void GiveUpWaiting();

private:
    struct PendingSend {
        bool done = false;
        LRESULT result = 0;
    };

    // Queues the frame for the writer; false when the link is gone or the
    // hall has left too much unread (the link is then closed).
    bool Write(const HallFrame& frame);
    void WriteLoop(std::shared_ptr<SocketDescriptor> socket);
    void DrainQueue(std::chrono::milliseconds limit);
    void ReadLoop(std::shared_ptr<SocketDescriptor> socket);
    void Handle(HallFrame& frame);
    void Deliver(HallFrame& frame);
    void Refuse(const std::string& why);
    void Report(const std::string& line);
    // The hall stopped reading: ends the connection as a dead hall's.
    void Abandon(const std::string& why);
    void MarkGone();

    std::uint32_t hallToken_ = 0;
    std::shared_ptr<SocketDescriptor> socket_;
    std::thread reader_;
    mutable std::mutex mutex_;
    bool alive_ = false;
    bool givingUp_ = false;
    std::set<std::uint32_t> exposed_;
    std::function<void(const std::string&)> reportRefusal_;
    std::uint32_t nextSequence_ = 1;
    std::map<std::uint32_t, std::shared_ptr<PendingSend>> pending_;
    // Refusals logged in the current second, and those left out of the log.
    std::chrono::steady_clock::time_point refusalSecond_{};
    int refusalsLogged_ = 0;
    std::uint64_t refusalsUnlogged_ = 0;

    std::thread writer_;
    std::mutex outMutex_;
    std::condition_variable outChanged_;
    std::deque<std::vector<std::uint8_t>> outgoing_;
    // Bytes queued and not yet taken by the socket (the frame being sent included).
    std::size_t outgoingBytes_ = 0;
    bool stopWriting_ = false;
};

// The process's hall transport for the window functions (null removes it).
void InstallHallTransport(std::shared_ptr<HallTransport> transport);
// The installed transport's GiveUpWaiting, if there is one.
void GiveUpHallWaits();

namespace detail {
// The installed transport when `hwnd` is its hall's token, else null.
std::shared_ptr<HallTransport> HallTransportFor(HWND hwnd);
// The installed transport's hall while it is connected, else null.
HWND ConnectedHall();
} // namespace detail

} // namespace platform
