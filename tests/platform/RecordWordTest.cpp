// A word of a record from the wire: little-endian and signed where the record
// holds it, zero where the record ends before the word does.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/LittleEndian.h"

namespace {

TEST(RecordWord, ReadsTheSignedWordWhereTheRecordHoldsItAndZeroPastItsEnd) {
  const std::vector<uint8_t> record{0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF, 0xFF, 0xFF, 0x2A};
  const struct {
    size_t offset;
    int32_t word;
  } cases[] = {
      {0, 0x04030201},
      {4, -2},               // the last whole word
      {1, int32_t(0xFE040302)},  // any byte offset
      {6, 0},                // three bytes left
      {8, 0},                // one byte left
      {9, 0},                // at the end
      {SIZE_MAX - 1, 0},     // an offset that wraps when four are added
  };
  for (const auto& c : cases) EXPECT_EQ(platform::RecordWord(record, c.offset), c.word) << c.offset;
  EXPECT_EQ(platform::RecordWord({}, 0), 0);
}

}  // namespace
