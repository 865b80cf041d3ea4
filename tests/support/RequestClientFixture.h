/*
 * Ties a request client, a game server, a recording application and a notification sink together
 * around one thread's message queue. SetUp wires the objects to each other and names the test's
 * thread as receiver but does not connect; a test calls ConnectDirect for that. Notifications then
 * wait in the queue until the test fetches them, either raw through NextNotification or through
 * the sink with DispatchNext. Fetching has to happen on the thread that ran SetUp, since that is
 * the thread the client was given.
 */
#pragma once
// A request client connected to the serving local game server on loopback,
// with a recording application, and the notifications its connection posts to
// the test's thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "net/MahjongNotifySink.h"
#include "net/MahjongRequestClient.h"
#include "net/PklLog.h"
#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "tests/support/RecordingGameApp.h"
#include "localgame/GameServer.h"

namespace testsupport {

// The family client with time-outs a test may shorten.
class TestRequestClient : public net::CMahjongRequestClient {
public:
    int GetRequestTimeout(uint32_t requestId) const override {
        // Requests without an entry keep the base class's time-out, so a test shortens just the
        // ones it expects to run out.
        auto found = shortTimeouts.find(requestId);
        return found != shortTimeouts.end() ? found->second : CMahjongRequestClient::GetRequestTimeout(requestId);
    }
    std::map<uint32_t, int> shortTimeouts;
};

struct PostedNotification {
    uint32_t id = 0;
    std::vector<uint8_t> data;
};

// The next notification posted to this thread within the time (records freed).
inline bool NextPostedNotification(PostedNotification& out, int timeoutMs) {
    // Time is counted in looks, not by a clock: timeoutMs 12 looks at 0, 5 and 10, so three times,
    // and timeoutMs 0 looks once without waiting for a later message.
    for (int waited = 0; waited <= timeoutMs; waited += 5) {
        platform::MSG msg;
        if (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) {
            // Other messages are removed and dropped here, and each uses up one look.
            if (msg.message != net::WM_SOCKET_NOTIFY) continue;
            auto* header = reinterpret_cast<net::SocketNotifyHeader*>(msg.wParam);
            auto* body = reinterpret_cast<net::SocketNotifyBody*>(msg.lParam);
            out.id = body->MessageId();
            // The bytes are copied out before the records are freed, so `out` stays valid after
            // the return.
            out.data.assign(body->data, body->data + body->length);
            net::FreeNotifyRecords(header, body);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class RequestClientFixture : public ::testing::Test {
protected:
    void SetUp() override {
        settings_ = std::filesystem::temp_directory_path() /
                    ("reqclient." + std::to_string(getpid()) + ".ini");
        // Server and client both read their key from this one file, which keeps the two ends
        // matched; the process id in its name keeps test programs running side by side apart.
        std::ofstream(settings_) << "[NETKEYS]\nSlot2=f0e1d2c3b4a5968778695a4b3c2d1e0f\n";
        localgame::Key key;
        // A failed ASSERT leaves SetUp at once; gtest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(localgame::GameServer::KeyFromSettings(settings_.string(), 2, key));
        server_ = std::make_unique<localgame::GameServer>(key);
        server_->AnswerFrameworkDefaults();
        platform::MSG msg;
        platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_NOREMOVE);  // makes our queue
        app_.Seat(1, app_.myUserId, app_.tableNo);
        app_.Seat(0, 502, app_.tableNo);
        app_.requestClient = &client_;
        app_.notifySink = &sink_;
        sink_.SetApp(&app_);
        client_.SetApp(&app_);
        ASSERT_TRUE(client_.LoadKeyTable(settings_.string()));
        client_.InitCodec();
        // Set after the peek above, so the queue exists before the client can post to this thread.
        client_.SetNotifyThread(platform::GetCurrentThreadId());
    }
    void TearDown() override {
        client_.Disconnect();
        // Null when SetUp stopped before making the server. Draining follows the disconnect and
        // the stop, so that it can also free records posted while they ran.
        if (server_) server_->StopServing();
        DrainNotifications();
        std::filesystem::remove(settings_);
    }

    void ConnectDirect() {
        server_->StartServing();
        int proxyFailed = 0;
        // An ASSERT here returns from this helper alone; a test that must not go on unconnected
        // has to check HasFatalFailure.
        ASSERT_EQ(client_.ConnectServer("", "127.0.0.1", server_->Port(), &proxyFailed), 1);
        EXPECT_EQ(proxyFailed, 0);
    }

    bool NextNotification(PostedNotification& out, int timeoutMs = 5000) { return NextPostedNotification(out, timeoutMs); }
    // The main window's road: dispatch through the sink, then record.
    bool DispatchNext(int timeoutMs = 5000) {
        PostedNotification n;
        // When nothing comes in time, neither sink call is made.
        if (!NextNotification(n, timeoutMs)) return false;
        sink_.Dispatch(n.id, n.data.data(), uint32_t(n.data.size()));
        sink_.RecordNotify(n.id, n.data.data(), uint32_t(n.data.size()));
        return true;
    }
    // Today's lines of the socket library's log.
    static std::string LogText() {
        std::time_t now = std::time(nullptr);
        // A log that does not exist reads as an empty string.
        std::ifstream log(net::LogFilePath(*std::localtime(&now)));
        return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    }
    void DrainNotifications() {
        PostedNotification n;
        while (NextNotification(n, 0)) {
        }
    }

    std::filesystem::path settings_;
    std::unique_ptr<localgame::GameServer> server_;
    // Members are destroyed in reverse order, so the sink and the client go before the application
    // they point to.
    RecordingGameApp app_;
    TestRequestClient client_;
    net::CMahjongNotifySink sink_;
};

} // namespace testsupport
