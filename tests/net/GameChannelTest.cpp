// The game channel against the local game server on loopback: greeting,
// requests and replies, notifications, fragments, CRC errors, time-outs,
// stale replies and the two ways a connection ends.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "net/AesCipher.h"
#include "net/GameChannel.h"
#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/Loopback.h"
#include "localgame/GameServer.h"

namespace {

using localgame::WireMessage;
using namespace std::chrono_literals;

// The client channel and a scripted server run in one process, and the tests drive both ends. A
// fixture test starts with a connected pair that share a key. Requests that want a reply run on a
// second thread, since SendRequest blocks while the test thread reads and answers as the server.
// Other messages and connection events are posted to the test thread as heap records, which
// NextNotification copies and frees. The last tests use bare listeners to control what the peer
// does. This constant limits steps that should succeed; short waits are used to show that nothing
// comes.
constexpr int kWaitMs = 5000;

// A copy of one posted event that outlives the event's own records. The payload is in data;
// body.data only tells whether there was one and must not be read through.
struct Notification {
    net::SocketNotifyHeader header;
    net::SocketNotifyBody body;
    std::vector<uint8_t> data;
};

class GameChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side from overwriting each other's
        // settings.
        settings_ = std::filesystem::temp_directory_path() /
                    ("netkeys." + std::to_string(getpid()) + ".ini");
        // The two slots hold different keys, so a channel using the wrong one cannot talk to the
        // server. The temporary stream closes at the end of the statement, so the file is complete
        // before it is read.
        std::ofstream(settings_) << "[NETKEYS]\nSlot0=000102030405060708090a0b0c0d0e0f\n"
                                    "Slot2=f0e1d2c3b4a5968778695a4b3c2d1e0f\n";
        localgame::Key key;
        // The server takes slot 2 of the same file, so kGameSlot below has to lead to that same
        // key.
        ASSERT_TRUE(localgame::GameServer::KeyFromSettings(settings_.string(), 2, key));
        server_ = std::make_unique<localgame::GameServer>(key);
        // Events are posted to this thread by its id, so its queue has to exist before the
        // connection does.
        platform::MSG msg;
        platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_NOREMOVE);  // makes our queue
        ASSERT_TRUE(channel_.LoadKeyTable(settings_.string()));
        channel_.SelectKeySlot(net::CChannelKeyTable::kGameSlot, net::CODEC_FLAG_AES, 0);
        Connect();
    }
    void TearDown() override {
        // Closing comes first so that the connection is over before the queue is emptied. Records
        // left in the queue would leak, and the next test on this thread would take them for its
        // own.
        channel_.Close();
        DrainNotifications();
        std::filesystem::remove(settings_);
    }

    void Connect() {
        // The + 1 sends the greeting's terminating zero too, which is why the server sees 21 bytes
        // for a text of 20 characters.
        ASSERT_TRUE(channel_.Connect("127.0.0.1", server_->Port(), 5, nullptr, platform::GetCurrentThreadId(),
                                     false, net::CGameChannel::GetGreetingText(),
                                     net::CGameChannel::GetGreetingLength() + 1, 0));
        // Accepting after Connect has returned works because the system completes the handshake
        // for a listening socket by itself.
        ASSERT_TRUE(server_->Accept(kWaitMs)) << server_->FaultText();
    }

    // Waits for the next WM_SOCKET_NOTIFY posted to this thread.
    bool NextNotification(Notification& out, int timeoutMs = kWaitMs) {
        // The time is counted in steps of 5 ms, so it is approximate. A timeout of 0 gives exactly
        // one look at the queue.
        for (int waited = 0; waited <= timeoutMs; waited += 5) {
            platform::MSG msg;
            if (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) {
                if (msg.message != net::WM_SOCKET_NOTIFY) continue;
                // The message parameters are pointers to two heap records that now belong to the
                // receiver, who must free them once.
                auto* header = reinterpret_cast<net::SocketNotifyHeader*>(msg.wParam);
                auto* body = reinterpret_cast<net::SocketNotifyBody*>(msg.lParam);
                out.header = *header;
                out.body = *body;
                out.data.assign(body->data, body->data + body->length);
                // The copied pointer would dangle after the release below. The value 1 is a mere
                // marker, so that tests can still tell a payload from none.
                out.body.data = body->data ? reinterpret_cast<uint8_t*>(1) : nullptr;
                net::FreeNotifyRecords(header, body);
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    void DrainNotifications() {
        Notification n;
        while (NextNotification(n, 0)) {
        }
    }

    // Sends a request from another thread; the test thread plays the server.
    std::future<std::pair<bool, net::SocketNotifyBody>> Request(uint32_t id, std::vector<uint8_t> data,
                                                                int timeoutMs, bool* timedOut) {
        // The async policy forces a real thread; a deferred call would not send until get() and
        // the server would wait in vain. The data is captured by copy and lives as long as the
        // call, but timedOut is only a pointer, so the caller's flag must outlive the future.
        return std::async(std::launch::async, [=, this] {
            net::SocketNotifyHeader header;
            header.replyWanted = 1;
            net::SocketNotifyBody body, reply;
            // Word 1 of the message header holds the message id, the value that MessageId() gives
            // back.
            body.messageHeader[1] = id;
            body.length = int32_t(data.size());
            body.data = const_cast<uint8_t*>(data.data());
            // On success the reply owns its data; the tests hand it to Data(), which frees it.
            bool ok = channel_.SendRequest(header, body, &reply, timedOut, timeoutMs, 0, 0, false);
            return std::make_pair(ok, reply);
        });
    }

    static WireMessage Reply(uint32_t serial, uint32_t code, std::vector<uint8_t> data = {}) {
        WireMessage m;
        // Kind 2 marks a reply. The serial has to be that of the request it answers, or no waiting
        // request will take it.
        m.kind = 2;
        m.serial = serial;
        m.header[1] = code;
        m.data = std::move(data);
        return m;
    }

    static WireMessage Notify(uint32_t serial, uint32_t id, std::vector<uint8_t> data = {}) {
        // The kind keeps its default here, so the message goes to the owner's queue and not to a
        // waiting request.
        WireMessage m;
        m.serial = serial;
        m.header[1] = id;
        m.data = std::move(data);
        return m;
    }

    static std::vector<uint8_t> Data(const net::SocketNotifyBody& body) {
        // The bytes are copied before the body is released. Releasing goes through a copy of the
        // struct because the argument is const, so the caller's pointer dangles afterwards: call
        // this once per body.
        std::vector<uint8_t> bytes(body.data, body.data + body.length);
        net::SocketNotifyBody copy = body;
        net::FreeMessageBody(&copy);
        return bytes;
    }

    std::filesystem::path settings_;
    std::unique_ptr<localgame::GameServer> server_;
    net::CGameChannel channel_;
};

TEST_F(GameChannelTest, GreetingThenRequestAndItsReply) {
    EXPECT_EQ(server_->Greeting(), std::string("Hello! Viza Vavudiv.", 21));
    bool timedOut = true;
    auto reply = Request(201000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, kWaitMs, &timedOut);
    WireMessage request;
    ASSERT_TRUE(server_->ReadMessage(request, kWaitMs)) << server_->FaultText();
    EXPECT_EQ(request.MessageId(), 201000u);
    EXPECT_TRUE(request.replyWanted);
    // Serials start at 1 on a new channel and go up by one with each request.
    EXPECT_EQ(request.serial, 1u);
    EXPECT_EQ(request.data.size(), 16u);
    // One fragment of 100 chunk bytes with a CRC: 160 bytes on the stream.
    ASSERT_EQ(server_->LastPackets().size(), 1u);
    const auto& packet = server_->LastPackets()[0];
    EXPECT_EQ(packet.size(), 160u);
    EXPECT_EQ(packet[12], 1);    // CRC flag
    // The chunk begins after 60 bytes, which makes 60 + 100 = 160. Its first word is
    // little-endian, so 0x100 appears as 0 and then 1.
    EXPECT_EQ(packet[60], 0);    // cipher frame flags 0x100
    EXPECT_EQ(packet[61], 1);
    ASSERT_TRUE(server_->Send(Reply(1, 10, {42, 43})));
    auto [ok, body] = reply.get();
    ASSERT_TRUE(ok);
    // Reading the flag is in order here because get() has waited for the thread that writes it.
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(body.MessageId(), 10u);
    EXPECT_EQ(Data(body), (std::vector<uint8_t>{42, 43}));
}

TEST_F(GameChannelTest, LongRequestLeavesAsFragmentsOf4000) {
    std::vector<uint8_t> data(9000);
    // The pattern repeats every 256 bytes and 4000 is no multiple of that, so swapped fragments
    // would show in the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    net::SocketNotifyHeader header;
    net::SocketNotifyBody body;
    body.messageHeader[1] = 222170;
    body.length = int32_t(data.size());
    body.data = data.data();
    // No reply is wanted, so the call returns once the bytes are sent and the test thread can make
    // it itself.
    ASSERT_TRUE(channel_.SendRequest(header, body, nullptr, nullptr, 0, 0, 0, false));
    WireMessage request;
    ASSERT_TRUE(server_->ReadMessage(request, kWaitMs)) << server_->FaultText();
    EXPECT_FALSE(request.replyWanted);
    EXPECT_EQ(request.data, data);
    const auto& packets = server_->LastPackets();
    // 9000 bytes take two full chunks of 4000 and a rest, each packet with 60 bytes in front:
    // 4060, 4060 and a shorter one.
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].size(), 4060u);
    EXPECT_EQ(packets[1].size(), 4060u);
}

TEST_F(GameChannelTest, NotificationsAreReassembledAndPosted) {
    std::vector<uint8_t> big(10000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i % 251);
    ASSERT_TRUE(server_->Send(Notify(1, 211040)));
    localgame::SendOptions compressed;
    compressed.compressionFlags = 0x400;
    compressed.maxChunk = 1000;
    ASSERT_TRUE(server_->Send(Notify(2, 222170, big), compressed));
    localgame::SendOptions plainNoCrc;
    // Each message may be coded in its own way: this one comes without cipher and CRC on a
    // connection whose earlier messages had both.
    plainNoCrc.cipherFlags = 0;
    plainNoCrc.withCrc = false;
    ASSERT_TRUE(server_->Send(Notify(3, 229160, {9}), plainNoCrc));

    Notification n;
    ASSERT_TRUE(NextNotification(n));
    EXPECT_EQ(n.body.MessageId(), 211040u);
    // A message without payload arrives with a null pointer as well as length 0.
    EXPECT_EQ(n.body.length, 0);
    EXPECT_EQ(n.body.data, nullptr);
    // Object id and socket tell the owner which connection an event belongs to.
    EXPECT_EQ(n.header.objectId, channel_.GetObjectId());
    EXPECT_EQ(n.header.serial, 1u);
    EXPECT_EQ(n.header.socket, channel_.GetSocketHandle());
    ASSERT_TRUE(NextNotification(n));
    EXPECT_EQ(n.body.MessageId(), 222170u);
    EXPECT_EQ(n.data, big);
    ASSERT_TRUE(NextNotification(n));
    EXPECT_EQ(n.body.MessageId(), 229160u);
    EXPECT_EQ(n.data, std::vector<uint8_t>{9});
}

TEST_F(GameChannelTest, RefusedPacketsReportErrorsAndTheStreamGoesOn) {
    localgame::SendOptions badCrc;
    badCrc.corruptCrc = true;
    ASSERT_TRUE(server_->Send(Notify(1, 300001), badCrc));
    // The length word does not count itself: 4 + 24 = 28 bytes.
    std::vector<uint8_t> control(28, 0);  // L = 24: a bare control header
    control[0] = 24;
    control[4] = 1;
    ASSERT_TRUE(server_->SendBytes(control));
    ASSERT_TRUE(server_->Send(Reply(5, 10)));  // a reply nobody waits for
    localgame::SendOptions noCrc;
    noCrc.withCrc = false;
    // Encode returns the packets without sending them, so the test can change one first. The CRC
    // is left out, since the changed header would otherwise be refused for its CRC and reported.
    auto tail = server_->Encode(Notify(7, 300002, {1}), noCrc);
    net::WriteWord(&tail[0][32], 2);  // fragment 2 without fragment 1: dropped silently
    ASSERT_TRUE(server_->SendBytes(tail[0]));
    ASSERT_TRUE(server_->Send(Notify(8, 300003, {2})));

    Notification n;
    // The errors come in the order the packets were sent, with serial 0 because they stand for no
    // message.
    for (const char* what : {"crc", "control packet", "unawaited reply"}) {
        ASSERT_TRUE(NextNotification(n)) << what;
        EXPECT_EQ(n.body.MessageId(), net::SOCKET_EVENT_ERROR) << what;
        EXPECT_EQ(n.header.serial, 0u);
    }
    // The next event is already the good message, which shows both that the stray fragment went
    // unreported and that the stream is still in step.
    ASSERT_TRUE(NextNotification(n));
    EXPECT_EQ(n.body.MessageId(), 300003u);
}

TEST_F(GameChannelTest, NewMessageInsideAnotherDropsBoth) {
    localgame::SendOptions small;
    // Chunks of 40 split the 60 data bytes into at least two packets, so that there is a middle to
    // interrupt.
    small.maxChunk = 40;
    auto interrupted = server_->Encode(Notify(1, 300001, std::vector<uint8_t>(60, 1)), small);
    ASSERT_GE(interrupted.size(), 2u);
    auto intruder = server_->Encode(Notify(2, 300002, {2}), {});
    ASSERT_TRUE(server_->SendBytes(interrupted[0]));
    ASSERT_TRUE(server_->SendBytes(intruder[0]));
    ASSERT_TRUE(server_->SendBytes(interrupted[1]));  // no message under way: a tail, dropped
    ASSERT_TRUE(server_->Send(Notify(3, 300003, {3})));
    Notification n;
    // The first event is message 3, so neither the interrupted message nor the intruder is
    // delivered or reported.
    ASSERT_TRUE(NextNotification(n));
    EXPECT_EQ(n.body.MessageId(), 300003u);
}

TEST_F(GameChannelTest, ImpossibleLengthDropsTheConnection) {
    // One length is far too large and the other too small for a header. After either, the start of
    // the next packet cannot be found, so the connection has to end.
    for (uint32_t length : {0x7FFFFFF0u, 0u}) {
        ASSERT_TRUE(server_->SendBytes({uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                                        uint8_t(length >> 24), 1, 2, 3, 4}));
        Notification n;
        ASSERT_TRUE(NextNotification(n));
        EXPECT_EQ(n.body.MessageId(), net::SOCKET_EVENT_ERROR);
        EXPECT_FALSE(NextNotification(n, 200)) << "one report only";
        WireMessage none;
        EXPECT_FALSE(server_->ReadMessage(none, kWaitMs));  // the client ended the stream
        EXPECT_EQ(server_->FaultText(), "no packet");
        channel_.Close();
        // The key given here has no bearing on the next round, which sends bare length words and
        // no coded message.
        server_ = std::make_unique<localgame::GameServer>(localgame::Key{});
        Connect();
    }
}

TEST_F(GameChannelTest, TimedOutRequestThenLateAndStaleReplies) {
    bool timedOut = false;
    auto first = Request(201001, {}, 200, &timedOut);
    WireMessage request;
    ASSERT_TRUE(server_->ReadMessage(request, kWaitMs));
    auto [ok, unused] = first.get();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(timedOut);

    // The late reply of request 1 arrives before request 2 is sent ...
    ASSERT_TRUE(server_->Send(Reply(request.serial, 11, {1})));
    // A pause for the channel to take in the late reply while no request is waiting.
    std::this_thread::sleep_for(50ms);
    auto second = Request(201002, {}, kWaitMs, &timedOut);
    ASSERT_TRUE(server_->ReadMessage(request, kWaitMs));
    // A request that timed out still uses up its serial; this is what lets a late reply to request
    // 1 be told from the answer to request 2.
    EXPECT_EQ(request.serial, 2u);
    // ... and once more while request 2 waits; only its own reply counts.
    ASSERT_TRUE(server_->Send(Reply(1, 11, {1})));
    ASSERT_TRUE(server_->Send(Reply(2, 12, {2})));
    auto [ok2, body] = second.get();
    ASSERT_TRUE(ok2);
    EXPECT_EQ(body.MessageId(), 12u);
    EXPECT_EQ(Data(body), std::vector<uint8_t>{2});
}

TEST_F(GameChannelTest, RepeatedReplyFragmentIsTakenOnce) {
    bool timedOut = false;
    auto pending = Request(201030, {}, kWaitMs, &timedOut);
    WireMessage request;
    ASSERT_TRUE(server_->ReadMessage(request, kWaitMs));
    std::vector<uint8_t> data(100);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
    localgame::SendOptions small;
    small.cipherFlags = 0;
    small.maxChunk = 60;
    auto packets = server_->Encode(Reply(request.serial, 31, data), small);
    // The 100 bytes and the framing around them exceed two chunks of 60, hence three packets.
    ASSERT_EQ(packets.size(), 3u);
    // The middle packet goes out twice. Appending it again would damage the reply, so the receiver
    // has to notice that it already has this fragment.
    for (size_t i : {0, 1, 1, 2}) ASSERT_TRUE(server_->SendBytes(packets[i]));
    auto [ok, body] = pending.get();
    ASSERT_TRUE(ok);
    EXPECT_EQ(body.MessageId(), 31u);
    EXPECT_EQ(Data(body), data);
    Notification n;
    EXPECT_FALSE(NextNotification(n, 200)) << "a repeat is no error";
}

TEST_F(GameChannelTest, CodecParamsWithoutKeyTakeSlotZero) {
    channel_.Close();
    localgame::Key key;
    ASSERT_TRUE(localgame::GameServer::KeyFromSettings(settings_.string(), 0, key));
    server_ = std::make_unique<localgame::GameServer>(key);
    // A null key makes the channel fall back on slot 0 of the table loaded in SetUp. The new
    // server holds that slot's key, so a request it can read proves the choice.
    channel_.SetCodecParams(nullptr, 0, net::CODEC_FLAG_AES, 0);
    Connect();
    bool timedOut = false;
    auto pending = Request(201040, {4, 5}, kWaitMs, &timedOut);
    WireMessage request;
    ASSERT_TRUE(server_->ReadMessage(request, kWaitMs)) << server_->FaultText();
    EXPECT_EQ(request.data, (std::vector<uint8_t>{4, 5}));
    ASSERT_TRUE(server_->Send(Reply(request.serial, 41)));
    auto [ok, body] = pending.get();
    ASSERT_TRUE(ok);
    EXPECT_EQ(body.MessageId(), 41u);
}

TEST_F(GameChannelTest, ConcurrentRequestsEachGetTheirOwnReply) {
    bool timedOutA = false, timedOutB = false;
    // Two flags, because each request writes its own from its own thread.
    auto a = Request(201010, {1}, kWaitMs, &timedOutA);
    auto b = Request(201020, {2}, kWaitMs, &timedOutB);
    for (int i = 0; i < 2; ++i) {
        WireMessage request;
        ASSERT_TRUE(server_->ReadMessage(request, kWaitMs)) << server_->FaultText();
        // The requests may arrive in either order. The answer is the request's id plus one with
        // its data echoed, so 201010 must get 201011 and a mix-up would show.
        ASSERT_TRUE(server_->Send(Reply(request.serial, request.MessageId() + 1, request.data)));
    }
    auto [okA, replyA] = a.get();
    auto [okB, replyB] = b.get();
    ASSERT_TRUE(okA && okB);
    EXPECT_EQ(replyA.MessageId(), 201011u);
    EXPECT_EQ(Data(replyA), std::vector<uint8_t>{1});
    EXPECT_EQ(replyB.MessageId(), 201021u);
    EXPECT_EQ(Data(replyB), std::vector<uint8_t>{2});
}

TEST_F(GameChannelTest, CloseWakesAWaitingRequest) {
    bool timedOut = false;
    // With a time-out of a minute, a prompt return can only come from Close.
    auto pending = Request(201003, {}, 60000, &timedOut);
    WireMessage request;
    // Reading the request first makes sure it has gone out before the channel is closed.
    ASSERT_TRUE(server_->ReadMessage(request, kWaitMs));
    channel_.Close();
    auto [ok, unused] = pending.get();
    EXPECT_FALSE(ok);
    // A request woken by Close reports a time-out. One made on a closed channel, below, fails
    // without that flag.
    EXPECT_TRUE(timedOut);
    // Object id 0 means that there is no connection.
    EXPECT_EQ(channel_.GetObjectId(), 0);
    net::SocketNotifyHeader header;
    net::SocketNotifyBody body;
    EXPECT_FALSE(channel_.SendRequest(header, body, nullptr, &timedOut, 100, 0, 0, false));
    EXPECT_FALSE(timedOut);
}

// The program is ending: the request waiting for its reply returns at once,
// and the connection the start-up was about to make when the quit came (the
// worst moment: after its last look at the quit) is never made.
TEST_F(GameChannelTest, GivingUpWaitingEndsTheWaitAndEveryLaterConnection) {
    bool timedOut = false;
    auto pending = Request(201003, {}, 60000, &timedOut);
    WireMessage request;
    ASSERT_TRUE(server_->ReadMessage(request, kWaitMs));
    channel_.GiveUpWaiting();
    EXPECT_FALSE(pending.get().first);
    EXPECT_TRUE(timedOut);
    // The server still listens on this port, so the refusal comes from the channel: unlike Close,
    // GiveUpWaiting also rules out later connections.
    EXPECT_FALSE(channel_.Connect("127.0.0.1", server_->Port(), 5, nullptr, platform::GetCurrentThreadId(), false,
                                  net::CGameChannel::GetGreetingText(), net::CGameChannel::GetGreetingLength() + 1, 0));
    EXPECT_EQ(channel_.GetObjectId(), 0);
    net::SocketNotifyHeader header;
    header.replyWanted = 1;
    net::SocketNotifyBody body;
    // Without a connection the call fails outright, so timedOut goes back to false although a
    // reply was wanted.
    EXPECT_FALSE(channel_.SendRequest(header, body, nullptr, &timedOut, 1000, 0, 0, false));
    EXPECT_FALSE(timedOut);
}

// A quit while a connection is being made to a host that does not answer
// ends the connect at once, not at its time-out.
TEST_F(GameChannelTest, GivingUpEndsAConnectUnderWay) {
    testsupport::UnansweredPort silent;
    ASSERT_NE(silent.Port(), 0);
    // A second channel is used because the fixture's own is already connected.
    net::CGameChannel late(nullptr, 0, 0, 0);
    auto connecting = std::async(std::launch::async, [&] {
        return late.Connect("127.0.0.1", silent.Port(), 60, nullptr, platform::GetCurrentThreadId(), false,
                            net::CGameChannel::GetGreetingText(), net::CGameChannel::GetGreetingLength() + 1, 0);
    });
    // Giving up earlier would test a refused connection, not one broken off halfway.
    ASSERT_TRUE(silent.AwaitConnectUnderWay(kWaitMs));
    late.GiveUpWaiting();
    // A limited wait comes before get(), which would block for as long as the connect does.
    ASSERT_EQ(connecting.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(connecting.get());
}

TEST_F(GameChannelTest, OrderlyCloseAndResetAreToldApart) {
    // Kept for comparison: a new connection gets a new id, so events of the old one can be
    // recognised.
    int firstId = channel_.GetObjectId();
    server_->CloseGracefully();
    Notification n;
    ASSERT_TRUE(NextNotification(n));
    EXPECT_EQ(n.body.MessageId(), net::SOCKET_EVENT_CLOSED);
    EXPECT_EQ(n.header.objectId, firstId);

    channel_.Close();
    Connect();
    EXPECT_NE(channel_.GetObjectId(), firstId);
    server_->CloseWithReset();
    ASSERT_TRUE(NextNotification(n));
    EXPECT_EQ(n.body.MessageId(), net::SOCKET_EVENT_ERROR);
    EXPECT_EQ(n.header.objectId, channel_.GetObjectId());
}

TEST_F(GameChannelTest, UnhandledMessagesAreBoundedPerConnection) {
    // About 1 KB on the wire inflates to 1 MiB; the owner handles nothing
    // until the server is done.
    localgame::SendOptions compressed;
    compressed.compressionFlags = net::CODEC_FLAG_ZLIB;
    const std::vector<uint8_t> data(1024 * 1024, 0x5A);
    // What one waiting message counts for: both records, a fixed overhead and the inflated data,
    // not the few bytes on the wire.
    const uint32_t share = uint32_t(sizeof(net::SocketNotifyHeader) + sizeof(net::SocketNotifyBody) +
                                    net::CPklSocket::kHeldRecordOverhead + data.size());
    const uint32_t fitting = uint32_t(net::CPklSocket::kMaxHeldBytes / share);
    // The data alone would fit 32 times into 32 MiB; the records and the overhead push the last
    // one out, leaving 31.
    ASSERT_EQ(fitting, 31u);
    Notification n;
    // Messages handled give their bytes back: the next ones have the whole bound.
    for (uint32_t i = 1; i <= fitting; ++i) ASSERT_TRUE(server_->Send(Notify(i, 300100 + i, data), compressed));
    for (uint32_t i = 1; i <= fitting; ++i) {
        ASSERT_TRUE(NextNotification(n));
        ASSERT_EQ(n.body.MessageId(), 300100 + i);
    }
    // Two more than fit. The results are not checked, because the client may end the stream while
    // the server is still sending.
    for (uint32_t i = 1; i <= fitting + 2; ++i) server_->Send(Notify(i, 300200 + i, data), compressed);
    // Returns at the client's end of the stream; the long wait only matters
    // to slow (sanitizer) builds, which must not start handling too early.
    WireMessage none;
    EXPECT_FALSE(server_->ReadMessage(none, 60000));
    // Messages accepted before the bound was reached are still delivered, and the error follows
    // them.
    for (uint32_t i = 1; i <= fitting; ++i) {
        ASSERT_TRUE(NextNotification(n));
        ASSERT_EQ(n.body.MessageId(), 300200 + i);
        EXPECT_EQ(n.data.size(), data.size());
    }
    ASSERT_TRUE(NextNotification(n));
    EXPECT_EQ(n.body.MessageId(), net::SOCKET_EVENT_ERROR);
    EXPECT_FALSE(NextNotification(n, 200)) << "one report only";
}

// Each refused packet is an error event for the owner: a server sending
// nothing but bare control packets to a busy owner ends at the same bound.
TEST_F(GameChannelTest, ErrorEventsCountInTheConnectionsBound) {
    // Error events carry no data, so their records and the overhead are all that counts.
    const size_t share =
        sizeof(net::SocketNotifyHeader) + sizeof(net::SocketNotifyBody) + net::CPklSocket::kHeldRecordOverhead;
    const size_t fitting = net::CPklSocket::kMaxHeldBytes / share;
    std::vector<uint8_t> control(28, 0);  // L = 24: a bare control header
    control[0] = 24;
    control[4] = 1;
    std::vector<uint8_t> flood;
    for (size_t i = 0; i < fitting + 1000; ++i) flood.insert(flood.end(), control.begin(), control.end());
    // Measured after the flood is built, so that its own bytes are not taken for held events.
    const uint64_t before = testsupport::HeapBytesInUse();
    server_->SendBytes(flood);
    WireMessage none;
    EXPECT_FALSE(server_->ReadMessage(none, 60000));  // the client ended the stream
    // What the held events take from the allocator, in any build: the bound counts each event's
    // records and an estimate of the queue's part (39 MB for a bound of 32 MB when measured).
    const uint64_t held = testsupport::HeapBytesInUse() - before;
    // The count rests on an estimate of the queue's cost, so real use may pass the bound, here by
    // up to half.
    EXPECT_LT(held, net::CPklSocket::kMaxHeldBytes * 3 / 2);
    std::printf("held error events: %.1f MB\n", double(held) / (1 << 20));
    size_t errors = 0;
    Notification n;
    // The loop ends once 200 ms pass without an event; by then the stream is closed and no new
    // ones are due.
    while (NextNotification(n, 200)) {
        ASSERT_EQ(n.body.MessageId(), net::SOCKET_EVENT_ERROR);
        ++errors;
    }
    // Every event that fits, then the one that tells the stream has ended.
    EXPECT_EQ(errors, fitting + 1);
}

TEST_F(GameChannelTest, ResetRightBehindDataIsAnError) {
    // Data and reset reach the client together: its read takes the data and
    // then the reset, which must still end as an error, not as a close.
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(server_->Send(Notify(1, 300010, std::vector<uint8_t>(3000, 7))));
        server_->CloseWithReset();
        Notification n;
        ASSERT_TRUE(NextNotification(n));
        // Both outcomes are allowed: the message may be delivered ahead of the reset or be lost
        // with it. The last event has to be an error either way.
        if (n.body.MessageId() == 300010u) {
            ASSERT_TRUE(NextNotification(n));
        }
        EXPECT_EQ(n.body.MessageId(), net::SOCKET_EVENT_ERROR) << "round " << round;
        channel_.Close();
        // Leftover events are removed before the next connection, whose first event would
        // otherwise be mistaken.
        DrainNotifications();
        localgame::Key key;
        ASSERT_TRUE(localgame::GameServer::KeyFromSettings(settings_.string(), 2, key));
        server_ = std::make_unique<localgame::GameServer>(key);
        Connect();
    }
}

TEST_F(GameChannelTest, SendThatCannotCompleteEndsTheStream) {
    int port = 0;
    int listener = localgame::ListenOnLoopback(&port);
    int small = 4096;
    // Set on the listener, so that the accepted socket inherits the small buffer.
    setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);  // a peer that reads nothing
    net::CGameChannel stuck;
    ASSERT_TRUE(stuck.Connect("127.0.0.1", port, 5, nullptr, platform::GetCurrentThreadId(), false, "x", 2, 0));
    int peer = accept(listener, nullptr, nullptr);
    // 8 MiB is meant to exceed what the buffers of both sockets take in, so the send stalls
    // halfway through a message.
    std::vector<uint8_t> data(8 * 1024 * 1024, 0x33);
    net::SocketNotifyHeader header;
    net::SocketNotifyBody body;
    body.length = int32_t(data.size());
    body.data = data.data();
    // Starts as true so that the check below proves the call itself wrote false: a failed send is
    // no missing reply.
    bool timedOut = true;
    EXPECT_FALSE(stuck.SendRequest(header, body, nullptr, &timedOut, 0, 0, 0, false));
    EXPECT_FALSE(timedOut);
    Notification n;
    ASSERT_TRUE(NextNotification(n));
    EXPECT_EQ(n.body.MessageId(), net::SOCKET_EVENT_ERROR);
    EXPECT_EQ(n.header.objectId, stuck.GetObjectId());
    // Even an empty message is refused now. The peer would read its bytes as the rest of the
    // unfinished one.
    body.length = 0;
    EXPECT_FALSE(stuck.SendRequest(header, body, nullptr, &timedOut, 0, 0, 0, false));
    stuck.Close();
    close(peer);
    close(listener);
}

TEST(PklSocketGreetingWait, StartsOnlyOnceThePeerHasSpoken) {
    for (bool peerSpeaks : {true, false}) {
        int port = 0;
        int listener = localgame::ListenOnLoopback(&port);
        auto peer = std::async(std::launch::async, [&] {
            int client = accept(listener, nullptr, nullptr);
            // A greeting is a little-endian length word and the text: 4 + 5 = 9 bytes.
            if (peerSpeaks) send(client, "\x05\0\0\0hello", 9, MSG_NOSIGNAL);
            // The socket is handed back open, so the quiet peer is really silent and not simply
            // gone.
            return client;
        });
        net::CPklSocket socket(nullptr, 0, 0, 0, true, 4000);
        // The last argument limits the wait for the greeting: short for the silent peer, which
        // must run it out, and ample for the other.
        EXPECT_EQ(socket.Connect("127.0.0.1", port, 5, nullptr, 0, true, nullptr, 0, peerSpeaks ? 5000 : 300),
                  peerSpeaks);
        EXPECT_EQ(socket.GetObjectId() != 0, peerSpeaks);
        socket.Close();
        close(peer.get());
        close(listener);
    }
}

TEST(PklSocketGreeting, GoesOutBeforeAnyMessage) {
    // Other threads send all the while the connection is made. The greeting
    // is long enough to fill the socket's buffers and the peer reads late, so
    // a message let out before the greeting is whole would land inside it.
    const std::vector<char> greeting(16 * 1024 * 1024, 'g');
    int port = 0;
    int listener = localgame::ListenOnLoopback(&port);
    for (int round = 0; round < 2; ++round) {
        auto peer = std::async(std::launch::async, [&] {
            int client = accept(listener, nullptr, nullptr);
            std::this_thread::sleep_for(50ms);
            uint8_t length[4] = {};
            std::vector<char> text(greeting.size());
            // MSG_WAITALL gathers the full count across many segments. A message let in early
            // would shift the bytes, and the comparison with the greeting would fail.
            bool whole = recv(client, length, sizeof length, MSG_WAITALL) == 4 &&
                         net::ReadWord(length) == greeting.size() &&
                         recv(client, text.data(), text.size(), MSG_WAITALL) == ssize_t(text.size()) &&
                         text == greeting;
            close(client);
            return whole;
        });
        net::CPklSocket socket(nullptr, 0, 0, 0, false, 4000);
        std::atomic<bool> stop{false};
        auto sendAllTheTime = [&] {
            // From the moment the connection is under way (Connect first
            // closes, and a close waits for callers inside a request).
            while (!stop && socket.GetObjectId() == 0) std::this_thread::yield();
            net::SocketNotifyHeader header;
            net::SocketNotifyBody body;
            while (!stop) socket.SendRequest(header, body, nullptr, nullptr, 0, 0, 0, false);
        };
        std::thread senders[2] = {std::thread(sendAllTheTime), std::thread(sendAllTheTime)};
        bool connected = socket.Connect("127.0.0.1", port, 5, nullptr, 0, false, greeting.data(),
                                        int(greeting.size()), 0);
        // The peer's verdict is awaited before stop is set, so the senders keep pressing until the
        // whole greeting has been read.
        bool whole = peer.get();
        stop = true;
        // Both threads use the socket by reference and have to end before it goes out of scope.
        for (auto& sender : senders) sender.join();
        EXPECT_TRUE(connected);
        EXPECT_TRUE(whole) << "round " << round << ": a message went out inside the greeting";
    }
    close(listener);
}

TEST(GameChannelKeys, DefaultTableAndSlotSelection) {
    net::CGameChannel channel;
    // A settings file that cannot be opened is no failure; the built-in keys are used.
    EXPECT_TRUE(channel.LoadKeyTable("/nonexistent/qomi.ini"));  // all defaults
    const uint8_t* slot2 = channel.KeyTable().Slot(2);
    ASSERT_NE(slot2, nullptr);
    EXPECT_EQ(slot2[0], 0x22);
    EXPECT_EQ(slot2[15], 0x88);
    // A slot number outside the table gives a null pointer, and selecting one is refused.
    EXPECT_EQ(channel.KeyTable().Slot(4), nullptr);
    EXPECT_FALSE(channel.SelectKeySlot(7, net::CODEC_FLAG_AES, 0));
    uint8_t key[16];
    EXPECT_FALSE(net::CChannelKeyTable::ParseKey("xyz", key));
}

} // namespace
