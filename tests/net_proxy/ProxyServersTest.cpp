/*
 * Checks the proxy handshakes of CSyncProxySocket, and the game channel and request client on top
 * of them, against real proxy programs and scripted fakes. The ProxyServers suite starts the
 * programs once as child processes on free loopback ports, with their files in one temporary
 * directory, and its tests share them. Most tunnels end at EchoTarget, where ExpectTunnel detaches
 * the socket, reads "hello" and gets its "ping" back; the others end at a local GameServer.
 * FakeProxy runs a script on its own thread for what real proxies don't do on demand: split or
 * merged replies, error codes and silence.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "net/AesCipher.h"
#include "net/GameChannel.h"
#include "net/GameRequestClient.h"
#include "net/PklLog.h"
#include "net/ProxySocket.h"
#include "platform/CancelSignal.h"
#include "tests/support/Loopback.h"
#include "tests/support/RecordingGameApp.h"
#include "localgame/GameServer.h"

// POSIX leaves this declaration to the program. Process::Start hands the environment on to each
// child unchanged.
extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kTimeoutSec = 10;
// The same pair goes into the microsocks command line, the tinyproxy configuration and the
// clients' logins, so server and client stay in step when it changes.
const char* const kUser = "kvuser";
const char* const kPassword = "kv-pass";

// Makes a real connection and closes it at once, so the probed server sees a client that comes and
// goes without sending a byte.
bool PortOpen(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool open = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return open;
}

// A program started by the tests and stopped after them.
class Process {
public:
    // args[0] has to be a full path, since posix_spawn does not search PATH. True means that the
    // child was started, not that it is ready: servers need WaitForPort after this, and
    // short-lived tools need Wait.
    bool Start(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        // The pointers lead into the caller's strings, which outlive the call; posix_spawn takes
        // char* but does not write through them.
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        return posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
    }
    // The exit status, -1 when it did not exit normally.
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        // The child is reaped and its number may be given to another process, so it is forgotten
        // here; the destructor's Stop then does nothing.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Stop() {
        // Without this guard a pid of -1 would reach kill, which takes it as every process the
        // user may signal. It also makes a second Stop harmless.
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        // Blocks until the child has really ended, so its port and files are no longer in use when
        // Stop returns.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    ~Process() { Stop(); }

private:
    pid_t pid_ = -1;
};

bool WaitForPort(int port) {
    // 200 tries with 50 ms between them give a server about 10 seconds to start listening.
    for (int i = 0; i < 200; ++i) {
        if (PortOpen(port)) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// The temporary stream is closed at the end of the statement, so the text is in the file before a
// program started next reads it. An existing file is replaced.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

bool RunToEnd(const std::vector<std::string>& args) {
    Process process;
    // Wait must not run after a failed Start, as there would be no child to wait for.
    return process.Start(args) && process.Wait() == 0;
}

// The end of every tunnel: greets at once, then echoes.
class EchoTarget {
public:
    EchoTarget() {
        // The listener is open before the thread starts, so Port() is valid as soon as the
        // constructor returns and early connections queue in the kernel until Serve accepts them.
        listener_ = localgame::ListenOnLoopback(&port_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~EchoTarget() {
        stop_ = true;
        // Shutting the listener down wakes a blocked accept, which then fails and ends Serve. The
        // descriptor is closed after the join, so the thread can't use a number that has been
        // handed out again.
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    int Port() const { return port_; }

private:
    // Serves one connection at a time. The greeting goes out before anything is read, so the
    // target speaks first and a handshake that reads too far would swallow part of it.
    void Serve() {
        while (!stop_) {
            int client = accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            send(client, "hello", 5, MSG_NOSIGNAL);
            char buffer[256];
            pollfd fd = {client, POLLIN, 0};
            // A client that sends nothing holds up the next one, and the destructor's join, for 5
            // seconds at most.
            if (poll(&fd, 1, 5000) == 1) {
                ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n > 0) send(client, buffer, size_t(n), MSG_NOSIGNAL);
            }
            close(client);
        }
    }
    int listener_;
    int port_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Reads exactly n bytes (or fails within 5 seconds).
std::string ReadExact(int fd, size_t n) {
    std::string text;
    while (text.size() < n) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1) break;
        char buffer[64];
        // Asking for no more than is missing leaves later bytes in the socket for the next call.
        // On a time-out, an error or a close the shorter text is returned, and callers notice by
        // comparing it.
        ssize_t got = recv(fd, buffer, std::min(sizeof buffer, n - text.size()), 0);
        if (got <= 0) break;
        text.append(buffer, size_t(got));
    }
    return text;
}

// The tunnel works when the target's greeting arrives untouched and an echo
// comes back.
void ExpectTunnel(net::CSyncProxySocket& proxy) {
    // Detach passes the descriptor to this function, which has to close it. The assertion below
    // leaves this function but not the test that called it.
    int fd = proxy.Detach();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadExact(fd, 5), "hello");
    send(fd, "ping", 4, MSG_NOSIGNAL);
    EXPECT_EQ(ReadExact(fd, 4), "ping");
    close(fd);
}

// The proxies are static because the test framework builds a new fixture object for each test,
// while starting the servers again each time would be slow. An assertion that fails in one start
// step ends that step, and the following steps still run.
class ProxyServers : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id in the name keeps test runs that go on at the same time out of each
        // other's files.
        dir_ = new fs::path(fs::temp_directory_path() / ("proxies." + std::to_string(getpid())));
        fs::create_directories(*dir_);
        fs::permissions(*dir_, fs::perms::all);  // the proxies drop to nobody
        target_ = new EchoTarget;
        StartDante();
        StartMicrosocks();
        StartTinyproxy();
        StartSshTunnel();
    }
    static void TearDownTestSuite() {
        // The ssh client is stopped before its sshd. The target and the directory go after the
        // proxies, which tunnel to the one and keep logs and pid files in the other.
        for (auto* p : {&dante_, &microsocks_, &tinyproxy_, &ssh_, &sshd_}) p->Stop();
        delete target_;
        fs::remove_all(*dir_);
        delete dir_;
    }

    static void StartDante() {
        dantePort_ = testsupport::FreeLoopbackPort();
        fs::path conf = *dir_ / "danted.conf";
        // No login is asked for, which suits SOCKS4 and plain SOCKS5 alike. Both sides are bound
        // to loopback, where the targets listen, and connect is the one command let through.
        Write(conf, "logoutput: " + (*dir_ / "danted.log").string() + "\n"
                    "internal: 127.0.0.1 port = " + std::to_string(dantePort_) + "\n"
                    "external: 127.0.0.1\n"
                    "clientmethod: none\nsocksmethod: none\n"
                    "user.privileged: root\nuser.unprivileged: nobody\n"
                    "client pass {\n from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
                    "socks pass {\n from: 127.0.0.0/8 to: 0.0.0.0/0\n command: connect\n}\n");
        ASSERT_TRUE(dante_.Start({"/usr/sbin/danted", "-f", conf.string(), "-p", (*dir_ / "danted.pid").string()}));
        ASSERT_TRUE(WaitForPort(dantePort_)) << "danted did not start";
    }
    static void StartMicrosocks() {
        microsocksPort_ = testsupport::FreeLoopbackPort();
        // With -u and -P microsocks demands a login, so the tests can also see a wrong password
        // and a missing one refused.
        ASSERT_TRUE(microsocks_.Start({"/usr/bin/microsocks", "-i", "127.0.0.1", "-p",
                                       std::to_string(microsocksPort_), "-u", kUser, "-P", kPassword}));
        ASSERT_TRUE(WaitForPort(microsocksPort_)) << "microsocks did not start";
    }
    static void StartTinyproxy() {
        tinyproxyPort_ = testsupport::FreeLoopbackPort();
        fs::path conf = *dir_ / "tinyproxy.conf";
        // There is no ConnectPort line, and tinyproxy then allows CONNECT to all ports; the
        // target's port is chosen at run time and could not be listed in advance.
        Write(conf, "Port " + std::to_string(tinyproxyPort_) + "\nListen 127.0.0.1\nTimeout 30\n"
                    "MaxClients 16\nAllow 127.0.0.1\nUser nobody\nGroup nogroup\n"
                    "LogFile \"" + (*dir_ / "tinyproxy.log").string() + "\"\n"
                    "PidFile \"" + (*dir_ / "tinyproxy.pid").string() + "\"\n"
                    "BasicAuth " + kUser + " " + kPassword + "\n");
        // -d keeps tinyproxy in the foreground, so the child that Stop signals is the server
        // itself and not a parent that has already exited.
        ASSERT_TRUE(tinyproxy_.Start({"/usr/bin/tinyproxy", "-d", "-c", conf.string()}));
        ASSERT_TRUE(WaitForPort(tinyproxyPort_)) << "tinyproxy did not start";
    }
    static void StartSshTunnel() {
        fs::path hostKey = *dir_ / "host_key", clientKey = *dir_ / "client_key";
        ASSERT_TRUE(RunToEnd({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", hostKey.string()}));
        ASSERT_TRUE(RunToEnd({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", clientKey.string()}));
        // The client's public key is the one authorized key, and it is the only way in, since the
        // configuration below turns password and keyboard logins off.
        fs::copy_file(clientKey.string() + ".pub", *dir_ / "authorized_keys");
        // Some sshd builds refuse to start without this directory. Creating it takes the right to
        // write under /run.
        fs::create_directories("/run/sshd");
        int sshdPort = testsupport::FreeLoopbackPort();
        fs::path conf = *dir_ / "sshd_config";
        // StrictModes is off because the directory is writable by everyone, and sshd would
        // otherwise ignore an authorized_keys file kept there. Root login is allowed because ssh
        // logs in as the user who runs the tests, which may be root.
        Write(conf, "Port " + std::to_string(sshdPort) + "\nListenAddress 127.0.0.1\n"
                    "HostKey " + hostKey.string() + "\n"
                    "AuthorizedKeysFile " + (*dir_ / "authorized_keys").string() + "\n"
                    "PidFile " + (*dir_ / "sshd.pid").string() + "\n"
                    "PermitRootLogin yes\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                    "UsePAM no\nStrictModes no\nAllowTcpForwarding yes\n");
        ASSERT_TRUE(sshd_.Start({"/usr/sbin/sshd", "-D", "-e", "-f", conf.string()}));
        ASSERT_TRUE(WaitForPort(sshdPort)) << "sshd did not start";
        sshSocksPort_ = testsupport::FreeLoopbackPort();
        std::string user = getpwuid(getuid())->pw_name;
        // The host key is new in each run, so it is accepted unseen and not kept in the user's
        // known hosts. BatchMode makes ssh fail rather than wait for input, and
        // ExitOnForwardFailure makes it exit if the SOCKS port can't be opened.
        ASSERT_TRUE(ssh_.Start({"/usr/bin/ssh", "-N", "-D", "127.0.0.1:" + std::to_string(sshSocksPort_),
                                "-p", std::to_string(sshdPort), "-i", clientKey.string(),
                                "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null",
                                "-o", "BatchMode=yes", "-o", "ExitOnForwardFailure=yes", "-o", "LogLevel=ERROR",
                                user + "@127.0.0.1"}));
        // ssh opens the forwarding port after it has logged in, so an open port shows that the
        // keys and the sshd configuration work too.
        ASSERT_TRUE(WaitForPort(sshSocksPort_)) << "ssh -D did not start";
    }

    static inline fs::path* dir_ = nullptr;
    static inline EchoTarget* target_ = nullptr;
    static inline Process dante_, microsocks_, tinyproxy_, sshd_, ssh_;
    static inline int dantePort_ = 0, microsocksPort_ = 0, tinyproxyPort_ = 0, sshSocksPort_ = 0;
};

// A resolver that knows no name: it returns false and leaves the address unwritten.
bool UnknownHere(const std::string&, uint32_t*) { return false; }

TEST_F(ProxyServers, Socks4AndSocks5ThroughDante) {
    for (int type : {net::PROXY_SOCKS4, net::PROXY_SOCKS5}) {
        net::CSyncProxySocket proxy;
        ASSERT_TRUE(proxy.ConnectWithTimeout("127.0.0.1", target_->Port(), type, "127.0.0.1", dantePort_,
                                             "", "", kTimeoutSec)) << type;
        ExpectTunnel(proxy);
    }
}

TEST_F(ProxyServers, Socks5WithUserAndPasswordThroughMicrosocks) {
    net::CSyncProxySocket proxy;
    ASSERT_TRUE(proxy.ConnectWithTimeout("127.0.0.1", target_->Port(), net::PROXY_SOCKS5, "127.0.0.1",
                                         microsocksPort_, kUser, kPassword, kTimeoutSec));
    ExpectTunnel(proxy);
    // The same object connects again after its first tunnel was detached. The proxy and target are
    // unchanged, so the credentials alone make these two calls fail.
    EXPECT_FALSE(proxy.ConnectWithTimeout("127.0.0.1", target_->Port(), net::PROXY_SOCKS5, "127.0.0.1",
                                          microsocksPort_, kUser, "wrong", kTimeoutSec));
    EXPECT_FALSE(proxy.ConnectWithTimeout("127.0.0.1", target_->Port(), net::PROXY_SOCKS5, "127.0.0.1",
                                          microsocksPort_, "", "", kTimeoutSec));
}

TEST_F(ProxyServers, Socks4aHandsTheNameToSshDynamicForwarding) {
    net::CSyncProxySocket proxy;
    proxy.resolve = UnknownHere;  // "localhost" must be resolved by the proxy
    ASSERT_TRUE(proxy.ConnectWithTimeout("localhost", target_->Port(), net::PROXY_SOCKS4A, "127.0.0.1",
                                         sshSocksPort_, "", "", kTimeoutSec));
    ExpectTunnel(proxy);
    // SOCKS4 has room for an IPv4 address but not for a name, so with the same failing resolver
    // this connection can't be made.
    EXPECT_FALSE(proxy.ConnectWithTimeout("localhost", target_->Port(), net::PROXY_SOCKS4, "127.0.0.1",
                                          sshSocksPort_, "", "", kTimeoutSec));
}

TEST_F(ProxyServers, HttpConnectWithBasicAuthThroughTinyproxy) {
    net::CSyncProxySocket proxy;
    ASSERT_TRUE(proxy.ConnectWithTimeout("127.0.0.1", target_->Port(), net::PROXY_HTTP, "127.0.0.1",
                                         tinyproxyPort_, kUser, kPassword, kTimeoutSec));
    ExpectTunnel(proxy);
    EXPECT_FALSE(proxy.ConnectWithTimeout("127.0.0.1", target_->Port(), net::PROXY_HTTP, "127.0.0.1",
                                          tinyproxyPort_, kUser, "wrong", kTimeoutSec));
}

TEST_F(ProxyServers, TypeNoneWaitsOutItsTimeOutAndFails) {
    net::CSyncProxySocket proxy;
    const auto start = std::chrono::steady_clock::now();
    // The target is listening, and still the call without a proxy spends its whole second and
    // returns false, leaving no descriptor to detach.
    EXPECT_FALSE(proxy.ConnectWithTimeout("127.0.0.1", target_->Port(), net::PROXY_NONE, "", 0, "", "", 1));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(proxy.Detach(), -1);
    // Dante's port is live and the time-out is long, so it is the unknown type 9 that makes the
    // call fail.
    EXPECT_FALSE(proxy.ConnectWithTimeout("127.0.0.1", target_->Port(), 9, "127.0.0.1", dantePort_, "", "",
                                          kTimeoutSec));  // no such proxy type
}

TEST_F(ProxyServers, GameChannelOverASocks5Tunnel) {
    localgame::Key key{};
    // The server and the channel must be given the same key, or neither could read the other's
    // messages.
    key[0] = 0x5A;
    localgame::GameServer server(key);
    net::CSyncProxySocket proxy;
    ASSERT_TRUE(proxy.ConnectWithTimeout("127.0.0.1", server.Port(), net::PROXY_SOCKS5, "127.0.0.1",
                                         dantePort_, "", "", kTimeoutSec));
    net::CGameChannel channel;
    channel.SetCodecParams(key.data(), 128, net::CODEC_FLAG_AES, 0);
    // Attach takes over the tunnel's descriptor from Detach. The + 1 sends the greeting's
    // terminating zero as well: 20 characters and the zero make the 21 bytes compared below.
    ASSERT_TRUE(channel.Attach(proxy.Detach(), nullptr, 0, false, net::CGameChannel::GetGreetingText(),
                               net::CGameChannel::GetGreetingLength() + 1, 0, "", 0));
    ASSERT_TRUE(server.Accept(5000));
    EXPECT_EQ(server.Greeting(), std::string("Hello! Viza Vavudiv.", 21));
    // SendRequest blocks until its answer comes, so it runs on another thread while this one plays
    // the server. The future is declared after the channel, so if an assertion leaves the test
    // early, its destructor waits for that thread before the channel goes.
    auto reply = std::async(std::launch::async, [&] {
        net::SocketNotifyHeader header;
        header.replyWanted = 1;
        net::SocketNotifyBody body, answer;
        body.messageHeader[1] = 201000;
        bool ok = channel.SendRequest(header, body, &answer, nullptr, 5000, 0, 0, false);
        net::FreeMessageBody(&answer);
        return ok ? answer.MessageId() : 0u;
    });
    localgame::WireMessage request;
    ASSERT_TRUE(server.ReadMessage(request, 5000)) << server.FaultText();
    localgame::WireMessage answer;
    answer.kind = 2;
    // The answer carries the serial of the request it belongs to; a reply with a serial that isn't
    // awaited would not complete the request.
    answer.serial = request.serial;
    answer.header[1] = 10;
    ASSERT_TRUE(server.Send(answer));
    EXPECT_EQ(reply.get(), 10u);
    channel.Close();
}

// The request client with the hall's [PROXY] settings, through every proxy
// kind, against the serving local game server.
TEST_F(ProxyServers, RequestClientThroughEachProxyKind) {
    struct Kind {
        const char* name;
        int type;
        int port;
        std::string user, password;
        std::string host;
    };
    const Kind kinds[] = {
        {"socks4", net::PROXY_SOCKS4, dantePort_, "", "", "127.0.0.1"},
        {"socks4a", net::PROXY_SOCKS4A, sshSocksPort_, "", "", "localhost"},
        {"socks5", net::PROXY_SOCKS5, dantePort_, "", "", "127.0.0.1"},
        {"socks5 with password", net::PROXY_SOCKS5, microsocksPort_, kUser, kPassword, "127.0.0.1"},
        {"http connect", net::PROXY_HTTP, tinyproxyPort_, kUser, kPassword, "127.0.0.1"},
    };
    fs::path keys = *dir_ / "keys.ini", hall = *dir_ / "DizoViro.ini";
    // Server and client both read this file, the server's key coming from slot 2, so the two sides
    // agree without the key being passed between them.
    Write(keys, "[NETKEYS]\nSlot2=00112233445566778899aabbccddeeff\n");
    localgame::Key key;
    ASSERT_TRUE(localgame::GameServer::KeyFromSettings(keys.string(), 2, key));
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Each kind gets a new server, already serving when the client connects, so nothing left
        // over from one proxy can affect the next.
        localgame::GameServer server(key);
        server.AnswerFrameworkDefaults();
        server.StartServing();
        // The settings file is rewritten for each kind, with the proxy type as its plain number
        // after Sock=.
        Write(hall, "[PROXY]\nNeed=1\nHost=127.0.0.1\nPort=" + std::to_string(kind.port) + "\nSock=" +
                        std::to_string(kind.type) + "\nUser=" + kind.user + "\npwd=" + kind.password + "\n");
        testsupport::RecordingGameApp app;
        net::CGameRequestClient client;
        client.SetApp(&app);
        // The proxy settings, the key table and the codec have to be in place before
        // ConnectServer, which uses them to build the tunnel and talk through it.
        client.LoadProxySettings(hall.string());
        ASSERT_TRUE(client.LoadKeyTable(keys.string()));
        client.InitCodec();
        int proxyFailed = 0;
        ASSERT_EQ(client.ConnectServer("", kind.host, server.Port(), &proxyFailed), 1);
        EXPECT_EQ(proxyFailed, 0);
        std::string text;
        EXPECT_EQ(client.RequestCheckVersion(text, nullptr, nullptr), 1) << text;
        client.Disconnect();
        server.StopServing();
    }
    // A refused proxy login is a proxy failure, and the password stays out of the log.
    localgame::GameServer server(key);
    Write(hall, "[PROXY]\nNeed=1\nHost=127.0.0.1\nPort=" + std::to_string(microsocksPort_) +
                    "\nSock=3\nUser=" + kUser + "\npwd=not-the-password\n");
    // The proxy is running and the target port is open; the password is what is wrong, so the
    // failure has to be reported through proxyFailed.
    net::CGameRequestClient client;
    client.LoadProxySettings(hall.string());
    int proxyFailed = 0;
    EXPECT_EQ(client.ConnectServer("", "127.0.0.1", server.Port(), &proxyFailed), 0);
    EXPECT_EQ(proxyFailed, 1);
    EXPECT_EQ(client.GetProxyHost(), "127.0.0.1");
    std::time_t now = std::time(nullptr);
    std::ifstream log(net::LogFilePath(*std::localtime(&now)));
    std::string lines((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(lines.find("not-the-password"), std::string::npos);
}

// Scripted fakes: one connection, replies written piece by piece.
class FakeProxy {
public:
    explicit FakeProxy(std::function<void(int client)> script) {
        listener_ = localgame::ListenOnLoopback(&port_, 1);
        // The script is copied into the thread, but what it captures by reference is not: those
        // locals must be declared before the fake so that they outlive it.
        thread_ = std::thread([this, script] {
            int client = accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            script(client);
            close(client);
        });
    }
    ~FakeProxy() {
        // Ends an accept that no client ever answered. If a script is running, the join waits for
        // it, and its reads end when the client hangs up or after their time-out.
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    int Port() const { return port_; }

private:
    int listener_;
    int port_;
    std::thread thread_;
};

// The fake's side of the tunnel check in ExpectTunnel.
void EchoPing(int client) {
    // The script must have sent "hello" before this, because ExpectTunnel reads the greeting first
    // and then sends its ping.
    std::string ping = ReadExact(client, 4);
    send(client, ping.data(), ping.size(), MSG_NOSIGNAL);
}

void Drip(int fd, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) {
        // The pause makes it likely that each byte arrives by itself, so the client has to put the
        // reply together from several short reads.
        send(fd, &b, 1, MSG_NOSIGNAL);
        std::this_thread::sleep_for(5ms);
    }
}

TEST(FakeProxies, Socks5RepliesInSingleBytesThenTunnelData) {
    FakeProxy fake([](int client) {
        // Version 5, one method offered, and that method is 0, no login. The explicit length 3 is
        // needed because the string contains a zero byte.
        EXPECT_EQ(ReadExact(client, 3), std::string("\x05\x01\x00", 3));
        Drip(client, {5, 0});
        // 4 bytes of request head, 4 of IPv4 address and 2 of port.
        EXPECT_EQ(ReadExact(client, 10).size(), 10u);
        // Address type 3 is a name, here 20 bytes long, so the reply takes 5 + 20 + 2 = 27 bytes.
        // A client that assumed the 10 bytes of an IPv4 reply would hand the rest over as tunnel
        // data.
        std::vector<uint8_t> reply = {5, 0, 0, 3, 20};
        reply.resize(27, 'n');
        reply.insert(reply.end(), {'h', 'e', 'l', 'l', 'o'});  // the tunnel's first bytes, same write
        send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
        EchoPing(client);
    });
    net::CSyncProxySocket proxy;
    ASSERT_TRUE(proxy.ConnectWithTimeout("127.0.0.1", 9, net::PROXY_SOCKS5, "127.0.0.1", fake.Port(), "", "",
                                         kTimeoutSec));
    ExpectTunnel(proxy);
}

TEST(FakeProxies, HttpReplyAndTunnelDataInOneWrite) {
    FakeProxy fake([](int client) {
        std::string request;
        // Reading single bytes up to the blank line takes the request and nothing after it; an
        // empty piece means a time-out or a hang-up and ends the loop.
        while (request.find("\r\n\r\n") == std::string::npos) {
            std::string piece = ReadExact(client, 1);
            if (piece.empty()) break;
            request += piece;
        }
        EXPECT_EQ(request.rfind("CONNECT 127.0.0.1:9 HTTP/1.1\r\n", 0), 0u);
        // The tunnel's first bytes directly follow the blank line, so the client must stop reading
        // exactly there or "hello" is lost.
        std::string reply = "HTTP/1.0 200 OK\r\n\r\nhello";
        send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
        EchoPing(client);
    });
    net::CSyncProxySocket proxy;
    ASSERT_TRUE(proxy.ConnectWithTimeout("127.0.0.1", 9, net::PROXY_HTTP, "127.0.0.1", fake.Port(), "", "",
                                         kTimeoutSec));
    ExpectTunnel(proxy);
}

TEST(FakeProxies, UnexpectedCodesFailAtOnce) {
    // 0xFF is the SOCKS5 answer that no offered method is acceptable, and 91 is the SOCKS4 code
    // for a rejected request.
    const std::vector<uint8_t> replies[] = {{5, 0xFF}, {0, 91, 0, 0, 0, 0, 0, 0}};
    const int types[] = {net::PROXY_SOCKS5, net::PROXY_SOCKS4};
    for (int i = 0; i < 2; ++i) {
        // The script uses i and replies by reference. The fake's destructor joins the thread at
        // the end of each round, before i changes.
        FakeProxy fake([&](int client) {
            ReadExact(client, 3);
            send(client, replies[i].data(), replies[i].size(), MSG_NOSIGNAL);
            ReadExact(client, 1);  // until the client hangs up
        });
        net::CSyncProxySocket proxy;
        EXPECT_FALSE(proxy.ConnectWithTimeout("127.0.0.1", 9, types[i], "127.0.0.1", fake.Port(), "", "",
                                              kTimeoutSec));
    }
}

// A quit ends each wait of a tunnel being built at once, not at its time-out:
// the connect to a proxy that does not answer, the handshake with one that
// stays silent, and the wait of a connection with no proxy at all.
TEST(FakeProxies, ACancelEndsEveryWaitOfTheHandshake) {
    testsupport::UnansweredPort unanswered;
    ASSERT_NE(unanswered.Port(), 0);
    // Declared before the fake whose thread sets it. It can be set once and its future taken once,
    // which fits a fake that serves a single connection and a case that is run once.
    std::promise<void> greeted;
    FakeProxy silent([&](int client) {
        ReadExact(client, 3);
        greeted.set_value();
        ReadExact(client, 64);  // until the client hangs up
    });
    struct Case {
        const char* what;
        int type;
        int proxyPort;
        std::function<bool()> awaitWaiting;
    } cases[] = {
        {"connect", net::PROXY_SOCKS5, unanswered.Port(), [&] { return unanswered.AwaitConnectUnderWay(5000); }},
        {"handshake", net::PROXY_SOCKS5, silent.Port(),
         [&] { return greeted.get_future().wait_for(std::chrono::seconds(5)) == std::future_status::ready; }},
        // Nothing shows this wait from outside; a quit before it ends the connection as fast.
        {"no proxy", net::PROXY_NONE, 0, [] {
             std::this_thread::sleep_for(std::chrono::milliseconds(200));
             return true;
         }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new signal for each case, so that a quit raised earlier can't end the next wait before
        // it begins. The signal and the proxy are declared before the future, whose destructor
        // waits for the thread that uses them.
        platform::CancelSignal quit;
        net::CSyncProxySocket proxy;
        proxy.CancelWith(&quit);
        auto building = std::async(std::launch::async, [&] {
            // Without a proxy the connection goes straight to the fake's port, where the listener
            // is still open. For the other types 9 is just a number for the request, as no tunnel
            // gets that far.
            const int target = c.type == net::PROXY_NONE ? silent.Port() : 9;
            // The time-out is 60 seconds and the wait below allows 5, so the test passes only if
            // the quit ended the call.
            return proxy.ConnectWithTimeout("127.0.0.1", target, c.type, "127.0.0.1", c.proxyPort, "", "", 60);
        });
        EXPECT_TRUE(c.awaitWaiting());
        quit.Raise();
        ASSERT_EQ(building.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_FALSE(building.get());
    }
}

} // namespace
