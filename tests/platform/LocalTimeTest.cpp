/*
 * Compares the local time reading with the C library, then swaps in a fixed source and restores
 * the default. The source is shared by both tests, so each sets an empty one where it needs the
 * real clock.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/LocalTime.h"

namespace {

TEST(LocalTime, MatchesTheCLibrary) {
  platform::SetLocalTimeSource({});
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  platform::LocalTime t = platform::GetLocalTime();
  // The C library counts years from 1900 and months from 0, so December 2014 is held as 114 and
  // 11.
  EXPECT_EQ(t.year, parts.tm_year + 1900);
  EXPECT_EQ(t.month, parts.tm_mon + 1);
  EXPECT_GE(t.millisecond, 0);
  EXPECT_LT(t.millisecond, 1000);
  EXPECT_GE(t.day, 1);
  EXPECT_LE(t.day, 31);
}

TEST(LocalTime, SourceCanBeReplacedAndRestored) {
  platform::LocalTime fixed;
  fixed.year = 2014;
  fixed.month = 12;
  fixed.day = 23;
  fixed.hour = 17;
  platform::SetLocalTimeSource([fixed] { return fixed; });
  EXPECT_EQ(platform::GetLocalTime().year, 2014);
  EXPECT_EQ(platform::GetLocalTime().hour, 17);
  platform::SetLocalTimeSource({});
  EXPECT_GT(platform::GetLocalTime().year, 2014);
}

}  // namespace
