// The whole client program as the test hall starts it, headless, against the
// test game server: it reaches its main window and announces it to the hall.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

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

    pid_t client_ = -1;
    std::string folder_;
    std::unique_ptr<TestGameServer> server_;
    std::unique_ptr<testsupport::TestHallProcess> hall_;
};

TEST_F(ProgramUnderHallTest, StartedByTheHallItChecksItsVersionAndAnnouncesItsWindow) {
    const std::string text = "30|127.0.0.1|5|" + std::to_string(hall_->Token()) + "|0|777|3|1|0|0|Zhang San|" +
                             std::to_string(server_->Port());
    hall_->Command("spawn " + folder_ + "qomi " + text);
    const std::string spawned = hall_->Take("spawned ", 10000);
    ASSERT_FALSE(spawned.empty());
    client_ = std::stoi(spawned.substr(8));
    testsupport::WireMessage check;
    EXPECT_TRUE(server_->TakeRequest(net::REQ_CHECK_VERSION, check, 30000));
    // The hall took the client (and nothing else) for its peer.
    EXPECT_EQ(hall_->Take("connected ", 30000), "connected " + std::to_string(client_));
    const std::string ready = hall_->Take("post 37125 ", 30000);
    ASSERT_FALSE(ready.empty());
    EXPECT_EQ(ready.substr(ready.rfind(' ')), " 3");  // my table
}

}  // namespace
