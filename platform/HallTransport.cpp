/*
 * Carries window messages between this process and the hall over a local stream socket. Outgoing
 * messages become frames in a bounded queue that a writer thread empties; a reader thread takes
 * incoming frames, matches answers to waiting senders and sends records on to windows that were
 * exposed. mutex_ guards the link's state, the pending sends, the exposed windows and the refusal
 * counters, while outMutex_ guards the queue. Where both are held, outMutex_ is taken first. Once
 * the link is gone, waiting threads are woken, and further writes fail at once.
 */
#include "platform/HallTransport.h"

#include "platform/LittleEndian.h"
#include "platform/MessageQueue.h"
#include "platform/SocketDescriptor.h"
#include "platform/WinMessages.h"
#include "platform/WindowApi.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace platform {
namespace {

// Fills the whole buffer, since a stream may hand over a frame in pieces. False when the peer
// closes or the socket fails, also midway; a size of 0 succeeds without touching the socket.
bool ReadExact(int fd, std::uint8_t* out, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = recv(fd, out, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// Sent means that the kernel took all the bytes, not that the peer has read them.
enum class SendOutcome { Sent, Stalled, Failed };

// Sends without ever blocking in send(): waits for room instead, and gives up
// when the peer has taken nothing for stallMs.
SendOutcome SendWithin(int fd, const std::vector<std::uint8_t>& bytes, int stallMs)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE would end
        // the process.
        const ssize_t put = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return SendOutcome::Failed;
        pollfd room{fd, POLLOUT, 0};
        // The limit starts anew with each wait, so a slow peer that keeps reading is not given up,
        // however long the whole frame takes.
        const int ready = poll(&room, 1, stallMs);
        if (ready == 0)
            return SendOutcome::Stalled;
        if (ready < 0 && errno != EINTR)
            return SendOutcome::Failed;
    }
    return SendOutcome::Sent;
}

// The listener's process and user, as the kernel tells them.
bool PeerIs(int fd, int pid)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    // Both must match, because the socket's name alone does not tell which process has bound it.
    return peer.uid == getuid() && peer.pid == pid;
}

std::vector<std::uint8_t> EncodeHallFrame(const HallFrame& frame)
{
    std::vector<std::uint8_t> bytes(HALL_FRAME_HEAD_BYTES + frame.data.size());
    // Seven little-endian words, in the order in which ReadLoop picks them up at offsets 0, 4, 8,
    // 12, 16, 20 and 24. The last one is the length of the data behind the head.
    const std::uint32_t head[] = {static_cast<std::uint32_t>(frame.kind), frame.target, frame.message, frame.wParam,
                                  frame.lParam, frame.dataKind, static_cast<std::uint32_t>(frame.data.size())};
    for (std::size_t i = 0; i < std::size(head); ++i)
        WriteLe32(bytes.data() + 4 * i, head[i]);
    std::copy(frame.data.begin(), frame.data.end(), bytes.begin() + HALL_FRAME_HEAD_BYTES);
    return bytes;
}

std::mutex installedTransportMutex;
std::shared_ptr<HallTransport> installedTransport;

// Hands out a share, so the transport stays alive for the caller even when another is installed
// meanwhile.
std::shared_ptr<HallTransport> Installed()
{
    std::lock_guard lock(installedTransportMutex);
    return installedTransport;
}

} // namespace

std::string HallTransport::SocketName(std::uint32_t hallToken) { return "qomi-hall-" + std::to_string(hallToken); }

// Both threads use this object through a plain pointer, so they must have ended before its members
// go.
HallTransport::~HallTransport() { Close(); }

bool HallTransport::Connect(std::uint32_t hallToken, int hallPid)
{
    const std::string name = SocketName(hallToken);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A transport that has connected once refuses to connect again, while a failed try leaves
    // socket_ empty. The + 1 is for the zero byte in front of the name.
    if (socket_ || hallToken == 0 || name.size() + 1 > sizeof address.sun_path)
        return false;
    // The first byte of sun_path stays zero, which puts the name in Linux's abstract namespace: no
    // file is made and none is left behind.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    auto socket = std::make_shared<SocketDescriptor>(fd);
    // Counts exactly the bytes of the name. In the abstract namespace trailing zeros belong to the
    // name, so sizeof address would look for another socket.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0)
        return false;
    if (!PeerIs(fd, hallPid)) {
        Refuse("the process listening as the hall is not the one that started us");
        return false;
    }
    hallToken_ = hallToken;
    socket_ = socket;
    {
        std::lock_guard lock(mutex_);
        // Set before the threads start; done later, it could undo the MarkGone of a thread that
        // failed at once.
        alive_ = true;
    }
    writer_ = std::thread([this, socket] { WriteLoop(socket); });
    reader_ = std::thread([this, socket] { ReadLoop(socket); });
    return true;
}

// Ends the link in a fixed order: let queued frames leave, stop the writer, shut the socket so
// that blocked calls return, then join both threads.
void HallTransport::Close()
{
    // Not joinable means never connected or already closed, so a second call does nothing.
    if (!reader_.joinable())
        return;
    // Gives messages queued just before closing a chance to leave; what is still queued after the
    // limit is dropped.
    DrainQueue(std::chrono::milliseconds(HALL_CLOSE_DRAIN_MS));
    {
        std::lock_guard lock(outMutex_);
        stopWriting_ = true;
    }
    outChanged_.notify_all();
    socket_->Shutdown();
    writer_.join();
    // The reader may be delivering a record to this very thread: keep
    // handling what is sent here until it has ended.
    MessageQueue::Current()->WaitHandlingSent([this] { return !IsAlive(); },
                                              std::chrono::steady_clock::time_point::max());
    reader_.join();
}

bool HallTransport::IsAlive() const
{
    std::lock_guard lock(mutex_);
    return alive_;
}

void HallTransport::ExposeWindow(HWND window)
{
    std::lock_guard lock(mutex_);
    // Kept as the token that frames carry, so Deliver can look a target up before turning it into
    // a handle.
    exposed_.insert(HandleToToken(window));
}

// The reporter runs on whichever thread meets the trouble: the reader, the writer, or one that
// connects or sends.
void HallTransport::SetRefusalReporter(std::function<void(const std::string&)> reporter)
{
    std::lock_guard lock(mutex_);
    reportRefusal_ = std::move(reporter);
}

// True means queued, not received. Both parameters are cut to 32 bits, so 0x100000005 arrives as
// 5.
bool HallTransport::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    HallFrame frame;
    frame.kind = HallFrameKind::Post;
    frame.target = hallToken_;
    frame.message = message;
    frame.wParam = static_cast<std::uint32_t>(wParam);
    frame.lParam = static_cast<std::uint32_t>(lParam);
    return Write(frame);
}

// Sends a record and waits for the hall's answer, which the reader thread stores in the shared
// PendingSend. False on timeout, on a lost link or when waiting was given up.
bool HallTransport::SendCopyData(WPARAM wParam, const COPYDATASTRUCT& record, UINT timeoutMs, LRESULT* result)
{
    auto pending = std::make_shared<PendingSend>();
    HallFrame frame;
    frame.kind = HallFrameKind::Send;
    frame.target = hallToken_;
    frame.message = WM_COPYDATA;
    frame.wParam = static_cast<std::uint32_t>(wParam);
    frame.dataKind = static_cast<std::uint32_t>(record.dwData);
    const auto* bytes = static_cast<const std::uint8_t*>(record.lpData);
    if (bytes != nullptr)
        frame.data.assign(bytes, bytes + record.cbData);
    {
        std::lock_guard lock(mutex_);
        frame.lParam = nextSequence_++;
        // Entered before the write, since the answer may arrive before Write has even returned.
        pending_[frame.lParam] = pending;
    }
    bool answered = false;
    if (Write(frame)) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Messages sent to this thread are still handled during the wait. Otherwise a record that
        // the reader is delivering here would block it, and the answer behind that record could
        // not be read.
        answered = MessageQueue::Current()->WaitHandlingSent(
            [&] {
                std::lock_guard lock(mutex_);
                return pending->done || !alive_ || givingUp_;
            },
            deadline);
    }
    std::lock_guard lock(mutex_);
    // From here on a late answer finds no entry and Handle drops it.
    pending_.erase(frame.lParam);
    if (result != nullptr)
        *result = pending->result;
    // The wait also ends when the link dies or waiting is given up, so done has to be checked as
    // well.
    return answered && pending->done;
}

void HallTransport::GiveUpWaiting()
{
    {
        std::lock_guard lock(mutex_);
        // Not cleared here, so sends begun afterwards are still queued but no longer wait for
        // their answer.
        givingUp_ = true;
    }
    MessageQueue::WakeAll();
}

bool HallTransport::Write(const HallFrame& frame)
{
    if (!IsAlive())
        return false;
    std::vector<std::uint8_t> bytes = EncodeHallFrame(frame);
    std::size_t unread = 0;
    {
        std::lock_guard lock(outMutex_);
        unread = outgoingBytes_;
        // The count includes the frame that the writer is sending at the moment, since its bytes
        // are taken off only once it is through.
        if (unread + bytes.size() <= HALL_OUTGOING_MAX_BYTES) {
            outgoingBytes_ += bytes.size();
            outgoing_.push_back(std::move(bytes));
            outChanged_.notify_all();
            return true;
        }
    }
    // Called after outMutex_ is released, because MarkGone takes that mutex itself.
    Abandon("the hall has " + std::to_string(unread) + " bytes unread");
    return false;
}

void HallTransport::WriteLoop(std::shared_ptr<SocketDescriptor> socket)
{
    for (;;) {
        std::vector<std::uint8_t> bytes;
        {
            std::unique_lock lock(outMutex_);
            outChanged_.wait(lock, [this] { return stopWriting_ || !outgoing_.empty(); });
            // Tested before the queue is looked at, so frames left over when closing are not sent.
            if (stopWriting_)
                return;
            bytes = std::move(outgoing_.front());
            outgoing_.pop_front();
        }
        // Sent without the lock, so other threads can go on queueing while the hall is slow.
        switch (SendWithin(socket->Get(), bytes, HALL_WRITE_STALL_MS)) {
        case SendOutcome::Sent:
            break;
        case SendOutcome::Stalled:
            Abandon("the hall has read nothing for " + std::to_string(HALL_WRITE_STALL_MS / 1000) + " s");
            return;
        case SendOutcome::Failed:
            MarkGone();
            return;
        }
        {
            std::lock_guard lock(outMutex_);
            outgoingBytes_ -= bytes.size();
        }
        // Wakes DrainQueue, which waits for the count to reach 0.
        outChanged_.notify_all();
    }
}

void HallTransport::DrainQueue(std::chrono::milliseconds limit)
{
    std::unique_lock lock(outMutex_);
    // Waits for the byte count rather than for an empty queue, since the last frame leaves the
    // queue before it is sent. A dead link ends the wait early.
    outChanged_.wait_for(lock, limit, [this] { return outgoingBytes_ == 0 || !IsAlive(); });
}

void HallTransport::ReadLoop(std::shared_ptr<SocketDescriptor> socket)
{
    std::uint8_t head[HALL_FRAME_HEAD_BYTES];
    while (ReadExact(socket->Get(), head, sizeof head)) {
        HallFrame frame;
        frame.kind = static_cast<HallFrameKind>(ReadLe32(head));
        frame.target = ReadLe32(head + 4);
        frame.message = ReadLe32(head + 8);
        frame.wParam = ReadLe32(head + 12);
        frame.lParam = ReadLe32(head + 16);
        frame.dataKind = ReadLe32(head + 20);
        const std::uint32_t length = ReadLe32(head + 24);
        // Checked before the resize, so an absurd length allocates nothing.
        if (length > HALL_FRAME_MAX_BYTES) {
            // The stream cannot be followed past a length we refuse to read.
            Refuse("a frame of " + std::to_string(length) + " bytes; the link is closed");
            break;
        }
        frame.data.resize(length);
        if (!ReadExact(socket->Get(), frame.data.data(), length))
            break;
        // Runs on this thread, so the next frame, an answer included, is read only when this one
        // has been dealt with.
        Handle(frame);
    }
    // Reached however the loop ended, so senders still waiting for an answer are released.
    MarkGone();
    // The reader's own queue (from delivering records) goes with it.
    MessageQueue::EndCurrentThread();
}

void HallTransport::Handle(HallFrame& frame)
{
    switch (frame.kind) {
    case HallFrameKind::Answer: {
        {
            std::lock_guard lock(mutex_);
            // The answer carries back in lParam the sequence number that SendCopyData gave out.
            auto it = pending_.find(frame.lParam);
            if (it == pending_.end())
                return; // a late answer: its sender has given up
            it->second->done = true;
            it->second->result = static_cast<LRESULT>(frame.wParam);
        }
        MessageQueue::WakeAll();
        return;
    }
    case HallFrameKind::Post:
        Refuse("posted message " + std::to_string(frame.message) + ": the hall posts nothing to us");
        return;
    case HallFrameKind::CopyData:
    case HallFrameKind::Send:
        Deliver(frame);
        return;
    }
    // The kind comes unchecked from the wire and may match no case. The frame was read to its end,
    // so the link can go on.
    Refuse("a frame of unknown kind " + std::to_string(static_cast<std::uint32_t>(frame.kind)));
}

void HallTransport::Deliver(HallFrame& frame)
{
    const HWND target = TokenToHandle(frame.target);
    bool exposed = false;
    {
        std::lock_guard lock(mutex_);
        exposed = exposed_.count(frame.target) > 0;
    }
    // Both tests are needed: a window that was exposed may have been destroyed since.
    if (!exposed || !IsWindow(target)) {
        Refuse("a message for window " + std::to_string(frame.target) + ", which the hall was not given");
        return;
    }
    if (frame.message != WM_COPYDATA) {
        Refuse("sent message " + std::to_string(frame.message) + " is not a record");
        return;
    }
    COPYDATASTRUCT record;
    record.dwData = frame.dataKind;
    record.cbData = static_cast<DWORD>(frame.data.size());
    // Points into the frame, so a window procedure that wants to keep the data must copy it before
    // it returns.
    record.lpData = frame.data.empty() ? nullptr : frame.data.data();
    // The sender's window is always the hall itself, whatever the frame says.
    const LRESULT result = SendMessage(target, WM_COPYDATA, reinterpret_cast<WPARAM>(Hall()),
                                       reinterpret_cast<LPARAM>(&record));
    // Only a Send is answered. Its wParam names the window to answer, its lParam goes back
    // unchanged as the sequence number, and the result travels in wParam.
    if (frame.kind == HallFrameKind::Send) {
        HallFrame answer;
        answer.kind = HallFrameKind::Answer;
        answer.target = frame.wParam;
        answer.wParam = static_cast<std::uint32_t>(result);
        answer.lParam = frame.lParam;
        Write(answer);
    }
}

void HallTransport::Refuse(const std::string& why)
{
    // A hall sending nothing but refused frames must not fill the log.
    std::string unlogged;
    bool logged = false;
    {
        std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        // A new second starts with the first refusal after the old one has run out. Were the limit
        // 5, then 12 refusals in one second would log 5, and the next refusal after it would first
        // report 7 left out.
        if (now - refusalSecond_ >= std::chrono::seconds(1)) {
            if (refusalsUnlogged_ > 0)
                unlogged = "hall link: " + std::to_string(refusalsUnlogged_) + " more refusals left out of the log";
            refusalSecond_ = now;
            refusalsLogged_ = 0;
            refusalsUnlogged_ = 0;
        }
        logged = refusalsLogged_ < HALL_REFUSALS_LOGGED_PER_SECOND;
        if (logged)
            ++refusalsLogged_;
        else
            ++refusalsUnlogged_;
    }
    // Reported after the lock is released, because Report takes mutex_ itself.
    if (!unlogged.empty())
        Report(unlogged);
    if (logged)
        Report("hall link: refused " + why);
}

void HallTransport::Report(const std::string& line)
{
    std::function<void(const std::string&)> report;
    {
        std::lock_guard lock(mutex_);
        // Copied so that it can run without the lock; a reporter that calls back into the
        // transport would otherwise lock up.
        report = reportRefusal_;
    }
    if (report)
        report(line);
}

// Closes a link that has stopped working from our side. A link already gone is not reported again.
void HallTransport::Abandon(const std::string& why)
{
    if (!IsAlive())
        return;
    Report("hall link: " + why + "; the link is closed");
    MarkGone();
    // Ends the reader's blocked recv, so its loop finishes too.
    socket_->Shutdown();
}

// May run several times, from either thread or a sender; repeating it only wakes the waiters
// again.
void HallTransport::MarkGone()
{
    {
        std::lock_guard lock(mutex_);
        alive_ = false;
    }
    // For senders in SendCopyData, whose wait looks at alive_.
    MessageQueue::WakeAll();
    {
        // Taken so that a drain between its test and its wait cannot miss this.
        std::lock_guard lock(outMutex_);
    }
    outChanged_.notify_all();
}

void InstallHallTransport(std::shared_ptr<HallTransport> transport)
{
    std::lock_guard lock(installedTransportMutex);
    installedTransport = std::move(transport);
}

void GiveUpHallWaits()
{
    if (auto transport = Installed())
        transport->GiveUpWaiting();
}

namespace detail {

std::shared_ptr<HallTransport> HallTransportFor(HWND hwnd)
{
    auto transport = Installed();
    // Does not ask whether the link is alive: a message for a lost hall still finds its transport,
    // and the write fails there.
    return transport && hwnd != nullptr && transport->Hall() == hwnd ? transport : nullptr;
}

HWND ConnectedHall()
{
    auto transport = Installed();
    // Unlike HallTransportFor, answers null as soon as the link is gone.
    return transport && transport->IsAlive() ? transport->Hall() : nullptr;
}

} // namespace detail

} // namespace platform
