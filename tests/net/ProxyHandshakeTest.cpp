// The proxy handshakes as byte exchanges, including replies no real proxy
// sends in one piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/ProxySocket.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Progress = net::CProxySocket::Progress;

// Drives CProxySocket purely in memory, with byte vectors in place of a proxy's answers. A test
// picks the proxy type, then the target, then takes FirstRequest, and from there feeds reply bytes
// to OnReceive, which returns the Progress and hands back the next request when a stage is
// complete. FeedBytewise runs that loop and keeps the last request produced, so a test can compare
// it after a stage. Unknown replaces the resolver where a name must not resolve locally.
bool Unknown(const std::string&, uint32_t*) { return false; }

// Feeds a reply one byte at a time, as a slow proxy delivers it.
Progress FeedBytewise(net::CProxySocket& proxy, const Bytes& reply, Bytes& sent) {
    Progress progress = Progress::NeedMore;
    for (uint8_t byte : reply) {
        // A handshake still in progress must ask for at least one byte, or a caller that reads by
        // BytesWanted would stall.
        EXPECT_GE(proxy.BytesWanted(), 1u);
        Bytes next;
        progress = proxy.OnReceive(&byte, 1, next);
        // A byte that completes no stage leaves next empty, and that must not wipe the request
        // already kept in sent.
        if (!next.empty()) sent = next;
        if (progress != Progress::NeedMore) break;
    }
    return progress;
}

TEST(ProxyHandshake, Socks4ByAddressAndSocks4aByName) {
    net::CProxySocket proxy;
    proxy.SetProxy(net::PROXY_SOCKS4, "127.0.0.1", 1080);
    ASSERT_TRUE(proxy.SetTarget("10.1.2.3", 21475));
    // Port 21475 is 0x53E3 and goes out high byte first, then the four address bytes and a zero
    // that ends the empty user id.
    EXPECT_EQ(proxy.FirstRequest(), (Bytes{4, 1, 0x53, 0xE3, 10, 1, 2, 3, 0}));
    Bytes sent;
    EXPECT_EQ(FeedBytewise(proxy, {0, 90, 0, 0, 0, 0, 0, 0}, sent), Progress::Done);

    proxy.resolve = Unknown;
    EXPECT_FALSE(proxy.SetTarget("game.example", 80));  // plain SOCKS4 cannot carry a name
    proxy.SetProxy(net::PROXY_SOCKS4A, "127.0.0.1", 1080);
    ASSERT_TRUE(proxy.SetTarget("game.example", 80));
    Bytes expected = {4, 1, 0, 80, 0, 0, 0, 1, 0};
    for (char c : std::string("game.example")) expected.push_back(uint8_t(c));
    expected.push_back(0);
    EXPECT_EQ(proxy.FirstRequest(), expected);
    EXPECT_EQ(FeedBytewise(proxy, {0, 91, 0, 0, 0, 0, 0, 0}, sent), Progress::Failed);
}

TEST(ProxyHandshake, Socks5MethodReplySplitIntoSingleBytes) {
    net::CProxySocket proxy;
    proxy.SetProxyAuth(net::PROXY_SOCKS5, "127.0.0.1", 1080, "kv", "pw");
    ASSERT_TRUE(proxy.SetTarget("127.0.0.1", 21475));
    EXPECT_EQ(proxy.FirstRequest(), (Bytes{5, 2, 2, 0}));
    Bytes sent;
    EXPECT_EQ(FeedBytewise(proxy, {5, 2}, sent), Progress::NeedMore);
    // The proxy chose method 2, so the credentials come next: version 1, then user and password,
    // both behind a length byte. The connect request is held back until {1, 0} accepts them.
    EXPECT_EQ(sent, (Bytes{1, 2, 'k', 'v', 2, 'p', 'w'}));
    EXPECT_EQ(FeedBytewise(proxy, {1, 0}, sent), Progress::NeedMore);
    EXPECT_EQ(sent, (Bytes{5, 1, 0, 1, 127, 0, 0, 1, 0x53, 0xE3}));
    EXPECT_EQ(FeedBytewise(proxy, {5, 0, 0, 1, 127, 0, 0, 1, 0x10, 0x10}, sent), Progress::Done);
}

TEST(ProxyHandshake, Socks5ReplyWithNameOfTwentyIsCompleteAfter27Bytes) {
    net::CProxySocket proxy;
    proxy.resolve = Unknown;
    proxy.SetProxy(net::PROXY_SOCKS5, "127.0.0.1", 1080);
    ASSERT_TRUE(proxy.SetTarget("game.example", 21475));
    proxy.FirstRequest();
    Bytes sent;
    EXPECT_EQ(FeedBytewise(proxy, {5, 0}, sent), Progress::NeedMore);
    EXPECT_EQ(sent[3], 3);  // the name goes to the proxy
    Bytes reply = {5, 0, 0, 3, 20};
    // Five bytes up to the name length, 20 for the name and 2 for the port make 27. The loop below
    // stops one byte short, so completion must fall exactly on the last one.
    reply.resize(27, 'x');
    for (size_t i = 0; i + 1 < reply.size(); ++i) {
        Bytes next;
        ASSERT_EQ(proxy.OnReceive(&reply[i], 1, next), Progress::NeedMore) << i;
    }
    EXPECT_EQ(proxy.BytesWanted(), 1u);
    Bytes next;
    EXPECT_EQ(proxy.OnReceive(&reply.back(), 1, next), Progress::Done);
}

TEST(ProxyHandshake, Socks5UnexpectedReplies) {
    const struct {
        const char* what;
        bool credentials;
        Bytes methodReply;
        Bytes connectReply;
    } cases[] = {
        {"no acceptable method", false, {5, 0xFF}, {}},
        {"wrong version", false, {4, 0}, {}},
        {"asks for a password we do not have", false, {5, 2}, {}},
        {"connection refused", false, {5, 0}, {5, 5, 0, 1, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        net::CProxySocket proxy;
        if (c.credentials) {
            proxy.SetProxyAuth(net::PROXY_SOCKS5, "127.0.0.1", 1, "u", "p");
        } else {
            proxy.SetProxy(net::PROXY_SOCKS5, "127.0.0.1", 1);
        }
        proxy.SetTarget("127.0.0.1", 2);
        proxy.FirstRequest();
        Bytes sent;
        Progress progress = FeedBytewise(proxy, c.methodReply, sent);
        // Rows without a connect reply must already fail on the method reply.
        if (!c.connectReply.empty()) progress = FeedBytewise(proxy, c.connectReply, sent);
        EXPECT_EQ(progress, Progress::Failed) << c.what;
    }
}

std::string Text(const Bytes& b) { return {b.begin(), b.end()}; }

TEST(ProxyHandshake, HttpConnectWithStandardBasicCredentials) {
    net::CProxySocket proxy;
    proxy.SetProxyAuth(net::PROXY_HTTP, "127.0.0.1", 8080, "user", "secret");
    proxy.SetTarget("127.0.0.1", 21475);
    EXPECT_EQ(Text(proxy.FirstRequest()),
              "CONNECT 127.0.0.1:21475 HTTP/1.1\r\nHost: 127.0.0.1:21475\r\n"
              "Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"
              "Proxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n\r\n");
    std::string reply = "HTTP/1.1 200 Connection established\r\nProxy-agent: x\r\n\r\n";
    Bytes sent;
    EXPECT_EQ(FeedBytewise(proxy, Bytes(reply.begin(), reply.end()), sent), Progress::Done);
    EXPECT_EQ(proxy.BytesWanted(), 0u);
}

TEST(ProxyHandshake, HttpRefusalFailsAtItsLineEnd) {
    // A refusing status, a line that is not HTTP and a status line without a code. None is
    // followed by the blank line that ends a header, so the failure cannot wait for it.
    for (const char* reply : {"HTTP/1.1 407 Proxy Authentication Required\r\n", "SSH-2.0-x\r\n",
                              "HTTP/1.0\r\n"}) {
        net::CProxySocket proxy;
        proxy.SetProxy(net::PROXY_HTTP, "127.0.0.1", 8080);
        proxy.SetTarget("127.0.0.1", 1);
        proxy.FirstRequest();
        std::string text = reply;
        Bytes sent;
        EXPECT_EQ(FeedBytewise(proxy, Bytes(text.begin(), text.end()), sent), Progress::Failed) << reply;
    }
}

TEST(ProxyHandshake, DataBeforeTheRequestFails) {
    net::CProxySocket proxy;
    proxy.SetProxy(net::PROXY_SOCKS5, "127.0.0.1", 1);
    // Neither a target nor a request exists yet, so even a valid SOCKS5 version byte is refused.
    uint8_t byte = 5;
    Bytes sent;
    EXPECT_EQ(proxy.OnReceive(&byte, 1, sent), Progress::Failed);
}

} // namespace
