// The whole client under the test hall, headless, against the test game
// server: the table record the server pushes reaches the game level of the
// sink, and the table view the frame made is the two-player view.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "tests/support/ForeignLeaks.h"
#include "tests/support/TestGameServer.h"
#include "tests/support/TestHallProcess.h"

namespace {

using testsupport::PayloadBuilder;
using testsupport::TestGameServer;

class ProgramTableTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "qomi-table-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern + "/";
    std::filesystem::copy_file(QOMI_PROGRAM, folder_ + "qomi");
    std::ofstream(folder_ + "qomi.ini") << "[NETKEYS]\r\nSlot2=0f1e2d3c4b5a69788796a5b4c3d2e1f0\r\n"
                                        << "[HALL]\r\nKey=00112233445566778899aabbccddeeff\r\n";
    testsupport::Key key;
    ASSERT_TRUE(TestGameServer::KeyFromSettings(folder_ + "qomi.ini", 2, key));
    server_ = std::make_unique<TestGameServer>(key);
    server_->AnswerFrameworkDefaults();
    ASSERT_TRUE(server_->StartServing());
    setenv("QOMI_HEADLESS", "1", 1);
    testsupport::SuppressForeignLeaks(folder_);
    hall_ = std::make_unique<testsupport::TestHallProcess>(std::vector<std::string>{"--ini", folder_ + "qomi.ini"});
    ASSERT_TRUE(hall_->Started());
  }
  void TearDown() override {
    if (client_ > 0 && kill(client_, SIGTERM) == 0) {
      EXPECT_EQ(hall_->Take("exited ", 20000), "exited 0");
    }
    hall_.reset();
    if (server_) server_->StopServing();
    unsetenv("QOMI_HEADLESS");
    testsupport::EndForeignLeakSuppression();
    std::filesystem::remove_all(folder_);
  }
  // The program's run log holds the line within the time.
  bool RunLogHas(const std::string& text, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
      std::ifstream log(folder_ + "GameRun.log");
      const std::string lines((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
      if (lines.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  pid_t client_ = -1;
  std::string folder_;
  std::unique_ptr<TestGameServer> server_;
  std::unique_ptr<testsupport::TestHallProcess> hall_;
};

TEST_F(ProgramTableTest, APushedTableRecordReachesTheTwoPlayerView) {
  hall_->Command("spawn " + folder_ + "qomi 30|127.0.0.1|5|" + std::to_string(hall_->Token()) +
                 "|0|777|3|1|0|0|Zhang San|" + std::to_string(server_->Port()));
  const std::string spawned = hall_->Take("spawned ", 10000);
  ASSERT_FALSE(spawned.empty());
  client_ = std::stoi(spawned.substr(8));
  ASSERT_FALSE(hall_->Take("post 37125 ", 30000).empty());  // the main window with its scene root
  PayloadBuilder table(6304);
  table.Word(0x20, 3);
  ASSERT_TRUE(server_->Push(211160, table.Bytes()));
  // The view's table operations are the two-player view's (their bodies come later and say so).
  EXPECT_TRUE(RunLogHas("CDuoTableView::ClearTableTiles", 20000));
  EXPECT_TRUE(RunLogHas("CDuoTableView::RefreshSeatBoards", 5000));
}

}  // namespace
