/*
 * Pins the three name hashes to known values and checks the order that lets NameKey serve as a
 * std::map key.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/NameKey.h"

TEST(NameKey, HashVectors) {
  const NameKey abc = NameKey::FromName("abc");
  EXPECT_EQ(abc, (NameKey{822160044, 446371745, 96354}));
  EXPECT_EQ(NameKey::FromName(""), (NameKey{0, 1315423911, 0}));

  // A high byte counts as signed for HashRS and HashJS, unsigned for Hash31.
  const std::string high("\xB0", 1);
  // As a signed char 0xB0 is -80, or 0xFFFFFFB0 in 32 bits; with the top bit cleared that is
  // 0x7FFFFFB0.
  EXPECT_EQ(HashRS(high), 0x7FFFFFB0u);
  EXPECT_EQ(Hash31(high), 176u);
  EXPECT_EQ(HashExtension(".png"), HashRS(".png"));
}

TEST(NameKey, RsAndJsNeverSetTheTopBit) {
  bool h31TopBitSeen = false;
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text.push_back(static_cast<char>(0x80 + i % 128));
    EXPECT_EQ(HashRS(text) & 0x80000000u, 0u);
    EXPECT_EQ(HashJS(text) & 0x80000000u, 0u);
    h31TopBitSeen |= (Hash31(text) & 0x80000000u) != 0;
  }
  // Without this, the zero checks above could pass merely because no text was long enough to reach
  // the top bit.
  EXPECT_TRUE(h31TopBitSeen);
}

TEST(NameKey, OrderedByRsThenJsThenH31) {
  EXPECT_TRUE(NameKey::Less({1, 9, 9}, {2, 0, 0}));
  EXPECT_FALSE(NameKey::Less({2, 0, 0}, {1, 9, 9}));
  EXPECT_TRUE(NameKey::Less({1, 1, 9}, {1, 2, 0}));
  EXPECT_TRUE(NameKey::Less({1, 1, 1}, {1, 1, 2}));
  EXPECT_FALSE(NameKey::Less({1, 1, 1}, {1, 1, 1}));

  std::map<NameKey, int> byKey{{{3, 0, 0}, 3}, {{1, 5, 5}, 1}, {{2, 0, 0}, 2}};
  EXPECT_EQ(byKey.begin()->second, 1);
}
