/*
 * Opens a TCP tunnel to a target through a SOCKS4, SOCKS4A, SOCKS5 or HTTP CONNECT proxy.
 * CProxySocket builds the requests and judges the replies without touching the socket; step_,
 * reply_ and replyExpected_ hold where the exchange stands. CSyncProxySocket owns the socket and
 * drives it: proxy settings, SetTarget, FirstRequest, then BytesWanted, recv and OnReceive in turn
 * until Done or Failed. The proxy type must be set before SetTarget, whose answer depends on it.
 * After success Detach hands the descriptor over; otherwise Close or the destructor releases it.
 */
#include "net/ProxySocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "net/Base64Coder.h"
#include "net/PklSocket.h"
#include "platform/AsyncSocket.h"
#include "platform/CancelSignal.h"
#include "platform/MonotonicClock.h"

namespace net {
namespace {

constexpr uint8_t kSocks4Version = 4;
constexpr uint8_t kSocks4Granted = 90;
constexpr uint8_t kSocks5Version = 5;
constexpr uint8_t kCommandConnect = 1;
constexpr uint8_t kMethodNone = 0;
constexpr uint8_t kMethodUserPassword = 2;
constexpr uint8_t kAddressIpv4 = 1;
constexpr uint8_t kAddressName = 3;
constexpr uint8_t kAddressIpv6 = 4;
constexpr size_t kSocks4ReplyBytes = 8;
// Five bytes reach the first address byte, which for a name is its length, so the full reply
// length can be worked out from them.
constexpr size_t kSocks5ReplyHead = 5;
constexpr size_t kHttpReplyLimit = 16384;  // a proxy's answer to CONNECT is a few lines

// Values already in network order go out in their memory order.
void PutPort(std::vector<uint8_t>& out, uint16_t portNetworkOrder) {
    uint8_t bytes[2];
    std::memcpy(bytes, &portNetworkOrder, 2);
    for (uint8_t b : bytes) out.push_back(b);
}

void PutAddress(std::vector<uint8_t>& out, uint32_t addressNetworkOrder) {
    uint8_t bytes[4];
    std::memcpy(bytes, &addressNetworkOrder, 4);
    for (uint8_t b : bytes) out.push_back(b);
}

// Starts a request with room for any name (keeps the appends simple).
std::vector<uint8_t> NewRequest(std::initializer_list<uint8_t> head) {
    std::vector<uint8_t> request;
    request.reserve(600);
    request.insert(request.end(), head);
    return request;
}

} // namespace

void CProxySocket::SetProxyType(int type) {
    proxyType_ = type;
    // Each change of type drops the use of credentials, which is why SetProxyAuth raises the flag
    // only after calling SetProxy.
    withCredentials_ = false;
}

void CProxySocket::SetProxy(int type, const std::string& host, int port) {
    SetProxyType(type);
    proxyHost_ = host;
    proxyPort_ = port;
}

void CProxySocket::SetProxyAuth(int type, const std::string& host, int port,
                                const std::string& user, const std::string& password) {
    SetProxy(type, host, port);
    user_ = user;
    password_ = password;
    withCredentials_ = true;
}

void CProxySocket::ResetHandshake() {
    // Step 0 means no exchange is running: OnReceive then refuses data and BytesWanted gives 0.
    step_ = 0;
    reply_.clear();
    replyExpected_ = 0;
    httpReply_.clear();
}

bool CProxySocket::SetTarget(const std::string& host, int port) {
    ResetHandshake();
    targetHost_ = host;
    targetPort_ = htons(uint16_t(port));
    targetAddress_ = 0;
    // The text is tried as a numeric address first; a resolve function, when set, replaces
    // ResolveAddress entirely.
    bool known = TextToAddress(host, &targetAddress_) ||
                 (resolve ? resolve(host, &targetAddress_) : ResolveAddress(host, port, &targetAddress_));
    // Zero is the mark by which the SOCKS requests choose to send the name, so whatever a failed
    // lookup left behind must be cleared.
    if (!known) targetAddress_ = 0;
    return known || proxyType_ == PROXY_SOCKS4A || proxyType_ == PROXY_SOCKS5 ||
           proxyType_ == PROXY_HTTP;
}

std::vector<uint8_t> CProxySocket::FirstRequest() {
    ResetHandshake();
    std::vector<uint8_t> request;
    switch (proxyType_) {
    case PROXY_SOCKS4:
    case PROXY_SOCKS4A:
        request = Socks4Request();
        Expect(kSocks4ReplyBytes);
        break;
    case PROXY_SOCKS5:
        // The greeting holds the version, the number of methods and the methods themselves. With
        // credentials both methods are offered and the proxy picks one, so it may still skip the
        // password step.
        request = withCredentials_ ? std::vector<uint8_t>{kSocks5Version, 2, kMethodUserPassword, kMethodNone}
                                   : std::vector<uint8_t>{kSocks5Version, 1, kMethodNone};
        Expect(2);
        break;
    case PROXY_HTTP:
        request = HttpRequest();
        // One byte starts the reply; OnHttpByte then raises the expected length as bytes arrive,
        // since the total is not known ahead.
        Expect(1);
        break;
    default:
        break;
    }
    step_ = 1;
    return request;
}

std::vector<uint8_t> CProxySocket::Socks4Request() const {
    std::vector<uint8_t> request = NewRequest({kSocks4Version, kCommandConnect});
    PutPort(request, targetPort_);
    bool byName = targetAddress_ == 0;
    PutAddress(request, byName ? htonl(1) : targetAddress_);  // 0.0.0.1: the proxy resolves
    request.push_back(0);                                    // empty user id
    if (byName) {
        request.insert(request.end(), targetHost_.begin(), targetHost_.end());
        // The name needs its own terminating zero, besides the one that ends the user id.
        request.push_back(0);
    }
    return request;
}

std::vector<uint8_t> CProxySocket::Socks5Request() const {
    std::vector<uint8_t> request = NewRequest({kSocks5Version, kCommandConnect, 0});
    if (targetAddress_ != 0) {
        request.push_back(kAddressIpv4);
        PutAddress(request, targetAddress_);
    } else {
        request.push_back(kAddressName);
        // A name is preceded by its length instead of being terminated: "example.com" goes out as
        // 3, 11 and its eleven characters.
        request.push_back(uint8_t(targetHost_.size()));
        request.insert(request.end(), targetHost_.begin(), targetHost_.end());
    }
    PutPort(request, targetPort_);
    return request;
}

std::vector<uint8_t> CProxySocket::HttpRequest() const {
    // The host text goes out as it was given, even when SetTarget found an address. The port is
    // kept in network order and must be turned back before printing.
    std::string target = targetHost_ + ":" + std::to_string(ntohs(targetPort_));
    std::string text = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    if (withCredentials_) {
        std::string credentials = user_ + ":" + password_;
        std::string encoded = CBase64Coder::Encode(credentials.data(), credentials.size());
        text += "Authorization: Basic " + encoded + "\r\n";
        text += "Proxy-Authorization: Basic " + encoded + "\r\n";
    }
    text += "\r\n";
    return {text.begin(), text.end()};
}

void CProxySocket::Expect(size_t length) {
    reply_.clear();
    replyExpected_ = length;
}

size_t CProxySocket::BytesWanted() const {
    return replyExpected_ > reply_.size() ? replyExpected_ - reply_.size() : 0;
}

// Takes bytes one at a time: an HTTP reply is judged at every byte, a SOCKS reply only once the
// expected length is reached. NeedMore can come with a filled send, which must go out before the
// proxy will answer again.
CProxySocket::Progress CProxySocket::OnReceive(const uint8_t* bytes, size_t count,
                                               std::vector<uint8_t>& send) {
    send.clear();
    if (step_ == 0) return Progress::Failed;  // data before the first request
    for (size_t i = 0; i < count; ++i) {
        // A caller must not pass more than BytesWanted allows; surplus bytes fail the handshake
        // rather than being dropped.
        if (reply_.size() >= replyExpected_) return Progress::Failed;  // more than was asked for
        reply_.push_back(bytes[i]);
        Progress progress = Progress::NeedMore;
        if (proxyType_ == PROXY_HTTP) {
            progress = OnHttpByte(bytes[i]);
        } else if (reply_.size() == replyExpected_) {
            progress = proxyType_ == PROXY_SOCKS5 ? OnSocks5Reply(send) : OnSocks4Reply();
        }
        if (progress != Progress::NeedMore) return progress;
    }
    return Progress::NeedMore;
}

CProxySocket::Progress CProxySocket::OnSocks4Reply() {
    // The other six bytes of the reply are not examined, but they had to be read so that they do
    // not appear as the first data of the tunnel.
    if (reply_[0] != 0 || reply_[1] != kSocks4Granted) return Progress::Failed;
    ResetHandshake();
    return Progress::Done;
}

// step_ names the reply awaited: 1 for the method, 2 for the credentials, 3 for the connect. Step
// 2 is skipped when the proxy picks no authentication.
CProxySocket::Progress CProxySocket::OnSocks5Reply(std::vector<uint8_t>& send) {
    switch (step_) {
    case 1:  // method reply
        if (reply_[0] != kSocks5Version) return Progress::Failed;
        if (reply_[1] == kMethodNone) {
            send = Socks5Request();
            step_ = 3;
            Expect(kSocks5ReplyHead);
            return Progress::NeedMore;
        }
        // Each length travels in a single byte, so longer credentials cannot be expressed. A proxy
        // asking for a password when none was set fails here too.
        if (reply_[1] != kMethodUserPassword || !withCredentials_ || user_.size() > 255 ||
            password_.size() > 255) {
            return Progress::Failed;
        }
        // The leading 1 is the version of the user and password exchange, not the SOCKS version.
        send = {1, uint8_t(user_.size())};
        send.insert(send.end(), user_.begin(), user_.end());
        send.push_back(uint8_t(password_.size()));
        send.insert(send.end(), password_.begin(), password_.end());
        step_ = 2;
        Expect(2);
        return Progress::NeedMore;
    case 2:  // credentials reply
        if (reply_[1] != 0) return Progress::Failed;
        send = Socks5Request();
        step_ = 3;
        Expect(kSocks5ReplyHead);
        return Progress::NeedMore;
    default:  // connect reply: the head first, then the bound address
        if (reply_[0] != kSocks5Version || reply_[1] != 0) return Progress::Failed;
        // This branch runs once, because each length set below is at least 7. Reply bytes already
        // held are kept, and the new length counts them.
        if (replyExpected_ == kSocks5ReplyHead) {
            uint8_t type = reply_[3];
            // Four bytes precede the address and two port bytes follow: 4+4+2 is 10 for IPv4 and
            // 4+16+2 is 22 for IPv6. A name adds its length byte, so one of 9 characters gives
            // 7+9, or 16. Any type other than the two IP ones is measured as a name.
            replyExpected_ = type == kAddressIpv4 ? 10 : type == kAddressIpv6 ? 22 : 7 + size_t(reply_[4]);
            return Progress::NeedMore;
        }
        ResetHandshake();
        return Progress::Done;
    }
}

CProxySocket::Progress CProxySocket::OnHttpByte(uint8_t byte) {
    httpReply_ += char(byte);
    if (httpReply_.size() > kHttpReplyLimit) return Progress::Failed;
    // Staying one ahead keeps BytesWanted at 1, so nothing beyond the closing blank line is taken
    // from the socket.
    replyExpected_ = reply_.size() + 1;  // always one more byte
    static const std::string kPrefix = "HTTP/";
    // Only as much of the prefix as has arrived is compared, so a reply in another protocol fails
    // at its first wrong byte.
    size_t compared = std::min(httpReply_.size(), kPrefix.size());
    if (httpReply_.compare(0, compared, kPrefix, 0, compared) != 0) return Progress::Failed;
    size_t lineEnd = httpReply_.find("\r\n");
    // True only at the byte that completes the first line, so the status is checked once, before
    // any header arrives.
    if (lineEnd != std::string::npos && httpReply_.size() == lineEnd + 2) {
        size_t blank = httpReply_.find(' ');
        // In "HTTP/1.1 200 OK" the blank is at 8 and the digit at 9; any status starting with 2 is
        // accepted.
        if (blank == std::string::npos || blank + 1 >= lineEnd || httpReply_[blank + 1] != '2') {
            return Progress::Failed;
        }
    }
    if (httpReply_.size() >= 4 && httpReply_.compare(httpReply_.size() - 4, 4, "\r\n\r\n") == 0) {
        ResetHandshake();
        return Progress::Done;
    }
    return Progress::NeedMore;
}

// ---- the blocking driver ----

CSyncProxySocket::~CSyncProxySocket() { Close(); }

void CSyncProxySocket::Close() {
    if (socket_ >= 0) ::close(socket_);
    // Clearing the descriptor keeps a second Close, or the destructor, from closing a number that
    // may since have been reused.
    socket_ = -1;
    ResetHandshake();
}

int CSyncProxySocket::Detach() {
    int socket = socket_;
    // Ownership passes to the caller, so the destructor no longer closes the socket. It is still
    // in non-blocking mode.
    socket_ = -1;
    return socket;
}

bool CSyncProxySocket::ConnectWithTimeout(const std::string& host, int port, int proxyType,
                                          const std::string& proxyHost, int proxyPort,
                                          const std::string& user, const std::string& password,
                                          int timeoutSec) {
    // Dropping any earlier connection first lets the same object be used for several attempts.
    Close();
    if (proxyType == PROXY_NONE) {
        SetProxyType(PROXY_NONE);
    } else if (proxyType == PROXY_SOCKS4 || proxyType == PROXY_SOCKS4A) {
        SetProxy(proxyType, proxyHost, proxyPort);
    } else if (proxyType == PROXY_SOCKS5 || proxyType == PROXY_HTTP) {
        if (user.empty()) {
            SetProxy(proxyType, proxyHost, proxyPort);
        } else {
            SetProxyAuth(proxyType, proxyHost, proxyPort, user, password);
        }
    } else {
        return false;
    }
    if (!SetTarget(host, port)) return false;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    bool direct = proxyType == PROXY_NONE;
    // Through a proxy, the TCP connection goes to the proxy's own address and port; the target
    // appears only inside the request.
    address.sin_port = htons(uint16_t(direct ? port : proxyPort));
    if (!ResolveAddress(direct ? host : proxyHost, 0, &address.sin_addr.s_addr)) return false;
    // Non-blocking mode makes connect return at once, usually with EINPROGRESS, so that the
    // waiting is done where the time-out and the cancel signal apply.
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (socket_ < 0) return false;
    int timeoutMs = timeoutSec * 1000;
    bool ok = (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ||
               errno == EINPROGRESS) &&
              RunHandshake(timeoutMs);
    if (!ok) Close();
    return ok;
}

bool CSyncProxySocket::SendWhole(const std::vector<uint8_t>& bytes) {
    // Many reply pieces call for no answer, so an empty request counts as sent.
    if (bytes.empty()) return true;
    // A request that does not go out whole fails the handshake.
    return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

bool CSyncProxySocket::RunHandshake(int timeoutMs) {
    // One deadline covers the connect and all replies. Each wait gets just the remainder: with
    // 5000 ms allowed and 1200 spent, 3800 are left.
    const uint64_t deadline = platform::MonotonicMs() + uint64_t(std::max(timeoutMs, 0));
    auto msLeft = [&] {
        const uint64_t now = platform::MonotonicMs();
        return now >= deadline ? 0 : int(deadline - now);
    };
    if (!platform::AsyncSocket::WaitWritable(socket_, msLeft(), cancel_)) return false;
    int error = 0;
    socklen_t size = sizeof error;
    // A socket turns writable when the connect fails as well as when it succeeds; SO_ERROR tells
    // the two apart.
    if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return false;
    if (ProxyType() == PROXY_NONE) {
        // Without a proxy no handshake ever completes, so nothing signals the
        // tunnel: the wait runs out like any other unanswered handshake.
        if (cancel_) {
            cancel_->Wait(msLeft());
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(msLeft()));
        }
        return false;
    }
    if (!SendWhole(FirstRequest())) return false;
    std::vector<uint8_t> next;
    for (;;) {
        if (!platform::AsyncSocket::WaitReadable(socket_, msLeft(), cancel_)) return false;
        uint8_t buffer[512];
        // Reading no more than the reply lacks leaves later tunnel data in the socket for whoever
        // takes it over.
        size_t want = std::min(BytesWanted(), sizeof buffer);
        if (want == 0) return false;
        ssize_t n = ::recv(socket_, buffer, want, 0);
        // A wakeup without data or an interrupted call returns to the wait, still bound by the
        // same deadline.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // Zero means the proxy closed the connection before the handshake was complete.
        if (n <= 0) return false;
        Progress progress = OnReceive(buffer, size_t(n), next);
        if (progress == Progress::Done) return true;
        if (progress == Progress::Failed || !SendWhole(next)) return false;
    }
}

} // namespace net
