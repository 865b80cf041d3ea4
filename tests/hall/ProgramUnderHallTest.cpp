// The whole client program as the test hall starts it, headless, against the
// test game server: it reaches its main window and announces it to the hall.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <memory>

#include "net/GameNotifySink.h"
#include "net/GameRequestClient.h"
#include "tests/support/ForeignLeaks.h"
#include "tests/support/TestGameServer.h"
#include "tests/support/TestHallProcess.h"

namespace {

using testsupport::TestGameServer;

class ProgramUnderHallTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qomi-hall-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
        // A copy, so that its ini and logs land in the scratch folder beside it.
        std::filesystem::copy_file(QOMI_PROGRAM, folder_ + "qomi");
        std::ofstream(folder_ + "qomi.ini") << "[NETKEYS]\r\nSlot2=0f1e2d3c4b5a69788796a5b4c3d2e1f0\r\n"
                                            << "[HALL]\r\nKey=00112233445566778899aabbccddeeff\r\n";
        testsupport::Key key;
        ASSERT_TRUE(TestGameServer::KeyFromSettings(folder_ + "qomi.ini", 2, key));
        server_ = std::make_unique<TestGameServer>(key);
        server_->AnswerFrameworkDefaults();
        ASSERT_TRUE(server_->StartServing());
        setenv("QOMI_HEADLESS", "1", 1);
        // The hall starts the client: it inherits the suppression.
        testsupport::SuppressForeignLeaks(folder_);
        hall_ = std::make_unique<testsupport::TestHallProcess>(std::vector<std::string>{"--ini", folder_ + "qomi.ini"});
        ASSERT_TRUE(hall_->Started());
    }
    void TearDown() override {
        // The client ends in order on SIGTERM; its hall collects it.
        if (client_ > 0 && kill(client_, SIGTERM) == 0) {
            EXPECT_EQ(hall_->Take("exited ", 20000), "exited 0");
        }
        hall_.reset();
        if (server_) server_->StopServing();
        unsetenv("QOMI_HEADLESS");
        testsupport::EndForeignLeakSuppression();
        std::filesystem::remove_all(folder_);
    }

    // Starts the client with the test server's address; true once it runs.
    bool Spawn() {
        const std::string text = "30|127.0.0.1|5|" + std::to_string(hall_->Token()) + "|0|777|3|1|0|0|Zhang San|" +
                                 std::to_string(server_->Port());
        hall_->Command("spawn " + folder_ + "qomi " + text);
        const std::string spawned = hall_->Take("spawned ", 10000);
        if (spawned.empty()) return false;
        client_ = std::stoi(spawned.substr(8));
        return true;
    }
    // Sends SIGTERM and answers how long the client took to end in order
    // (its status 0 seen by the hall); over a minute when it did not.
    std::chrono::milliseconds EndBySignal() {
        const auto start = std::chrono::steady_clock::now();
        if (kill(client_, SIGTERM) != 0) return std::chrono::minutes(1);
        const std::string exited = hall_->Take("exited ", 20000);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (exited.empty()) return std::chrono::minutes(1);
        client_ = -1;
        EXPECT_EQ(exited, "exited 0");
        return took;
    }

    pid_t client_ = -1;
    std::string folder_;
    std::unique_ptr<TestGameServer> server_;
    std::unique_ptr<testsupport::TestHallProcess> hall_;
};

TEST_F(ProgramUnderHallTest, StartedByTheHallItChecksItsVersionAndAnnouncesItsWindow) {
    ASSERT_TRUE(Spawn());
    testsupport::WireMessage check;
    EXPECT_TRUE(server_->TakeRequest(net::REQ_CHECK_VERSION, check, 30000));
    // The hall took the client (and nothing else) for its peer.
    EXPECT_EQ(hall_->Take("connected ", 30000), "connected " + std::to_string(client_));
    const std::string ready = hall_->Take("post 37125 ", 30000);
    ASSERT_FALSE(ready.empty());
    EXPECT_EQ(ready.substr(ready.rfind(' ')), " 3");  // my table
}

}  // namespace

// The server relays to a hall that has stopped reading: far more than the
// socket buffers, so a client writing to the hall from its window's thread
// would hang there; the signal still ends it in order within a second.
TEST_F(ProgramUnderHallTest, ASignalEndsTheClientWithinASecondWhileItsHallReadsNothing) {
    ASSERT_TRUE(Spawn());
    ASSERT_FALSE(hall_->Take("post 37125 ", 30000).empty());
    hall_->Command("deaf");
    ASSERT_FALSE(hall_->Take("deaf-set", 5000).empty());
    for (uint32_t i = 0; i < 3000; ++i) ASSERT_TRUE(server_->Push(net::NTF_HALL_RELAY, {1, 0, 0, 0}));
    // The last relays reach the client's window thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto took = EndBySignal();
    EXPECT_LT(took, std::chrono::seconds(1));
    std::printf("deaf hall: ended %lld ms after the signal\n", static_cast<long long>(took.count()));
}

// The server takes the version check and never answers: the signal ends the
// wait for the reply (20 s) and the client with it.
TEST_F(ProgramUnderHallTest, ASignalEndsTheClientWithinASecondWhileARequestIsWaitedFor) {
    testsupport::ScriptedReply silent;
    silent.silent = true;
    server_->SetReply(net::REQ_CHECK_VERSION, silent);
    ASSERT_TRUE(Spawn());
    testsupport::WireMessage check;
    ASSERT_TRUE(server_->TakeRequest(net::REQ_CHECK_VERSION, check, 30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto took = EndBySignal();
    EXPECT_LT(took, std::chrono::seconds(1));
    std::printf("unanswered request: ended %lld ms after the signal\n", static_cast<long long>(took.count()));
}
