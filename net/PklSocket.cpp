#include "net/PklSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "net/PacketCodec.h"
#include "net/PklLog.h"
#include "platform/MessageLoop.h"
#include "platform/WindowApi.h"

namespace net {
namespace {

std::atomic<int> objectCounter{0};
constexpr const char* kSocketWindowClass = "Pkl Socket Window";

// Counts a caller inside SendRequest for as long as it is there.
class PendingGuard {
public:
    explicit PendingGuard(std::atomic<int>& count) : count_(count) { ++count_; }
    ~PendingGuard() { --count_; }

private:
    std::atomic<int>& count_;
};

} // namespace

int NextObjectId() {
    int id = ++objectCounter;
    if (id == 0) id = ++objectCounter;
    return id;
}

std::string MakeConnectionKey(const std::string& host, int port) {
    return host.substr(0, 31) + ":" + std::to_string(port);
}

bool TextToAddress(const std::string& text, uint32_t* addressNetworkOrder) {
    in_addr address;
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) return false;
    *addressNetworkOrder = address.s_addr;
    return true;
}

std::string AddressToText(uint32_t addressNetworkOrder) {
    in_addr address{addressNetworkOrder};
    char text[INET_ADDRSTRLEN];
    return inet_ntop(AF_INET, &address, text, sizeof text) ? text : "";
}

bool ResolveAddress(const std::string& host, int /*port*/, uint32_t* addressNetworkOrder) {
    if (host.empty()) {
        *addressNetworkOrder = htonl(INADDR_ANY);
        return true;
    }
    if (TextToAddress(host, addressNetworkOrder)) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        errno = EINVAL;
        return false;
    }
    *addressNetworkOrder = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

bool RegisterSocketWindowClass() {
    platform::WNDCLASS windowClass;
    windowClass.lpfnWndProc = platform::DefWindowProc;
    windowClass.lpszClassName = kSocketWindowClass;
    return platform::RegisterClass(windowClass);
}

void UnregisterSocketWindowClass() { platform::UnregisterClass(kSocketWindowClass); }

bool IsSocketConnected(int socket) {
    if (socket <= 0) return false;
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    return getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) == 0;
}

CPklSocket::CPklSocket(const uint8_t* key, int keyBits, uint32_t cipherFlags,
                       uint32_t compressionFlags, bool alwaysCrc, int32_t maxChunk)
    : cipherFlags_(cipherFlags),
      compressionFlags_(compressionFlags),
      alwaysCrc_(alwaysCrc),
      maxChunk_(std::min(maxChunk, kMaxChunkLimit)) {
    CPklSocket::SetCodecParams(key, keyBits, cipherFlags, compressionFlags);
}

CPklSocket::~CPklSocket() { Close(); }

bool CPklSocket::SetCodecParams(const uint8_t* key, int keyBits, uint32_t cipherFlags,
                                uint32_t compressionFlags) {
    std::lock_guard guard(codecLock_);
    hasKey_ = key != nullptr && keyBits > 0 && keyBits <= 256;
    keyBits_ = hasKey_ ? keyBits : 0;
    if (hasKey_) std::memcpy(key_, key, size_t(keyBits + 7) / 8);
    cipherFlags_ = cipherFlags;
    compressionFlags_ = compressionFlags;
    return true;
}

bool CPklSocket::IsConnected() const {
    auto socket = Descriptor();
    return socket && IsSocketConnected(socket->Get());
}

std::shared_ptr<platform::SocketDescriptor> CPklSocket::Descriptor() const {
    std::lock_guard guard(socketLock_);
    return socket_;
}

bool CPklSocket::Connect(const std::string& host, int port, int connectTimeoutSec,
                         platform::HWND ownerWindow, platform::DWORD ownerThread,
                         bool greetingWait, const void* greeting, int greetingLength,
                         int greetingTimeoutMs) {
    Close();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return false;
    return Start(fd, ownerWindow, ownerThread, greetingWait, greeting, greetingLength,
                 greetingTimeoutMs, host, port, connectTimeoutSec, false);
}

bool CPklSocket::Attach(int socket, platform::HWND ownerWindow, platform::DWORD ownerThread,
                        bool greetingWait, const void* greeting, int greetingLength,
                        int greetingTimeoutMs, const std::string& host, int port) {
    Close();
    return Start(socket, ownerWindow, ownerThread, greetingWait, greeting, greetingLength,
                 greetingTimeoutMs, host, port, 0, true);
}

bool CPklSocket::Start(int socket, platform::HWND ownerWindow, platform::DWORD ownerThread,
                       bool greetingWait, const void* greeting, int greetingLength,
                       int greetingTimeoutMs, const std::string& host, int port,
                       int connectTimeoutSec, bool skipConnect) {
    ownerWindow_ = ownerWindow;
    ownerThread_ = ownerThread;
    greetingWait_ = greetingWait;
    quit_ = false;
    dropped_ = false;
    readError_ = 0;
    {
        std::lock_guard guard(socketLock_);
        socket_ = std::make_shared<platform::SocketDescriptor>(socket);
    }
    socketNumber_ = socket;
    SetObjectId(NextObjectId());
    // A program that gave up waiting is ending: it connects no more (a quit
    // may come between the caller's last look and this start). Senders find
    // the connection record only once the greeting is out, so no message can
    // go ahead of it.
    bool started = !givingUp_.IsRaised() && (skipConnect || ConnectSocket(socket, host, port, connectTimeoutSec)) &&
                   (greetingWait || SendRaw(greeting, greetingLength)) &&
                   AddConnection(host, port) &&
                   network_.Start(socket, [this](uint32_t event, int error) {
                       OnSocketEvent(event, error);
                   });
    if (started && greetingWait) {
        auto record = FindConnection(host, port);
        started = record && WaitGreeting(*record, greetingTimeoutMs);
    }
    if (!started) Close();
    return started;
}

bool CPklSocket::ConnectSocket(int socket, const std::string& host, int port, int timeoutSec) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    if (!ResolveAddress(host, port, &address.sin_addr.s_addr)) return false;
    int flags = fcntl(socket, F_GETFL);
    fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
    if (errno != EINPROGRESS) return false;
    if (!platform::AsyncSocket::WaitWritable(socket, timeoutSec * 1000, &givingUp_)) return false;
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool CPklSocket::AddConnection(const std::string& host, int port) {
    auto record = std::make_shared<ConnectionRecord>();
    record->receiveBuffer.Clear();
    std::lock_guard guard(objectLock_);
    connections_[MakeConnectionKey(host, port)] = std::move(record);
    return true;
}

std::shared_ptr<ConnectionRecord> CPklSocket::FindConnection(const std::string& host, int port) {
    std::lock_guard guard(objectLock_);
    auto found = connections_.find(MakeConnectionKey(host, port));
    if (found != connections_.end()) return found->second;
    return connections_.empty() ? nullptr : connections_.begin()->second;
}

void CPklSocket::MarkConnectionsClosed() {
    std::lock_guard guard(objectLock_);
    for (auto& [key, record] : connections_) {
        ++record->closedCount;
        std::lock_guard replyGuard(record->replyLock);
        record->replyArrived.notify_all();
    }
}

void CPklSocket::GiveUpWaiting() {
    givingUp_.Raise();  // also ends a connect under way
    std::lock_guard guard(objectLock_);
    for (auto& [key, record] : connections_) {
        // Under the reply lock, so that a waiter between its test and its wait cannot miss it.
        std::lock_guard replyGuard(record->replyLock);
        record->replyArrived.notify_all();
    }
}

void CPklSocket::FreeConnections() {
    std::lock_guard guard(objectLock_);
    connections_.clear();  // a request still holding its record keeps it alive
}

void CPklSocket::Close() {
    quit_ = true;
    MarkConnectionsClosed();  // wakes every waiting request
    network_.Stop();          // joins: the records are never freed under the thread
    std::shared_ptr<platform::SocketDescriptor> socket;
    {
        std::lock_guard guard(socketLock_);
        socket.swap(socket_);
    }
    // Wakes a sender still waiting for room; the last holder closes it.
    if (socket) socket->Shutdown();
    socketNumber_ = -1;
    SetObjectId(0);
    for (int round = 0; round < kCloseWaitRounds && pendingRequests_.load() > 0; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    FreeConnections();
}

bool CPklSocket::WaitGreeting(ConnectionRecord& record, int timeoutMs) {
    std::unique_lock lock(record.replyLock);
    return record.replyArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return record.greetingSeen || StopsWaiting();
    }) && record.greetingSeen;
}

// ---- receiving (network thread) ----

void CPklSocket::OnSocketEvent(uint32_t event, int error) {
    if (event == platform::FD_READ) {
        if (!OnReadable()) NotifyConnectionEvent(SOCKET_EVENT_ERROR);
    } else if (event == platform::FD_CLOSE && !dropped_) {
        LogServerClose(error != 0 ? error : readError_);
        NotifyConnectionEvent(error || readError_ ? SOCKET_EVENT_ERROR : SOCKET_EVENT_CLOSED);
    }
}

void CPklSocket::LogServerClose(int error) {
    if (error != 0) {
        LogPrintfPastRate("the connection to the server broke (%s)", std::strerror(error));
    } else {
        LogPrintfPastRate("the server closed the connection");
    }
}

bool CPklSocket::OnReadable() {
    auto record = FindConnection({}, 0);
    auto socket = Descriptor();
    if (!socket) return true;
    uint8_t block[kReadBlockSize];
    bool ok = true;
    for (;;) {
        ssize_t n = ::recv(socket->Get(), block, sizeof block, MSG_DONTWAIT);
        if (n <= 0) {
            // A reset right behind data is handed to this read, and the close
            // event that follows then finds no error left: keep it for that.
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) readError_ = errno;
            break;
        }
        if (!record || dropped_ || OnRawData(*record, block, size_t(n))) continue;
        if (greetingWait_ && !record->firstReadSeen) continue;  // the peer's greeting
        // Packets are cut after every block, so the buffer never holds more
        // than one packet and one block. Each refused packet is one error.
        bool accepted = ProcessIncoming(block, size_t(n));
        bool endReported = false;
        while (!accepted && !dropped_) {
            NotifyConnectionEvent(SOCKET_EVENT_ERROR);
            // Past the bound of held events that report ended the stream.
            endReported = dropped_;
            if (!endReported) accepted = ProcessIncoming(nullptr, 0);
        }
        if (!accepted && !endReported) ok = false;  // dropped: reported once by the caller
    }
    if (record && greetingWait_ && !record->firstReadSeen) {
        record->firstReadSeen = true;
        std::lock_guard guard(record->replyLock);
        record->greetingSeen = true;
        record->replyArrived.notify_all();
    }
    return ok;
}

bool CPklSocket::OnRawData(ConnectionRecord&, const uint8_t*, size_t) { return false; }

bool CPklSocket::ProcessIncoming(const uint8_t* bytes, size_t length) {
    auto record = FindConnection({}, 0);
    if (!record || dropped_) return false;  // nothing more is read from a dropped stream
    record->receiveBuffer.Append(bytes, length);
    switch (ProcessBuffer(*record)) {
    case ReadResult::Ok: return true;
    case ReadResult::Refused: return false;
    case ReadResult::Drop:
        record->receiveBuffer.Clear();
        DropConnection();
        return false;
    }
    return false;
}

CPklSocket::ReadResult CPklSocket::ProcessBuffer(ConnectionRecord& record) {
    CByteBuffer& buffer = record.receiveBuffer;
    while (buffer.Length() > kLengthWordBytes && !dropped_) {
        int32_t length = ReadInt(buffer.Data());
        // Judged from the length word alone, before buffering the packet: a
        // length with no end, or one the buffer will not hold, ends the stream
        // instead of waiting for it. Any other length the rule refuses is
        // read past and refused below, and the packets after it stay.
        if (length <= 0 || length > kMaxBufferedPacketLength) {
            LogPrintf("packet length error! len = %ld", long(length));
            return ReadResult::Drop;
        }
        size_t size = size_t(length) + kLengthWordBytes;
        if (buffer.Length() < size) break;
        bool accepted = CheckPacket(buffer.Data(), size, maxChunk_) &&
                        HandleFragment(buffer.Data(kLengthWordBytes), size_t(length), record);
        buffer.Consume(size);
        if (!accepted) return ReadResult::Refused;
    }
    return ReadResult::Ok;
}

bool CPklSocket::HandleFragment(const uint8_t* packet, size_t length, ConnectionRecord& record) {
    if (length < kFragmentOverhead + 1) return false;  // the bare control header, among others
    FragmentHeader h = FragmentHeader::Read(packet);
    const uint8_t* chunkWithLength = packet + kFragmentHeaderBytes;
    int32_t chunkLength = ReadInt(chunkWithLength);
    if ((h.kind != FRAGMENT_KIND_DATA && h.kind != FRAGMENT_KIND_REPLY) ||
        chunkLength != int32_t(length - kFragmentOverhead) || h.serial == 0 || h.index == 0) {
        return false;
    }
    if (h.kind == FRAGMENT_KIND_DATA) {
        return HandleDataFragment(h, chunkWithLength, size_t(chunkLength), record);
    }
    return HandleReplyFragment(h, chunkWithLength, size_t(chunkLength), record);
}

bool CPklSocket::HandleDataFragment(const FragmentHeader& h, const uint8_t* chunkWithLength,
                                    size_t chunkLength, ConnectionRecord& record) {
    if (record.reassemblySerial == 0) {
        if (h.index != 1) return true;  // a tail without its head: dropped
        record.reassemblySerial = h.serial;
        record.reassemblyIndex = 0;
    }
    if (h.serial != record.reassemblySerial || h.index != record.reassemblyIndex + 1) {
        // Anything out of order ends the message under way; both are dropped.
        record.reassemblySerial = 0;
        record.reassemblyIndex = 0;
        record.reassemblyBuffer.Clear();
        return true;
    }
    if (record.reassemblyBuffer.Length() + chunkLength > kMaxMessageBytes) {
        record.reassemblySerial = 0;
        record.reassemblyBuffer.Clear();
        return false;  // more fragments than any message may have
    }
    record.reassemblyIndex = h.index;
    AppendFragment(record.reassemblyBuffer, h, chunkWithLength, chunkLength);
    if (h.last) {
        DeliverMessage(record, record.reassemblyBuffer);
        record.reassemblySerial = 0;
        record.reassemblyIndex = 0;
        record.reassemblyBuffer.GiveBackAbove(kKeptBufferBytes);
        record.reassemblyBuffer.Clear();
    }
    return true;
}

bool CPklSocket::HandleReplyFragment(const FragmentHeader& h, const uint8_t* chunkWithLength,
                                     size_t chunkLength, ConnectionRecord& record) {
    std::lock_guard guard(record.replyLock);
    auto stopExpecting = [&] { ExpectReplyLocked(record, 0); };
    if (record.awaitedSerial == 0) return false;
    if (h.serial < record.awaitedSerial) return true;  // a late reply of an earlier request
    if (h.serial > record.awaitedSerial) {
        stopExpecting();
        return false;
    }
    if (h.index <= record.lastReplyIndex) return true;  // a repeat
    if (h.index > record.lastReplyIndex + 1 ||
        record.replyBuffer.Length() + chunkLength > kMaxMessageBytes) {
        stopExpecting();
        return false;
    }
    record.lastReplyIndex = h.index;
    AppendFragment(record.replyBuffer, h, chunkWithLength, chunkLength);
    if (h.last) DeliverReply(record, h.serial);
    return true;
}

void CPklSocket::AppendFragment(CByteBuffer& buffer, const FragmentHeader& h,
                                const uint8_t* chunkWithLength, size_t chunkLength) {
    if (h.index == 1) {
        buffer.Clear();
        uint8_t local[kLocalHeaderBytes] = {};
        WriteWord(local, uint32_t(socketNumber_.load()));
        WriteWord(local + 4, h.serial);
        WriteWord(local + 8, h.replyWanted);
        WriteWord(local + 12, uint32_t(GetObjectId()));
        buffer.Append(local, sizeof local);
    }
    buffer.Append(chunkWithLength, kLengthWordBytes + chunkLength);
}

bool CPklSocket::Decode(ConnectionRecord& record, const CByteBuffer& bytes,
                        SocketNotifyHeader** header, SocketNotifyBody** body) {
    std::lock_guard guard(codecLock_);
    CMessageCodec& codec = record.receiveCodec;
    codec.SetParams(hasKey_ ? key_ : nullptr, keyBits_, cipherFlags_, compressionFlags_);
    return codec.Decode(bytes.Data(), bytes.Length(), header, body, maxChunk_);
}

bool CPklSocket::DeliverMessage(ConnectionRecord& record, const CByteBuffer& bytes) {
    SocketNotifyHeader* header;
    SocketNotifyBody* body;
    if (!Decode(record, bytes, &header, &body)) return false;
    // Each message may inflate to kMaxMessageBytes: without a bound on what
    // waits for the owner, a small flood would hold a thousand times its size.
    const size_t share = sizeof *header + sizeof *body + kHeldRecordOverhead + size_t(body->length);
    if (record.heldBytes->load() + share > kMaxHeldBytes) {
        FreeNotifyRecords(header, body);
        EndStreamWithError("messages waiting for their owner pass the bound");
        return false;
    }
    *record.heldBytes += share;
    header->heldBytes = record.heldBytes;
    header->heldShare = share;
    PostToOwner(header, body);
    return true;
}

// Called under the reply lock.
void CPklSocket::DeliverReply(ConnectionRecord& record, uint32_t serial) {
    SocketNotifyHeader* header;
    SocketNotifyBody* body;
    bool decoded = Decode(record, record.replyBuffer, &header, &body);
    ExpectReplyLocked(record, 0);
    if (!decoded) return;  // the request runs into its time-out
    FreeMessageBody(&record.replyRecord);
    record.replyRecord = *body;  // takes the data block over
    record.replySerial = serial;
    body->data = nullptr;
    FreeNotifyRecords(header, body);
    record.replyArrived.notify_all();
}

bool CPklSocket::PostToOwner(SocketNotifyHeader* header, SocketNotifyBody* body) {
    auto wParam = reinterpret_cast<platform::WPARAM>(header);
    auto lParam = reinterpret_cast<platform::LPARAM>(body);
    bool posted = false;
    // Records still queued when their owner's window or thread ends are freed then.
    if (ownerWindow_ != nullptr) {
        posted = platform::PostOwningMessage(ownerWindow_, WM_SOCKET_NOTIFY, wParam, lParam, FreeNotifyMessage);
    } else if (ownerThread_ != 0) {
        posted = platform::PostOwningThreadMessage(ownerThread_, WM_SOCKET_NOTIFY, wParam, lParam, FreeNotifyMessage);
    }
    if (!posted) FreeNotifyRecords(header, body);
    return posted;
}

void CPklSocket::NotifyConnectionEvent(uint32_t event) {
    if (ownerWindow_ == nullptr && ownerThread_ == 0) return;
    // Events wait for the owner as messages do, and a server sending nothing
    // but refused packets makes one each: they count in the same bound. Past
    // it the stream ends; that last event goes out whatever the bound.
    auto record = FindConnection({}, 0);
    const size_t share = sizeof(SocketNotifyHeader) + sizeof(SocketNotifyBody) + kHeldRecordOverhead;
    if (record && !dropped_ && record->heldBytes->load() + share > kMaxHeldBytes) {
        EndStreamWithError("events waiting for their owner pass the bound");
        return;
    }
    auto* header = new SocketNotifyHeader;
    header->socket = socketNumber_.load();
    header->objectId = GetObjectId();
    if (record) {
        *record->heldBytes += share;
        header->heldBytes = record->heldBytes;
        header->heldShare = share;
    }
    auto* body = new SocketNotifyBody;
    body->messageHeader[1] = event;
    PostToOwner(header, body);
}

void CPklSocket::DropConnection() {
    if (dropped_.exchange(true)) return;
    if (auto socket = Descriptor()) socket->Shutdown();
}

void CPklSocket::ExpectReply(uint32_t serial) {
    auto record = FindConnection({}, 0);
    if (!record) return;
    std::lock_guard guard(record->replyLock);
    ExpectReplyLocked(*record, serial);
}

void CPklSocket::ExpectReplyLocked(ConnectionRecord& record, uint32_t serial) {
    record.awaitedSerial = serial;
    record.lastReplyIndex = 0;
    record.replyBuffer.GiveBackAbove(kKeptBufferBytes);
    record.replyBuffer.Clear();
}

// ---- sending (callers' threads) ----

bool CPklSocket::SendRequest(const SocketNotifyHeader& header, const SocketNotifyBody& body,
                             SocketNotifyBody* reply, bool* timedOut, int timeoutMs,
                             uint32_t cipherFlags, uint32_t compressionFlags, bool crc,
                             const std::string& host, int port) {
    PendingGuard pending(pendingRequests_);
    if (timedOut) *timedOut = false;
    auto record = FindConnection(host, port);
    if (!record || record->closedCount > 0 || StopsWaiting()) return false;

    bool replyWanted = header.replyWanted != 0;
    std::lock_guard sendGuard(record->sendLock);
    CMessageCodec& codec = record->sendCodec;
    {
        std::lock_guard guard(codecLock_);
        codec.SetParams(hasKey_ ? key_ : nullptr, keyBits_, cipherFlags ? cipherFlags : cipherFlags_,
                        compressionFlags ? compressionFlags : compressionFlags_);
        if (!codec.Encode(body, maxChunk_)) return false;
    }
    uint32_t serial = ++record->messageSerial;
    if (replyWanted) {
        // Awaiting the new serial and forgetting any earlier reply happen in one
        // step, before the first fragment leaves: a late reply of an earlier
        // request can never be taken for this one.
        std::lock_guard guard(record->replyLock);
        ExpectReplyLocked(*record, serial);
    }
    bool sent = SendFragments(*record, codec.Chunks(), serial, replyWanted, crc);
    codec.GiveBackLargeBuffers();
    if (!sent) return false;
    if (!replyWanted) return true;

    std::unique_lock lock(record->replyLock);
    bool arrived = record->replyArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return record->replySerial == serial || StopsWaiting() || record->closedCount > 0;
    }) && record->replySerial == serial;
    if (!arrived) {
        if (timedOut) *timedOut = true;
        return false;
    }
    if (reply) {
        *reply = record->replyRecord;  // the caller now owns the data block
    } else {
        FreeMessageBody(&record->replyRecord);
    }
    record->replyRecord = SocketNotifyBody{};
    return true;
}

bool CPklSocket::SendFragments(ConnectionRecord& record, const CByteBuffer& chunks, uint32_t serial,
                               bool replyWanted, bool crc) {
    if (record.closedCount > 0 || dropped_ || !IsConnected()) return false;
    FragmentHeader h;
    h.kind = FRAGMENT_KIND_DATA;
    h.serial = serial;
    h.replyWanted = replyWanted ? 1 : 0;
    CByteBuffer packet;
    size_t offset = 0;
    while (chunks.Length() - offset > kLengthWordBytes) {
        size_t chunkLength = ReadWord(chunks.Data(offset));
        offset += kLengthWordBytes;
        if (chunkLength > chunks.Length() - offset) return false;
        h.counter = ++record.fragmentCounter;
        h.index += 1;
        h.last = chunks.Length() - offset - chunkLength <= kLengthWordBytes ? 1 : 0;
        BuildFragmentPacket(packet, h, chunks.Data(offset), chunkLength, crc || alwaysCrc_);
        offset += chunkLength;
        if (!SendAll(packet.Data(), packet.Length())) {
            // Earlier fragments are out: the peer would take the next message's
            // first fragment for an intruder and drop both, so the stream ends.
            if (h.index > 1) BreakStream("message", h.index - 1);
            return false;
        }
    }
    return true;
}

bool CPklSocket::SendRaw(const void* data, int length) {
    if (length < 0) return false;
    CByteBuffer packet;
    packet.AppendWord(uint32_t(length));
    packet.Append(data, size_t(length));
    return SendAll(packet.Data(), packet.Length());
}

bool CPklSocket::SendAll(const uint8_t* bytes, size_t length) {
    auto socket = Descriptor();  // held until the send is over
    if (!socket) return false;
    size_t sent = 0;
    while (sent < length && !StopsWaiting()) {
        ssize_t n = ::send(socket->Get(), bytes + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!platform::AsyncSocket::WaitWritable(socket->Get(), kSendWaitMs, &givingUp_)) break;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    // Part of a packet is on the stream: the peer can no longer find the next
    // packet, so the stream ends here instead of carrying on broken.
    if (sent > 0 && sent < length) BreakStream("packet", sent);
    return sent == length;
}

void CPklSocket::BreakStream(const char* what, size_t partsSent) {
    char reason[64];
    std::snprintf(reason, sizeof reason, "send of a %s broken after %zu parts", what, partsSent);
    EndStreamWithError(reason);
}

void CPklSocket::EndStreamWithError(const char* reason) {
    if (dropped_) return;
    LogPrintfPastRate("%s; connection dropped", reason);
    DropConnection();
    NotifyConnectionEvent(SOCKET_EVENT_ERROR);
}

} // namespace net
