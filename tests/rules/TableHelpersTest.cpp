/*
 * Checks the small helpers behind a table: random draws, elapsed time, levels, word arrays, text
 * copies and the settings stores. Tests with random draws use a fixed seed, so a failure repeats
 * on the next run. The last two tests write real ini files in the test temp folder, read them
 * through a store or a table, then delete them to see the default return.
 */
#include "rules/TableHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>

#include "rules/IniFileStore.h"
#include "rules/GameTable.h"
#include "rules/TableSettingsFiles.h"

namespace rules {
namespace {

TEST(TableHelpers, RandomNumbersAreFreshWithinOneSecond) {
    SeededRandomSource random(1234);
    EXPECT_EQ(RandomInRange(random, 5, 5), 5);
    std::set<int> seen;
    for (int i = 0; i < 50; ++i) {
        const int v = RandomInRange(random, 1, 1000);
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 1000);
        seen.insert(v);
    }
    // Fifty draws from a thousand numbers may repeat a few times, so the bound leaves room for
    // that.
    EXPECT_GT(seen.size(), 40u);  // never the same number again and again
    int32_t d1 = 0, d2 = 0;
    std::set<int> faces;
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(RollTwoDice(random, &d1, &d2), 1);
        faces.insert(d1);
        faces.insert(d2);
    }
    // Set equality checks two things at once: no die leaves 1 to 6, and every face turns up in the
    // 400 dice.
    EXPECT_EQ(faces, (std::set<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(RandomBelow(random, 0), 0);
}

TEST(TableHelpers, RandomPermutationAppendsEveryNumberOnce) {
    SeededRandomSource random(7);
    // The 99 already in the list shows that the permutation is appended and overwrites nothing.
    std::vector<int32_t> list = {99};
    RandomPermutation(random, list, 72);
    ASSERT_EQ(list.size(), 73u);
    EXPECT_EQ(list[0], 99);
    std::vector<int32_t> sorted(list.begin() + 1, list.end());
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 72; ++i) EXPECT_EQ(sorted[i], i);
}

TEST(TableHelpers, ElapsedTime) {
    int32_t s = -1, m = -1;
    EXPECT_EQ(GetElapsedTime(0, 5000, &s, &m, 60), 0);
    EXPECT_EQ(s + m, 0);
    // 61 seconds exceed the limit of 60, so both outputs come back as 0 although the call still
    // returns 1.
    EXPECT_EQ(GetElapsedTime(1000, 1000 + 61000, &s, &m, 60), 1);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(m, 0);
    // 125999 ms drops to 125 whole seconds. The minutes are 125 / 60 = 2, while the seconds stay
    // the full total, not the remainder 5.
    EXPECT_EQ(GetElapsedTime(1000, 1000 + 125999, &s, &m, 600), 1);
    EXPECT_EQ(s, 125);
    EXPECT_EQ(m, 2);
}

TEST(TableHelpers, Levels) {
    const struct { int value, unit, level; } cases[] = {
        {9, 1, 0}, {10, 1, 1}, {86640, 1, 19}, {20, 2, 1}, {0, 1, 0}, {-5, 1, 0}, {2147483647, 1000000, 10}};
    for (const auto& c : cases) EXPECT_EQ(GetLevelOfValue(c.value, c.unit), c.level) << c.value;
    const int32_t values[] = {150, 50};
    EXPECT_EQ(GetLevelRate(values, 0, 2, 1), 3);
    EXPECT_EQ(GetLevelRate(values, 0, 1, 1), 5);
    const int32_t hundred[] = {100, 300};
    EXPECT_EQ(ScaleByMinimum(hundred, 25, 2), 3);
    const int32_t four50[] = {450};
    EXPECT_EQ(ScaleByMinimum(four50, 9, 1), 4);
    const int32_t huge[] = {2147483647};
    EXPECT_EQ(ScaleByMinimum(huge, 0, 1), 16777216);  // bounded doubling
}

TEST(TableHelpers, WordArrays) {
    int32_t list[4] = {1, 2, 3, 4};
    FillMinusOne(list, 3);
    EXPECT_EQ(list[2], -1);
    EXPECT_EQ(list[3], 4);
    const int32_t flags[] = {0x6, 0x4006, 0x4};
    EXPECT_EQ(AllChairsFlag4(flags, 3), 1);
    EXPECT_EQ(AllChairsFlag2(flags, 3), 0);
    // With no chairs to check, the all-chairs test holds, while the any test below fails.
    EXPECT_EQ(AllChairsFlag4000(flags, 0), 1);
    EXPECT_EQ(AnyHasFlags(flags, 3, 0x4002), 1);
    EXPECT_EQ(AnyHasFlags(flags, 0, 0x4), 0);
    const int32_t ids[] = {3, -1, 5, -1};
    EXPECT_EQ(CountValidEntries(ids, 4), 2);
    // The sum takes the -1 entries in: 3 - 1 + 5 - 1 = 6. The neighbouring checks treat -1 as an
    // empty slot, so two of them still count as distinct and a search for -1 finds nothing.
    EXPECT_EQ(SumWords(ids, 4), 6);
    EXPECT_EQ(AllDistinct(ids, 4), 1);
    EXPECT_EQ(ContainsValue(ids, 4, -1), 0);
    EXPECT_EQ(ContainsValue(ids, 4, 5), 1);
    const int32_t a[] = {1, 2, -1}, b[] = {2, 1, -1}, c[] = {1, 1}, d[] = {1, 2};
    EXPECT_EQ(SameMembers(a, 3, b, 3), 1);
    // Repeats matter: both 1s of c occur in d, yet the lists differ.
    EXPECT_EQ(SameMembers(c, 2, d, 2), 0);
    EXPECT_EQ(ContainsAll(a, 3, b, 0), 1);
}

TEST(TableHelpers, TextsFromMapAndDealLog) {
    TitleMap titles = {{3, "gold"}};
    char out[TITLE_TEXT_BYTES] = "untouched";
    EXPECT_EQ(CopyTextFromMap(titles, 4, out, sizeof out), 0);
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(CopyTextFromMap(titles, 3, out, sizeof out), 1);
    EXPECT_STREQ(out, "gold");

    DealLogBuffer log;
    EXPECT_GE(log.Capacity(), 64u);
    EXPECT_EQ(log.Size(), 0u);
    log.Append("abc", 3);
    EXPECT_EQ(log.Size(), 3u);
}

TEST(TableServices, SettingsPathsAndMemoryIni) {
    EXPECT_EQ(ServerSettingsPath("/opt/game/abcdXYZ"), "/opt/game/abcdsvr.ini");
    // The file name keeps the program name's first four characters, and a dot counts as one of
    // them.
    EXPECT_EQ(ServerSettingsPath("/opt/game/ab.x"), "/opt/game/ab.xsvr.ini");
    EXPECT_EQ(TestFilePath("/opt/game/abcdXYZ"), "/opt/game/test.ini");
    MemoryIniStore ini;
    EXPECT_EQ(ini.GetInt("SoloAlone", "KickTime", 120), 120);
    ini.WriteInt("SOLOALONE", "kicktime", 30);
    EXPECT_EQ(ini.GetInt("SoloAlone", "KickTime", 120), 30);
    EXPECT_EQ(ini.GetString("soloalone", "KICKTIME"), "30");
}


TEST(TableServices, IniFileStoreReadsAndWritesTheFile) {
    const std::string path = std::string(::testing::TempDir()) + "rules_kick_svr.ini";
    {
        // The inner block closes the stream, so the text is in the file before the store reads it.
        std::ofstream out(path);
        out << "[soloalone]\nkicktime=75\n";
    }
    IniFileStore ini(path);
    EXPECT_EQ(ini.GetInt("SoloAlone", "KickTime", 120), 75);
    EXPECT_TRUE(ini.WriteInt("Card", "Made", 1));
    // A second store on the same path sees the value, so the write reached the file.
    EXPECT_EQ(IniFileStore(path).GetInt("CARD", "made", 0), 1);
    std::remove(path.c_str());
    // The same store object falls back to the default once the file is gone, so it does not answer
    // from an old copy.
    EXPECT_EQ(ini.GetInt("SoloAlone", "KickTime", 120), 120);
}

TEST(TableServices, TableReadsItsKickTimeBesideTheProgram) {
    const std::string folder = std::string(::testing::TempDir());
    {
        std::ofstream out(folder + "qomisvr.ini");
        out << "[SoloAlone]\nKickTime=33\n";
    }
    // Declared before the table, so it is destroyed after the table that uses its environment.
    TableSettingsFiles files(folder + "qomi");
    CGameTable table(1, 1, 1, 2, 0, 0);
    table.SetEnvironment(files.Environment());
    EXPECT_EQ(table.ReadKickTime(), 33);
    std::remove((folder + "qomisvr.ini").c_str());
    EXPECT_EQ(table.ReadKickTime(), 120);
}

}  // namespace
}  // namespace rules
