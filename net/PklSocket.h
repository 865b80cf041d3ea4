#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "net/ByteBuffer.h"
#include "net/PacketCodec.h"
#include "net/WireFormat.h"
#include "platform/AsyncSocket.h"
#include "platform/CancelSignal.h"
#include "platform/SocketDescriptor.h"
#include "platform/WinTypes.h"

namespace net {

// One peer of a socket object (a client object has exactly one). The receive
// and reassembly state belongs to the network thread; the reply state is shared
// with the senders under replyLock.
struct ConnectionRecord {
    std::atomic<int> closedCount{0};

    CByteBuffer receiveBuffer;
    CByteBuffer reassemblyBuffer;
    uint32_t reassemblySerial = 0;
    uint32_t reassemblyIndex = 0;
    bool firstReadSeen = false;
    // Decodes every message and reply of the peer, keeping its buffers and
    // zlib streams between them (the network thread's, under codecLock_).
    CMessageCodec receiveCodec{nullptr, 0, 0, 0};
    // Bytes held by the messages posted to the owner and not yet freed.
    std::shared_ptr<std::atomic<size_t>> heldBytes = std::make_shared<std::atomic<size_t>>(0);

    std::mutex replyLock;
    std::condition_variable replyArrived;
    CByteBuffer replyBuffer;
    uint32_t awaitedSerial = 0;
    uint32_t lastReplyIndex = 0;
    SocketNotifyBody replyRecord;  // the last complete reply
    uint32_t replySerial = 0;      // the request serial replyRecord answers
    bool greetingSeen = false;

    // Held while a message goes out and, for a request, until its reply or
    // time-out: packets of one message stay together on the stream, and a
    // connection awaits one reply at a time, so concurrent requests queue
    // instead of taking each other's awaited serial.
    std::mutex sendLock;
    CMessageCodec sendCodec{nullptr, 0, 0, 0};  // under sendLock, its settings under codecLock_
    std::atomic<uint32_t> messageSerial{0};
    std::atomic<uint32_t> fragmentCounter{0};

    ~ConnectionRecord() { FreeMessageBody(&replyRecord); }
};

// The socket library's TCP client socket: connects (or takes over a socket a
// proxy has connected), sends the greeting, sends messages as CRC-protected
// fragments through the codec stages, reassembles what arrives, posts every
// complete message, closure and error to its owner as WM_SOCKET_NOTIFY, and
// lets a caller send a request and wait for the reply to exactly that request.
class CPklSocket {
public:
    CPklSocket(const uint8_t* key, int keyBits, uint32_t cipherFlags, uint32_t compressionFlags,
               bool alwaysCrc, int32_t maxChunk);
    virtual ~CPklSocket();
    CPklSocket(const CPklSocket&) = delete;
    CPklSocket& operator=(const CPklSocket&) = delete;

    // Creates a TCP socket, connects within connectTimeoutSec and starts.
    virtual bool Connect(const std::string& host, int port, int connectTimeoutSec,
                         platform::HWND ownerWindow, platform::DWORD ownerThread,
                         bool greetingWait, const void* greeting, int greetingLength,
                         int greetingTimeoutMs);
    // Starts on a socket that is already connected (through a proxy).
    virtual bool Attach(int socket, platform::HWND ownerWindow, platform::DWORD ownerThread,
                        bool greetingWait, const void* greeting, int greetingLength,
                        int greetingTimeoutMs, const std::string& host, int port);
    // Ends the connection: wakes waiting requests, ends the network thread,
    // closes the socket, frees the records. Safe on an object never started.
    virtual void Close();
    // From any thread, when the program is ending: a request waiting for its
    // reply gives up at once (as if the object had closed), later ones are
    // not sent and later connections are not made, so the exit never waits
    // out a server that stopped answering.
    void GiveUpWaiting();
    // Raised by GiveUpWaiting: other blocking waits of the connection's
    // owner (a proxy handshake) end on it too.
    const platform::CancelSignal& GivingUp() const { return givingUp_; }
    // Sends one message; when header.replyWanted is set, waits up to timeoutMs
    // for the reply to this very message and hands it over in *reply (the
    // caller owns its data). False with *timedOut set when no reply came in
    // time or the object closed while waiting; false with it clear when the
    // message was not sent. Zero flags take the object's own.
    virtual bool SendRequest(const SocketNotifyHeader& header, const SocketNotifyBody& body,
                             SocketNotifyBody* reply, bool* timedOut, int timeoutMs,
                             uint32_t cipherFlags, uint32_t compressionFlags, bool crc,
                             const std::string& host = {}, int port = 0);

    int GetSocketHandle() const { return socketNumber_.load(); }
    int GetObjectId() const { return objectId_.load(); }
    int SetObjectId(int id) { return objectId_.exchange(id); }
    bool IsConnected() const;
    virtual bool SetCodecParams(const uint8_t* key, int keyBits, uint32_t cipherFlags,
                                uint32_t compressionFlags);

    // Receive side without a socket (tests, fuzzing): a record for the peer,
    // then bytes as if read from it; false where the socket would report an
    // error. Messages reach the owner, if there is one.
    bool AddConnection(const std::string& host, int port);
    bool ProcessIncoming(const uint8_t* bytes, size_t length);
    // Makes the first record await the reply to `serial` (0: none), with an
    // empty reply buffer.
    void ExpectReply(uint32_t serial);

    static constexpr int kReadBlockSize = 4096;
    static constexpr int kSendWaitMs = 1000;
    static constexpr int kCloseWaitRounds = 30;  // × 100 ms for callers still inside a request
    // What the messages and events posted and not yet handled by the owner may hold
    // together: far above any real backlog, and the most a server flooding a
    // busy owner can make the client keep. Past it the connection ends.
    static constexpr size_t kMaxHeldBytes = 32 * 1024 * 1024;
    // What each posted record holds beyond its own sizes (the message in the
    // owner's queue, the allocator's words for its blocks), so that a flood
    // of small records is held to the bound in real memory too.
    static constexpr size_t kHeldRecordOverhead = 256;

protected:
    // A subclass may consume raw bytes itself (true); false here.
    virtual bool OnRawData(ConnectionRecord& record, const uint8_t* bytes, size_t count);

private:
    enum class ReadResult { Ok, Refused, Drop };

    bool Start(int socket, platform::HWND ownerWindow, platform::DWORD ownerThread,
               bool greetingWait, const void* greeting, int greetingLength, int greetingTimeoutMs,
               const std::string& host, int port, int connectTimeoutSec, bool skipConnect);
    bool ConnectSocket(int socket, const std::string& host, int port, int timeoutSec);
    std::shared_ptr<platform::SocketDescriptor> Descriptor() const;
    std::shared_ptr<ConnectionRecord> FindConnection(const std::string& host, int port);
    void MarkConnectionsClosed();
    void FreeConnections();
    bool WaitGreeting(ConnectionRecord& record, int timeoutMs);
    // The connection closes or the program gave up waiting.
    bool StopsWaiting() const { return quit_ || givingUp_.IsRaised(); }

    void OnSocketEvent(uint32_t event, int error);
    bool OnReadable();
    ReadResult ProcessBuffer(ConnectionRecord& record);
    bool HandleFragment(const uint8_t* packet, size_t length, ConnectionRecord& record);
    bool HandleDataFragment(const FragmentHeader& h, const uint8_t* chunkWithLength,
                            size_t chunkLength, ConnectionRecord& record);
    bool HandleReplyFragment(const FragmentHeader& h, const uint8_t* chunkWithLength,
                             size_t chunkLength, ConnectionRecord& record);
    void AppendFragment(CByteBuffer& buffer, const FragmentHeader& h, const uint8_t* chunkWithLength,
                        size_t chunkLength);
    bool DeliverMessage(ConnectionRecord& record, const CByteBuffer& bytes);
    void DeliverReply(ConnectionRecord& record, uint32_t serial);
    bool Decode(ConnectionRecord& record, const CByteBuffer& bytes, SocketNotifyHeader** header,
                SocketNotifyBody** body);
    void NotifyConnectionEvent(uint32_t event);
    bool PostToOwner(SocketNotifyHeader* header, SocketNotifyBody* body);
    void DropConnection();
    static void ExpectReplyLocked(ConnectionRecord& record, uint32_t serial);
    // The peer closed the stream (error 0) or reset it: the log says which,
    // whatever the lines a second before it.
    static void LogServerClose(int error);
    // Ends the stream and reports the error once, with the reason in the log.
    void EndStreamWithError(const char* reason);
    // A send stopped half-way.
    void BreakStream(const char* what, size_t partsSent);

    bool SendFragments(ConnectionRecord& record, const CByteBuffer& chunks, uint32_t serial,
                       bool replyWanted, bool crc);
    bool SendRaw(const void* data, int length);
    bool SendAll(const uint8_t* bytes, size_t length);

    // Codec settings, read by the network thread for every message.
    mutable std::mutex codecLock_;
    uint8_t key_[32] = {};
    int keyBits_ = 0;
    bool hasKey_ = false;
    uint32_t cipherFlags_;
    uint32_t compressionFlags_;
    const bool alwaysCrc_;
    const int32_t maxChunk_;

    // Senders take their own reference for the length of a send: the socket is
    // closed only once none uses it.
    mutable std::mutex socketLock_;
    std::shared_ptr<platform::SocketDescriptor> socket_;
    std::atomic<int> socketNumber_{-1};  // what the records carry; -1 when closed
    std::atomic<int> objectId_{0};
    platform::HWND ownerWindow_ = nullptr;
    platform::DWORD ownerThread_ = 0;
    bool greetingWait_ = false;
    std::atomic<bool> quit_{false};     // this connection closes; a new one clears it
    platform::CancelSignal givingUp_;    // GiveUpWaiting: for good, whatever connects later
    std::atomic<bool> dropped_{false};  // a protocol error or a broken send ended the stream
    int readError_ = 0;                 // network thread: the error a read took from the close
    platform::AsyncSocket network_;

    std::mutex objectLock_;  // guards the connection map
    std::map<std::string, std::shared_ptr<ConnectionRecord>> connections_;
    std::atomic<int> pendingRequests_{0};
};

// Process-wide id of a new connection (never 0).
int NextObjectId();
// "host:port", the host cut to 31 characters.
std::string MakeConnectionKey(const std::string& host, int port);
// Empty host: any address; dotted text; else the first IPv4 address of a lookup.
bool ResolveAddress(const std::string& host, int port, uint32_t* addressNetworkOrder);
std::string AddressToText(uint32_t addressNetworkOrder);
bool TextToAddress(const std::string& text, uint32_t* addressNetworkOrder);
bool IsSocketConnected(int socket);
// The window class "Pkl Socket Window" of the start-up sequence. The network
// threads here watch their sockets without a window; the class stays for the
// callers that register it at start and remove it at exit.
bool RegisterSocketWindowClass();
void UnregisterSocketWindowClass();

} // namespace net
