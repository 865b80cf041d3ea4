// The whole client under the test hall, headless, against the test game
// server: the table record the server pushes reaches the game level of the
// sink, and the table view the frame made is the two-player view.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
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

  size_t RunLogBytes() const { return std::filesystem::file_size(folder_ + "GameRun.log"); }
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

// A hostile server's records, each once the client's fault: a table of 30,000 players (a run-log
// line each, the file opened for each), a chat line of 290,000 inline images, amounts and counts at
// the ends of their range (an overflow the sanitizer build aborts on). The client takes them all,
// keeps its log small and still handles the next record.
TEST_F(ProgramTableTest, AHostileServersRecordsLeaveTheLogSmallAndTheClientInStep) {
  constexpr uint32_t kMax = 0x7FFFFFFF, kMin = 0x80000000;
  ASSERT_TRUE(SpawnClient());
  ASSERT_FALSE(hall_->Take("post 37125 ", 30000).empty());

  constexpr uint32_t kPlayers = 30000;
  PayloadBuilder players(64 + 136 * kPlayers);
  players.Word(8, kPlayers);
  for (uint32_t i = 0; i < kPlayers; ++i) players.Word(64 + 136 * i, 1000 + i);
  for (int record = 0; record < 5; ++record) ASSERT_TRUE(server_->Push(211028, players.Bytes()));

  std::string images;
  for (int i = 0; i < 290000; ++i) images += "<z=kv系统通知>";
  ASSERT_TRUE(server_->Push(211200, PayloadBuilder(36).Word(8, 2).Text(36, images).Bytes()));

  PayloadBuilder result(1404);
  for (size_t word = 24; word < 56; ++word) result.Word(4 * word, kMax);
  result.Word(0x214, uint32_t(-1)).Word(0x218, uint32_t(-1));
  for (int round = 0; round < 2; ++round) ASSERT_TRUE(server_->Push(211080, result.Bytes()));
  ASSERT_TRUE(server_->Push(229619, PayloadBuilder(8).Word(4, kMin).Bytes()));
  PayloadBuilder lowest(256);
  for (size_t at = 0; at < 256; at += 4) lowest.Word(at, kMin);
  ASSERT_TRUE(server_->Push(229624, lowest.Bytes()));
  ASSERT_TRUE(server_->Push(229625, lowest.Bytes()));

  PayloadBuilder table(6304);
  table.Word(0x20, 3);
  ASSERT_TRUE(server_->Push(211160, table.Bytes()));
  EXPECT_TRUE(RunLogHas("the table record holds no game in play", 60000));
  EXPECT_LT(RunLogBytes(), 64u << 10);
}

}  // namespace
