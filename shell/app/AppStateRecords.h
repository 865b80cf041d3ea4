#pragma once
// The records the application keeps of the room, the table and the people at
// it. Every field is a 32-bit word or a fixed text, so the records have the
// exact sizes and offsets that the hall and the server use; bytes from them
// are read and written field by field (rules/RecordCodec.h).

#include <cstddef>
#include <cstdint>
#include <tuple>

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
    auto Fields() {
        return std::tie(
            gameId, serverHost, roomId, hallWindow, field4, userId, tableNo, chair, lookerOn, relaunch, port,
            reserved, displayName);
    }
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
    auto Fields() {
        return std::tie(
            roomId, word1, word2, roomNumber, roomType, welcomeName, advertHost, noticeHost, location, hallId, word70,
            rechargeValue, noticePeriod, optionA, enterWord334, word75, enterWord33C, optionB, word78, word79,
            hasLevelNames, word81, roomListCount, tail);
    }
};

// The table block (44 words).
struct TableBlock {
  int32_t tableNo;
  int32_t word1;
  int32_t playerCount;
  int32_t lookerOnCount;
  int32_t tail[40];
    auto Fields() { return std::tie(tableNo, word1, playerCount, lookerOnCount, tail); }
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
    auto Fields() {
        return std::tie(
            userId, flags, status, word3, word4, name, nickname, word17, word18, character, silver, levelId,
            levelName, score, experience, dropped, netSpeed, won, lost, drawn, played, seconds, tableNo, chair,
            lookerOn, word38, word39, word40, word41, word42, word43, level, levelExperience, levelKnown, tail);
    }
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
    auto Fields() {
        return std::tie(
            userId, flags, status, tableNo, chair, word17, word18, netSpeed, character, name, nickname, silver,
            levelId, score, dropped, won, lost, drawn, played, seconds, tail);
    }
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
    auto Fields() {
        return std::tie(
            userId, flags, status, chair, word17, word18, character, name, nickname, silver, levelId, levelName,
            score, dropped, won, lost, drawn, played, seconds, tail);
    }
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
    auto Fields() {
        return std::tie(
            userId, flags, word2, word3, word4, name, nickname, words17to21, hasValue, word23, value, words25to46,
            score, silver, results, dropped, seconds, words55to65, word66, tail);
    }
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
    auto Fields() {
        return std::tie(
            roomId, matchWord, tableNo, recordCount, words4to34, word35, words36to55, eliminationRound, tail);
    }
};

// The user list (1606 words): a 6-word head and 100 entries of 64 bytes.
struct UserListEntry {
  int32_t userId;
  int32_t word1;
  int32_t word2;
  int32_t sortValue;
  int32_t tail[12];
    auto Fields() { return std::tie(userId, word1, word2, sortValue, tail); }
};

struct UserListBlock {
  int32_t word0;
  int32_t count;
  int32_t favouredCount;
  int32_t word3;
  int32_t word4;
  int32_t favourFlag;
  UserListEntry entries[USER_LIST_CAPACITY];
    auto Fields() { return std::tie(word0, count, favouredCount, word3, word4, favourFlag, entries); }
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
    auto Fields() {
        return std::tie(
            words0to1, matchCount, words3to23, base, silverBase, scoreDelta, silverDelta, words56to63, levelIds,
            levelNames, word104, untouchedChairs, tail);
    }
};

}  // namespace shell
