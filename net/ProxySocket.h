#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class CancelSignal;
}

namespace net {

constexpr int PROXY_NONE = 0;
constexpr int PROXY_SOCKS4 = 1;
constexpr int PROXY_SOCKS4A = 2;  // the proxy may resolve the host name
constexpr int PROXY_SOCKS5 = 3;
constexpr int PROXY_HTTP = 4;     // HTTP CONNECT

// The proxy handshakes as a state machine over bytes: the first request once
// the connection to the proxy stands, then the replies as they arrive, each
// step possibly answering with the next request. It asks for exactly the bytes
// its reply still lacks (one at a time from an HTTP proxy), so whatever
// follows the handshake stays unread for the game protocol. Only CONNECT is
// supported.
class CProxySocket {
public:
    enum class Progress { NeedMore, Done, Failed };

    virtual ~CProxySocket() = default;

    void SetProxyType(int type);
    void SetProxy(int type, const std::string& host, int port);
    void SetProxyAuth(int type, const std::string& host, int port, const std::string& user,
                      const std::string& password);

    // Notes the target. A dotted address or a name found by the local lookup
    // goes as an address; otherwise SOCKS4A, SOCKS5 and HTTP hand the name to
    // the proxy, and SOCKS4 fails.
    bool SetTarget(const std::string& host, int port);
    // The request that starts the handshake (empty when it cannot be built).
    std::vector<uint8_t> FirstRequest();
    // How many bytes the next reply piece may have.
    size_t BytesWanted() const;
    // Consumes reply bytes; `send` gets the next request when there is one.
    Progress OnReceive(const uint8_t* bytes, size_t count, std::vector<uint8_t>& send);

    // The local name lookup (replaceable in tests to make a name unknown here).
    std::function<bool(const std::string& host, uint32_t* addressNetworkOrder)> resolve;

    int ProxyType() const { return proxyType_; }
    const std::string& ProxyHost() const { return proxyHost_; }
    int ProxyPort() const { return proxyPort_; }

protected:
    void ResetHandshake();

private:
    std::vector<uint8_t> Socks4Request() const;
    std::vector<uint8_t> Socks5Request() const;
    std::vector<uint8_t> HttpRequest() const;
    Progress OnSocks4Reply();
    Progress OnSocks5Reply(std::vector<uint8_t>& send);
    Progress OnHttpByte(uint8_t byte);
    void Expect(size_t length);

    int proxyType_ = PROXY_NONE;
    std::string proxyHost_;
    int proxyPort_ = 0;
    std::string user_;
    std::string password_;
    bool withCredentials_ = false;

    std::string targetHost_;
    uint32_t targetAddress_ = 0;  // network order; 0 when the proxy resolves the name
    uint16_t targetPort_ = 0;

    int step_ = 0;
    std::vector<uint8_t> reply_;
    size_t replyExpected_ = 0;
    std::string httpReply_;
};

// A blocking CONNECT through a proxy with a time-out, for the caller that
// hands the tunnel to the socket core (CPklSocket::Attach).
class CSyncProxySocket : public CProxySocket {
public:
    ~CSyncProxySocket() override;

    // Connects to the proxy and runs the handshake; true once the tunnel
    // stands. Type 0 connects straight to the host, but as no handshake ever
    // completes there it answers false once the time-out has run out. The whole exchange must finish
    // within timeoutSec. An empty user means no credentials.
    virtual bool ConnectWithTimeout(const std::string& host, int port, int proxyType,
                                    const std::string& proxyHost, int proxyPort,
                                    const std::string& user, const std::string& password,
                                    int timeoutSec);
    // Hands the connected socket over (-1 when there is none).
    int Detach();
    void Close();
    // A signal that, once raised, ends the connect and the handshake at once.
    void CancelWith(const platform::CancelSignal* cancel) { cancel_ = cancel; }

private:
    bool RunHandshake(int timeoutMs);
    bool SendWhole(const std::vector<uint8_t>& bytes);

    int socket_ = -1;
    const platform::CancelSignal* cancel_ = nullptr;
};

} // namespace net
