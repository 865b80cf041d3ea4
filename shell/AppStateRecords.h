#pragma once
// The records the application keeps of the room, the table and the people at
// it. Every field is a 32-bit word or a fixed text, so the records have the
// exact sizes and offsets that the hall and the server use; bytes from them
// are read and written field by field (rules/RecordCodec.h).

#include <cstddef>
#include <cstdint>

#include "rules/RecordCodec.h"

namespace shell {

constexpr int SEAT_COUNT = 8;
constexpr int LOOKER_ON_COUNT = 64;
constexpr int MATCH_RECORD_COUNT = 8;
constexpr int USER_LIST_CAPACITY = 100;
constexpr int SCORE_RING_ROUNDS = 30;
constexpr size_t MATCH_BLOCK_BYTES = 370 * 4;

// Launch parameters (57 words).
struct CmdLineBlock {
  int32_t gameId;
  char serverHost[32];
  int32_t roomId;
  int32_t hallWindow;
  int32_t field4;
  int32_t userId;
  int32_t tableNo;
  int32_t chair;
  int32_t lookerOn;
  int32_t relaunch;
  int32_t port;
  char reserved[28];
  char displayName[128];
};

// The hall's room block (111 words).
struct RoomBlock {
  int32_t roomId;
  int32_t word1;
  int32_t word2;
  int32_t roomNumber;
  int32_t roomType;
  char welcomeName[64];
  char advertHost[64];
  char noticeHost[64];
  char location[64];
  int32_t hallId;             // word 69: the hall the recharge page signs for
  int32_t word70;
  int32_t rechargeValue;      // word 71
  int32_t noticePeriod;       // word 72
  int32_t optionA;            // word 73
  int32_t enterWord334;       // word 74
  int32_t word75;
  int32_t enterWord33C;       // word 76
  int32_t optionB;            // word 77
  int32_t word78;
  int32_t word79;
  int32_t hasLevelNames;      // word 80
  int32_t word81;
  int32_t roomListCount;      // word 82
  int32_t tail[28];
};

// The table block (44 words).
struct TableBlock {
  int32_t tableNo;
  int32_t word1;
  int32_t playerCount;
  int32_t lookerOnCount;
  int32_t tail[40];
};

// A seated player or looker-on (320 bytes, as in the hall's records).
struct PlayerRecord {
  int32_t userId;
  int32_t flags;
  int32_t status;
  int32_t word3;
  int32_t word4;
  char name[32];
  char nickname[16];
  int32_t word17;
  int32_t word18;
  int32_t character;  // word 19
  int32_t silver;     // word 20
  int32_t levelId;    // word 21
  char levelName[16];
  int32_t score;       // word 26
  int32_t experience;  // word 27: word 34 / 60
  int32_t dropped;     // word 28
  int32_t netSpeed;    // word 29
  int32_t won;         // word 30
  int32_t lost;
  int32_t drawn;
  int32_t played;      // word 33
  int32_t seconds;     // word 34
  int32_t tableNo;     // word 35
  int32_t chair;       // word 36
  int32_t lookerOn;    // word 37
  int32_t word38;
  int32_t word39;
  int32_t word40;
  int32_t word41;
  int32_t word42;
  int32_t word43;
  // The game's level figures of the player, written by the table's level
  // notification; levelKnown is 1 once they arrived.
  int32_t level;            // word 44
  int32_t levelExperience;  // word 45
  int32_t levelKnown;       // word 46
  int32_t tail[33];
};

constexpr int32_t PLAYER_FLAG_MEMBER = 0x1;
constexpr int32_t PLAYER_FLAG_PRIVILEGED = 0x1000;

// The server's 136-byte player record of the table notifications; its first
// 30 words are the compact record.
struct CompactPlayerRecord {
  int32_t userId;
  int32_t flags;
  int32_t status;
  int32_t tableNo;
  int32_t chair;
  int32_t word17;
  int32_t word18;
  int32_t netSpeed;
  int32_t character;
  char name[32];
  char nickname[16];
  int32_t silver;   // word 21
  int32_t levelId;
  int32_t score;
  int32_t dropped;
  int32_t won;      // words 25-29: won, lost, drawn, played, seconds
  int32_t lost;
  int32_t drawn;
  int32_t played;
  int32_t seconds;
  int32_t tail[4];
};

// The server's 84-word player record.
struct ServerPlayerRecord {
  int32_t userId;
  int32_t flags;
  int32_t status;
  int32_t chair;
  int32_t word17;
  int32_t word18;
  int32_t character;
  char name[32];
  char nickname[16];
  int32_t silver;   // word 19
  int32_t levelId;  // word 20
  char levelName[16];
  int32_t score;    // word 25
  int32_t dropped;
  int32_t won;      // words 27-31: won, lost, drawn, played, seconds
  int32_t lost;
  int32_t drawn;
  int32_t played;
  int32_t seconds;
  int32_t tail[52];
};

// A match (tournament) record (72 words).
struct MatchRecord {
  int32_t userId;
  int32_t flags;
  int32_t word2;
  int32_t word3;
  int32_t word4;
  char name[32];
  char nickname[16];
  int32_t words17to21[5];
  int32_t hasValue;  // word 22
  int32_t word23;
  int32_t value;     // word 24
  int32_t words25to46[22];
  int32_t score;     // word 47
  int32_t silver;    // word 48
  int32_t results[4];  // words 49-52: won, lost, drawn, played
  int32_t dropped;   // word 53
  int32_t seconds;   // word 54
  int32_t words55to65[11];
  int32_t word66;
  int32_t tail[5];
};

// The sign-up fee of a match: kind 1 silver, 2 玉贝; an amount of 0 shows no fee.
struct MatchFee {
  int32_t kind;
  int32_t amount;
};

// The match table block (61 words).
struct MatchTableBlock {
  int32_t roomId;
  int32_t matchWord;
  int32_t tableNo;
  int32_t recordCount;
  int32_t words4to34[31];
  int32_t word35;
  int32_t words36to55[20];
  // Above 0 during a knock-out round: its number.
  int32_t eliminationRound;
  int32_t tail[4];
};

// The user list (1606 words): a 6-word head and 100 entries of 64 bytes.
struct UserListEntry {
  int32_t userId;
  int32_t word1;
  int32_t word2;
  int32_t sortValue;
  int32_t tail[12];
};

struct UserListBlock {
  int32_t word0;
  int32_t count;
  int32_t favouredCount;
  int32_t word3;
  int32_t word4;
  int32_t favourFlag;
  UserListEntry entries[USER_LIST_CAPACITY];
};

// The last round's result (108 words).
struct RoundResult {
  int32_t words0to1[2];
  int32_t matchCount;       // word 2
  int32_t words3to23[21];
  int32_t base[8];          // words 24-31
  int32_t silverBase[8];    // words 32-39
  int32_t scoreDelta[8];    // words 40-47
  int32_t silverDelta[8];   // words 48-55
  int32_t words56to63[8];
  int32_t levelIds[8];      // words 64-71
  char levelNames[8][16];   // bytes 288-415
  int32_t word104;
  int32_t untouchedChairs;  // word 105: chair mask
  int32_t tail[2];
};

template <class V>
void VisitFields(CmdLineBlock& r, V& v) {
  v(r.gameId), v(r.serverHost), v(r.roomId), v(r.hallWindow), v(r.field4), v(r.userId), v(r.tableNo);
  v(r.chair), v(r.lookerOn), v(r.relaunch), v(r.port), v(r.reserved), v(r.displayName);
}

template <class V>
void VisitFields(RoomBlock& r, V& v) {
  v(r.roomId), v(r.word1), v(r.word2), v(r.roomNumber), v(r.roomType), v(r.welcomeName), v(r.advertHost);
  v(r.noticeHost), v(r.location), v(r.hallId), v(r.word70), v(r.rechargeValue), v(r.noticePeriod), v(r.optionA), v(r.enterWord334);
  v(r.word75), v(r.enterWord33C), v(r.optionB), v(r.word78), v(r.word79), v(r.hasLevelNames), v(r.word81);
  v(r.roomListCount), v(r.tail);
}

template <class V>
void VisitFields(TableBlock& r, V& v) {
  v(r.tableNo), v(r.word1), v(r.playerCount), v(r.lookerOnCount), v(r.tail);
}

template <class V>
void VisitFields(PlayerRecord& r, V& v) {
  v(r.userId), v(r.flags), v(r.status), v(r.word3), v(r.word4), v(r.name), v(r.nickname), v(r.word17);
  v(r.word18), v(r.character), v(r.silver), v(r.levelId), v(r.levelName), v(r.score), v(r.experience);
  v(r.dropped), v(r.netSpeed), v(r.won), v(r.lost), v(r.drawn), v(r.played), v(r.seconds), v(r.tableNo);
  v(r.chair), v(r.lookerOn), v(r.word38), v(r.word39), v(r.word40), v(r.word41), v(r.word42), v(r.word43);
  v(r.level), v(r.levelExperience), v(r.levelKnown), v(r.tail);
}

template <class V>
void VisitFields(CompactPlayerRecord& r, V& v) {
  v(r.userId), v(r.flags), v(r.status), v(r.tableNo), v(r.chair), v(r.word17), v(r.word18), v(r.netSpeed);
  v(r.character), v(r.name), v(r.nickname), v(r.silver), v(r.levelId), v(r.score), v(r.dropped), v(r.won);
  v(r.lost), v(r.drawn), v(r.played), v(r.seconds), v(r.tail);
}

template <class V>
void VisitFields(ServerPlayerRecord& r, V& v) {
  v(r.userId), v(r.flags), v(r.status), v(r.chair), v(r.word17), v(r.word18), v(r.character), v(r.name);
  v(r.nickname), v(r.silver), v(r.levelId), v(r.levelName), v(r.score), v(r.dropped), v(r.won), v(r.lost);
  v(r.drawn), v(r.played), v(r.seconds), v(r.tail);
}

template <class V>
void VisitFields(MatchRecord& r, V& v) {
  v(r.userId), v(r.flags), v(r.word2), v(r.word3), v(r.word4), v(r.name), v(r.nickname), v(r.words17to21);
  v(r.hasValue), v(r.word23), v(r.value), v(r.words25to46), v(r.score), v(r.silver), v(r.results);
  v(r.dropped), v(r.seconds), v(r.words55to65), v(r.word66), v(r.tail);
}

template <class V>
void VisitFields(MatchTableBlock& r, V& v) {
  v(r.roomId), v(r.matchWord), v(r.tableNo), v(r.recordCount), v(r.words4to34), v(r.word35), v(r.words36to55),
    v(r.eliminationRound), v(r.tail);
}

template <class V>
void VisitFields(UserListEntry& r, V& v) {
  v(r.userId), v(r.word1), v(r.word2), v(r.sortValue), v(r.tail);
}

template <class V>
void VisitFields(UserListBlock& r, V& v) {
  v(r.word0), v(r.count), v(r.favouredCount), v(r.word3), v(r.word4), v(r.favourFlag), v(r.entries);
}

template <class V>
void VisitFields(RoundResult& r, V& v) {
  v(r.words0to1), v(r.matchCount), v(r.words3to23), v(r.base), v(r.silverBase), v(r.scoreDelta);
  v(r.silverDelta), v(r.words56to63), v(r.levelIds), v(r.levelNames), v(r.word104), v(r.untouchedChairs);
  v(r.tail);
}

}  // namespace shell
