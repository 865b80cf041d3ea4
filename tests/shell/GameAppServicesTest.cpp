// The application's state as the request client and the notification sink
// see it: records as bytes at their documented offsets, and the records they
// hand over turned into the state's words.
#include <gtest/gtest.h>

#include <vector>

#include "platform/LittleEndian.h"
#include "shell/app/DuoApp.h"
#include "shell/app/GameAppServices.h"

namespace {

class GameAppServicesTest : public testing::Test {
 protected:
  // Words at 4-byte steps, then the raw tail.
  static std::vector<uint8_t> Record(std::initializer_list<int32_t> words, const std::string& tail = {}) {
    std::vector<uint8_t> bytes(words.size() * 4);
    size_t i = 0;
    for (int32_t word : words) platform::WriteLe32(bytes.data() + 4 * i++, uint32_t(word));
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  }
  void SetUp() override {
    shell::PlayerRecord& me = app_.Seat(1);
    me.userId = 777;
    me.flags = 0x11;
    me.character = 4;
    me.word41 = 9;
    me.tableNo = 3;
    me.chair = 1;
    shell::SetFieldText(me.name, "ZhangSan");
  }

  shell::CDuoApp app_;
  shell::GameAppServices services_{app_, nullptr, nullptr};
};

TEST_F(GameAppServicesTest, AUserRecordIsItsBytesAtTheDocumentedOffsets) {
  const uint8_t* me = services_.FindUser(777);
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me, services_.GetSeatRecord(1));
  EXPECT_EQ(platform::ReadLe32(me), 777u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(me + 20)), "ZhangSan");  // name from word 5
  EXPECT_EQ(platform::ReadLe32(me + 76), 4u);    // character, word 19
  EXPECT_EQ(platform::ReadLe32(me + 140), 3u);   // table, word 35
  EXPECT_EQ(platform::ReadLe32(me + 144), 1u);   // chair, word 36
  EXPECT_EQ(services_.GetUserWord41(777), 9u);
  EXPECT_EQ(services_.GetUserWord41(778), 0u);
  EXPECT_EQ(services_.FindUser(0), nullptr);
  EXPECT_EQ(services_.GetSeatRecord(8), nullptr);
  EXPECT_EQ(services_.GetSeatRecord(-1), nullptr);
}

TEST_F(GameAppServicesTest, ACompactRecordComesBackAsTheSameUser) {
  uint8_t compact[net::kCompactPlayerBytes];
  services_.CopyUserRecordOut(services_.FindUser(777), compact);
  EXPECT_EQ(platform::ReadLe32(compact), 777u);
  EXPECT_EQ(platform::ReadLe32(compact + 12), 3u);  // table, compact word 3
  EXPECT_EQ(platform::ReadLe32(compact + 16), 1u);  // chair, compact word 4
  services_.FillUserRecord(services_.GetSeatRecord(0), net::Bytes(compact, sizeof compact));
  EXPECT_EQ(app_.Seat(0).userId, 777);
  EXPECT_EQ(app_.Seat(0).character, 4);
  EXPECT_EQ(shell::FieldText(app_.Seat(0).name), "ZhangSan");
}

TEST_F(GameAppServicesTest, AChangedCharacterReportsAChangeOnceAndShortRecordsNone) {
  EXPECT_TRUE(services_.SetUserState(Record({777, 1, 6})));
  EXPECT_EQ(app_.Seat(1).character, 6);
  EXPECT_FALSE(services_.SetUserState(Record({777, 1, 6})));
  EXPECT_FALSE(services_.SetUserState(Record({777, 1})));
  EXPECT_TRUE(services_.SetUserReady(Record({777, 1, 0})));  // the member flag cleared
  EXPECT_EQ(app_.Seat(1).flags & shell::PLAYER_FLAG_MEMBER, 0);
}

TEST_F(GameAppServicesTest, AUserResultTakesItsWordsAndTheLevelNameAfterThem) {
  // word 1 chair, words 6-9 score and silver deltas and bases, word 11 level id.
  services_.OnUserResult(Record({0, 1, 0, 0, 0, 0, 20, 0, 100, 0, 0, 12}, std::string("Master\0", 7)));
  EXPECT_EQ(app_.Seat(1).score, 120);
  EXPECT_EQ(app_.Seat(1).levelId, 12);
  EXPECT_EQ(shell::FieldText(app_.Seat(1).levelName), "Master");
  EXPECT_EQ(app_.Seat(1).won, 1);
  EXPECT_EQ(app_.Seat(1).lost, 0);
}

TEST_F(GameAppServicesTest, WritersReachTheState) {
  services_.SetRoomTypeWord(0x4004);
  EXPECT_TRUE(app_.IsNoQuitRoom());
  services_.SetMatchState(600);
  EXPECT_TRUE(app_.IsMatchEnded());
  services_.SetNoticeText("notice");
  EXPECT_EQ(app_.GetNoticeText(), "notice");
  app_.CmdLine().chair = -1;
  services_.OnEnterReplyTable({});
  EXPECT_EQ(app_.GetMyChair(), 0);
  EXPECT_TRUE(app_.IsGameRunning());
  EXPECT_EQ(services_.GetUserListBlock().size(), net::kUserListHeadBytes + 100 * net::kUserListEntryBytes);
}

}  // namespace
