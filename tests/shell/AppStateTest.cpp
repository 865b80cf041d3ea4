/*
 * Checks the byte layout of the shell's records and how AppState turns received records into
 * seats, scores, totals and lists. The layout tests encode records and compare sizes and field
 * offsets; the state tests build a record as words or structs, hand it to one of the On... methods
 * and read the seats back. A seat counts as taken once its userId is not 0, so tests that expect a
 * result to land fill that id first. The later tests cover saturation, match records, sorting,
 * lookers-on and user state.
 */
#include "shell/app/AppState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <climits>
#include <functional>
#include <vector>

#include "platform/LittleEndian.h"

namespace {

using shell::AppState;

// The byte offset of the first byte that differs from a zeroed record after
// one field was set to a marker.
template <class Record>
size_t OffsetOf(const std::function<void(Record&)>& set) {
  // Both records start zeroed, so the marked field alone can make the encodings differ. Words are
  // encoded low byte first, so a marker of 1 shows up in the field's first byte and the index
  // found is the field's start.
  Record blank{};
  Record marked{};
  set(marked);
  const auto a = rules::EncodeRecord(blank);
  const auto b = rules::EncodeRecord(marked);
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return i;
  // A field that does not reach the encoding yields SIZE_MAX, which matches no expected offset.
  return SIZE_MAX;
}

// What is measured is the encoded form, not sizeof, so padding the compiler may add to a struct
// plays no part.
TEST(AppStateRecords, SizesAreTheDocumentedOnes) {
  EXPECT_EQ(rules::EncodeRecord(shell::CmdLineBlock{}).size(), 57u * 4);
  EXPECT_EQ(rules::EncodeRecord(shell::RoomBlock{}).size(), 111u * 4);
  EXPECT_EQ(rules::EncodeRecord(shell::TableBlock{}).size(), 44u * 4);
  EXPECT_EQ(rules::EncodeRecord(shell::PlayerRecord{}).size(), 320u);
  EXPECT_EQ(rules::EncodeRecord(shell::CompactPlayerRecord{}).size(), 136u);
  EXPECT_EQ(rules::EncodeRecord(shell::ServerPlayerRecord{}).size(), 84u * 4);
  EXPECT_EQ(rules::EncodeRecord(shell::MatchRecord{}).size(), 288u);
  EXPECT_EQ(rules::EncodeRecord(shell::MatchTableBlock{}).size(), 61u * 4);
  EXPECT_EQ(rules::EncodeRecord(shell::UserListBlock{}).size(), 1606u * 4);
  EXPECT_EQ(rules::EncodeRecord(shell::RoundResult{}).size(), 432u);
}

// Offsets written as n * 4 count 32-bit words, the others bytes. They can be checked against each
// other: levelName at 88 with 16 bytes ends at 104, which is word 26, the score.
TEST(AppStateRecords, FieldsLieAtTheirDocumentedOffsets) {
  using P = shell::PlayerRecord;
  EXPECT_EQ(OffsetOf<P>([](P& r) { r.name[0] = 'x'; }), 20u);
  EXPECT_EQ(OffsetOf<P>([](P& r) { r.nickname[0] = 'x'; }), 52u);
  EXPECT_EQ(OffsetOf<P>([](P& r) { r.character = 1; }), 19u * 4);
  EXPECT_EQ(OffsetOf<P>([](P& r) { r.silver = 1; }), 80u);  // the wealth word
  EXPECT_EQ(OffsetOf<P>([](P& r) { r.levelName[0] = 'x'; }), 88u);
  EXPECT_EQ(OffsetOf<P>([](P& r) { r.score = 1; }), 26u * 4);
  EXPECT_EQ(OffsetOf<P>([](P& r) { r.chair = 1; }), 36u * 4);
  EXPECT_EQ(OffsetOf<P>([](P& r) { r.word41 = 1; }), 41u * 4);
  using C = shell::CmdLineBlock;
  EXPECT_EQ(OffsetOf<C>([](C& r) { r.serverHost[0] = 'x'; }), 4u);
  // One word, the 32 bytes of the host and eight more words come first: 4 + 32 + 32 = 68.
  EXPECT_EQ(OffsetOf<C>([](C& r) { r.port = 1; }), 4u + 32 + 8 * 4);
  // Counted back from the end of the record: 228 - 128 = 100.
  EXPECT_EQ(OffsetOf<C>([](C& r) { r.displayName[0] = 'x'; }), 57u * 4 - 128);
  using R = shell::RoomBlock;
  EXPECT_EQ(OffsetOf<R>([](R& r) { r.welcomeName[0] = 'x'; }), 20u);
  EXPECT_EQ(OffsetOf<R>([](R& r) { r.advertHost[0] = 'x'; }), 84u);
  EXPECT_EQ(OffsetOf<R>([](R& r) { r.noticeHost[0] = 'x'; }), 148u);
  EXPECT_EQ(OffsetOf<R>([](R& r) { r.location[0] = 'x'; }), 212u);
  EXPECT_EQ(OffsetOf<R>([](R& r) { r.rechargeValue = 1; }), 71u * 4);
  EXPECT_EQ(OffsetOf<R>([](R& r) { r.optionA = 1; }), 73u * 4);
  EXPECT_EQ(OffsetOf<R>([](R& r) { r.optionB = 1; }), 77u * 4);
  EXPECT_EQ(OffsetOf<R>([](R& r) { r.roomListCount = 1; }), 82u * 4);
  using K = shell::CompactPlayerRecord;
  EXPECT_EQ(OffsetOf<K>([](K& r) { r.name[0] = 'x'; }), 36u);
  EXPECT_EQ(OffsetOf<K>([](K& r) { r.nickname[0] = 'x'; }), 68u);
  EXPECT_EQ(OffsetOf<K>([](K& r) { r.silver = 1; }), 21u * 4);
  EXPECT_EQ(OffsetOf<K>([](K& r) { r.seconds = 1; }), 29u * 4);
  using S = shell::ServerPlayerRecord;
  EXPECT_EQ(OffsetOf<S>([](S& r) { r.name[0] = 'x'; }), 28u);
  EXPECT_EQ(OffsetOf<S>([](S& r) { r.nickname[0] = 'x'; }), 60u);
  EXPECT_EQ(OffsetOf<S>([](S& r) { r.silver = 1; }), 19u * 4);
  EXPECT_EQ(OffsetOf<S>([](S& r) { r.levelName[0] = 'x'; }), 84u);
  EXPECT_EQ(OffsetOf<S>([](S& r) { r.score = 1; }), 25u * 4);
  using M = shell::MatchRecord;
  EXPECT_EQ(OffsetOf<M>([](M& r) { r.value = 1; }), 24u * 4);
  EXPECT_EQ(OffsetOf<M>([](M& r) { r.score = 1; }), 47u * 4);
  EXPECT_EQ(OffsetOf<M>([](M& r) { r.seconds = 1; }), 54u * 4);
  EXPECT_EQ(OffsetOf<M>([](M& r) { r.word66 = 1; }), 66u * 4);
  using T = shell::MatchTableBlock;
  EXPECT_EQ(OffsetOf<T>([](T& r) { r.word35 = 1; }), 35u * 4);
  EXPECT_EQ(OffsetOf<T>([](T& r) { r.eliminationRound = 1; }), 56u * 4);
  using U = shell::UserListBlock;
  EXPECT_EQ(OffsetOf<U>([](U& r) { r.favourFlag = 1; }), 5u * 4);
  // Marks the second entry so that the entry size is checked too: 24 bytes of header, one entry of
  // 64, then 12 into the next, giving 100.
  EXPECT_EQ(OffsetOf<U>([](U& r) { r.entries[1].sortValue = 1; }), 24u + 64 + 12);
  using G = shell::RoundResult;
  EXPECT_EQ(OffsetOf<G>([](G& r) { r.silverDelta[0] = 1; }), 48u * 4);
  // The second name is marked for the same reason: the names start at 288 and take 16 bytes
  // apiece, so this one starts at 304.
  EXPECT_EQ(OffsetOf<G>([](G& r) { r.levelNames[1][0] = 'x'; }), 288u + 16);
  EXPECT_EQ(OffsetOf<G>([](G& r) { r.untouchedChairs = 1; }), 105u * 4);
}

// A received record of words, grown as words are set.
struct Bytes {
  std::vector<uint8_t> data;
  // The index counts words, while Player below takes its offset in bytes. Words that are skipped
  // read as 0, because resize fills the gap with zeros.
  void Word(size_t index, int32_t value) {
    if (data.size() < index * 4 + 4) data.resize(index * 4 + 4);
    platform::WriteLe32(data.data() + index * 4, uint32_t(value));
  }
  // Writes the record in its encoded form, 136 bytes, so consecutive players lie 136 bytes apart.
  void Player(size_t offset, const shell::CompactPlayerRecord& record) {
    const auto bytes = rules::EncodeRecord(record);
    if (data.size() < offset + bytes.size()) data.resize(offset + bytes.size());
    std::memcpy(data.data() + offset, bytes.data(), bytes.size());
  }
};

shell::CompactPlayerRecord Compact(int32_t userId, int32_t chair, const char* name) {
  shell::CompactPlayerRecord c{};
  c.userId = userId;
  c.chair = chair;
  // Copies at most one byte less than the field holds; the last byte stays 0 from the
  // initialisation, so the name is always terminated.
  std::strncpy(c.name, name, sizeof c.name - 1);
  // One second short of an hour: whole minutes give 3599 / 60 = 59, which shows that the seat's
  // experience is rounded down.
  c.seconds = 3599;
  c.silver = 500;
  c.levelId = 7;
  return c;
}

// Word 1 is the table number, word 2 the player count, and the user ids follow from word 3; the
// player records start at byte 64. The level name must come from the list set up with
// SetLevelName, since the compact record is given just the level id 7.
TEST(AppState, TablePlayersSetMyChairAndFillTheSeats) {
  AppState state;
  state.CmdLine().userId = 42;
  state.SetLevelName(7, "新手");
  Bytes record;
  record.Word(1, 9);
  record.Word(2, 2);
  record.Word(3, 11);
  record.Word(4, 42);
  record.Player(64, Compact(11, 0, "other"));
  record.Player(64 + 136, Compact(42, 1, "me"));
  ASSERT_TRUE(state.OnTablePlayers(record.data));
  EXPECT_EQ(state.GetMyChair(), 1);
  EXPECT_EQ(state.GetTableNo(), 9);
  EXPECT_EQ(state.GetTablePlayerCount(), 2);
  EXPECT_EQ(state.GetUserName(42), "me");
  EXPECT_EQ(state.Seat(1).experience, 59);
  EXPECT_EQ(state.Seat(1).silver, 500);
  EXPECT_EQ(shell::FieldText(state.Seat(1).levelName), "新手");
}

TEST(AppState, ATruncatedTableRecordFillsOnlyWholeRecords) {
  AppState state;
  Bytes record;
  record.Word(2, 8);
  record.Player(64, Compact(11, 0, "one"));
  // The count promises eight players, but after the first record 100 of the next 136 bytes follow.
  // The call reports failure and still keeps the seat it could fill.
  record.data.resize(64 + 136 + 100);
  EXPECT_FALSE(state.OnTablePlayers(record.data));
  EXPECT_TRUE(state.IsSeatTaken(0));
  EXPECT_FALSE(state.IsSeatTaken(1));
}

TEST(AppState, TableEnteredPlacesRecordsByTheirOwnChairAndSkipsBadChairs) {
  AppState state;
  Bytes record;
  record.Word(2, 4);
  record.Word(3, 1);
  record.Word(4, 3);
  record.Player(68, Compact(5, 1, "a"));
  // Chair 9 is no seat, so user 6 is dropped and looked up as -1, while the record after it is
  // still placed. The chairs 1 and 0 arrive out of order to show that position in the record does
  // not decide the seat.
  record.Player(68 + 136, Compact(6, 9, "bad"));
  record.Player(68 + 272, Compact(7, 0, "b"));
  ASSERT_TRUE(state.OnTableEntered(record.data));
  EXPECT_EQ(state.Seat(1).userId, 5);
  EXPECT_EQ(state.Seat(0).userId, 7);
  EXPECT_EQ(state.GetUserChair(6), -1);
  EXPECT_EQ(state.GetMyChair(), 1);
}

TEST(AppState, ServerNicknameIsBoundedToItsSixteenByteField) {
  AppState state;
  shell::ServerPlayerRecord server{};
  std::memset(server.nickname, 'n', sizeof server.nickname);  // no NUL in the field
  server.silver = 0x41414141;                                 // and text-like bytes after it
  shell::PlayerRecord record{};
  state.CopyServerUser(server, record);
  // The name comes out as 15 characters, one fewer than the source field holds. The silver bytes,
  // which would read as AAAA, must not run on into it.
  EXPECT_EQ(shell::FieldText(record.nickname), std::string(15, 'n'));
  EXPECT_EQ(record.silver, 0x41414141);
}

// One result for a seat and the counters expected after it; silverRoom decides which of the two
// deltas says who won.
struct ResultCase {
  bool silverRoom;
  int32_t scoreDelta, silverDelta;
  int won, lost, drawn;
};

class UserResultTest : public testing::TestWithParam<ResultCase> {};

// Word 1 is the chair, words 6 and 7 the score and silver deltas, words 8 and 9 the amounts they
// are added to, and word 11 the level id. The seat's new score is the sent base plus the delta,
// such as 100 + 10 = 110, whatever the seat held before.
TEST_P(UserResultTest, CountsWinsLossesAndDrawsByTheRoomsDelta) {
  AppState state;
  state.Room().roomType = GetParam().silverRoom ? shell::ROOM_TYPE_SILVER : 0;
  state.Seat(1).userId = 5;
  int32_t words[12] = {};
  words[1] = 1;
  words[6] = GetParam().scoreDelta;
  words[7] = GetParam().silverDelta;
  words[8] = 100;
  words[9] = 1000;
  words[11] = 3;
  state.OnUserResult(words, "Level", 5);
  const auto& seat = state.Seat(1);
  EXPECT_EQ(seat.score, 100 + GetParam().scoreDelta);
  EXPECT_EQ(seat.silver, 1000 + GetParam().silverDelta);
  EXPECT_EQ(seat.won, GetParam().won);
  EXPECT_EQ(seat.lost, GetParam().lost);
  EXPECT_EQ(seat.drawn, GetParam().drawn);
  EXPECT_EQ(seat.played, 1);
  EXPECT_EQ(seat.levelId, 3);
}

// The deltas never share a sign, so counting by the wrong one fails the case: a score of -10 with
// silver of 5 is a loss in an ordinary room and a win in a silver room.
INSTANTIATE_TEST_SUITE_P(Rounds, UserResultTest,
                         testing::Values(ResultCase{false, 10, -5, 1, 0, 0}, ResultCase{false, -10, 5, 0, 1, 0},
                                         ResultCase{false, 0, 5, 0, 0, 1}, ResultCase{true, -10, 5, 1, 0, 0},
                                         ResultCase{true, 10, -5, 0, 1, 0}));

// Seat 1 has user id 0 and is therefore free, so even a score delta of 10 must not count as a
// round played.
TEST(AppState, AResultForAFreeSeatChangesNothing) {
  AppState state;
  int32_t words[12] = {0, 1, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0};
  state.OnUserResult(words, "", 0);
  EXPECT_EQ(state.Seat(1).played, 0);
}

// The history keeps 30 rounds, so round 31 replaces round 1 in slot 0 while slot 1 still holds
// round 2. The total still includes the replaced round: 31 * 32 / 2 = 496.
TEST(AppState, ThirtyFirstRoundOverwritesSlotZeroAndTotalsKeepAll) {
  AppState state;
  for (int round = 1; round <= 31; ++round) {
    const int32_t scores[2] = {round, -round};
    state.AddRoundScores(scores);
  }
  EXPECT_EQ(state.RingScore(0, 0), 31);
  EXPECT_EQ(state.RingScore(1, 1), -2);
  EXPECT_EQ(state.TotalScore(0), 31 * 32 / 2);
  EXPECT_EQ(state.RoundCounter(), 31);
  state.ResetRoundHistory();
  EXPECT_EQ(state.TotalScore(0), 0);
  EXPECT_EQ(state.RoundCounter(), 0);
}

TEST(AppState, RoundResultLeavesMaskedChairsUntouched) {
  AppState state;
  state.Seat(0).userId = 1;
  state.Seat(1).userId = 2;
  shell::RoundResult result{};
  // Bit n of the mask stands for chair n, so 0x2 protects chair 1. The mask covers the seat's
  // record alone: the running total still takes the -8.
  result.untouchedChairs = 0x2;
  result.base[0] = result.base[1] = 100;
  result.scoreDelta[0] = 8;
  result.scoreDelta[1] = -8;
  state.OnRoundResult(result);
  EXPECT_EQ(state.Seat(0).score, 108);
  EXPECT_EQ(state.Seat(0).won, 1);
  EXPECT_EQ(state.Seat(1).score, 0);
  EXPECT_EQ(state.Seat(1).played, 0);
  EXPECT_EQ(state.TotalScore(1), -8);
}

// A result that carries no level name leaves the seat named by the room's
// list of levels (the user list's menu shows it); one that carries a name keeps it.
TEST(AppState, AResultWithoutALevelNameTakesTheRoomsNameOfItsLevel) {
  AppState state;
  state.SetLevelName(1, "学徒");
  state.SetLevelName(2, "熟手");
  state.Seat(0).userId = 1;
  state.Seat(1).userId = 2;
  shell::RoundResult result{};
  result.levelIds[0] = 2;
  result.levelIds[1] = 1;
  // Four bytes take the terminating NUL along with the three letters.
  std::memcpy(result.levelNames[1], "Own", 4);
  state.OnRoundResult(result);
  EXPECT_STREQ(state.Seat(0).levelName, "熟手");
  EXPECT_STREQ(state.Seat(1).levelName, "Own");

  int32_t words[12] = {};
  words[1] = 1;
  words[11] = 1;
  // The empty name now replaces "Own" on the same seat with the room's name for level 1.
  state.OnUserResult(words, "", 0);
  EXPECT_STREQ(state.Seat(1).levelName, "学徒");
  EXPECT_EQ(state.Seat(1).levelId, 1);
}

// Amounts at the ends of their range, as a hostile server may send them: sums stop at the
// 32-bit fields' ends instead of overflowing, and so do the round counts.
TEST(AppState, AmountsAndCountsFromTheServerStopAtTheirFieldsEnds) {
  constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
  AppState state;
  state.Seat(0).userId = 1;
  state.Seat(1).userId = 2;
  // The counters start at their upper end, so the wins that follow would wrap if they were simply
  // incremented.
  state.Seat(0).won = kMax;
  state.Seat(0).played = kMax;
  shell::RoundResult result{};
  result.base[0] = kMax;
  result.scoreDelta[0] = kMax;
  result.silverBase[0] = kMax;
  result.silverDelta[0] = 1;
  result.base[1] = kMin;
  result.scoreDelta[1] = -1;
  result.silverBase[1] = kMin;
  result.silverDelta[1] = kMin;
  // The second pass is what drives the running totals to their limit: kMax + kMax stays kMax for
  // chair 0, while chair 1 adds up normally to -2.
  for (int round = 0; round < 2; ++round) state.OnRoundResult(result);
  EXPECT_EQ(state.Seat(0).score, kMax);
  EXPECT_EQ(state.Seat(0).silver, kMax);
  EXPECT_EQ(state.Seat(0).won, kMax);
  EXPECT_EQ(state.Seat(0).played, kMax);
  EXPECT_EQ(state.Seat(1).score, kMin);
  EXPECT_EQ(state.Seat(1).silver, kMin);
  EXPECT_EQ(state.TotalScore(0), kMax);
  EXPECT_EQ(state.TotalScore(1), -2);

  int32_t words[12] = {};
  words[1] = 1;
  // This is no silver room, so the negative score delta makes it a loss, and the loss counter
  // already at kMax has to stay there. The score kMin - 1 stops at kMin, the silver kMax + 1 at
  // kMax.
  words[6] = kMin;
  words[8] = -1;
  words[7] = kMax;
  words[9] = 1;
  state.Seat(1).lost = kMax;
  state.OnUserResult(words, "", 0);
  EXPECT_EQ(state.Seat(1).score, kMin);
  EXPECT_EQ(state.Seat(1).silver, kMax);
  EXPECT_EQ(state.Seat(1).lost, kMax);
}

TEST(AppState, MatchTotalsStopAtTheirFieldsEnds) {
  AppState state;
  // Match mode is switched on before the record arrives, and the player is later found by the id 9
  // written into its first word.
  state.SetMatchMode(true);
  std::vector<uint8_t> entered((65 + 17) * 4);  // the player's match record, then the match's state
  platform::WriteLe32(entered.data(), 9);       // the user id
  ASSERT_TRUE(state.OnMatchEntered(entered));
  shell::RoundResult result{};
  result.matchCount = 1;
  result.base[0] = INT32_MIN;
  result.scoreDelta[0] = -1;
  result.silverDelta[0] = INT32_MIN;
  state.OnRoundResult(result);
  const shell::MatchRecord* match = state.FindMatchRecord(9);
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(match->score, INT32_MIN);
  EXPECT_EQ(match->silver, INT32_MIN);
}

// The record really holds all 30000 players, so it is accepted; the count is cut to the seats that
// exist. Player i sits on chair i with id 100 + i, which puts 107 on seat 7.
TEST(AppState, ATablePlayersRecordOfMorePlayersThanSeatsCountsTheSeats) {
  AppState state;
  Bytes record;
  record.Word(2, 30000);
  for (int i = 0; i < 30000; ++i) record.Player(64 + 136 * size_t(i), Compact(100 + i, i, "p"));
  ASSERT_TRUE(state.OnTablePlayers(record.data));
  EXPECT_EQ(state.GetTablePlayerCount(), shell::SEAT_COUNT);
  EXPECT_EQ(state.Seat(7).userId, 107);
}

// The list sorts upwards by value, with 1,000,000 taken off the favoured entry: 10 sorts as
// -999,500, ahead of 20 at -900,000 and 30 at 7. My own entry goes first although its 1000 is the
// largest value.
TEST(AppState, SortingPutsMyEntryFirstThenTheFavoured) {
  AppState state;
  state.CmdLine().userId = 99;
  auto& list = state.UserList();
  list.count = 4;
  list.favourFlag = 1;
  list.favouredCount = 1;
  const int32_t ids[4] = {10, 20, 30, 99};
  const int32_t values[4] = {500, -900000, 7, 1000};
  for (int i = 0; i < 4; ++i) {
    list.entries[i].userId = ids[i];
    list.entries[i].sortValue = values[i];
  }
  state.SortUserList();
  EXPECT_EQ(list.entries[0].userId, 99);
  EXPECT_EQ(list.entries[1].userId, 10);  // 500 - 1,000,000
  EXPECT_EQ(list.entries[2].userId, 20);
  EXPECT_EQ(list.entries[3].userId, 30);
}

// The seat is searched before the lookers-on, yet the flag counts although the seat itself lacks
// it. Having a seat is enough for IsOnlyLookerOn to be false.
TEST(AppState, SeatedAndLookingOnUserIsFoundSeatedButPrivilegeComesFromTheLookerOnRecord) {
  AppState state;
  state.Seat(0).userId = 5;
  state.LookerOn(3).userId = 5;
  state.LookerOn(3).flags = shell::PLAYER_FLAG_PRIVILEGED;
  EXPECT_EQ(state.FindUser(5), &state.Seat(0));
  EXPECT_TRUE(state.IsPrivileged(5));
  EXPECT_FALSE(state.IsOnlyLookerOn(5));
}

// The return value is 1 when something changed and 0 otherwise. Naming a chair other than the
// user's own changes nothing, even with a new character.
TEST(AppState, UserStateChangesOnlyOnARealChange) {
  AppState state;
  state.CmdLine().userId = 1;
  state.Seat(1).userId = 5;
  state.Seat(1).chair = 1;
  state.Seat(1).character = 3;
  EXPECT_EQ(state.SetUserState(5, 1, 3), 0);
  EXPECT_EQ(state.SetUserState(5, 0, 4), 0);
  EXPECT_EQ(state.SetUserState(5, 1, 4), 1);
  state.Room().optionA = shell::ROOM_OPTION_OWN_DETAILS_ONLY;
  EXPECT_EQ(state.SetUserState(5, 1, 6), 0);
  EXPECT_EQ(state.Seat(1).character, 4);
  EXPECT_EQ(state.SetMemberFlag(5, 1, true), 1);
  EXPECT_EQ(state.SetMemberFlag(5, 1, true), 0);
  EXPECT_TRUE(state.HasMemberFlag(5));
}

}  // namespace
