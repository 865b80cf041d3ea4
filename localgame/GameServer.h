#pragma once
// The game server of the local game and of the tests, written from the wire
// format on its own: framing, CRC-32 (zlib), the stage frames, AES-128 ECB
// (OpenSSL) and zlib streams are implemented here without any of the
// client's code, so that a fault shared by both sides cannot hide. It serves
// one client on 127.0.0.1, driven step by step from its owner's thread (a
// test's, or the local game server's table).

#include <array>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace localgame {

using Key = std::array<uint8_t, 16>;

// The answer code of a request that succeeded.
constexpr uint32_t REPLY_SUCCESS = 10;
// The answer code whose data is a text the client shows as the reason.
constexpr uint32_t REPLY_ERROR_TEXT = 60031;
// The reason a client gets whose request does not decipher with the game key.
constexpr const char* kOtherGameKeyText =
    "游戏密钥与服务器的不同，服务器无法解读请求（[NETKEYS] Slot2）。";

struct WireMessage {
    uint32_t kind = 1;         // 1 data, 2 reply
    uint32_t serial = 0;
    bool replyWanted = false;
    uint32_t header[6] = {};   // word 1: message id / reply code
    std::vector<uint8_t> data;
    uint32_t MessageId() const { return header[1]; }
};

struct SendOptions {
    uint32_t cipherFlags = 0x100;
    uint32_t compressionFlags = 0;
    size_t maxChunk = 4000;
    bool withCrc = true;
    bool corruptCrc = false;
};

// How the serving thread answers one request id.
struct ScriptedReply {
    uint32_t code = REPLY_SUCCESS;
    std::vector<uint8_t> data;
    int delayMs = 0;       // before the answer
    bool silent = false;   // no answer at all
    // Notifications (id, data) pushed right after the answer.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> followUps = {};
};

// Payloads written field by field at the byte offsets the client reads them
// from, with the server's own little-endian writer.
// The signed little-endian word at `offset` of a request's data; 0 when the
// data ends before it.
int32_t PayloadInt(const std::vector<uint8_t>& data, size_t offset);

class PayloadBuilder {
public:
    explicit PayloadBuilder(size_t size = 0) : bytes_(size, 0) {}
    PayloadBuilder& Word(size_t offset, uint32_t value);
    PayloadBuilder& Text(size_t offset, const std::string& text, bool terminate = true);
    std::vector<uint8_t> Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Whom the server serves and how long a connection may take to say what it
// wants (a local session's server: its player alone, no seat held by a
// connection that says nothing).
struct Admission {
    // Only connections from sockets of this user; others are closed at once.
    std::optional<uid_t> user;
    // A client whose first request is not in this long after its greeting is
    // cut off (0: no bound).
    int firstRequestMs = 0;
    // Told of each connection refused or cut off, with the reason.
    std::function<void(const std::string&)> log;
};

class GameServer {
public:
    explicit GameServer(const Key& key);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // The key of a slot in section NETKEYS of a settings file (no default:
    // the tests always write the file).
    static bool KeyFromSettings(const std::string& iniPath, int slot, Key& key);
    // The game channel's key for a server program: slot 2 of the client's
    // settings when they name one, else the client's default for that slot.
    static Key GameKey(const std::string& iniPath);

    int Port() const { return port_; }
    // Set before serving.
    void SetAdmission(Admission admission) { admission_ = std::move(admission); }
    // Accepts the client, if admitted, and reads its greeting.
    bool Accept(int timeoutMs);
    const std::string& Greeting() const { return greeting_; }

    // Reads packets until one whole message is in: checks the length, the CRC
    // and the fragment order and decodes the stages. False on time-out, a
    // closed stream or any fault (FaultText tells which).
    bool ReadMessage(WireMessage& message, int timeoutMs);
    const std::string& FaultText() const { return fault_; }
    // The last packets read, each with its length word.
    const std::vector<std::vector<uint8_t>>& LastPackets() const { return lastPackets_; }

    // The packets of a message, fragment counters continuing the server's own.
    std::vector<std::vector<uint8_t>> Encode(const WireMessage& message, const SendOptions& options = {});
    bool Send(const WireMessage& message, const SendOptions& options = {});
    bool SendBytes(const std::vector<uint8_t>& bytes);
    // An orderly close (FIN) or an abortive one (RST).
    void CloseGracefully();
    void CloseWithReset();

    // Serving from a thread of its own: accepts the client, then reads every
    // message, records it and answers waited requests from the script
    // (requests without an entry get code 10 and no data). Notifications may
    // be pushed from the owner's thread meanwhile.
    bool StartServing();
    void StopServing();
    void SetReply(uint32_t requestId, const ScriptedReply& reply);
    // A game played behind the server answers its requests itself: the
    // handler sees every request first, on the serving thread; no answer
    // leaves the request to the script. Requests it answers are not kept
    // (a client that floods them holds no memory here).
    using RequestHandler = std::function<std::optional<ScriptedReply>(const WireMessage&)>;
    void SetRequestHandler(RequestHandler handler);
    // The version reply: seven words, the first two the server's version.
    static std::vector<uint8_t> VersionReply(uint32_t major, uint32_t minor);
    // Answers for the framework conversation: version 8.1, enter game 210200
    // with a start-data block, enter match 210500, the safe box with a balance,
    // leave allowed.
    void AnswerFrameworkDefaults();
    // The next request with this id not yet taken, waiting up to timeoutMs.
    bool TakeRequest(uint32_t requestId, WireMessage& message, int timeoutMs = 5000);
    std::vector<WireMessage> Received();
    // A notification (data message, serial of its own).
    bool Push(uint32_t notificationId, const std::vector<uint8_t>& data);
    // Notifications of one id, every one encoded before any is sent: they
    // reach the client faster than it handles them.
    bool PushBurst(uint32_t notificationId, const std::vector<std::vector<uint8_t>>& records);
    // The bytes PushBurst would send, for sending as often as wished with
    // PushEncoded: a flood then costs the server no encoding, so the client
    // cannot outpace it. Empty when no client was admitted within 5 s.
    std::vector<uint8_t> EncodeBurst(uint32_t notificationId, const std::vector<std::vector<uint8_t>>& records);
    bool PushEncoded(const std::vector<uint8_t>& bytes);
    // Drops the stream on purpose in the middle of a packet: the first half
    // of a notification's first packet is sent, then an orderly close.
    bool PushHalfAndClose(uint32_t notificationId, const std::vector<uint8_t>& data);
    // Whether the served client's stream ended (it closed, or broke the
    // format) within timeoutMs.
    bool WaitClientGone(int timeoutMs);
    // Told on the serving thread when the served client's stream ends (not
    // when serving is stopped), after WaitClientGone's waiters.
    void SetClientGoneHandler(std::function<void()> handler);
    // After StopServing: closes the last client's connection and forgets
    // it with its requests, so that the next StartServing serves the next
    // client on the same port.
    void EndClient();
    // On (the default), a chat request 201211 comes back to the client as
    // the chat line 211200 of kind 8 from its sender, as the real server
    // answers every player at the table.
    void SetChatEcho(bool on) { chatEcho_ = on; }

private:
    void Serve();
    // Accepts connections until one is admitted and greets, or serving stops.
    bool AcceptAdmitted();
    // Waits until fd has something to read (true), the time-out passes (-1:
    // none) or serving is stopped (false both).
    bool WaitReadable(int fd, int timeoutMs) const;
    // How long the served client still has for its first request (-1: no bound).
    int FirstRequestWait(std::chrono::steady_clock::time_point greeted) const;
    // Whether the served client has let its time for a first request pass.
    bool FirstRequestLate(std::chrono::steady_clock::time_point greeted) const;
    void DropClient(const std::string& why);
    ScriptedReply ReplyFor(uint32_t requestId);
    void Record(const WireMessage& request);
    void EchoChat(const WireMessage& request);
    // Tells a client whose request did not decipher why it is cut off, in
    // a reply without the cipher stage that it can read.
    void RefuseOtherKey(uint32_t serial);
    bool ReadExact(uint8_t* out, size_t size, int timeoutMs);
    bool Fail(const std::string& text);

    Key key_;
    Admission admission_;
    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
    uint32_t fragmentCounter_ = 0;
    std::string greeting_;
    std::string fault_;
    std::vector<std::vector<uint8_t>> lastPackets_;

    std::mutex sendLock_;  // one message at a time on the stream
    std::thread serving_;
    std::atomic<bool> stop_{false};
    // Readable once serving is to stop: the serving thread's waits end at once.
    int stopping_ = -1;
    std::atomic<bool> chatEcho_{true};
    std::mutex stateLock_;
    std::condition_variable received_;
    bool accepted_ = false;
    bool clientGone_ = false;
    std::vector<WireMessage> requests_;
    std::vector<bool> taken_;
    std::map<uint32_t, ScriptedReply> script_;
    RequestHandler handler_;
    std::function<void()> goneHandler_;
    uint32_t pushSerial_ = 0x10000;
};

} // namespace localgame
