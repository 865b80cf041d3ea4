#pragma once
// The records the table's window tests have the local game server send: the
// table record of a hand in play (melds, a concealed kong, discards,
// flowers) and the result of a round the own chair wins with three patterns
// and a level-up.

#include <array>
#include <cstddef>
#include <cstdint>

#include "localgame/GameServer.h"

namespace tablewindow {

using localgame::PayloadBuilder;

constexpr uint32_t kTableInfo = 211160;
constexpr uint32_t kRoundResult = 211080;
constexpr size_t kTableInfoBytes = 6304;

// The table record's words, by their offsets.
constexpr size_t kHandNumber = 0x20;
constexpr size_t kBankerChair = 0x2C;
constexpr size_t kChairToMove = 0x34;
constexpr size_t kGameFlags = 0x38;
constexpr size_t kDiscardTime = 0x48;
constexpr size_t kWallBreak = 0x80;
constexpr size_t kIndicatorPlace = 0x84;
constexpr size_t kJokers = 0x88;
constexpr size_t kIndicatorTile = 0x90;
constexpr size_t kTailDraws = 0x94;
constexpr size_t kFrontPlace = 0x98;
constexpr size_t kResponseTime = 0x9C;
constexpr size_t kChowsAllowed = 0x70;
// The meld block: five lists (pung, chow, exposed kong, concealed kong,
// added kong) of 4 chairs x 6 entries x 7 words and 4 counts; then the
// discards of 4 chairs x 36 words and 4 counts; then the flowers alike.
constexpr size_t kMeldBlock = 0xC4;
constexpr size_t kMeldEntryBytes = 28;
constexpr size_t kMeldCounts = 4 * 6 * kMeldEntryBytes;
constexpr size_t kMeldListBytes = kMeldCounts + 16;
constexpr size_t kDiscards = kMeldBlock + 5 * kMeldListBytes;
constexpr size_t kDiscardCounts = kDiscards + 4 * 0x90;
constexpr size_t kFlowers = 0x1084;
constexpr size_t kFlowerCounts = 0x12C4;
constexpr size_t kHandCounts = 0x12F4;
constexpr size_t kOwnHand = 0x12FC;

constexpr int kOwnChair = 1;
constexpr int kOtherChair = 0;
constexpr int32_t kPlaying = 0x1;
constexpr int32_t kDiscardPhase = 0x100;

inline uint32_t W(int32_t value) { return uint32_t(value); }

// A meld entry of a table record: list 0 pungs, 1 chows, 2 kongs on a discard, 3 concealed kongs, 4
// added kongs; the chair's entry (of six) with its tiles (-1 where unused) and the chair the tile came
// from; and the chair's count in that list.
inline void PutMeld(PayloadBuilder& record, int list, int chair, int entry, std::array<int32_t, 4> tiles, int32_t source) {
  const size_t at = kMeldBlock + kMeldListBytes * size_t(list) + kMeldEntryBytes * size_t(chair * 6 + entry);
  for (size_t i = 0; i < 4; ++i) record.Word(at + 4 * i, W(tiles[i]));
  record.Word(at + 16, W(source));
}
inline void PutMeldCount(PayloadBuilder& record, int list, int chair, int32_t n) {
  record.Word(kMeldBlock + kMeldListBytes * size_t(list) + kMeldCounts + 4 * size_t(chair), W(n));
}

// Tiles: 0-35 the characters (four of each face, face = id % 9 + 1),
// 108-135 the honours, 136-143 the flowers.
// The own turn lasts discardSeconds; then the client discards by itself.
inline PayloadBuilder TableInPlay(int32_t discardSeconds = 15) {
  PayloadBuilder record(kTableInfoBytes);
  record.Word(kHandNumber, 3).Word(kBankerChair, W(kOwnChair)).Word(kChairToMove, W(kOwnChair));
  record.Word(kGameFlags, W(kPlaying | kDiscardPhase)).Word(kDiscardTime, W(discardSeconds)).Word(kResponseTime, 8);
  record.Word(kChowsAllowed, 1);
  record.Word(kWallBreak, 20).Word(kIndicatorPlace, W(-1)).Word(kJokers, W(-1)).Word(kJokers + 4, W(-1));
  record.Word(kIndicatorTile, W(-1)).Word(kTailDraws, 1).Word(kFrontPlace, 52);
  // My pung of 5s taken from the other chair; the other chair's concealed kong of 東.
  PutMeld(record, 0, kOwnChair, 0, {4, 13, 22, -1}, kOtherChair);
  PutMeldCount(record, 0, kOwnChair, 1);
  PutMeld(record, 3, kOtherChair, 0, {108, 109, 110, 111}, kOtherChair);
  PutMeldCount(record, 3, kOtherChair, 1);
  // Discards: five of mine, six of the other chair's. The fourth 4 (30) and 5 (31) stay in the
  // wall for the claims that follow.
  const std::array<int32_t, 6> mine = {0, 9, 117, 125, 35, -1};
  const std::array<int32_t, 6> theirs = {1, 10, 118, 126, 34, 2};
  for (size_t i = 0; i < 6; ++i) {
    record.Word(kDiscards + 0x90 * kOwnChair + 4 * i, W(mine[i]));
    record.Word(kDiscards + 0x90 * kOtherChair + 4 * i, W(theirs[i]));
  }
  record.Word(kDiscardCounts + 4 * kOwnChair, 5).Word(kDiscardCounts + 4 * kOtherChair, 6);
  // A flower each, two for me.
  record.Word(kFlowers + 0x90 * kOwnChair, 136).Word(kFlowers + 0x90 * kOwnChair + 4, 141);
  record.Word(kFlowers + 0x90 * kOtherChair, 138);
  record.Word(kFlowerCounts + 4 * kOwnChair, 2).Word(kFlowerCounts + 4 * kOtherChair, 1);
  // My eleven tiles after the pung, the drawn one first; the other chair holds ten.
  const std::array<int32_t, 11> hand = {33, 3, 12, 21, 5, 14, 6, 15, 24, 112, 113};
  record.Word(kHandCounts + 4 * kOwnChair, 11).Word(kHandCounts + 4 * kOtherChair, 10);
  for (size_t i = 0; i < 32; ++i) record.Word(kOwnHand + 4 * i, W(i < hand.size() ? hand[i] : -1));
  return record;
}

// The other chair's draw from a wall place, its tile hidden.
constexpr uint32_t kTileDrawn = 229160;
inline PayloadBuilder OtherChairDraws(int32_t wallPlace) {
  return PayloadBuilder(44).Word(0, W(kOtherChair)).Word(4, W(-1)).Word(8, W(wallPlace));
}

// The other chair's discard with the claims it offers the own chair: word 6 the chair,
// word 11 + chair each chair's offer bits, word 26 the tile.
constexpr uint32_t kTileDiscarded = 222170;
constexpr uint32_t kOfferPung = 0x1;
constexpr uint32_t kOfferChow = 0x4;
constexpr uint32_t kOfferPass = 0x20;
inline PayloadBuilder OtherChairDiscards(int32_t tile, uint32_t ownOffer) {
  return PayloadBuilder(27 * 4).Word(24, W(kOtherChair)).Word(44 + 4 * kOwnChair, ownOffer).Word(104, W(tile));
}

// The own chair wins 3000 from the other, self-drawn, with the patterns 13,
// 38 and 56 and goes up a level. The hands it shows are empty: no tile of
// them lies elsewhere on the table.
inline PayloadBuilder WonRoundResult() {
  PayloadBuilder result(1404);
  result.Word(0x000, 0x2000000).Word(0x0C0, W(-3000)).Word(0x0C4, 3000);
  result.Word(0x214, W(-1)).Word(0x218, W(kOwnChair)).Word(0x21C, W(-1)).Word(0x22C, 1);
  for (size_t chair = 0; chair < 2; ++chair) result.Word(0x2B8 + 128 * chair, W(-1));
  result.Word(0x3B8 + 4 * 13, 24).Word(0x3B8 + 4 * 38, 6).Word(0x3B8 + 4 * 56, 2);
  result.Word(0x550, 1).Word(0x554, 1).Word(0x558, 1);
  return result;
}

}  // namespace tablewindow
