#pragma once
// The two-player table's messages as the local game server speaks them: the
// request and notification ids and the answer codes. Requests and records
// that the rules model defines
// are written and read with its records (rules/TableRecords.h); the few
// notification records it has no type for are plain word records here.

#include <cstddef>
#include <cstdint>
#include <tuple>

#include "rules/RecordCodec.h"

namespace localgame {

// Requests.
constexpr uint32_t REQ_START_CHECK = 201165;
constexpr uint32_t REQ_START_GAME = 201160;
constexpr uint32_t REQ_ENTER_GAME = 200110;
constexpr uint32_t REQ_LEAVE_CHECK = 201130;
constexpr uint32_t REQ_LEAVE_GAME = 201125;
constexpr uint32_t REQ_DISCARD = 222080;
constexpr uint32_t REQ_DRAW = 229000;
constexpr uint32_t REQ_PASS = 229005;
constexpr uint32_t REQ_PUNG = 229010;
constexpr uint32_t REQ_KONG = 229015;
constexpr uint32_t REQ_CHOW = 229020;
constexpr uint32_t REQ_PUNG_FOLLOWUP = 229025;
constexpr uint32_t REQ_CHOW_TILES = 229030;
constexpr uint32_t REQ_KONG_ON_DISCARD = 229045;
constexpr uint32_t REQ_KONG_CONCEALED = 229047;
constexpr uint32_t REQ_KONG_ADDED = 229049;
constexpr uint32_t REQ_FLOWER = 229060;
constexpr uint32_t REQ_WIN = 229080;
constexpr uint32_t REQ_TABLE_MESSAGE = 229510;
constexpr uint32_t REQ_READY_HAND = 229610;
constexpr uint32_t REQ_READY_DISCARD = 229613;
constexpr uint32_t REQ_DOUBLE_CHOICE = 229616;
constexpr uint32_t REQ_EXCHANGE = 229618;
constexpr uint32_t REQ_DOUBLE_INSTEAD = 229619;
constexpr uint32_t REQ_LEVEL_INFO = 401020;

// Notifications.
constexpr uint32_t NTF_PLAYER_STARTED = 201160;
constexpr uint32_t NTF_QUIT_GAME = 211000;  // a player left: word 1 his chair, 2 by force, 5 and 6 his score and silver change
constexpr uint32_t NTF_ROUND_START = 211040;
constexpr uint32_t NTF_ROUND_RESULT = 211080;
constexpr uint32_t NTF_TABLE_INFO = 211160;
constexpr uint32_t NTF_MATCH_STARTED = 211199;
// The chair was moved to another table: +8 the table, +12 the chair, +16 the
// player count, the players' 136-byte records from +68.
constexpr uint32_t NTF_TABLE_ENTERED = 211700;
constexpr uint32_t NTF_DISCARDED = 222170;
constexpr uint32_t NTF_DRAWN = 229160;
constexpr uint32_t NTF_PUNG = 229170;
constexpr uint32_t NTF_CHOW = 229175;
constexpr uint32_t NTF_PUNG_MELD = 229185;
constexpr uint32_t NTF_CHOW_MELD = 229190;
constexpr uint32_t NTF_KONG_EXPOSED = 229195;
constexpr uint32_t NTF_KONG_CONCEALED = 229197;
constexpr uint32_t NTF_KONG_ADDED = 229199;
constexpr uint32_t NTF_FLOWER = 229210;
constexpr uint32_t NTF_TABLE_MESSAGE = 229500;
constexpr uint32_t NTF_READY_DECLARED = 229611;
constexpr uint32_t NTF_READY_VOICE = 229614;
constexpr uint32_t NTF_DOUBLE_CHOSEN = 229616;
constexpr uint32_t NTF_EXCHANGE_DEAL = 229617;
constexpr uint32_t NTF_EXCHANGED = 229618;
constexpr uint32_t NTF_DOUBLED = 229619;
constexpr uint32_t NTF_LEVEL = 401020;

// Answers.
constexpr uint32_t RSP_OK = 10;
constexpr uint32_t RSP_CLAIM_HELD = 210050;   // a better claim waits
constexpr uint32_t RSP_NO_TILE = 229101;      // draw and flower replacement
constexpr uint32_t RSP_REFUSED = 229450;      // any other table action
constexpr uint32_t RSP_NO_WIN = 10100;
constexpr uint32_t RSP_LEAVE_COSTS = 210030;  // the leave check: a hand is played

// A record of N plain words, for the notifications the rules model has no
// record type for.
template <size_t N>
struct WordRecord {
    int32_t words[N];
    auto Fields() { return std::tie(words); }
};

}  // namespace localgame
