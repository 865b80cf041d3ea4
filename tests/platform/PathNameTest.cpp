/*
 * Checks that GBK path names become slash-separated UTF-8 disk paths and come back again, byte for
 * byte.
 */
#include <gtest/gtest.h>

#include "platform/PathName.h"

namespace {

TEST(PathName, NormalizeTurnsBackslashesIntoSlashes) {
  EXPECT_EQ(platform::NormalizePath("skins\\a\\b.jqr"), "skins/a/b.jqr");
  // Separators are replaced one for one: doubled and trailing ones are neither merged nor dropped.
  EXPECT_EQ(platform::NormalizePath("a/b\\\\c\\"), "a/b//c/");
  EXPECT_EQ(platform::NormalizePath(""), "");
}

TEST(PathName, NormalizeKeepsTrailBytesOfDoubleByteCharacters) {
  // GBK 0x81 0x5C is one character whose second byte is '\'.
  EXPECT_EQ(platform::NormalizePath("a\\\x81\x5C\\b"), "a/\x81\x5C/b");
}

TEST(PathName, DiskPathIsUtf8) {
  EXPECT_EQ(platform::ToDiskPath("replays\\\xD6\xD0.txt"), "replays/\xE4\xB8\xAD.txt");
  EXPECT_EQ(platform::FromDiskPath("replays/\xE4\xB8\xAD.txt"), "replays/\xD6\xD0.txt");
}

TEST(PathName, UnconvertibleNamesKeepTheirBytes) {
  // 0xFF begins no GBK character, yet the backslash before it still becomes a slash.
  EXPECT_EQ(platform::ToDiskPath("a\\\xFF"), "a/\xFF");
  EXPECT_EQ(platform::FromDiskPath("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

}  // namespace
