/*
 * Table-driven checks of the text helpers: durations, cutting to a buffer size, lowering, quoted
 * parts and numbers. Several cases hold double-byte characters, which must be neither split nor
 * changed by half.
 */
#include <gtest/gtest.h>

#include "engine/core/EngineText.h"

namespace {

TEST(EngineText, FormatDuration) {
  struct Case {
    uint32_t ms;
    const char* text;
  };
  // Part seconds are dropped, not rounded. Hours appear only past a full hour: 3600000 ms is still
  // "60:00", one more gives "01:00:00".
  const Case cases[] = {
      {0, "00:00"},          {59000, "00:59"},       {59999, "00:59"},
      {61000, "01:01"},      {3600000, "60:00"},     {3600001, "01:00:00"},
      {3725000, "01:02:05"}, {36000000, "10:00:00"}, {360000000, "100:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDuration(c.ms), c.text) << c.ms;
}

TEST(EngineText, TruncateWithDots) {
  struct Case {
    std::string text;
    size_t size;
    std::string out;
  };
  const Case cases[] = {
      {"abcdefghijk", 10, "abcdefg.."},  // the first 6 characters, one more, ".."
      {"abcdefghi", 10, "abcdefghi"},    // fits
      {"abcdefghij", 10, "abcdefg.."},   // 10 bytes do not fit in 10
      // A double-byte character across size - 4 (position 6) is kept whole.
      {"abcde\xD6\xD0xyzw", 10, "abcde\xD6\xD0.."},
      {"abcd\xD6\xD0\xCE\xC4xyz", 10, "abcd\xD6\xD0\xCE\xC4."},  // starting at size - 4: kept with one dot
      {"abcdef", 4, "a.."},
      {"\xD6\xD0\xCE\xC4zz", 4, "\xD6\xD0."},
      {"abcdef", 3, ".."},
      {"abcdef", 2, "."},
  };
  for (const Case& c : cases) {
    std::string out = "unchanged";
    TruncateWithDots(c.text, out, c.size);
    EXPECT_EQ(out, c.out) << c.text << " / " << c.size;
    // A cut text fills the size less one byte, which leaves room for a terminator.
    if (c.text.size() >= c.size) {
      EXPECT_EQ(out.size(), c.size - 1);
    }
  }
  std::string out = "unchanged";
  TruncateWithDots("abcd", out, 3);  // 4 bytes or fewer that do not fit
  EXPECT_EQ(out, "unchanged");
}

TEST(EngineText, LowerAsciiSkipsSecondBytes) {
  std::string text =
      "ABC\xB0Z"
      "D";  // 0xB0 0x5A is one character
  // The second byte 0x5A is also the letter Z; lowering it would turn the character into another.
  LowerAsciiInPlace(text);
  EXPECT_EQ(text,
            "abc\xB0Z"
            "d");
}

TEST(EngineText, ExtractQuoted) {
  EXPECT_EQ(ExtractQuoted("\"face\""), "face");
  EXPECT_EQ(ExtractQuoted("f=\"宋体\" x"), "宋体");
  // The part runs from the first quote to the last, so inner quotes stay in it.
  EXPECT_EQ(ExtractQuoted("a\"b\"c\"d"), "b\"c");
  EXPECT_EQ(ExtractQuoted("one \" quote"), "one \" quote");
  EXPECT_EQ(ExtractQuoted("none"), "none");
  EXPECT_EQ(ExtractQuoted("\"\""), "");
}

TEST(EngineText, TextToInt) {
  EXPECT_EQ(TextToInt("42"), 42);
  EXPECT_EQ(TextToInt(" -7x"), -7);
  EXPECT_EQ(TextToInt("x"), 0);
}

}  // namespace
