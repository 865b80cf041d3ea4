/*
 * Keeps the client's picture of its room, table, seats, lookers-on and match, and updates it from
 * server records. Handlers turn away short records or empty chairs before storing values, and call
 * the Notify, Refresh and On hooks afterwards, so those see the new state. User id 0 marks an
 * empty seat. Result sums saturate instead of overflowing. In match mode silver and score updates
 * go to the match records, from which the seats are first filled.
 */
#include "shell/app/AppState.h"

#include <algorithm>
#include <limits>
#include <cstring>
#include <vector>

#include "engine/core/EngineLog.h"
#include "platform/LittleEndian.h"
#include "platform/SaturatingInt.h"

namespace shell {

namespace {

constexpr size_t SERVER_PLAYER_BYTES = 136;
constexpr int TABLE_PLAYER_IDS = 13;
constexpr int64_t MY_ENTRY_LIFT = 10000000;
constexpr int64_t FAVOURED_ENTRY_LIFT = 1000000;

// Word i of received bytes, 0 past their end.
int32_t WordAt(std::span<const uint8_t> bytes, size_t index) {
  // Only whole words count: 7 bytes hold word 0, and word 1 reads as 0.
  if (bytes.size() < (index + 1) * 4) return 0;
  return int32_t(platform::ReadLe32(bytes.data() + index * 4));
}

// Record i of 136 bytes from `offset`, if the bytes hold it whole.
bool CompactRecordAt(std::span<const uint8_t> bytes, size_t offset, int i, CompactPlayerRecord& out) {
  const size_t start = offset + size_t(i) * SERVER_PLAYER_BYTES;
  // The check must come before subspan, whose offset may not exceed the size; a start equal to the
  // size gives an empty span, which is left to DecodeRecord.
  if (start > bytes.size()) return false;
  return rules::DecodeRecord(bytes.subspan(start), out);
}

// One more round of a seat, counted as won, lost or drawn by the sign of its
// delta; counts that came from the server stop at their largest.
void CountRound(PlayerRecord& seat, int32_t delta) {
  int32_t& outcome = delta > 0 ? seat.won : delta < 0 ? seat.lost : seat.drawn;
  outcome = platform::SaturatingAdd(outcome, 1);
  seat.played = platform::SaturatingAdd(seat.played, 1);
}

}  // namespace

// No table and no chair yet; OnMatchEntered tests for this -1 before it gives the player chair 0.
AppState::AppState() {
  cmdLine_.tableNo = -1;
  cmdLine_.chair = -1;
}

std::string AppState::GetServerAddress() const { return FieldText(cmdLine_.serverHost); }

std::string AppState::GetWindowTitle() const { return FieldText(cmdLine_.displayName); }

bool AppState::IsSafeBoxRoom() const {
  return !IsLookerOn() && IsSilverRoom() && IsRoomOption(ROOM_OPTION_SAFE_BOX);
}

void AppState::SetRoomTable(std::span<const int32_t> record) {
  auto word = [&](size_t i) { return i < record.size() ? record[i] : 0; };
  room_.roomId = word(0);
  table_.tableNo = word(1);
  table_.playerCount = word(2);
  room_.roomType = word(4);
  room_.optionA = word(16);
}

// Empty seats hold user id 0, so a search for 0 must find nothing instead of the first empty seat.
PlayerRecord* AppState::FindSeat(int32_t userId) {
  for (PlayerRecord& seat : seats_)
    if (userId != 0 && seat.userId == userId) return &seat;
  return nullptr;
}

const PlayerRecord* AppState::FindLookerOn(int32_t userId) const {
  for (const PlayerRecord& record : lookersOn_)
    if (userId != 0 && record.userId == userId) return &record;
  return nullptr;
}

// A seat wins over a looker-on record when the user has both. The cast only reaches FindSeat's
// non-const form; nothing is changed here.
const PlayerRecord* AppState::FindUser(int32_t userId) const {
  if (const PlayerRecord* seat = const_cast<AppState*>(this)->FindSeat(userId)) return seat;
  return FindLookerOn(userId);
}

std::string AppState::GetUserName(int32_t userId) const {
  const PlayerRecord* user = FindUser(userId);
  return user ? FieldText(user->name) : std::string();
}

std::string AppState::GetUserDisplayName(int32_t userId) const {
  const PlayerRecord* user = FindUser(userId);
  if (user == nullptr) return {};
  const std::string nickname = FieldText(user->nickname);
  return nickname.empty() ? FieldText(user->name) : FieldText(user->name) + "[" + nickname + "]";
}

int AppState::GetUserChair(int32_t userId) const {
  const PlayerRecord* user = FindUser(userId);
  return user ? user->chair : -1;
}

bool AppState::HasMemberFlag(int32_t userId) const {
  const PlayerRecord* user = FindUser(userId);
  return user && (user->flags & PLAYER_FLAG_MEMBER) != 0;
}

bool AppState::IsPrivileged(int32_t userId) const {
  // The search order is the reverse of FindUser's: for a user in both lists the looker-on record's
  // flags decide.
  const PlayerRecord* lookerOn = FindLookerOn(userId);
  const PlayerRecord* user = lookerOn ? lookerOn : FindUser(userId);
  return user && (user->flags & PLAYER_FLAG_PRIVILEGED) != 0;
}

bool AppState::IsSeated(int32_t userId) const { return const_cast<AppState*>(this)->FindSeat(userId) != nullptr; }

bool AppState::IsOnlyLookerOn(int32_t userId) const { return !IsSeated(userId) && FindLookerOn(userId) != nullptr; }

bool AppState::IsSeatTaken(int chair) const {
  return chair >= 0 && chair < SEAT_COUNT && seats_[size_t(chair)].userId != 0;
}

std::string AppState::LookupLevelName(int32_t levelId) const {
  const auto found = levelNames_.find(levelId);
  return found == levelNames_.end() ? std::string() : found->second;
}

// A result whose level name is empty names the level by the room's list, as
// the players' records do: a server that keeps no names leaves the user list's
// level blank otherwise.
void AppState::SetSeatLevel(PlayerRecord& seat, int32_t levelId, const char* name, size_t nameBytes) const {
  seat.levelId = levelId;
  if (nameBytes > 0 && name[0] != '\0') {
    SetFieldText(seat.levelName, name, nameBytes);
  } else {
    SetFieldText(seat.levelName, LookupLevelName(levelId));
  }
}

// The old record is wiped first, so fields the compact form lacks end up zero or derived here: the
// level name comes from the room's list, and experience is whole minutes, so 150 seconds give 2.
void AppState::FillUserRecord(const CompactPlayerRecord& c, PlayerRecord& r) const {
  r = PlayerRecord{};
  r.userId = c.userId;
  r.flags = c.flags;
  r.status = c.status;
  r.tableNo = c.tableNo;
  r.chair = c.chair;
  r.word17 = c.word17;
  r.word18 = c.word18;
  r.netSpeed = c.netSpeed;
  r.character = c.character;
  std::memcpy(r.name, c.name, sizeof r.name);
  std::memcpy(r.nickname, c.nickname, sizeof r.nickname);
  // The raw copies may fill their fields without a terminator, so the last byte is forced to NUL
  // before the names are read as text.
  r.name[sizeof r.name - 1] = r.nickname[sizeof r.nickname - 1] = '\0';
  r.silver = c.silver;
  r.levelId = c.levelId;
  SetFieldText(r.levelName, LookupLevelName(c.levelId));
  r.score = c.score;
  r.dropped = c.dropped;
  r.won = c.won;
  r.lost = c.lost;
  r.drawn = c.drawn;
  r.played = c.played;
  r.seconds = c.seconds;
  r.experience = c.seconds / 60;
}

// The way back from FillUserRecord. The level name and experience are left out, because
// FillUserRecord derives them again from levelId and seconds.
void AppState::CopyUserRecordOut(const PlayerRecord& r, CompactPlayerRecord& c) const {
  c = CompactPlayerRecord{};
  c.userId = r.userId;
  c.flags = r.flags;
  c.status = r.status;
  c.tableNo = r.tableNo;
  c.chair = r.chair;
  c.word17 = r.word17;
  c.word18 = r.word18;
  c.netSpeed = r.netSpeed;
  c.character = r.character;
  std::memcpy(c.name, r.name, sizeof c.name);
  std::memcpy(c.nickname, r.nickname, sizeof c.nickname);
  c.silver = r.silver;
  c.levelId = r.levelId;
  c.score = r.score;
  c.dropped = r.dropped;
  c.won = r.won;
  c.lost = r.lost;
  c.drawn = r.drawn;
  c.played = r.played;
  c.seconds = r.seconds;
}

// Unlike FillUserRecord this does not wipe the record first, so fields it does not set, such as
// tableNo and netSpeed, keep their values. The level name comes from the server's text, not from
// the room's list.
void AppState::CopyServerUser(const ServerPlayerRecord& s, PlayerRecord& r) const {
  r.userId = s.userId;
  r.flags = s.flags;
  r.status = s.status;
  r.chair = s.chair;
  r.word17 = s.word17;
  r.word18 = s.word18;
  r.character = s.character;
  SetFieldText(r.name, s.name, sizeof s.name);
  // The nickname ends at its own 16-byte field even without a NUL in it.
  SetFieldText(r.nickname, s.nickname, sizeof s.nickname);
  r.silver = s.silver;
  r.levelId = s.levelId;
  SetFieldText(r.levelName, s.levelName, sizeof s.levelName);
  r.score = s.score;
  r.dropped = s.dropped;
  r.won = s.won;
  r.lost = s.lost;
  r.drawn = s.drawn;
  r.played = s.played;
  r.seconds = s.seconds;
}

void AppState::ClearSeats() { seats_.fill(PlayerRecord{}); }

// Places records by their own chair field or by their position. Positions stop at SEAT_COUNT; by
// chair, a longer count is allowed, since chairs out of range are skipped and the loop ends at the
// first record the bytes do not hold. False means that happened, and the seats filled before it
// stay filled.
bool AppState::FillSeatsFrom(std::span<const uint8_t> records, int count, bool byOwnChair) {
  bool whole = true;
  for (int i = 0; i < count && (byOwnChair || i < SEAT_COUNT); ++i) {
    CompactPlayerRecord compact{};
    if (!CompactRecordAt(records, 0, i, compact)) {
      whole = false;
      break;
    }
    const int chair = byOwnChair ? compact.chair : i;
    if (chair < 0 || chair >= SEAT_COUNT) continue;
    FillUserRecord(compact, seats_[size_t(chair)]);
  }
  return whole;
}

bool AppState::OnTablePlayers(std::span<const uint8_t> record) {
  if (record.size() < 16 * 4) return false;
  const int count = std::max(0, WordAt(record, 2));
  // My chair is the position of my id in the list, so a match at word 5 means chair 2; with no
  // match the old chair stays.
  for (int i = 0; i < std::min(count, TABLE_PLAYER_IDS); ++i)
    if (WordAt(record, 3 + size_t(i)) == GetMyUserId()) cmdLine_.chair = i;
  cmdLine_.tableNo = table_.tableNo = WordAt(record, 1);
  // More players than there are seats would have every loop over the table's players walk them all.
  table_.playerCount = std::min(count, SEAT_COUNT);
  ClearSeats();
  return FillSeatsFrom(record.subspan(16 * 4), table_.playerCount, false);
}

bool AppState::OnPlayersUpdate(std::span<const uint8_t> record) {
  if (record.size() < 15 * 4) return false;
  const int count = std::min(std::max(0, WordAt(record, 2)), SEAT_COUNT);
  for (int i = 0; i < count; ++i) {
    CompactPlayerRecord compact{};
    if (!CompactRecordAt(record, 15 * 4, i, compact)) return false;
    if (compact.chair != GetMyChair()) FillUserRecord(compact, seats_[size_t(i)]);
  }
  return true;
}

bool AppState::OnTableEntered(std::span<const uint8_t> record) {
  if (record.size() < 68) return false;
  const int count = std::max(0, WordAt(record, 4));
  cmdLine_.tableNo = table_.tableNo = WordAt(record, 2);
  cmdLine_.chair = WordAt(record, 3);
  table_.playerCount = std::min(count, SEAT_COUNT);
  ClearSeats();
  // The uncapped count goes in because records are placed by their chair field, and one for a
  // valid chair may stand after position SEAT_COUNT.
  return FillSeatsFrom(record.subspan(68), count, true);
}

// Words 6 and 7 are the score and silver deltas, 8 and 9 the values they are added to, so a base
// of 1000 with a delta of -50 stores 950. An empty chair is ignored before anything changes.
void AppState::OnUserResult(std::span<const int32_t> words, const char* levelName, size_t levelNameBytes) {
  auto word = [&](size_t i) { return i < words.size() ? words[i] : 0; };
  const int chair = word(1);
  if (!IsSeatTaken(chair)) return;
  PlayerRecord& seat = seats_[size_t(chair)];
  SetSeatLevel(seat, word(11), levelName, levelNameBytes);
  seat.score = platform::SaturatingAdd(word(8), word(6));
  seat.silver = platform::SaturatingAdd(word(9), word(7));
  CountRound(seat, IsSilverRoom() ? word(7) : word(6));
  NotifyUserListBar();
  RefreshUserDetail();
}

void AppState::OnRoundResult(const RoundResult& result) {
  roundResult_ = result;
  if (IsMatchMode()) {
    for (int i = 0; i < std::min(std::max(0, result.matchCount), MATCH_RECORD_COUNT); ++i) {
      matchRecords_[size_t(i)].score = platform::SaturatingAdd(result.base[i], result.scoreDelta[i]);
      matchRecords_[size_t(i)].silver = platform::SaturatingAdd(result.base[i], result.silverDelta[i]);
    }
  }
  for (int c = 0; c < std::min(GetChairCount(), SEAT_COUNT); ++c) {
    // Bit c of untouchedChairs keeps chair c as it is: the value 5 leaves chairs 0 and 2 alone. In
    // match mode no seat is updated here, only the match records above.
    if (IsMatchMode() || !IsSeatTaken(c) || (result.untouchedChairs >> c & 1) != 0) continue;
    PlayerRecord& seat = seats_[size_t(c)];
    SetSeatLevel(seat, result.levelIds[c], result.levelNames[c], sizeof result.levelNames[c]);
    seat.score = platform::SaturatingAdd(result.base[c], result.scoreDelta[c]);
    seat.silver = platform::SaturatingAdd(result.silverBase[c], result.silverDelta[c]);
    CountRound(seat, IsSilverRoom() ? result.silverDelta[c] : result.scoreDelta[c]);
  }
  AddRoundScores(IsSilverRoom() ? std::span<const int32_t>(result.silverDelta)
                                : std::span<const int32_t>(result.scoreDelta));
  NotifyAdvertBar();
  NotifyUserListBar();
  NotifyUserListBarReset();
  RefreshUserDetail();
}

void AppState::AddRoundScores(std::span<const int32_t> perChair) {
  // The slot wraps round, so once SCORE_RING_ROUNDS rounds are stored the oldest is overwritten,
  // while totals_ goes on adding all of them. The counter must not be negative, or the slot index
  // would be out of range.
  const size_t slot = size_t(roundCounter_ % SCORE_RING_ROUNDS);
  for (size_t c = 0; c < size_t(std::min(GetChairCount(), SEAT_COUNT)) && c < perChair.size(); ++c) {
    scoreRing_[c][slot] = perChair[c];
    totals_[c] = platform::SaturatingAdd(totals_[c], perChair[c]);
  }
  ++roundCounter_;
}

void AppState::ResetRoundHistory() {
  for (auto& chair : scoreRing_) chair.fill(0);
  totals_.fill(0);
  roundCounter_ = 0;
}

void AppState::RestoreRoundHistory(std::span<const uint8_t> ring, std::span<const uint8_t> totals,
                                   int32_t roundsPlayed) {
  for (size_t c = 0; c < size_t(SEAT_COUNT); ++c) {
    for (size_t slot = 0; slot < size_t(SCORE_RING_ROUNDS); ++slot) {
      scoreRing_[c][slot] = WordAt(ring, c * size_t(SCORE_RING_ROUNDS) + slot);
    }
    totals_[c] = WordAt(totals, c);
  }
  // The counter picks the ring's next slot: a count below zero from a damaged record starts afresh.
  roundCounter_ = std::max(roundsPlayed, 0);
  NotifyAdvertBar();
}

// Sorts by ascending key, with the lifts subtracted to move entries up. For sort values of 500 the
// keys are -9999500 for my entry, -999500 for a favoured one and 500 for another. My entry gets
// only its own lift, even when it is also favoured.
void AppState::SortUserList() {
  const int count = std::min(std::max(0, userList_.count), USER_LIST_CAPACITY);
  if (count == 0) return;
  int64_t keys[USER_LIST_CAPACITY];
  // Favoured entries are known by their place in the unsorted list, so all keys must be computed
  // before the first swap.
  for (int i = 0; i < count; ++i) {
    keys[i] = userList_.entries[i].sortValue;
    if (userList_.entries[i].userId == GetMyUserId()) keys[i] -= MY_ENTRY_LIFT;
    else if (userList_.favourFlag != 0 && i < userList_.favouredCount) keys[i] -= FAVOURED_ENTRY_LIFT;
  }
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (keys[j] < keys[i]) {
        std::swap(keys[i], keys[j]);
        std::swap(userList_.entries[i], userList_.entries[j]);
      }
  OnUserListSorted();
}

// Returns 1 only when a seated user's character changed and the detail was refreshed. A
// looker-on's change is stored and the list bar notified, but the result is 0. A wrong chair, an
// unchanged character or a negative one gives 0 with no effect.
int AppState::SetUserState(int32_t userId, int chair, int32_t character) {
  if (chair < 0 || chair >= SEAT_COUNT || character < 0) return 0;
  PlayerRecord* record = FindSeat(userId);
  if (record == nullptr) record = const_cast<PlayerRecord*>(FindLookerOn(userId));
  if (record == nullptr || record->chair != chair || record->character == character) return 0;
  if (IsRoomOption(ROOM_OPTION_OWN_DETAILS_ONLY) && !IsLookerOn() && userId != GetMyUserId()) return 0;
  record->character = character;
  NotifyUserListBar();
  if (IsOnlyLookerOn(userId)) return 0;
  RefreshUserDetail();
  return 1;
}

// The difference is taken in 64 bits and clamped to the 32-bit range, not to zero: 100 less 300
// gives -200. A negative amount adds.
void AppState::TakeSeatSilver(int chair, int64_t amount) {
  if (chair < 0 || chair >= SEAT_COUNT) return;
  PlayerRecord& seat = seats_[size_t(chair)];
  seat.silver = int32_t(std::clamp<int64_t>(int64_t(seat.silver) - amount, std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::max()));
  NotifyUserListBar();
}

int AppState::SetMemberFlag(int32_t userId, int chair, bool on) {
  PlayerRecord* record = FindSeat(userId);
  if (record == nullptr) record = const_cast<PlayerRecord*>(FindLookerOn(userId));
  if (record == nullptr || record->chair != chair) return 0;
  const int32_t flags = on ? record->flags | PLAYER_FLAG_MEMBER : record->flags & ~PLAYER_FLAG_MEMBER;
  if (flags == record->flags) return 0;
  record->flags = flags;
  return 1;
}

}  // namespace shell

namespace shell {

namespace {

// Match records follow the 244-byte table block at 288-byte steps, so record 1 starts at byte 532.
constexpr size_t MATCH_TABLE_BYTES = 61 * 4;
constexpr size_t MATCH_RECORD_BYTES = 288;
constexpr size_t MATCH_ENTERED_RECORD_WORDS = 65;
constexpr size_t MATCH_STATE_WORDS = 17;
constexpr size_t SEAT_NAME_BYTES = 52;
constexpr int32_t WEALTH_SILVER = 0;
constexpr int32_t WEALTH_SCORE = 1;

int32_t SpanWord(std::span<const int32_t> record, size_t i) { return i < record.size() ? record[i] : 0; }

}  // namespace

// A kind other than WEALTH_SILVER is written as score, so the caller must have checked the kind.
void AppState::SetWealth(int chair, int32_t kind, int32_t value) {
  if (!IsSeatTaken(chair)) return;
  if (IsMatchMode()) {
    MatchRecord& match = matchRecords_[size_t(chair)];
    (kind == WEALTH_SILVER ? match.silver : match.score) = value;
  } else {
    PlayerRecord& seat = seats_[size_t(chair)];
    (kind == WEALTH_SILVER ? seat.silver : seat.score) = value;
  }
}

// Word 1 is the chair, word 2 the kind of change and word 4 the new amount itself, not a
// difference. Kind 0 is ignored, while OnUserScore ignores only negative kinds.
void AppState::OnUserSilver(std::span<const int32_t> record) {
  const int chair = SpanWord(record, 1);
  if (SpanWord(record, 2) == 0 || !IsSeatTaken(chair)) return;
  SetWealth(chair, WEALTH_SILVER, SpanWord(record, 4));
  // The own silver the server changed between hands (safe box, rewards, prizes) leaves a trace of
  // the value kept, the one the user list shows; the round results say the rest.
  if (chair == GetMyChair()) {
    const int32_t kept = IsMatchMode() ? matchRecords_[size_t(chair)].silver : seats_[size_t(chair)].silver;
    WriteRunLog("own silver now %d (change of kind %d)", kept, SpanWord(record, 2));
  }
  NotifyUserListBar();
  RefreshUserDetail();
  OnUserSilverChanged(record);
}

void AppState::OnUserScore(std::span<const int32_t> record) {
  const int chair = SpanWord(record, 1);
  if (SpanWord(record, 2) < 0 || !IsSeatTaken(chair)) return;
  SetWealth(chair, WEALTH_SCORE, SpanWord(record, 4));
  NotifyUserListBar();
  RefreshUserDetail();
}

// Word 0 is the user id, word 1 must be 2, word 2 is the wealth kind, word 3 the game id and word
// 6 the new amount; chairWord tells where each record form keeps the chair. The id must match the
// user seated there, so a late record for someone who has left is not applied to the next player.
void AppState::ApplyDepositChange(std::span<const int32_t> record, size_t chairWord) {
  const int chair = SpanWord(record, chairWord);
  if (SpanWord(record, 1) != 2 || !IsSeatTaken(chair) || seats_[size_t(chair)].userId != SpanWord(record, 0))
    return;
  const int32_t kind = SpanWord(record, 2);
  if (SpanWord(record, 3) == GetGameId() && (kind == WEALTH_SILVER || kind == WEALTH_SCORE)) {
    SetWealth(chair, kind, SpanWord(record, 6));
    NotifyUserListBar();
  }
}

void AppState::OnUserDepositChange(std::span<const int32_t> record) {
  ApplyDepositChange(record, 28);
  const int chair = SpanWord(record, 28);
  // The hook runs for a matching seated user even when the change itself was not applied, for
  // example because it belongs to another game.
  if (IsSeatTaken(chair) && seats_[size_t(chair)].userId == SpanWord(record, 0)) OnUserDepositChanged(record);
}

void AppState::OnUserDepositChangeEx(std::span<const int32_t> record) {
  ApplyDepositChange(record, 38);
  OnUserWealthChanged(record);
}

void AppState::SetSeatNames(std::span<const uint8_t> names) {
  for (int c = 0; c < std::min(GetChairCount(), SEAT_COUNT); ++c) {
    // Names sit 52 bytes apart, chair 2's at byte 104. A final name cut short is taken with the
    // bytes that remain, and chairs past the end keep theirs.
    const size_t at = size_t(c) * SEAT_NAME_BYTES;
    if (!IsSeatTaken(c) || at >= names.size()) continue;
    SetFieldText(seats_[size_t(c)].name, reinterpret_cast<const char*>(names.data() + at),
                 std::min(SEAT_NAME_BYTES, names.size() - at));
  }
  OnSeatNamesChanged(names);
}

// Keeps the match records that precede the first incomplete one and returns false if there was
// such a one. A table block that cannot be decoded ends the call before match records or seats are
// touched.
bool AppState::OnMatchTableInfo(std::span<const uint8_t> record) {
  if (!rules::DecodeRecord(record, matchTable_)) return false;
  const int count = std::min(std::max(0, matchTable_.recordCount), MATCH_RECORD_COUNT);
  matchRecords_.fill(MatchRecord{});
  bool whole = true;
  int taken = 0;
  for (; taken < count; ++taken) {
    const size_t at = MATCH_TABLE_BYTES + size_t(taken) * MATCH_RECORD_BYTES;
    if (at > record.size() || !rules::DecodeRecord(record.subspan(at), matchRecords_[size_t(taken)])) {
      matchRecords_[size_t(taken)] = MatchRecord{};
      whole = false;
      break;
    }
  }
  CopyMatchTableInfo();
  // CopyMatchTableInfo has just set the claimed count, so the number of records really read must
  // be stored after it: with 4 claimed and 3 whole, 3 stays.
  table_.playerCount = taken;
  ClearSeats();
  for (int i = 0; i < taken; ++i) SetSeatFromMatchRecord(matchRecords_[size_t(i)], i, matchTable_.tableNo);
  return whole;
}

void AppState::CopyMatchTableInfo() {
  room_.roomId = matchTable_.roomId;
  table_.tableNo = matchTable_.tableNo;
  table_.playerCount = std::min(std::max(0, matchTable_.recordCount), MATCH_RECORD_COUNT);
}

bool AppState::OnMatchEntered(std::span<const uint8_t> record) {
  if (record.size() < (MATCH_ENTERED_RECORD_WORDS + MATCH_STATE_WORDS) * 4) return false;
  if (cmdLine_.chair == -1) cmdLine_.chair = 0;
  MatchRecord entered{};
  // Only 65 words arrive for a 288-byte record, so they are copied into a zeroed buffer of full
  // size and the absent tail decodes from zeros.
  std::vector<uint8_t> bytes(MATCH_RECORD_BYTES, 0);
  std::copy_n(record.begin(), MATCH_ENTERED_RECORD_WORDS * 4, bytes.begin());
  rules::DecodeRecord(bytes, entered);
  for (size_t i = 0; i < MATCH_STATE_WORDS; ++i) matchState_[i] = WordAt(record, MATCH_ENTERED_RECORD_WORDS + i);
  // Word 74 is also entry 9 of matchState_. It is set after decoding, which fills the whole
  // record.
  entered.word66 = WordAt(record, 74);
  matchRecords_[0] = entered;
  SetSeatFromMatchRecord(entered, 0, cmdLine_.tableNo);
  return true;
}

void AppState::SetSeatFromMatchRecord(const MatchRecord& m, int chair, int32_t tableNo) {
  if (chair < 0 || chair >= SEAT_COUNT) return;
  PlayerRecord& seat = seats_[size_t(chair)];
  seat.userId = m.userId;
  seat.flags = m.flags;
  SetFieldText(seat.name, m.name, sizeof m.name);
  SetFieldText(seat.nickname, m.nickname, sizeof m.nickname);
  seat.word17 = m.word2;
  seat.word18 = m.word3;
  seat.character = m.word4;
  seat.silver = m.silver;
  seat.dropped = m.dropped;
  seat.won = m.results[0];
  seat.lost = m.results[1];
  seat.drawn = m.results[2];
  seat.played = m.results[3];
  seat.seconds = m.seconds;
  seat.tableNo = tableNo;
  seat.chair = chair;
  seat.lookerOn = seat.word38 = seat.word39 = seat.word40 = seat.word41 = 0;
  seat.word42 = 0;
  // When the record is mine, my chair and table follow it. User id 0 is excluded so that an empty
  // record cannot claim the chair while my own id is still 0.
  if (m.userId != 0 && m.userId == GetMyUserId()) {
    cmdLine_.chair = chair;
    cmdLine_.tableNo = tableNo;
  }
}

const MatchRecord* AppState::FindMatchRecord(int32_t userId) const {
  for (const MatchRecord& match : matchRecords_)
    if (userId != 0 && match.userId == userId) return &match;
  return nullptr;
}

int32_t AppState::GetMatchRecordValue(int chair) const {
  if (!IsMatchMode() || chair < 0 || chair >= MATCH_RECORD_COUNT) return -1;
  const MatchRecord& match = matchRecords_[size_t(chair)];
  return match.hasValue != 0 ? match.value : -1;
}

void AppState::SetMatchBlock(std::span<const uint8_t> block) {
  // Cleared first so that a shorter block leaves none of the old text behind; a longer one is cut
  // to the array's size.
  matchBlock_.fill(0);
  std::copy_n(block.begin(), std::min(block.size(), matchBlock_.size()), matchBlock_.begin());
}

namespace {

// The NUL-terminated text from a byte offset of a block, never past its end.
template <size_t N>
std::string BlockText(const std::array<uint8_t, N>& block, size_t offset) {
  const auto* start = block.data() + offset;
  const auto* end = std::find(start, block.data() + N, uint8_t{0});
  return std::string(start, end);
}

}  // namespace

std::string AppState::GetMatchText() const { return BlockText(matchBlock_, 18 * 4); }

std::string AppState::GetSecondMatchText() const { return BlockText(matchBlock_, 50 * 4); }

}  // namespace shell
