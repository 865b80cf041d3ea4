#include <gtest/gtest.h>

#include "platform/TextEncoding.h"

namespace {

// "中文" in GBK and in UTF-8, written as bytes so the test does not depend on
// the literal charset.
const std::string kGbk = "\xD6\xD0\xCE\xC4";
const std::string kUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";

TEST(TextEncoding, RoundTripsChineseAndAscii) {
  EXPECT_EQ(platform::GbkToUtf8(kGbk), kUtf8);
  EXPECT_EQ(platform::Utf8ToGbk(kUtf8), kGbk);
  EXPECT_EQ(platform::GbkToUtf8("abc/\\1"), "abc/\\1");
  EXPECT_EQ(platform::GbkToUtf8(""), "");
}

TEST(TextEncoding, SourceLiteralsAreGbk) { EXPECT_EQ(std::string("中文"), kGbk); }

TEST(TextEncoding, LongTextGrowsTheOutput) {
  std::string gbk;
  std::string utf8;
  for (int i = 0; i < 5000; ++i) {
    gbk += kGbk;
    utf8 += kUtf8;
  }
  EXPECT_EQ(platform::GbkToUtf8(gbk), utf8);
  EXPECT_EQ(platform::Utf8ToGbk(utf8), gbk);
}

TEST(TextEncoding, InvalidInputGivesNothing) {
  EXPECT_FALSE(platform::GbkToUtf8("\xD6").has_value());              // lead byte alone
  EXPECT_FALSE(platform::Utf8ToGbk("\xE4\xB8").has_value());          // cut sequence
  EXPECT_FALSE(platform::Utf8ToGbk("\xF0\x9F\x98\x80").has_value());  // no GBK spelling
}

}  // namespace
