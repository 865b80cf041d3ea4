/*
 * Checks the ranking from the server's bytes to the texts on the board. Records built at fixed
 * offsets go through Parse, which must also cope with short, empty and overlong input. The text
 * tests start from rows written by hand instead, and cover the two rules for blanking a line: one
 * for the listed rows, one for the player's own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "activities/RankingList.h"
#include "platform/LittleEndian.h"

namespace activities {
namespace {

// A ranking record written at its offsets: rows at 4 + 48 i, the own row at 484.
struct RankingRecord {
  // Ten rows of 48 bytes end at 484, and the own row's 44 bytes end at 528. The zero fill
  // terminates short names and makes unwritten rows read as zero.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(528, 0);
  // The name must fit its 32 bytes: a longer one would run into the numbers, which are written
  // after it.
  void Row(size_t at, const std::string& name, int32_t silver, int32_t rank, int32_t yesterday) {
    std::memcpy(bytes.data() + at, name.data(), name.size());
    platform::WriteLe32(bytes.data() + at + 32, uint32_t(silver));
    platform::WriteLe32(bytes.data() + at + 36, uint32_t(rank));
    platform::WriteLe32(bytes.data() + at + 40, uint32_t(yesterday));
  }
  void Top(size_t i, const std::string& name, int32_t silver, int32_t rank, int32_t yesterday) {
    Row(4 + 48 * i, name, silver, rank, yesterday);
  }
};

TEST(RankingList, ReadsRowsAndOwnLineAtTheirOffsets) {
  RankingRecord record;
  record.Top(0, "alpha", 9000, 1, 4);
  record.Top(9, "omega", 10, 10, 0);
  record.Row(484, "me", 77, 25, 30);
  const RankingList list = RankingList::Parse(record.bytes);
  EXPECT_EQ(list.rows[0].name, "alpha");
  EXPECT_EQ(list.rows[0].silver, 9000);
  EXPECT_EQ(list.rows[0].rank, 1);
  EXPECT_EQ(list.rows[0].yesterdayRank, 4);
  EXPECT_EQ(list.rows[9].name, "omega");
  EXPECT_EQ(list.rows[9].rank, 10);
  EXPECT_EQ(list.rows[5].silver, 0);
  EXPECT_EQ(list.own.name, "me");
  EXPECT_EQ(list.own.yesterdayRank, 30);
}

TEST(RankingList, ShortLongAndUnterminatedRecords) {
  RankingRecord record;
  record.Top(0, std::string(32, 'A'), 500, 1, 1);  // the name fills its field
  record.Top(1, "b", 400, 2, 2);
  record.Row(484, "me", 1, 2, 3);
  // No zero follows this name: the next byte is 0xF4, the low byte of 500, so reading must stop at
  // the field's width.
  EXPECT_EQ(RankingList::Parse(record.bytes).rows[0].name, std::string(32, 'A'));

  // Cut inside row 1: it and everything after read as zero.
  const std::vector<uint8_t> shortRecord(record.bytes.begin(), record.bytes.begin() + 60);
  const RankingList cut = RankingList::Parse(shortRecord);
  EXPECT_EQ(cut.rows[0].silver, 500);
  // Row 1 starts at 52, so 60 bytes still hold the first eight of its name, while its silver at 84
  // is cut off.
  EXPECT_EQ(cut.rows[1].name, "b");
  EXPECT_EQ(cut.rows[1].silver, 0);
  EXPECT_EQ(cut.own.name, "");
  EXPECT_EQ(RankingList::Parse({}).own.silver, 0);

  std::vector<uint8_t> longRecord = record.bytes;
  longRecord.resize(4096, 0xFF);
  // The own row is found from the start of the record, so surplus bytes at the end don't move it.
  EXPECT_EQ(RankingList::Parse(longRecord).own.rank, 2);
}

// A rank below yesterday's is a rise: 2 after 5 points up. Ranks 1 to 3 take medal frames 0 to 2,
// others -1. Zero silver overrides all this: the last row, though ranked 2, gets dashes and no
// medal.
TEST(RankingRowTexts, TopRows) {
  const struct {
    RankingRow row;
    const char *rank, *silver, *yesterday, *trend;
    uint32_t colour;
    int medal;
  } cases[] = {
      {{"a", 900, 1, 1, }, "1", "900", "1", "   -", RANK_TEXT_COLOUR, 0},
      {{"a", 900, 2, 5}, "2", "900", "5", "   ↑", RANK_UP_COLOUR, 1},
      {{"a", 900, 3, 3}, "3", "900", "3", "   -", RANK_TEXT_COLOUR, 2},
      {{"a", 900, 5, 2}, "5", "900", "2", "   ↓", RANK_DOWN_COLOUR, -1},
      {{"a", 900, 0, 2}, "0", "900", "2", "   ↑", RANK_UP_COLOUR, -1},
      {{"a", 0, 2, 5}, "-", "-", "-", "", 0, -1},
  };
  for (const auto& c : cases) {
    const RankingRowTexts texts = TopRowTexts(c.row);
    SCOPED_TRACE(c.row.rank);
    EXPECT_EQ(texts.rank, c.rank);
    EXPECT_EQ(texts.name, c.row.silver == 0 ? "-" : "a");
    EXPECT_EQ(texts.silver, c.silver);
    EXPECT_EQ(texts.yesterday, c.yesterday);
    EXPECT_EQ(texts.trend, c.trend);
    if (!texts.trend.empty()) {
      EXPECT_EQ(texts.trendColour, c.colour);
    }
    EXPECT_EQ(texts.medalFrame, c.medal);
  }
}

// Unlike a listed row, a blank own line keeps its name and its silver of 0; only the ranks and the
// trend go.
TEST(RankingRowTexts, OwnLineIsBlankOnlyWithoutSilverInTheTopTen) {
  const RankingRowTexts blank = OwnRowTexts({"me", 0, 7, 3});
  EXPECT_EQ(blank.rank, "-");
  EXPECT_EQ(blank.yesterday, "-");
  EXPECT_EQ(blank.name, "me");
  EXPECT_EQ(blank.silver, "0");
  EXPECT_EQ(blank.trend, "");

  // Rank 10 is the top ten's last; 11 is outside it.
  EXPECT_EQ(OwnRowTexts({"me", 0, 10, 12}).rank, "-");
  EXPECT_EQ(OwnRowTexts({"me", 0, 11, 12}).rank, "11");

  const RankingRowTexts far = OwnRowTexts({"me", 0, 25, 30});
  EXPECT_EQ(far.rank, "25");
  EXPECT_EQ(far.yesterday, "30");
  EXPECT_EQ(far.trend, "   ↑");
  EXPECT_EQ(far.medalFrame, -1);

  // Any silver lifts the blanking inside the top ten, and 7 after 3 is a fall.
  const RankingRowTexts winning = OwnRowTexts({"me", 40, 7, 3});
  EXPECT_EQ(winning.rank, "7");
  EXPECT_EQ(winning.trend, "   ↓");
}

}  // namespace
}  // namespace activities
