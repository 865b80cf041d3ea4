/*
 * Feeds AppState hand-built match messages and checks the seats, match records and room state it
 * derives from them. Table blocks are encoded from structs with Match and Append; other messages
 * are bytes or words set at fixed positions. The seat and the match record of one chair are
 * separate stores, and the match mode decides which of them a silver message changes. Messages
 * that are too short, or meant for another user or game, are covered as well.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/LittleEndian.h"
#include "shell/app/AppState.h"

namespace {

using shell::AppState;

std::vector<uint8_t> Append(std::vector<uint8_t> bytes, const std::vector<uint8_t>& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

shell::MatchRecord Match(int32_t userId, const char* name, int32_t silver) {
  shell::MatchRecord m{};
  m.userId = userId;
  // The record starts zeroed and the last byte is never written, so a long name is cut but still
  // terminated.
  std::strncpy(m.name, name, sizeof m.name - 1);
  m.silver = silver;
  // Comes back as the seat's played count.
  m.results[3] = 12;
  m.hasValue = 1;
  m.value = 44;
  return m;
}

TEST(MatchState, TableInfoSeatsTheMatchRecordsAndFindsMyChair) {
  AppState state;
  state.SetMatchMode(true);
  // My chair is found by this id: the second record carries user 8, so the chair is 1.
  state.CmdLine().userId = 8;
  shell::MatchTableBlock block{};
  block.roomId = 3;
  block.tableNo = 6;
  block.recordCount = 2;
  const auto bytes = Append(Append(rules::EncodeRecord(block), rules::EncodeRecord(Match(7, "a", 100))),
                            rules::EncodeRecord(Match(8, "me", 200)));
  ASSERT_TRUE(state.OnMatchTableInfo(bytes));
  EXPECT_EQ(state.GetRoomId(), 3);
  EXPECT_EQ(state.GetTableNo(), 6);
  EXPECT_EQ(state.GetTablePlayerCount(), 2);
  EXPECT_EQ(state.GetMyChair(), 1);
  EXPECT_EQ(state.Seat(1).silver, 200);
  EXPECT_EQ(state.Seat(1).played, 12);
  EXPECT_EQ(state.Seat(1).tableNo, 6);
  EXPECT_EQ(state.GetMatchRecordValue(0), 44);
  // Only two records came, so record 5 has no value and answers -1.
  EXPECT_EQ(state.GetMatchRecordValue(5), -1);
}

TEST(MatchState, ACountBeyondTheRecordsTakesOnlyWholeOnes) {
  AppState state;
  shell::MatchTableBlock block{};
  block.recordCount = 50;
  auto bytes = Append(rules::EncodeRecord(block), rules::EncodeRecord(Match(7, "a", 100)));
  // The tail is shorter than one record, so it must not be seated as a second player.
  bytes.resize(bytes.size() + 100);
  // False does not mean that nothing changed: the one whole record is seated all the same.
  EXPECT_FALSE(state.OnMatchTableInfo(bytes));
  EXPECT_EQ(state.GetTablePlayerCount(), 1);
  EXPECT_FALSE(state.IsSeatTaken(1));
}

TEST(MatchState, EnteredReplyFillsMyRecordAndTheMatchState) {
  AppState state;
  // 65 words of the user's record, then 17 of the match: 82 words, or 328 bytes.
  std::vector<uint8_t> bytes((65 + 17) * 4, 0);
  platform::WriteLe32(bytes.data(), 8);                  // user id
  platform::WriteLe32(bytes.data() + 48 * 4, 900);       // silver
  platform::WriteLe32(bytes.data() + (65 + 2) * 4, 550);  // match state
  platform::WriteLe32(bytes.data() + 74 * 4, 31);
  ASSERT_TRUE(state.OnMatchEntered(bytes));
  EXPECT_EQ(state.GetMyChair(), 0);
  EXPECT_EQ(state.Seat(0).userId, 8);
  EXPECT_EQ(state.Seat(0).silver, 900);
  EXPECT_EQ(state.Match(0).word66, 31);
  EXPECT_TRUE(state.IsMatchStarted());
  EXPECT_FALSE(state.IsMatchEnded());
  // 80 bytes are 20 words, well short of the 82 the reply needs.
  EXPECT_FALSE(state.OnMatchEntered(std::span(bytes).first(80)));
}

TEST(MatchState, SilverGoesToTheMatchRecordInMatchModeAndToTheSeatOtherwise) {
  AppState state;
  state.Seat(1).userId = 5;
  // Word 1 is the chair and word 4 the new amount.
  const int32_t silver[5] = {0, 1, 1, 0, 777};
  state.OnUserSilver(silver);
  EXPECT_EQ(state.Seat(1).silver, 777);
  state.SetMatchMode(true);
  const int32_t more[5] = {0, 1, 1, 0, 888};
  state.OnUserSilver(more);
  // The seat keeps its 777, since in match mode the amount went to the match record.
  EXPECT_EQ(state.Seat(1).silver, 777);
  EXPECT_EQ(state.Match(1).silver, 888);
  const int32_t ignored[5] = {0, 1, 0, 0, 999};  // word 2 must be set
  state.OnUserSilver(ignored);
  EXPECT_EQ(state.Match(1).silver, 888);
}

TEST(MatchState, DepositChangeNeedsTheSeatsUserAndMyGame) {
  AppState state;
  state.CmdLine().gameId = 30;
  state.Seat(1).userId = 5;
  // Word 0 is the user id, word 2 chooses score (1) or silver (0), word 3 is the game id and word
  // 6 the amount.
  std::vector<int32_t> change(39, 0);
  change[0] = 5;
  change[1] = 2;
  change[2] = 1;  // score
  change[3] = 30;
  change[6] = 1234;
  change[28] = 1;
  state.OnUserDepositChange(change);
  EXPECT_EQ(state.Seat(1).score, 1234);
  // Game 31 is not my game 30. The amount is changed to 1 as well, so a message wrongly taken
  // would show in the score.
  change[3] = 31;
  change[6] = 1;
  state.OnUserDepositChange(change);
  EXPECT_EQ(state.Seat(1).score, 1234);
  change[3] = 30;
  change[0] = 6;
  state.OnUserDepositChange(change);
  EXPECT_EQ(state.Seat(1).score, 1234);
  change[0] = 5;
  change[2] = 0;
  // The Ex message has to work with word 38 set and word 28 cleared. Word 6 is still 1 from above,
  // hence the silver of 1.
  change[38] = 1;
  change[28] = 0;
  state.OnUserDepositChangeEx(change);
  EXPECT_EQ(state.Seat(1).silver, 1);
}

TEST(MatchState, SeatNamesAreCutToTheirFieldAndOnlyForTakenSeats) {
  AppState state;
  state.Seat(0).userId = 1;
  // Eight names of 52 bytes with no zero among them, so the terminator must come from the cut: 31
  // characters are kept.
  std::vector<uint8_t> names(8 * 52, 'x');
  state.SetSeatNames(names);
  EXPECT_EQ(shell::FieldText(state.Seat(0).name), std::string(31, 'x'));
  // Seat 1 has no user id, so its name stays empty although the block holds one for it.
  EXPECT_EQ(shell::FieldText(state.Seat(1).name), "");
}

}  // namespace
