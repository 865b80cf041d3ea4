// The whole client under the local hall, headless, against the test game
// server's safe box: a while after the end of a hand the table checks the
// player's own file and, with the refill on and too little silver carried,
// takes the shortfall from a safe box without a protection password.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "net/GameRequestClient.h"
#include "tests/support/ProgramUnderHallFixture.h"
#include "localgame/SafeBoxModel.h"
#include "localgame/GameServer.h"

namespace {

using localgame::PayloadBuilder;

// A silver room that allows safe-box moves; the hall seats user 777 at chair 1.
constexpr uint32_t kRoomTypeSilver = 0x4, kRoomOptionSafeBox = 0x1000000;
constexpr uint32_t kRoundResult = 211080;
constexpr size_t kRoundResultBytes = 1404;
constexpr uint32_t kTableRecord = 211160;
constexpr size_t kTableRecordBytes = 6304;
// The result's silver of chair 1: what it had before the hand, and what it lost.
constexpr size_t kOwnSilverBase = 4 * (32 + 1), kOwnSilverChange = 4 * (48 + 1);

class ProgramAutoRefillTest : public testsupport::ProgramUnderHallFixture {
 protected:
  void SetUp() override {
    setenv("QOMI_HEADLESS", "1", 1);
    StartPeers(QOMI_PROGRAM);
    if (HasFatalFailure()) return;
    // The hall folder, whose users/ holds the player's own file.
    std::ofstream(folder_ + "wqtz.ini") << "[SYSTEM]\r\nExePath=" << folder_ << "hall/hall\r\n";
    std::filesystem::create_directories(folder_ + "hall/users");
    std::ofstream(folder_ + "hall/users/777.dat") << "[FIXDEPOSIT]\r\nAutoFix=5000\r\nbAutoFix=1\r\n";
    model_.SetAccount(777, {.balance = 50000, .carried = 4800, .chair = 1});
    model_.ServeOn(*server_);
  }
  void TearDown() override { EndPeers(); }

  bool Spawn() {
    const std::string type = std::to_string(kRoomTypeSilver), options = std::to_string(kRoomOptionSafeBox);
    if (!SpawnClient(type + "|" + options)) return false;
    const std::string post = "post 37125 ";
    const std::string ready = hall_->Take(post, 30000);
    if (ready.empty()) return false;
    const std::string window = ready.substr(post.size(), ready.find(' ', post.size()) - post.size());
    hall_->Command("init-game " + window + " 777 3 1 " + type + " " + options);
    return true;
  }
  std::vector<localgame::SafeBoxMove> MovesWithin(int ms) {
    for (int waited = 0; waited < ms && model_.Moves().empty(); waited += 50)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return model_.Moves();
  }

  localgame::SafeBoxModel model_;
};

TEST_F(ProgramAutoRefillTest, AfterAHandTheShortfallIsTakenFromTheSafeBox) {
  ASSERT_TRUE(Spawn());
  localgame::WireMessage enter;
  ASSERT_TRUE(server_->TakeRequest(net::REQ_ENTER_GAME, enter, 30000));
  // Nothing is taken before a hand has ended: not on entering the table, nor
  // (below) at once when the hand ends.
  EXPECT_TRUE(model_.Moves().empty());
  // The first hand in play (its number at 0x20, the game flags at 0x38); it
  // leaves the player 4800, 200 short of the threshold.
  ASSERT_TRUE(server_->Push(kTableRecord, PayloadBuilder(kTableRecordBytes).Word(0x20, 1).Word(0x38, 0x101).Bytes()));
  PayloadBuilder result(kRoundResultBytes);
  result.Word(kOwnSilverBase, 5300).Word(kOwnSilverChange, uint32_t(-500));
  ASSERT_TRUE(server_->Push(kRoundResult, result.Bytes()));
  const auto ended = std::chrono::steady_clock::now();
  const std::vector<localgame::SafeBoxMove> moves = MovesWithin(15000);
  ASSERT_EQ(moves.size(), 1u);
  // The check comes a while after the hand, not at once.
  EXPECT_GE(std::chrono::steady_clock::now() - ended, std::chrono::milliseconds(1500));
  EXPECT_EQ(moves[0].requestId, localgame::SAFE_BOX_TAKE);
  EXPECT_EQ(moves[0].user, 777u);
  EXPECT_EQ(moves[0].amount, 200);
  EXPECT_EQ(moves[0].answer, 0);
  EXPECT_EQ(moves[0].code, 10u);
  EXPECT_EQ(model_.Account(777).carried, 5000);
}

}  // namespace
