/*
 * Turns the ranking record into rows and each row into the texts its board draws. Parse copies the
 * data into a zeroed buffer of full record size, so the fixed offsets stay in range however short
 * the input is, and the text functions then work on the parsed rows alone.
 */
#include "activities/RankingList.h"

#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"

namespace activities {

namespace {

constexpr size_t NAME_BYTES = 32;
constexpr size_t FIRST_ROW = 4;
constexpr size_t ROW_PITCH = 48;
// The own row has the same layout but no padding: 32 name bytes and three words make 44, and 484 +
// 44 is exactly the record's 528.
constexpr size_t OWN_ROW = 484;
constexpr int MEDALS = 3;

RankingRow ReadRow(const uint8_t* at) {
  RankingRow row;
  // Without a zero in the field memchr gives null, and the name takes all 32 bytes.
  const auto* end = static_cast<const uint8_t*>(std::memchr(at, 0, NAME_BYTES));
  row.name.assign(reinterpret_cast<const char*>(at), end ? size_t(end - at) : NAME_BYTES);
  row.silver = int32_t(platform::ReadLe32(at + NAME_BYTES));
  row.rank = int32_t(platform::ReadLe32(at + NAME_BYTES + 4));
  row.yesterdayRank = int32_t(platform::ReadLe32(at + NAME_BYTES + 8));
  return row;
}

void SetTrend(const RankingRow& row, RankingRowTexts& texts) {
  // A smaller rank is better: 5 yesterday and 3 today is a rise.
  if (row.rank < row.yesterdayRank) {
    texts.trend = "   ↑";
    texts.trendColour = RANK_UP_COLOUR;
  } else if (row.rank > row.yesterdayRank) {
    texts.trend = "   ↓";
    texts.trendColour = RANK_DOWN_COLOUR;
  } else {
    texts.trend = "   -";
    texts.trendColour = RANK_TEXT_COLOUR;
  }
}

}  // namespace

RankingList RankingList::Parse(std::span<const uint8_t> data) {
  std::array<uint8_t, RECORD_BYTES> record{};
  std::copy_n(data.begin(), std::min(data.size(), record.size()), record.begin());
  RankingList list;
  for (size_t i = 0; i < ROWS; ++i) list.rows[i] = ReadRow(record.data() + FIRST_ROW + ROW_PITCH * i);
  list.own = ReadRow(record.data() + OWN_ROW);
  return list;
}

RankingRowTexts TopRowTexts(const RankingRow& row) {
  RankingRowTexts texts;
  if (row.silver == 0) {
    texts.rank = texts.name = texts.silver = texts.yesterday = "-";
    return texts;
  }
  texts.rank = std::to_string(row.rank);
  texts.name = row.name;
  texts.silver = std::to_string(row.silver);
  texts.yesterday = std::to_string(row.yesterdayRank);
  // Only ranks 1 to 3 have a medal frame; a rank of 0 or below from the
  // server gets none rather than a frame outside the image.
  if (row.rank >= 1 && row.rank <= MEDALS) texts.medalFrame = row.rank - 1;
  SetTrend(row, texts);
  return texts;
}

RankingRowTexts OwnRowTexts(const RankingRow& row) {
  RankingRowTexts texts;
  // Without silver, rank 10 is blank, but rank 25 still shows its number and trend.
  const bool blank = row.silver == 0 && row.rank <= 10;
  texts.rank = blank ? "-" : std::to_string(row.rank);
  texts.name = row.name;
  texts.silver = std::to_string(row.silver);
  texts.yesterday = blank ? "-" : std::to_string(row.yesterdayRank);
  if (!blank) SetTrend(row, texts);
  return texts;
}

}  // namespace activities
