#pragma once
// The table records of a hand late in play: TableInPlay with eighteen discards
// a chair (the tiles of the table the hands and melds leave), two rows of
// each river; and a long hand's, whose rivers play fills.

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

// The discards of a hand at its longest, 36 a chair, the own chair's first: the tiles TableInPlay's
// hands and melds leave.
inline std::array<std::vector<int32_t>, 2> LongHandDiscards() {
  const std::set<int32_t> held = {3, 4, 5, 6, 12, 13, 14, 15, 21, 22, 24, 33, 108, 109, 110, 111, 112, 113};
  std::array<std::vector<int32_t>, 2> discards;
  int32_t next = 0;
  for (std::vector<int32_t>& river : discards) {
    while (river.size() < 36) {
      if (held.count(next) == 0) river.push_back(next);
      ++next;
    }
  }
  return discards;
}

// The discards of the long hand its table record holds, a chair; play throws the rest.
constexpr size_t kLongHandRecordedDiscards = 12;

// TableInPlay late in a long hand: the first discards of LongHandDiscards in the rivers, all eight
// flowers the own chair's, and the wall drawn down to the tiles the rivers leave.
inline PayloadBuilder TableLongHand() {
  using namespace tablewindow;
  PayloadBuilder info = TableInPlay();
  const std::array<std::vector<int32_t>, 2> discards = LongHandDiscards();
  for (const auto& [chair, river] : {std::pair{kOwnChair, discards[0]}, std::pair{kOtherChair, discards[1]}}) {
    for (size_t i = 0; i < kLongHandRecordedDiscards; ++i) info.Word(kDiscards + 0x90 * size_t(chair) + 4 * i, W(river[i]));
    info.Word(kDiscardCounts + 4 * size_t(chair), W(int32_t(kLongHandRecordedDiscards)));
  }
  for (size_t i = 0; i < 8; ++i) info.Word(kFlowers + 0x90 * kOwnChair + 4 * i, W(136 + int32_t(i)));
  info.Word(kFlowerCounts + 4 * kOwnChair, 8).Word(kFlowerCounts + 4 * kOtherChair, 0);
  // The head has drawn 100 tiles and the tail 4.
  info.Word(kFrontPlace, 120).Word(kTailDraws, 4);
  return info;
}

}  // namespace tabletest
