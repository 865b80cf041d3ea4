#pragma once
// The application's copy of what the hall and the server say about the room,
// the table and the people at it, with the readers and writers the other
// parts use. The scene root is told of changes through the virtual hooks,
// which the application forwards once its scene root exists. UI thread only.

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>

#include "shell/app/AppStateRecords.h"

namespace shell {

// Bits of the room words.
constexpr int32_t ROOM_TYPE_SILVER = 0x4;
constexpr int32_t ROOM_TYPE_NO_QUIT = 0x4000;
constexpr int32_t ROOM_OPTION_NO_FORCED_QUIT = 0x2;
constexpr int32_t ROOM_OPTION_OWN_DETAILS_ONLY = 0x8;
constexpr int32_t ROOM_OPTION_40 = 0x40;
constexpr int32_t ROOM_OPTION_80 = 0x80;
constexpr int32_t ROOM_OPTION_SAFE_BOX = 0x1000000;
constexpr int32_t ROOM_FLAG_20000 = 0x20000;
constexpr int32_t ROOM_FLAG_40000 = 0x40000;

constexpr int32_t DEFAULT_SERVER_PORT = 21475;

class AppState {
 public:
  AppState();
  virtual ~AppState() = default;

  // Chairs at a table of this game.
  virtual int GetChairCount() const { return 2; }

  bool IsMatchMode() const { return matchMode_; }
  void SetMatchMode(bool on) { matchMode_ = on; }

  // --- launch parameters
  CmdLineBlock& CmdLine() { return cmdLine_; }
  const CmdLineBlock& CmdLine() const { return cmdLine_; }
  int GetMyUserId() const { return cmdLine_.userId; }
  int GetMyChair() const { return cmdLine_.chair; }
  bool IsLookerOn() const { return cmdLine_.lookerOn != 0; }
  int GetCmdField9() const { return cmdLine_.relaunch; }
  int GetGameId() const { return cmdLine_.gameId; }
  int GetHallWindow() const { return cmdLine_.hallWindow; }
  std::string GetServerAddress() const;
  int GetServerPort() const { return cmdLine_.port != 0 ? cmdLine_.port : DEFAULT_SERVER_PORT; }
  std::string GetWindowTitle() const;

  // The server's notice text of the table.
  const std::string& GetNoticeText() const { return noticeText_; }
  void SetNoticeText(std::string text) { noticeText_ = std::move(text); }
  // The enter-game request's result word.
  int32_t GetEnterResult() const { return enterResult_; }
  void SetEnterResult(int32_t value) { enterResult_ = value; }

  // --- room and table
  RoomBlock& Room() { return room_; }
  const RoomBlock& Room() const { return room_; }
  TableBlock& Table() { return table_; }
  int GetRoomId() const { return room_.roomId; }
  int GetRoomType() const { return room_.roomType; }
  int GetRoomOptions() const { return room_.optionA; }
  int GetTableNo() const { return table_.tableNo; }
  int GetTablePlayerCount() const { return table_.playerCount; }
  bool IsSilverRoom() const { return (room_.roomType & ROOM_TYPE_SILVER) != 0; }
  bool IsNoQuitRoom() const { return (room_.roomType & ROOM_TYPE_NO_QUIT) != 0; }
  bool IsRoomOption(int32_t bit) const { return (room_.optionA & bit) != 0; }
  virtual bool IsRoomFlag20000() const { return false; }
  bool IsRoomFlag40000() const { return (room_.optionB & ROOM_FLAG_40000) != 0; }
  bool IsSafeBoxRoom() const;
  // room, table, player count, room type and option word A from a 17-word record.
  void SetRoomTable(std::span<const int32_t> record);

  // --- players
  PlayerRecord& Seat(int chair) { return seats_[size_t(chair)]; }
  const PlayerRecord& Seat(int chair) const { return seats_[size_t(chair)]; }
  PlayerRecord& LookerOn(int index) { return lookersOn_[size_t(index)]; }
  // Seats first, then the lookers-on; null when absent.
  const PlayerRecord* FindUser(int32_t userId) const;
  std::string GetUserName(int32_t userId) const;
  // "name[nickname]" with a nickname, else the name.
  std::string GetUserDisplayName(int32_t userId) const;
  int GetUserChair(int32_t userId) const;
  bool HasMemberFlag(int32_t userId) const;
  // The looker-on record decides for a user who is both seated and looking on.
  bool IsPrivileged(int32_t userId) const;
  bool IsSeated(int32_t userId) const;
  bool IsOnlyLookerOn(int32_t userId) const;
  bool IsSeatTaken(int chair) const;
  std::string LookupLevelName(int32_t levelId) const;
  void SetLevelName(int32_t levelId, const std::string& name) { levelNames_[levelId] = name; }
  void SetSeatLevel(PlayerRecord& seat, int32_t levelId, const char* name, size_t nameBytes) const;

  // --- conversions between the server's records and ours
  void FillUserRecord(const CompactPlayerRecord& compact, PlayerRecord& record) const;
  void CopyUserRecordOut(const PlayerRecord& record, CompactPlayerRecord& compact) const;
  void CopyServerUser(const ServerPlayerRecord& server, PlayerRecord& record) const;

  // --- writers run by the notifications (record bytes as received)
  // word 1 table, word 2 count, words 3-15 user ids, from word 16 records of 136 bytes.
  bool OnTablePlayers(std::span<const uint8_t> record);
  // word 2 count, from word 15 records of 136 bytes.
  bool OnPlayersUpdate(std::span<const uint8_t> record);
  // word 2 table, word 3 my chair, word 4 count, from byte 68 records of 136 bytes.
  bool OnTableEntered(std::span<const uint8_t> record);
  // word 1 chair, words 6-9 score/silver deltas and bases, word 11 level id,
  // bytes 48 on level name.
  void OnUserResult(std::span<const int32_t> words, const char* levelName, size_t levelNameBytes);
  void OnRoundResult(const RoundResult& result);
  void AddRoundScores(std::span<const int32_t> perChair);
  void ResetRoundHistory();
  // A game joined in play brings the history with it: per chair the ring's words (chair after
  // chair), then one total per chair, and the rounds played so far. The advert bar is told.
  void RestoreRoundHistory(std::span<const uint8_t> ring, std::span<const uint8_t> totals, int32_t roundsPlayed);
  int32_t RingScore(int chair, int slot) const { return scoreRing_[size_t(chair)][size_t(slot)]; }
  int32_t TotalScore(int chair) const { return totals_[size_t(chair)]; }
  int32_t RoundCounter() const { return roundCounter_; }

  // word 1 chair, word 2 non-zero, word 4 the seat's silver.
  void OnUserSilver(std::span<const int32_t> record);
  // word 1 chair, word 2 not negative, word 4 the seat's score.
  void OnUserScore(std::span<const int32_t> record);
  // word 0 user id, word 1 must be 2, word 2 kind (0 silver, 1 score), word 3
  // game id, word 6 value; the chair in word 28 (Ex: word 38).
  void OnUserDepositChange(std::span<const int32_t> record);
  void OnUserDepositChangeEx(std::span<const int32_t> record);
  // 8 names of 52 bytes.
  void SetSeatNames(std::span<const uint8_t> names);

  // --- match (tournament) rooms
  MatchTableBlock& MatchTable() { return matchTable_; }
  MatchRecord& Match(int index) { return matchRecords_[size_t(index)]; }
  // The match table block followed by its match records.
  bool OnMatchTableInfo(std::span<const uint8_t> record);
  // Room id, table number and player count (the block's record count, at
  // most MATCH_RECORD_COUNT) of the match table block into the room and table.
  void CopyMatchTableInfo();
  // The enter-match reply: my match record (65 words) and the match state (17 words).
  bool OnMatchEntered(std::span<const uint8_t> record);
  void SetSeatFromMatchRecord(const MatchRecord& match, int chair, int32_t tableNo);
  const MatchRecord* FindMatchRecord(int32_t userId) const;
  // Word 24 of the chair's match record when its word 22 is set, else -1.
  int32_t GetMatchRecordValue(int chair) const;
  int32_t GetMatchWord1() const { return matchTable_.matchWord; }
  int32_t GetEliminationRound() const { return matchTable_.eliminationRound; }
  int32_t MatchState() const { return matchState_[2]; }
  // Word i (0-16) of the match state block (word 8 seconds to the start,
  // 9 rank points wanted for the next level, 11 players signed up); 0 past it.
  int32_t MatchStateWord(size_t i) const { return i < matchState_.size() ? matchState_[i] : 0; }
  void SetMatchStateWord(size_t i, int32_t value) {
    if (i < matchState_.size()) matchState_[i] = value;
  }
  MatchRecord* FindMatchRecord(int32_t userId) {
    return const_cast<MatchRecord*>(std::as_const(*this).FindMatchRecord(userId));
  }
  // The match's sign-up fee (kind 1 silver, 2 玉贝), the award page address,
  // and my match result (status and final rank).
  MatchFee& SignUpFee() { return signUpFee_; }
  // The award and exchange links begin with the match block's second text.
  std::string AwardPageAddress() const { return GetSecondMatchText(); }
  int32_t MatchResultStatus() const { return matchResultStatus_; }
  int32_t FinalRank() const { return finalRank_; }
  void SetMatchResult(int32_t status, int32_t rank) {
    matchResultStatus_ = status;
    finalRank_ = rank;
  }
  bool IsMatchBeforeStart() const { return MatchState() < 500; }
  bool IsMatchStarted() const { return MatchState() >= 500; }
  bool IsMatchEnded() const { return MatchState() >= 600; }
  void SetMatchState(int32_t state) { matchState_[2] = state; }

  // The match block of the hall's match init record (370 words).
  void SetMatchBlock(std::span<const uint8_t> block);
  // Its text at word 18 (the match name) and at word 50.
  std::string GetMatchText() const;
  std::string GetSecondMatchText() const;

  UserListBlock& UserList() { return userList_; }
  void SortUserList();
  // user id, chair, character number: 1 when stored for a seated player.
  int SetUserState(int32_t userId, int chair, int32_t character);
  int SetMemberFlag(int32_t userId, int chair, bool on);
  // Silver a seated player paid at the table (a tile exchange's fee): the record keeps 32 bits, so a
  // sum beyond them stops at their end instead of wrapping round; the user list is told.
  void TakeSeatSilver(int chair, int64_t amount);

 protected:
  // What the scene root hears of changes; nothing until it exists.
  virtual void NotifyAdvertBar() {}
  virtual void NotifyUserListBar() {}
  virtual void NotifyUserListBarReset() {}
  virtual void RefreshUserDetail() {}
  virtual void OnUserListSorted() {}
  virtual void OnUserSilverChanged(std::span<const int32_t> /*record*/) {}
  virtual void OnUserDepositChanged(std::span<const int32_t> /*record*/) {}
  virtual void OnUserWealthChanged(std::span<const int32_t> /*record*/) {}
  virtual void OnSeatNamesChanged(std::span<const uint8_t> /*names*/) {}

 private:
  PlayerRecord* FindSeat(int32_t userId);
  const PlayerRecord* FindLookerOn(int32_t userId) const;
  void ClearSeats();
  // Sets silver (kind 0) or score (kind 1) of a chair's seat, or of its match
  // record in match mode.
  void SetWealth(int chair, int32_t kind, int32_t value);
  void ApplyDepositChange(std::span<const int32_t> record, size_t chairWord);
  bool FillSeatsFrom(std::span<const uint8_t> records, int count, bool byOwnChair);

  CmdLineBlock cmdLine_{};
  RoomBlock room_{};
  TableBlock table_{};
  std::array<PlayerRecord, SEAT_COUNT> seats_{};
  std::array<PlayerRecord, LOOKER_ON_COUNT> lookersOn_{};
  std::array<MatchRecord, MATCH_RECORD_COUNT> matchRecords_{};
  MatchTableBlock matchTable_{};
  std::array<int32_t, 17> matchState_{};
  std::array<uint8_t, MATCH_BLOCK_BYTES> matchBlock_{};
  bool matchMode_ = false;
  int32_t enterResult_ = 0;
  std::string noticeText_;
  UserListBlock userList_{};
  RoundResult roundResult_{};
  std::array<std::array<int32_t, SCORE_RING_ROUNDS>, SEAT_COUNT> scoreRing_{};
  std::array<int32_t, SEAT_COUNT> totals_{};
  int32_t roundCounter_ = 0;
  MatchFee signUpFee_{};
  int32_t matchResultStatus_ = 0;
  int32_t finalRank_ = 0;
  std::map<int32_t, std::string> levelNames_;
};

// A text field's content: up to its first NUL, never past its end.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  size_t length = 0;
  while (length < N && field[length] != '\0') ++length;
  return std::string(field, length);
}

// Copies a text into a field, cut to leave room for the closing NUL.
template <size_t N>
void SetFieldText(char (&field)[N], const char* text, size_t textBytes) {
  size_t length = 0;
  while (length + 1 < N && length < textBytes && text[length] != '\0') ++length;
  for (size_t i = 0; i < N; ++i) field[i] = i < length ? text[i] : '\0';
}

template <size_t N>
void SetFieldText(char (&field)[N], const std::string& text) {
  SetFieldText(field, text.data(), text.size());
}

}  // namespace shell
