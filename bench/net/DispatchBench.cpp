// A notification from the socket to its handler: the game server (the test
// server, on loopback) sends a 64-byte notification; the client's network
// thread reads, checks, deciphers and reassembles it and posts it to the UI
// thread, whose loop takes it and hands it to the notify sink, which calls
// the handler of its id. The span runs from the server's send to the
// handler's return, wall time: the threads' hand-offs are what it measures.
// Before timing, a notification must reach the handler with its bytes intact.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "net/GameChannel.h"
#include "net/GameNotifySink.h"
#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "localgame/GameServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kNotification = net::NTF_PLAYER_CALLED;

// The handler: it keeps the bytes it was given.
class HandlerSink : public net::CGameNotifySink {
public:
    bool OnPlayerCalled(const Payload& data) override {
        received.assign(data.data(), data.data() + data.size());
        ++calls;
        return true;
    }
    std::vector<uint8_t> received;
    int calls = 0;
};

class Connection {
public:
    Connection() {
        settings_ = std::filesystem::temp_directory_path() / ("dispatch." + std::to_string(getpid()) + ".ini");
        std::ofstream(settings_) << "[NETKEYS]\nSlot0=000102030405060708090a0b0c0d0e0f\nSlot2=f0e1d2c3b4a5968778695a4b3c2d1e0f\n";
        localgame::Key key;
        if (!localgame::GameServer::KeyFromSettings(settings_.string(), 2, key)) return;
        server_ = std::make_unique<localgame::GameServer>(key);
        platform::MSG msg;
        platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_NOREMOVE);  // makes this thread's queue
        if (!channel_.LoadKeyTable(settings_.string())) return;
        channel_.SelectKeySlot(net::CChannelKeyTable::kGameSlot, net::CODEC_FLAG_AES, 0);
        // The server accepts and reads on a thread of its own; notifications
        // are pushed from this one.
        ready_ = server_->StartServing() &&
                 channel_.Connect("127.0.0.1", server_->Port(), 5, nullptr, platform::GetCurrentThreadId(), false,
                                  net::CGameChannel::GetGreetingText(), net::CGameChannel::GetGreetingLength() + 1, 0);
    }
    ~Connection() {
        channel_.Close();
        if (server_) server_->StopServing();
        std::filesystem::remove(settings_);
    }

    bool Ready() const { return ready_; }

    // Sends the notification and runs the UI thread's loop until the sink
    // has handled it; false when it never comes.
    bool SendAndHandle(const std::vector<uint8_t>& data, HandlerSink& sink) {
        if (!server_->Push(kNotification, data)) return false;
        const int before = sink.calls;
        platform::MSG msg;
        while (sink.calls == before) {
            if (!platform::GetMessage(&msg, nullptr, 0, 0)) return false;
            if (msg.message != net::WM_SOCKET_NOTIFY) continue;
            auto* header = reinterpret_cast<net::SocketNotifyHeader*>(msg.wParam);
            auto* body = reinterpret_cast<net::SocketNotifyBody*>(msg.lParam);
            sink.Dispatch(body->MessageId(), body->data, uint32_t(body->length));
            net::FreeNotifyRecords(header, body);
        }
        return true;
    }

private:
    std::filesystem::path settings_;
    std::unique_ptr<localgame::GameServer> server_;
    net::CGameChannel channel_;
    bool ready_ = false;
};

void BM_NotificationToHandler(benchmark::State& state) {
    Connection connection;
    if (!connection.Ready()) {
        state.SkipWithError("no connection to the local game server");
        return;
    }
    std::vector<uint8_t> data(64);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
    HandlerSink sink;
    if (!connection.SendAndHandle(data, sink) || sink.received != data) {
        state.SkipWithError("the notification did not reach its handler intact");
        return;
    }
    for (auto _ : state) {
        const auto sent = Clock::now();
        if (!connection.SendAndHandle(data, sink)) {
            state.SkipWithError("a notification was lost");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - sent).count());
    }
}
BENCHMARK(BM_NotificationToHandler)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
