#pragma once
// The table record of a hand late in play: TableInPlay with eighteen discards
// a chair (the tiles of the table the hands and melds leave), two rows of
// each river.

#include <cstdint>
#include <iterator>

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

}  // namespace tabletest
