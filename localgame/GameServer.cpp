/*
 * Plays the server side of a packet protocol with one stream client at a time. ReadMessage joins
 * packets into a message and strips its two stage frames; Encode does the reverse for replies and
 * pushes. After StartServing, a thread runs Serve, which admits a client, reads requests, asks the
 * handler or the script for an answer and sends it. stateLock_ guards what that thread shares with
 * the owner (script, handlers, recorded requests, client state), while sendLock_ keeps messages
 * whole on the stream. To serve another client, call StopServing, EndClient and StartServing in
 * that order.
 */
#include "localgame/GameServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/IniFile.h"
#include "localgame/Loopback.h"

namespace localgame {
namespace {

constexpr uint32_t kChatRequest = 201211;
constexpr uint32_t kChatLine = 211200;
constexpr size_t kChatTextOffset = 48;
constexpr size_t kChatLineTextOffset = 36;
constexpr size_t kChatLineBytes = 128;

// The top byte is widened to unsigned before its shift, because a value of 0x80 or more would
// otherwise reach the sign bit of an int. Bytes 10 27 00 00 (hex) give 0x2710, which is 10000.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Library padding is off, so the input must be a whole number of 16-byte blocks: Encode pads
// before calling, and DecodeStage checks the length first.
std::vector<uint8_t> Aes128Ecb(const Key& key, const std::vector<uint8_t>& in, bool encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    std::vector<uint8_t> out(in.size() + 16);
    int n = 0, tail = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), int(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(size_t(n + tail));
    return out;
}

// Builds the 20-byte stage header that DecodeStage reads back: flags at 0, the length before this
// stage's transformation at 4, two zero words, and the payload length at 16.
std::vector<uint8_t> Frame(uint32_t flags, uint32_t inputLength, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out;
    PutLe32(out, flags);
    PutLe32(out, inputLength);
    PutLe32(out, 0);
    PutLe32(out, 0);
    PutLe32(out, uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& in) {
    z_stream s{};
    deflateInit(&s, Z_BEST_SPEED);
    // The bound covers the compressed data; the 64 extra bytes leave room for the marker that a
    // sync flush appends.
    std::vector<uint8_t> out(deflateBound(&s, uLong(in.size())) + 64);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = uInt(in.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    // A sync flush puts out all input so far but writes no final block, so a reader of this stream
    // gets Z_OK rather than Z_STREAM_END.
    deflate(&s, Z_SYNC_FLUSH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

bool Inflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    z_stream s{};
    inflateInit(&s);
    // The output has a fixed room of 4 MiB, cut down afterwards to the bytes really produced.
    out.assign(1 << 22, 0);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = uInt(in.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    int result = inflate(&s, Z_SYNC_FLUSH);
    out.resize(s.total_out);
    inflateEnd(&s);
    // Z_OK counts as success because a sync-flushed stream has no end mark. Empty input makes no
    // progress and gives an error code, so it fails.
    return result == Z_OK || result == Z_STREAM_END;
}

// Decodes one stage frame in place; false when it breaks the rules.
bool DecodeStage(const Key& key, std::vector<uint8_t>& bytes, std::string& fault) {
    // A stage header takes 20 bytes, so anything shorter cannot be parsed. The comma expression
    // stores the fault text and still returns false.
    if (bytes.size() < 20) return fault = "short stage frame", false;
    uint32_t flags = Le32(&bytes[0]), inputLength = Le32(&bytes[4]), payload = Le32(&bytes[16]);
    std::vector<uint8_t> rest(bytes.begin() + 20, bytes.end());
    // A frame with zero flags was not transformed, so dropping its header is enough; its length
    // words are not looked at.
    if (flags == 0) {
        bytes = rest;
        return true;
    }
    if (rest.size() != payload) return fault = "payload length", false;
    if (flags == 0x100) {
        if (payload % 16 || inputLength > payload) return fault = "cipher frame", false;
        bytes = Aes128Ecb(key, rest, false);
        // Cuts off the block padding. With 148 bytes enciphered as 160, inputLength is 148 and the
        // last 12 bytes go.
        bytes.resize(inputLength);
        return true;
    }
    if (flags == 0x400) return Inflate(rest, bytes) || (fault = "inflate", false);
    return fault = "stage flags", false;
}

} // namespace

// The event descriptor is non-blocking so that StartServing can drain it with reads that end once
// the counter is zero, instead of hanging there.
GameServer::GameServer(const Key& key) : key_(key), stopping_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    listener_ = ListenOnLoopback(&port_);
}

int32_t PayloadInt(const std::vector<uint8_t>& data, size_t offset) {
    if (data.size() < offset + 4) return 0;
    return int32_t(Le32(data.data() + offset));
}

// Grows the buffer only when the word would pass its end, filling any gap with zeros: Word(4, v)
// on an empty builder gives 8 bytes, the first four zero. Fields may therefore be written in any
// order.
PayloadBuilder& PayloadBuilder::Word(size_t offset, uint32_t value) {
    if (bytes_.size() < offset + 4) bytes_.resize(offset + 4, 0);
    for (int i = 0; i < 4; ++i) bytes_[offset + size_t(i)] = uint8_t(value >> (8 * i));
    return *this;
}

PayloadBuilder& PayloadBuilder::Text(size_t offset, const std::string& text, bool terminate) {
    size_t end = offset + text.size() + (terminate ? 1 : 0);
    if (bytes_.size() < end) bytes_.resize(end, 0);
    std::memcpy(&bytes_[offset], text.data(), text.size());
    if (terminate) bytes_[offset + text.size()] = 0;
    return *this;
}

// The serving thread is joined before any descriptor is closed, since it may still be polling or
// reading them.
GameServer::~GameServer() {
    StopServing();
    if (client_ >= 0) close(client_);
    if (listener_ >= 0) close(listener_);
    if (stopping_ >= 0) close(stopping_);
}

bool GameServer::KeyFromSettings(const std::string& iniPath, int slot, Key& key) {
    std::string hex = platform::IniFile(iniPath).GetString("NETKEYS", "Slot" + std::to_string(slot));
    // Sixteen bytes need exactly 32 hex digits. Any other length, a missing entry included,
    // returns false with key untouched, which GameKey relies on for its fallback.
    if (hex.size() != 32) return false;
    for (size_t i = 0; i < 16; ++i) key[i] = uint8_t(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    return true;
}

Key GameServer::GameKey(const std::string& iniPath) {
    constexpr const char* kDefaultGameKey = "22e79278b77b742aa693834a969ba288";
    constexpr int kGameSlot = 2;
    Key key{};
    if (!iniPath.empty() && KeyFromSettings(iniPath, kGameSlot, key)) return key;
    for (size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(std::stoi(std::string(kDefaultGameKey + 2 * i, 2), nullptr, 16));
    return key;
}

// timeoutMs applies separately to the connection, the length word and the text. On failure client_
// may still be open; AcceptAdmitted then closes it through DropClient.
bool GameServer::Accept(int timeoutMs) {
    pollfd fd = {listener_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) != 1) return Fail("no client");
    client_ = accept(listener_, nullptr, nullptr);
    if (client_ >= 0 && admission_.user) {
        const std::optional<uid_t> peer = LoopbackPeerUser(client_);
        // An unknown peer is an empty optional, which never equals a set user, so a connection
        // whose owner cannot be found is refused too.
        if (peer != admission_.user) {
            return Fail("refused a connection of " +
                        (peer ? "user " + std::to_string(*peer) : std::string("an unknown user")));
        }
    }
    uint8_t length[4];
    if (client_ < 0 || !ReadExact(length, 4, timeoutMs)) return Fail("no greeting");
    std::vector<uint8_t> text(Le32(length));
    if (text.size() > 256 || !ReadExact(text.data(), text.size(), timeoutMs)) return Fail("greeting");
    greeting_.assign(text.begin(), text.end());
    return true;
}

bool GameServer::Fail(const std::string& text) {
    fault_ = text;
    return false;
}

// One deadline covers the whole read, so a peer sending a byte at a time cannot stretch it. Only
// client_ is polled here: StopServing does not interrupt this wait, and its join may last until
// the time-out.
bool GameServer::ReadExact(uint8_t* out, size_t size, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t got = 0;
    while (got < size) {
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                           deadline - std::chrono::steady_clock::now()).count());
        pollfd fd = {client_, POLLIN, 0};
        if (left <= 0 || poll(&fd, 1, left) != 1) return false;
        ssize_t n = recv(client_, out + got, size - got, 0);
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

// kind, serial and replyWanted come from the first packet and are set before decoding, so Serve
// can still address a refusal when deciphering fails. Each packet uses timeoutMs twice, once for
// its length word and once for its body.
bool GameServer::ReadMessage(WireMessage& message, int timeoutMs) {
    // No request of the game comes near this; a peer that never ends its
    // message is cut off instead of growing the stream without end.
    constexpr size_t kMaxMessageBytes = 1 << 20;
    lastPackets_.clear();
    std::vector<uint8_t> stream;
    for (uint32_t expectedIndex = 1;; ++expectedIndex) {
        uint8_t lengthWord[4];
        if (!ReadExact(lengthWord, 4, timeoutMs)) return Fail("no packet");
        uint32_t length = Le32(lengthWord);
        // The length excludes its own word: 56 further header bytes plus 1 to 4000 bytes of data
        // give 57 to 4056.
        if (length < 57 || length > 4056) return Fail("packet length");
        std::vector<uint8_t> packet(lengthWord, lengthWord + 4);
        packet.resize(4 + length);
        if (!ReadExact(&packet[4], length, timeoutMs)) return Fail("short packet");
        // Kept before the checks, so LastPackets also shows a packet that is then rejected.
        lastPackets_.push_back(packet);
        // A nonzero word at 12 says a CRC follows at 16. The sum was taken with both words zero,
        // so they are cleared in a copy before it is computed again.
        if (Le32(&packet[12]) != 0) {
            uint32_t crc = Le32(&packet[16]);
            std::vector<uint8_t> zeroed = packet;
            std::memset(&zeroed[12], 0, 8);
            if (crc32(0, zeroed.data(), uInt(zeroed.size())) != crc) return Fail("crc");
        }
        uint32_t kind = Le32(&packet[4]), serial = Le32(&packet[28]), index = Le32(&packet[32]);
        uint32_t chunk = Le32(&packet[56]);
        // Fragments count from 1 without gaps, and the chunk length must agree with the packet
        // length. Serial 0 is refused.
        if (chunk != length - 56 || index != expectedIndex || serial == 0) return Fail("fragment");
        if (expectedIndex == 1) {
            message.kind = kind;
            message.serial = serial;
            message.replyWanted = Le32(&packet[44]) != 0;
        } else if (serial != message.serial) {
            return Fail("serial changed inside a message");
        }
        stream.insert(stream.end(), packet.begin() + 60, packet.end());
        if (Le32(&packet[36]) != 0) break;
        if (stream.size() > kMaxMessageBytes) return Fail("message too long");
    }
    // Must be noted before the first DecodeStage, which overwrites the stream and with it the
    // outer flags.
    const bool enciphered = stream.size() >= 4 && Le32(stream.data()) != 0;
    // The outer stage is the cipher and the inner one compression. Both frames are present even
    // when a stage is unused, so two calls are always needed.
    if (!DecodeStage(key_, stream, fault_)) return false;
    // Deciphered with another key, the inner stage is noise.
    if (!DecodeStage(key_, stream, fault_)) return enciphered ? Fail(kOtherGameKeyText) : false;
    // Six header words and the data length take 28 bytes.
    if (stream.size() < 28) return Fail(enciphered ? kOtherGameKeyText : "plain message");
    for (int i = 0; i < 6; ++i) message.header[i] = Le32(&stream[4 * size_t(i)]);
    uint32_t dataLength = Le32(&stream[24]);
    // Subtracting from the checked stream size avoids an overflow that adding 28 to a huge
    // dataLength could cause. Bytes beyond the data are ignored.
    if (stream.size() - 28 < dataLength) return Fail("data length");
    message.data.assign(stream.begin() + 28, stream.begin() + 28 + dataLength);
    return true;
}

// Advances fragmentCounter_ without locking, so Send, EncodeBurst and PushHalfAndClose hold
// sendLock_ around it. maxChunk must be above zero, or the packet loop would never advance.
std::vector<std::vector<uint8_t>> GameServer::Encode(const WireMessage& message,
                                                         const SendOptions& options) {
    std::vector<uint8_t> plain;
    for (uint32_t word : message.header) PutLe32(plain, word);
    PutLe32(plain, uint32_t(message.data.size()));
    plain.insert(plain.end(), message.data.begin(), message.data.end());

    std::vector<uint8_t> staged = options.compressionFlags
                                      ? Frame(options.compressionFlags, uint32_t(plain.size()), Deflate(plain))
                                      : Frame(0, uint32_t(plain.size()), plain);
    if (options.cipherFlags) {
        std::vector<uint8_t> padded = staged;
        // Rounds up past the current size, so 1 to 16 zero bytes are added: 40 becomes 48, and 48
        // becomes 64. The true size goes into the frame for the receiver to trim by.
        padded.resize((staged.size() / 16 + 1) * 16, 0);
        staged = Frame(options.cipherFlags, uint32_t(staged.size()), Aes128Ecb(key_, padded, true));
    } else {
        staged = Frame(0, uint32_t(staged.size()), staged);
    }

    std::vector<std::vector<uint8_t>> packets;
    // With the default maxChunk, 5000 staged bytes become packets of 4000 and 1000, with length
    // words 4056 and 1056 and indexes 1 and 2; only the second has the last-fragment word set.
    for (size_t offset = 0, index = 1; offset < staged.size(); ++index) {
        size_t chunk = std::min(options.maxChunk, staged.size() - offset);
        std::vector<uint8_t> packet;
        uint32_t words[15] = {uint32_t(chunk + 56), message.kind, ++fragmentCounter_, 0, 0, 0, 0,
                              message.serial, uint32_t(index), offset + chunk == staged.size(), 0,
                              message.replyWanted ? 1u : 0u, 0, 0, uint32_t(chunk)};
        for (uint32_t w : words) PutLe32(packet, w);
        packet.insert(packet.end(), staged.begin() + long(offset), staged.begin() + long(offset + chunk));
        if (options.withCrc) {
            // Computed while the words at 12 and 16 are still zero, then written over them with
            // the marker 1, matching the check in ReadMessage.
            uint32_t crc = crc32(0, packet.data(), uInt(packet.size()));
            if (options.corruptCrc) crc ^= 1;
            std::vector<uint8_t> tail;
            PutLe32(tail, 1);
            PutLe32(tail, crc);
            std::memcpy(&packet[12], tail.data(), 8);
        }
        packets.push_back(std::move(packet));
        offset += chunk;
    }
    return packets;
}

bool GameServer::Send(const WireMessage& message, const SendOptions& options) {
    // Held for the whole message, so a push from another thread cannot land between its fragments.
    std::lock_guard<std::mutex> lock(sendLock_);
    for (const auto& packet : Encode(message, options)) {
        if (!SendBytes(packet)) return false;
    }
    return true;
}

// Takes no lock; callers that may run beside the serving thread must hold sendLock_. MSG_NOSIGNAL
// turns a closed peer into a false result instead of a SIGPIPE, and a partial send counts as
// failure.
bool GameServer::SendBytes(const std::vector<uint8_t>& bytes) {
    return send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

void GameServer::CloseGracefully() {
    // Ends only the sending side. The descriptor stays open, can still be read, and is closed
    // later by EndClient or the destructor.
    shutdown(client_, SHUT_WR);
}

void GameServer::CloseWithReset() {
    // Lingering switched on with a time of zero makes close drop unsent data and send a reset.
    linger option{1, 0};
    setsockopt(client_, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    close(client_);
    client_ = -1;
}

// An earlier serving thread must have been joined by StopServing, because assigning over a
// joinable std::thread terminates the program.
bool GameServer::StartServing() {
    stop_ = false;
    uint64_t told = 0;
    // Clears the wake-up left by an earlier StopServing. Otherwise every poll in WaitReadable
    // would return at once and the serving loops would spin.
    while (read(stopping_, &told, sizeof told) > 0) {
    }
    serving_ = std::thread([this] { Serve(); });
    return true;
}

void GameServer::StopServing() {
    // Set before the wake-up is written, so the woken thread already sees it. Do not call this
    // from a handler: the serving thread cannot join itself.
    stop_ = true;
    const uint64_t one = 1;
    if (write(stopping_, &one, sizeof one) < 0) {
        // The counter is full: a stop is told already.
    }
    if (serving_.joinable()) serving_.join();
}

void GameServer::SetReply(uint32_t requestId, const ScriptedReply& reply) {
    std::lock_guard<std::mutex> lock(stateLock_);
    script_[requestId] = reply;
}

void GameServer::SetClientGoneHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(stateLock_);
    goneHandler_ = std::move(handler);
}

void GameServer::SetRequestHandler(RequestHandler handler) {
    std::lock_guard<std::mutex> lock(stateLock_);
    handler_ = std::move(handler);
}

ScriptedReply GameServer::ReplyFor(uint32_t requestId) {
    std::lock_guard<std::mutex> lock(stateLock_);
    auto found = script_.find(requestId);
    return found == script_.end() ? ScriptedReply{} : found->second;
}

std::vector<uint8_t> GameServer::VersionReply(uint32_t major, uint32_t minor) {
    return PayloadBuilder(28).Word(0, major).Word(4, minor).Bytes();
}

void GameServer::AnswerFrameworkDefaults() {
    SetReply(201001, {10, VersionReply(8, 1)});
    SetReply(201220, {210500, PayloadBuilder(68 * 4).Word(0, 501).Bytes()});
    SetReply(200110, {210200, PayloadBuilder(64).Word(0, 0x5354).Word(60, 0x454E).Bytes()});
    SetReply(200040, {10, PayloadBuilder(32).Word(0, 1000).Word(4, 2000).Word(28, 7).Bytes()});
    // Code 0 is given here on purpose as an entry, since an id without one would be answered with
    // code 10.
    SetReply(201125, {0, {}});
}

// A refused or silent connection is dropped and logged, and the wait starts again; only a stop
// ends the loop without a client.
bool GameServer::AcceptAdmitted() {
    while (!stop_) {
        if (!WaitReadable(listener_, -1)) continue;
        // A client through a proxy greets only after the proxy has answered it.
        if (Accept(5000)) return true;
        DropClient(fault_);
    }
    return false;
}

bool GameServer::WaitReadable(int fd, int timeoutMs) const {
    std::array<pollfd, 2> fds{pollfd{fd, POLLIN, 0}, pollfd{stopping_, POLLIN, 0}};
    // Any event counts, hang-up and error included, so that the read that follows discovers the
    // closed stream. A stop wins even when data is waiting.
    return poll(fds.data(), fds.size(), timeoutMs) > 0 && fds[0].revents != 0 && !stop_;
}

int GameServer::FirstRequestWait(std::chrono::steady_clock::time_point greeted) const {
    if (admission_.firstRequestMs <= 0) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        greeted + std::chrono::milliseconds(admission_.firstRequestMs) - std::chrono::steady_clock::now());
    // A millisecond past the bound, so that the look after it finds it passed.
    return int(std::max<int64_t>(left.count() + 1, 0));
}

bool GameServer::FirstRequestLate(std::chrono::steady_clock::time_point greeted) const {
    return admission_.firstRequestMs > 0 &&
           std::chrono::steady_clock::now() - greeted > std::chrono::milliseconds(admission_.firstRequestMs);
}

void GameServer::DropClient(const std::string& why) {
    if (client_ >= 0) close(client_);
    client_ = -1;
    if (admission_.log) admission_.log(why);
}

void GameServer::Serve() {
    const bool accepted = AcceptAdmitted();
    const auto greeted = std::chrono::steady_clock::now();
    bool requested = false;
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        // Releases pushes waiting in EncodeBurst, which must not write before a client has
        // greeted.
        accepted_ = accepted;
    }
    received_.notify_all();
    while (!stop_ && accepted) {
        if (!WaitReadable(client_, requested ? -1 : FirstRequestWait(greeted))) {
            // A false wait may just be a wake-up, so the loop looks again unless the bound for the
            // first request has really passed. After the first request there is no bound.
            if (requested || !FirstRequestLate(greeted)) continue;
            Fail("no request within " + std::to_string(admission_.firstRequestMs) + " ms");
            DropClient(fault_);
            break;
        }
        WireMessage request;
        // Any fault ends the connection, because after a bad packet the start of the next one is
        // unknown. client_ stays open until EndClient or the destructor.
        if (!ReadMessage(request, 2000)) {
            if (fault_ == kOtherGameKeyText && request.replyWanted) RefuseOtherKey(request.serial);
            break;
        }
        requested = true;
        RequestHandler handler;
        {
            std::lock_guard<std::mutex> lock(stateLock_);
            // Copied under the lock but called outside it, so a handler may itself call SetReply
            // or other methods that take stateLock_.
            handler = handler_;
        }
        std::optional<ScriptedReply> handled;
        if (handler) handled = handler(request);
        if (!handled) Record(request);
        // Runs before the answer is sent, so the client gets its chat line ahead of the reply,
        // whether or not the handler took the request.
        if (chatEcho_ && request.MessageId() == kChatRequest) EchoChat(request);
        ScriptedReply answer = handled ? *handled : ReplyFor(request.MessageId());
        if (request.replyWanted && !answer.silent) {
            // Sleeps in 10 ms steps so that a stop cuts the delay short; a delay of 25 ms lasts
            // three steps, about 30 ms.
            for (int waited = 0; waited < answer.delayMs && !stop_; waited += 10) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            WireMessage reply;
            reply.kind = 2;
            // The reply carries the request's own serial, which ties the two together; pushes draw
            // theirs from pushSerial_.
            reply.serial = request.serial;
            reply.header[1] = answer.code;
            reply.data = answer.data;
            if (!Send(reply)) break;
        }
        // Follow-ups go out even when the answer is silent or none was wanted, but not after a
        // failed send.
        for (const auto& [id, data] : answer.followUps) Push(id, data);
    }
    std::function<void()> told;
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        clientGone_ = !stop_;
        // Copied here and called after the lock is released, so the handler can use methods that
        // take stateLock_.
        if (clientGone_) told = goneHandler_;
    }
    received_.notify_all();
    if (told) told();
}

void GameServer::RefuseOtherKey(uint32_t serial) {
    WireMessage reply;
    reply.kind = 2;
    reply.serial = serial;
    reply.header[1] = REPLY_ERROR_TEXT;
    // The text and its terminating zero.
    const std::string_view text = kOtherGameKeyText;
    reply.data.assign(text.begin(), text.end());
    reply.data.push_back(0);
    // Only the cipher is left out; the outer frame with zero flags and the CRC remain, so the
    // packet has its usual shape.
    Send(reply, SendOptions{.cipherFlags = 0});
}

// The serving thread must have ended, since client_ and greeting_ are changed without a lock. The
// script, handlers and both counters carry over to the next client.
void GameServer::EndClient() {
    if (client_ >= 0) close(client_);
    client_ = -1;
    greeting_.clear();
    std::lock_guard<std::mutex> lock(stateLock_);
    accepted_ = false;
    clientGone_ = false;
    requests_.clear();
    taken_.clear();
}

bool GameServer::WaitClientGone(int timeoutMs) {
    std::unique_lock<std::mutex> lock(stateLock_);
    // The condition is tested before waiting, so a client that left earlier gives true at once.
    return received_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return clientGone_; });
}

void GameServer::EchoChat(const WireMessage& request) {
    // The request: the sender's id at 0, the text at 48 (80 bytes); the line:
    // the id at 0, kind 8 at 8, the text at 36, ended with CR LF (the client
    // appends the line as it comes, so the line's end is the server's).
    std::vector<uint8_t> line(kChatLineBytes, 0);
    if (request.data.size() >= 4) std::copy_n(request.data.begin(), 4, line.begin());
    line[8] = 8;
    size_t text = 0;
    if (request.data.size() > kChatTextOffset) {
        const auto begin = request.data.begin() + kChatTextOffset;
        // At most 128 - 36 - 3 = 89 text bytes are taken. Then CR falls at 125, LF at 126, and
        // byte 127 stays zero. A shorter text stops at its first zero: "hi" fills 36 and 37, with
        // CR LF at 38 and 39.
        const auto end = begin + long(std::min(request.data.size() - kChatTextOffset, kChatLineBytes - kChatLineTextOffset - 3));
        text = size_t(std::find(begin, end, uint8_t(0)) - begin);
        std::copy_n(begin, text, line.begin() + kChatLineTextOffset);
    }
    line[kChatLineTextOffset + text] = '\r';
    line[kChatLineTextOffset + text + 1] = '\n';
    Push(kChatLine, line);
}

void GameServer::Record(const WireMessage& request) {
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        // requests_ and taken_ run in parallel by index, so both grow under one lock, as EndClient
        // clears both under one.
        requests_.push_back(request);
        taken_.push_back(false);
    }
    received_.notify_all();
}

bool GameServer::TakeRequest(uint32_t requestId, WireMessage& message, int timeoutMs) {
    std::unique_lock<std::mutex> lock(stateLock_);
    // The wait's condition also does the taking, under the lock, so two callers cannot get the
    // same request. The oldest match goes first; it is marked rather than erased, so Received
    // still lists it. On time-out message is unchanged.
    auto find = [&] {
        for (size_t i = 0; i < requests_.size(); ++i) {
            if (!taken_[i] && requests_[i].MessageId() == requestId) {
                taken_[i] = true;
                message = requests_[i];
                return true;
            }
        }
        return false;
    };
    return received_.wait_for(lock, std::chrono::milliseconds(timeoutMs), find);
}

std::vector<WireMessage> GameServer::Received() {
    std::lock_guard<std::mutex> lock(stateLock_);
    return requests_;
}

bool GameServer::Push(uint32_t notificationId, const std::vector<uint8_t>& data) {
    return PushBurst(notificationId, {data});
}

// Unlike PushBurst this does not wait for a client to be admitted. With 100 data bytes the packet
// is 240 bytes long: 120 are sent, and the client is left waiting for the rest of a length it has
// already read.
bool GameServer::PushHalfAndClose(uint32_t notificationId, const std::vector<uint8_t>& data) {
    std::lock_guard<std::mutex> lock(sendLock_);
    WireMessage message;
    message.serial = ++pushSerial_;
    message.header[1] = notificationId;
    message.data = data;
    const std::vector<uint8_t> packet = Encode(message).front();
    const bool sent = SendBytes(std::vector<uint8_t>(packet.begin(), packet.begin() + packet.size() / 2));
    // Done while sendLock_ is held, so no other locked send can follow the half packet.
    CloseGracefully();
    return sent;
}

bool GameServer::PushBurst(uint32_t notificationId, const std::vector<std::vector<uint8_t>>& records) {
    const std::vector<uint8_t> bytes = EncodeBurst(notificationId, records);
    // Empty bytes mean that no client came in time or that there were no records; both give false.
    return !bytes.empty() && PushEncoded(bytes);
}

std::vector<uint8_t> GameServer::EncodeBurst(uint32_t notificationId,
                                             const std::vector<std::vector<uint8_t>>& records) {
    {
        std::unique_lock<std::mutex> lock(stateLock_);
        // Waits in a scope of its own, so stateLock_ is released before sendLock_ is taken and the
        // two are never held together here.
        if (!received_.wait_for(lock, std::chrono::seconds(5), [&] { return accepted_; })) return {};
    }
    std::lock_guard<std::mutex> lock(sendLock_);
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& data : records) {
        WireMessage message;
        // Guarded by sendLock_. Counting starts from 0x10000, so the first push has serial
        // 0x10001.
        message.serial = ++pushSerial_;
        message.header[1] = notificationId;
        message.data = data;
        for (const auto& packet : Encode(message)) bytes.insert(bytes.end(), packet.begin(), packet.end());
    }
    return bytes;
}

// Sends the bytes as they are, so repeated calls with the same burst repeat its serials and
// fragment counters.
bool GameServer::PushEncoded(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(sendLock_);
    return SendBytes(bytes);
}

} // namespace localgame
