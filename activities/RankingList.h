#pragma once
// The daily silver ranking as the server sends it (notification 401011) and
// the texts its board draws for each row.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "table/duo/DuoActivitiesLink.h"

namespace activities {

struct RankingRow {
  std::string name;  // GBK; a name that fills its field without a zero keeps its 32 bytes
  int32_t silver = 0;  // won today; 0 marks an empty row
  int32_t rank = 0;
  int32_t yesterdayRank = 0;
};

struct RankingList {
  static constexpr size_t RECORD_BYTES = 528;
  static constexpr size_t ROWS = table::RANKING_ROWS;
  std::array<RankingRow, ROWS> rows;
  RankingRow own;

  // Bytes beyond the record are not read; missing ones read as zero.
  static RankingList Parse(std::span<const uint8_t> data);
};

using table::RankingRowTexts;

// Text colours of the board (0x00BBGGRR).
constexpr uint32_t RANK_TEXT_COLOUR = 0x344447;
constexpr uint32_t RANK_UP_COLOUR = 0x0000CC;
constexpr uint32_t RANK_DOWN_COLOUR = 0x009900;

// A row of the top ten: empty (no silver) shows "-" in its four places.
RankingRowTexts TopRowTexts(const RankingRow& row);
// The own line: blank (no silver and a rank in the top ten) shows "-" for the
// ranks and no trend, but keeps the name and the silver.
RankingRowTexts OwnRowTexts(const RankingRow& row);

}  // namespace activities
