#pragma once
// The records of a round's start as the server sends them, written at their
// documented offsets: own chair 0 is the banker.

#include <cstdint>
#include <vector>

#include "table/data/CDuoGameData.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {

// The round start (211040): hand 5 unless named, base silver 300 in a silver room, banker chair 0, doubling
// phase, 15 s to discard, 8 s to claim; the wall broken at place 20 and the 27 dealt tiles taken
// up to place 47, no indicator tile.
inline std::vector<uint8_t> RoundStartRecord(int32_t hand = 5) {
  return PayloadBuilder(kHandStartBytes)
      .Word(4 * 8, W(hand))
      .Word(4 * 9, 300)
      .Word(4 * 11, 0)
      .Word(4 * 14, 0x2001)
      .Word(4 * 18, 15)
      .Word(4 * 21, 1)
      .Word(4 * 39, 8)
      .Word(4 * 32, 20)
      .Word(4 * 33, W(-1))
      .Word(4 * 36, W(-1))
      .Word(4 * 38, 47)
      .Bytes();
}

// The exchange phase's deal (229617): 14 tiles for the banker, 13 for the other; the own hand's ids 0-13.
inline std::vector<uint8_t> ExchangeDealRecord() {
  PayloadBuilder deal(table::CDuoGameData::EXCHANGE_DEAL_BYTES);
  deal.Word(0, 14).Word(4, 13);
  for (int i = 0; i < 32; ++i) deal.Word(8 + 4 * size_t(i), W(i < 14 ? i : -1));
  return deal.Bytes();
}

// One chair's exchange result (229618): no tile replaced, the game flags the server moved on to.
inline std::vector<uint8_t> ExchangedRecord(int32_t chair, int32_t flags) {
  return PayloadBuilder(30 * 4).Word(0, W(chair)).Word(25 * 4, W(flags)).Bytes();
}

}  // namespace tabletest
