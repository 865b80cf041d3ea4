#pragma once
// Records that travel between the server's table model and the client: the
// table record, the round start and round result records, the exchange
// records and the ready-hand option record, plus the payloads of the
// two-player requests. Each is a plain record of 32-bit words (text fields
// are byte arrays) with a documented size and offsets; EncodeRecord and
// DecodeRecord (RecordCodec.h) write and read them field by field.

#include <cstddef>
#include <cstdint>
#include <tuple>

#include "rules/MahjongRecords.h"
#include "rules/RecordCodec.h"

namespace rules {

// The first 16 bytes of almost every request payload.
struct RequestHead {
    int32_t userId;
    int32_t roomId;
    int32_t tableNumber;
    int32_t chair;
    auto Fields() { return std::tie(userId, roomId, tableNumber, chair); }
};
static_assert(sizeof(RequestHead) == 16);

// The head of a hand (the family start record, 49 words); the table record
// begins with it and the round start record carries it.
struct StartRecord {
    char handId[32];          // 30 hexadecimal digits, NUL-padded
    int32_t handNumber;       // 0x20
    int32_t baseSilver;       // 0x24: money rate of the hand
    int32_t baseScore;        // 0x28
    int32_t bankerChair;      // 0x2C
    int32_t bankerStreak;     // 0x30
    int32_t chairToMove;      // 0x34
    int32_t gameFlags;        // 0x38
    int32_t actionFlags;      // 0x3C: 8 = a win is offered
    int32_t dealStartChair;   // 0x40
    int32_t firstTurnChair;   // 0x44
    int32_t discardTime;      // 0x48
    int32_t startRecordLimit; // 0x4C
    int32_t startRecordCount; // 0x50
    int32_t silverGame;       // 0x54
    int32_t allChairsFlag4000;  // 0x58
    int32_t dice[4];          // 0x5C
    int32_t quickDraw;        // 0x6C
    int32_t chowsAllowed;     // 0x70
    int32_t tileSetBits[3];   // 0x74: tile-set flags 0x20000000, 0x40000000, 0x80000000
    int32_t wallBreak;        // 0x80
    int32_t jokerIndicatorPosition;  // 0x84
    int32_t joker1;           // 0x88
    int32_t joker2;           // 0x8C
    int32_t jokerIndicatorTile;  // 0x90
    int32_t tailDrawCount;    // 0x94
    int32_t frontPosition;    // 0x98
    int32_t responseTime;     // 0x9C
    int32_t constantWord;     // 0xA0: 2
    int32_t headTail[8];      // 0xA4-0xC3: 0
    auto Fields() {
        return std::tie(
            handId, handNumber, baseSilver, baseScore, bankerChair, bankerStreak, chairToMove, gameFlags, actionFlags,
            dealStartChair, firstTurnChair, discardTime, startRecordLimit, startRecordCount, silverGame,
            allChairsFlag4000, dice, quickDraw, chowsAllowed, tileSetBits, wallBreak, jokerIndicatorPosition, joker1,
            joker2, jokerIndicatorTile, tailDrawCount, frontPosition, responseTime, constantWord, headTail);
    }
};
static_assert(sizeof(StartRecord) == 196);
static_assert(offsetof(StartRecord, joker1) == 0x88);
static_assert(offsetof(StartRecord, constantWord) == 0xA0);

// Melds, discards and flowers of chairs 0-3 (1156 words).
struct MeldBlock {
    struct KindLists {
        MeldRecord melds[4][6];
        int32_t counts[4];
        auto Fields() { return std::tie(melds, counts); }
    };
    KindLists pungs;           // word 0
    KindLists chows;           // word 172
    KindLists exposedKongs;    // word 344
    KindLists concealedKongs;  // word 516
    KindLists addedKongs;      // word 688
    int32_t discards[4][36];   // word 860
    int32_t discardCounts[4];  // word 1004
    int32_t flowers[4][36];    // word 1008
    int32_t flowerCounts[4];   // word 1152
    auto Fields() {
        return std::tie(
            pungs, chows, exposedKongs, concealedKongs, addedKongs, discards, discardCounts, flowers, flowerCounts);
    }
};
static_assert(sizeof(MeldBlock) == 1156 * 4);
static_assert(offsetof(MeldBlock, discards) == 860 * 4);
static_assert(offsetof(MeldBlock, flowerCounts) == 1152 * 4);

// A ready-hand option: the winning tiles of one candidate (132 bytes).
struct ReadyHandOptionRecord {
    int32_t chair;
    int32_t count;
    int32_t shapes[10];
    int32_t unseenCounts[10];
    int32_t fanTotals[10];
    int32_t minimumFans;
    auto Fields() { return std::tie(chair, count, shapes, unseenCounts, fanTotals, minimumFans); }
};
static_assert(sizeof(ReadyHandOptionRecord) == 132);

// The server's table record of the two-player game (6304 bytes).
struct TableInfo {
    StartRecord head;                 // 0x00
    MeldBlock melds;                  // 0xC4
    int32_t reservedA[8];             // 0x12D4
    int32_t handTileCounts[2];        // 0x12F4
    int32_t ownHand[32];              // 0x12FC
    int32_t gameAreaWords[2];         // 0x137C
    int32_t replacementRun;           // 0x1384
    int32_t scoreRing[8][30];         // 0x1388
    int32_t scoreTotals[8];           // 0x1748
    int32_t reservedB[2];             // 0x1768
    int32_t chairStateWords[8];       // 0x1770: 0x20 | 0x08 = offline
    int32_t baseMultiplierFlags[2];   // 0x1790
    int32_t roundTaskKind;            // 0x1798
    int32_t taskMultiplier;           // 0x179C
    int32_t bankerChangeCounter;      // 0x17A0
    int32_t dealerRepeatWord;         // 0x17A4
    int32_t readyHandFlags[2];        // 0x17A8
    ReadyHandOptionRecord declaredReadyHand;  // 0x17B0
    int32_t perChairCharges[4][2];    // 0x1834
    int32_t reservedC[4];             // 0x1854
    int32_t subsidySwitch;            // 0x1864
    int32_t subsidyActivityId;        // 0x1868
    int32_t minWinFans;               // 0x186C
    int32_t exchangeDiscountOn;       // 0x1870
    int32_t exchangeDiscounts[3];     // 0x1874
    int32_t bandFloors[3];            // 0x1880
    int32_t bandCeilings[3];          // 0x188C
    int32_t rankingSwitch;            // 0x1898
    int32_t signInSwitch;             // 0x189C
    auto Fields() {
        return std::tie(
            head, melds, reservedA, handTileCounts, ownHand, gameAreaWords, replacementRun, scoreRing, scoreTotals,
            reservedB, chairStateWords, baseMultiplierFlags, roundTaskKind, taskMultiplier, bankerChangeCounter,
            dealerRepeatWord, readyHandFlags, declaredReadyHand, perChairCharges, reservedC, subsidySwitch,
            subsidyActivityId, minWinFans, exchangeDiscountOn, exchangeDiscounts, bandFloors, bandCeilings,
            rankingSwitch, signInSwitch);
    }
};
static_assert(sizeof(TableInfo) == 6304);
static_assert(offsetof(TableInfo, melds) == 0xC4);
static_assert(offsetof(TableInfo, melds.flowers) == 0x1084);
static_assert(offsetof(TableInfo, melds.flowerCounts) == 0x12C4);
static_assert(offsetof(TableInfo, handTileCounts) == 0x12F4);
static_assert(offsetof(TableInfo, ownHand) == 0x12FC);
static_assert(offsetof(TableInfo, replacementRun) == 0x1384);
static_assert(offsetof(TableInfo, scoreRing) == 0x1388);
static_assert(offsetof(TableInfo, scoreTotals) == 0x1748);
static_assert(offsetof(TableInfo, chairStateWords) == 0x1770);
static_assert(offsetof(TableInfo, declaredReadyHand) == 0x17B0);
static_assert(offsetof(TableInfo, perChairCharges) == 0x1834);
static_assert(offsetof(TableInfo, subsidySwitch) == 0x1864);
static_assert(offsetof(TableInfo, signInSwitch) == 0x189C);

// Round start (264 bytes).
struct RoundStartRecord {
    StartRecord head;               // words 0-48
    int32_t bankerChangeCounter;    // 49
    int32_t dealerRepeatWord;       // 50
    int32_t subsidySwitch;          // 51
    int32_t subsidyActivityId;      // 52
    int32_t unkept[2];              // 53-54
    int32_t minWinFans;             // 55
    int32_t exchangeDiscountOn;     // 56
    int32_t exchangeDiscounts[3];   // 57-59
    int32_t bandFloors[3];          // 60-62
    int32_t bandCeilings[3];        // 63-65
    auto Fields() {
        return std::tie(
            head, bankerChangeCounter, dealerRepeatWord, subsidySwitch, subsidyActivityId, unkept, minWinFans,
            exchangeDiscountOn, exchangeDiscounts, bandFloors, bandCeilings);
    }
};
static_assert(sizeof(RoundStartRecord) == 264);

// The family hand result (688 bytes); word numbers in the comments.
struct HandResultRecord {
    int32_t handEndFlags;        // 0
    int32_t resultFlags;         // 1
    int32_t chairCount;          // 2
    int32_t handNumber;          // 3
    int32_t banker;              // 4
    int32_t sides[8];            // 5
    int32_t bankerWon;           // 13
    int32_t units[8];            // 14
    int32_t baseScore;           // 22
    int32_t moneyRate;           // 23
    int32_t scoreBefore[8];      // 24
    int32_t moneyBefore[8];      // 32
    int32_t scoreChange[8];      // 40
    int32_t moneyChange[8];      // 48
    int32_t fee[8];              // 56
    int32_t levelAfter[8];       // 64
    char levelTitles[8][16];     // 72
    int32_t nextMoneyRate;       // 104
    int32_t emptyChairBits;      // 105
    int32_t reservedA[2];        // 106
    int32_t roundValue;          // 108
    int32_t exposedKongs[4];     // 109
    int32_t concealedKongs[4];   // 113
    int32_t addedKongs[4];       // 117
    int32_t flowerCounts[4];     // 121
    int32_t winScore[4];         // 125
    int32_t winners[4];          // 129
    int32_t winLoser;            // 133
    int32_t firstWinner;         // 134
    int32_t winningTile;         // 135
    int32_t bankerStreak;        // 136
    int32_t nextBanker;          // 137
    int32_t payingUserId;        // 138
    int32_t winnerCount;         // 139
    int32_t reservedB[5];        // 140
    int32_t chairRecordCount;    // 145
    int32_t reservedC[26];       // 146
    auto Fields() {
        return std::tie(
            handEndFlags, resultFlags, chairCount, handNumber, banker, sides, bankerWon, units, baseScore, moneyRate,
            scoreBefore, moneyBefore, scoreChange, moneyChange, fee, levelAfter, levelTitles, nextMoneyRate,
            emptyChairBits, reservedA, roundValue, exposedKongs, concealedKongs, addedKongs, flowerCounts, winScore,
            winners, winLoser, firstWinner, winningTile, bankerStreak, nextBanker, payingUserId, winnerCount,
            reservedB, chairRecordCount, reservedC);
    }
};
static_assert(sizeof(HandResultRecord) == 688);
static_assert(offsetof(HandResultRecord, winners) == 0x204);
static_assert(offsetof(HandResultRecord, winnerCount) == 0x22C);
static_assert(offsetof(HandResultRecord, chairRecordCount) == 0x244);

// The round result block of the two-player game (1404 bytes).
struct RoundResultBlock {
    HandResultRecord hand;        // 0x000
    int32_t handTileCounts[2];    // 0x2B0
    int32_t shownHands[2][32];    // 0x2B8: -1 after the last tile
    int32_t fanValues[100];       // 0x3B8
    int32_t reservedA;            // 0x548
    int32_t taskCompleted;        // 0x54C
    int32_t taskMultiplier;       // 0x550
    int32_t baseMultiplier;       // 0x554
    int32_t doublingCount;        // 0x558
    int32_t reservedB[8];         // 0x55C
    auto Fields() {
        return std::tie(
            hand, handTileCounts, shownHands, fanValues, reservedA, taskCompleted, taskMultiplier, baseMultiplier,
            doublingCount, reservedB);
    }
};
static_assert(sizeof(RoundResultBlock) == 1404);
static_assert(offsetof(RoundResultBlock, fanValues) == 0x3B8);
static_assert(offsetof(RoundResultBlock, doublingCount) == 0x558);

// Per-chair result record that follows the round result block (88 bytes);
// the two-player table fills its words.
struct ChairResultRecord {
    int32_t words[22];
    auto Fields() { return std::tie(words); }
};
static_assert(sizeof(ChairResultRecord) == 88);

// The exchange deal (words 0-111).
struct ExchangeDealRecord {
    int32_t handTileCounts[2];  // 0
    int32_t ownHand[32];        // 2
    int32_t flowers[2][36];     // 34
    int32_t flowerCounts[2];    // 106
    int32_t reserved;           // 108
    int32_t tailDrawCount;      // 109
    int32_t roundTaskKind;      // 110
    int32_t taskMultiplier;     // 111
    auto Fields() {
        return std::tie(
            handTileCounts, ownHand, flowers, flowerCounts, reserved, tailDrawCount, roundTaskKind, taskMultiplier);
    }
};
static_assert(sizeof(ExchangeDealRecord) == 112 * 4);

// The head of an own-exchange record (words 0-29); optionCount ready-hand
// option records of 132 bytes follow it.
struct OwnExchangeRecord {
    int32_t chair;              // 0
    int32_t replacedCount;      // 1 (up to 5)
    int32_t chairWords[3];      // 2-4: word 3 the chair's level
    int32_t replacedTiles[5];   // 5
    int32_t newTiles[5];        // 10
    int32_t tailDrawCount;      // 15
    int32_t flowerCount;        // 16
    int32_t flowers[8];         // 17
    int32_t gameFlags;          // 25
    int32_t actionFlags;        // 26
    int32_t offeredWinFans;     // 27
    int32_t offeredWinSilver;   // 28
    int32_t optionCount;        // 29
    auto Fields() {
        return std::tie(
            chair, replacedCount, chairWords, replacedTiles, newTiles, tailDrawCount, flowerCount, flowers, gameFlags,
            actionFlags, offeredWinFans, offeredWinSilver, optionCount);
    }
};
static_assert(sizeof(OwnExchangeRecord) == 120);

// Reply of the draw and flower requests (32 bytes).
struct TurnReplyRecord {
    int32_t chair;
    int32_t tile;        // -1: none
    int32_t wallPlace;
    int32_t optionBits;  // 0x8: a self-drawn win is possible
    int32_t further[4];
    auto Fields() { return std::tie(chair, tile, wallPlace, optionBits, further); }
};
static_assert(sizeof(TurnReplyRecord) == 32);

// --- request payloads ------------------------------------------------------

// 229000 (96 bytes).
struct DrawTileRequest {
    RequestHead head;
    int32_t zero;
    int32_t tableNumber;
    int32_t chair;
    int32_t userId;
    int32_t rest[16];
    auto Fields() { return std::tie(head, zero, tableNumber, chair, userId, rest); }
};
static_assert(sizeof(DrawTileRequest) == 96);

// 229025, 229030, 229045, 229047, 229049 (64 bytes): the claim or kong context.
struct ClaimContextRequest {
    RequestHead head;
    int32_t context[5];  // words 4-8 (229025/229030: word 8 = -1)
    int32_t rest[7];
    auto Fields() { return std::tie(head, context, rest); }
};
static_assert(sizeof(ClaimContextRequest) == 64);

// 229060 (44 bytes).
struct FlowerReplaceRequest {
    RequestHead head;
    int32_t flower;
    int32_t rest[6];
    auto Fields() { return std::tie(head, flower, rest); }
};
static_assert(sizeof(FlowerReplaceRequest) == 44);

// 229610 and 229613: 104 bytes plus 4 per tile (the tiles follow the record).
struct ReadyHandPayload {
    RequestHead head;
    int32_t zero;            // 4
    int32_t tableNumber;     // 5
    int32_t chair;           // 6
    int32_t userId;          // 7
    char machineId[32];      // 8-15
    int32_t zeroA[4];        // 16-19
    int32_t one;             // 20: 1
    int32_t zeroB[4];        // 21-24
    int32_t tileCount;       // 25; the tiles follow from word 26
    auto Fields() { return std::tie(head, zero, tableNumber, chair, userId, machineId, zeroA, one, zeroB, tileCount); }
};
static_assert(sizeof(ReadyHandPayload) == 104);

// 229616 doubling choice, 229619 doubling instead of winning, 220612 (20 bytes).
struct OneWordRequest {
    RequestHead head;
    int32_t value;
    auto Fields() { return std::tie(head, value); }
};
static_assert(sizeof(OneWordRequest) == 20);

// 220613 (24 bytes).
struct TwoWordRequest {
    RequestHead head;
    int32_t values[2];
    auto Fields() { return std::tie(head, values); }
};
static_assert(sizeof(TwoWordRequest) == 24);

// 229623 chest (28 bytes).
struct ChestRequest {
    RequestHead head;
    int32_t zero[3];
    auto Fields() { return std::tie(head, zero); }
};
static_assert(sizeof(ChestRequest) == 28);

// 229618 tile exchange (52 bytes); the reply has the same size.
struct TileExchangePayload {
    RequestHead head;
    int32_t count;        // 0-5
    int32_t signInDays;
    int32_t level;
    int32_t experience;
    int32_t tiles[5];
    auto Fields() { return std::tie(head, count, signInDays, level, experience, tiles); }
};
static_assert(sizeof(TileExchangePayload) == 52);

// 401011 ranking (104 bytes, no head).
struct RankingRequest {
    int32_t userId;
    int32_t gameId;
    char userName[96];
    auto Fields() { return std::tie(userId, gameId, userName); }
};
static_assert(sizeof(RankingRequest) == 104);

// 401020 level information (128 bytes).
struct LevelInfoRequest {
    RequestHead head;     // user id: the given one, own when 0
    char userName[32];    // bytes 16-47
    int32_t gameId;       // word 12
    int32_t values[3];    // words 13-15
    int32_t rest[16];
    auto Fields() { return std::tie(head, userName, gameId, values, rest); }
};
static_assert(sizeof(LevelInfoRequest) == 128);

}  // namespace rules
