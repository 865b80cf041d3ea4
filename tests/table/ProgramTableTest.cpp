// The whole client under the test hall, headless, against the test game
// server: the table record the server pushes reaches the game level of the
// sink, and the table view the frame made is the two-player view.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "tests/support/ProgramUnderHallFixture.h"
#include "tests/support/TestGameServer.h"

namespace {

using testsupport::PayloadBuilder;
using testsupport::TestGameServer;

class ProgramTableTest : public testsupport::ProgramUnderHallFixture {
 protected:
  void SetUp() override {
    setenv("QOMI_HEADLESS", "1", 1);
    StartPeers(QOMI_PROGRAM);
  }
  void TearDown() override { EndPeers(); }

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
};

TEST_F(ProgramTableTest, APushedTableRecordReachesTheTwoPlayerView) {
  ASSERT_TRUE(SpawnClient());
  ASSERT_FALSE(hall_->Take("post 37125 ", 30000).empty());  // the main window with its scene root
  PayloadBuilder table(6304);
  table.Word(0x20, 3);
  ASSERT_TRUE(server_->Push(211160, table.Bytes()));
  // The refresh of the seat boards ends in the two-player view's game start, which finds no game
  // in play in this record.
  EXPECT_TRUE(RunLogHas("the table record holds no game in play", 20000));
}

}  // namespace
