// The application's seats, looker-ons, user list and match records as the
// records of a hostile server fill them, one application through a list of
// steps: a byte naming the record's kind, a two-byte length and that many
// bytes (fewer when the input ends), handed over in a block of their own
// exact size. After each step the lists are read as the user and match list
// bars read them: every seat's and match record's user, the sorted list.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "shell/app/AppState.h"

namespace {

enum Kind {
  TABLE_PLAYERS, PLAYERS_UPDATE, TABLE_ENTERED, USER_RESULT, ROUND_RESULT, USER_SILVER, USER_SCORE,
  DEPOSIT_CHANGE, DEPOSIT_CHANGE_EX, SEAT_NAMES, MATCH_TABLE, MATCH_ENTERED, MATCH_MODE, USER_LIST, KINDS
};

// The record's words, as the sink hands word records over (a last partial word left out).
std::vector<int32_t> Words(std::span<const uint8_t> bytes) {
  std::vector<int32_t> words(bytes.size() / 4);
  if (!words.empty()) std::memcpy(words.data(), bytes.data(), words.size() * 4);
  return words;
}

template <class Record>
Record Filled(std::span<const uint8_t> bytes) {
  Record record{};
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
  return record;
}

void Apply(shell::AppState& state, uint8_t kind, std::span<const uint8_t> record) {
  switch (kind % KINDS) {
    case TABLE_PLAYERS: state.OnTablePlayers(record); break;
    case PLAYERS_UPDATE: state.OnPlayersUpdate(record); break;
    case TABLE_ENTERED: state.OnTableEntered(record); break;
    case USER_RESULT: {
      const size_t head = std::min<size_t>(record.size(), 48);
      state.OnUserResult(Words(record.first(head)), reinterpret_cast<const char*>(record.data()) + head,
                         record.size() - head);
      break;
    }
    case ROUND_RESULT: state.OnRoundResult(Filled<shell::RoundResult>(record)); break;
    case USER_SILVER: state.OnUserSilver(Words(record)); break;
    case USER_SCORE: state.OnUserScore(Words(record)); break;
    case DEPOSIT_CHANGE: state.OnUserDepositChange(Words(record)); break;
    case DEPOSIT_CHANGE_EX: state.OnUserDepositChangeEx(Words(record)); break;
    case SEAT_NAMES: state.SetSeatNames(record); break;
    case MATCH_TABLE: state.OnMatchTableInfo(record); break;
    case MATCH_ENTERED: state.OnMatchEntered(record); break;
    case MATCH_MODE: state.SetMatchMode(!record.empty() && record[0] % 2 != 0); break;
    default:
      state.UserList() = Filled<shell::UserListBlock>(record);
      state.SortUserList();
      break;
  }
}

void ReadLists(const shell::AppState& state) {
  for (int chair = 0; chair < shell::SEAT_COUNT; ++chair) {
    const int32_t user = state.Seat(chair).userId;
    state.GetUserDisplayName(user);
    state.FindMatchRecord(user);
    state.GetMatchRecordValue(chair);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  shell::AppState state;
  for (size_t at = 0; at < size;) {
    const uint8_t kind = data[at++];
    size_t length = at < size ? data[at++] : 0;
    length |= size_t(at < size ? data[at++] : 0) << 8;
    length = std::min(length, size - at);
    const std::unique_ptr<uint8_t[]> record(new uint8_t[length ? length : 1]);
    if (length != 0) std::memcpy(record.get(), data + at, length);
    at += length;
    Apply(state, kind, std::span<const uint8_t>(record.get(), length));
    ReadLists(state);
  }
  return 0;
}
