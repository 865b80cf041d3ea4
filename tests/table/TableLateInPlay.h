#pragma once
// The table records of a hand late in play: TableInPlay with eighteen discards
// a chair (the tiles of the table the hands and melds leave), two rows of
// each river; and a long hand's, its rivers full.

#include <array>
#include <cstdint>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "tests/table_window/TableRecords.h"

namespace tabletest {

inline PayloadBuilder TableLateInPlay() {
  PayloadBuilder info = tablewindow::TableInPlay();
  const int32_t own[] = {0, 9, 117, 125, 35, 7, 8, 11, 16, 17, 18, 19, 20, 23, 25, 26, 27, 28};
  const int32_t other[] = {1, 10, 118, 126, 34, 2, 29, 30, 31, 32, 114, 115, 116, 119, 120, 121, 122, 123};
  for (size_t i = 0; i < std::size(own); ++i) {
    info.Word(tablewindow::kDiscards + 0x90 * tablewindow::kOwnChair + 4 * i, W(own[i]));
    info.Word(tablewindow::kDiscards + 0x90 * tablewindow::kOtherChair + 4 * i, W(other[i]));
  }
  info.Word(tablewindow::kDiscardCounts + 4 * tablewindow::kOwnChair, W(int32_t(std::size(own))));
  info.Word(tablewindow::kDiscardCounts + 4 * tablewindow::kOtherChair, W(int32_t(std::size(other))));
  return info;
}

// The discards of a hand at its longest, 36 a chair, the own chair's first: the two-player set's tiles
// (its suit and honours) TableInPlay's hands and melds leave, in turn, again from the first where the
// set runs out (the rivers are the table's longest, not a hand dealt from one set).
inline std::array<std::vector<int32_t>, 2> LongHandDiscards() {
  const std::set<int32_t> held = {3, 4, 5, 6, 12, 13, 14, 15, 21, 22, 24, 33, 108, 109, 110, 111, 112, 113};
  std::vector<int32_t> free;
  for (int32_t tile = 0; tile < 136; tile = tile == 35 ? 108 : tile + 1) {
    if (held.count(tile) == 0) free.push_back(tile);
  }
  std::array<std::vector<int32_t>, 2> discards;
  size_t next = 0;
  for (std::vector<int32_t>& river : discards) {
    while (river.size() < 36) river.push_back(free[next++ % free.size()]);
  }
  return discards;
}

// TableInPlay late in a long hand: four melds a chair (to the own pung and the other chair's concealed
// kong three pungs each, of tiles the rivers show too), both rivers full (LongHandDiscards), all
// eight flowers the own chair's, and the wall drawn down to its last four tiles.
inline PayloadBuilder TableLongHand() {
  using namespace tablewindow;
  PayloadBuilder info = TableInPlay();
  const std::array<std::array<int32_t, 4>, 3> pungs = {{{2, 11, 20, -1}, {7, 16, 25, -1}, {8, 17, 26, -1}}};
  for (int entry = 0; entry < 3; ++entry) {
    PutMeld(info, 0, kOwnChair, 1 + entry, pungs[size_t(entry)], kOtherChair);
    PutMeld(info, 0, kOtherChair, entry, pungs[size_t(entry)], kOwnChair);
  }
  PutMeldCount(info, 0, kOwnChair, 4);
  PutMeldCount(info, 0, kOtherChair, 3);
  // Two tiles of the own hand stand beside its melds, one of the other's.
  info.Word(kHandCounts + 4 * kOwnChair, 2).Word(kHandCounts + 4 * kOtherChair, 1);
  const std::array<std::vector<int32_t>, 2> discards = LongHandDiscards();
  for (const auto& [chair, river] : {std::pair{kOwnChair, discards[0]}, std::pair{kOtherChair, discards[1]}}) {
    for (size_t i = 0; i < river.size(); ++i) info.Word(kDiscards + 0x90 * size_t(chair) + 4 * i, W(river[i]));
    info.Word(kDiscardCounts + 4 * size_t(chair), W(int32_t(river.size())));
  }
  for (size_t i = 0; i < 8; ++i) info.Word(kFlowers + 0x90 * kOwnChair + 4 * i, W(136 + int32_t(i)));
  info.Word(kFlowerCounts + 4 * kOwnChair, 8).Word(kFlowerCounts + 4 * kOtherChair, 0);
  // From the wall's break at place 20 the head has drawn round the 72-tile wall to place 12, the tail 4.
  info.Word(kFrontPlace, 12).Word(kTailDraws, 4);
  return info;
}

}  // namespace tabletest
