#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/core/LogBudget.h"
#include "tests/engine_core/ScratchProgramFolder.h"

namespace {

using EngineLogTest = ScratchProgramFolder;

TEST_F(EngineLogTest, RunLogIsRecreatedThenAppended) {
  WriteRunLog("old line");
  StartRunLog();
  SetTime(2015, 1, 2, 3, 4, 5);
  WriteRunLog("GDI PaintModule Load!");
  WriteRunLog("%s=%d", "x", 7);
  EXPECT_EQ(ReadFile("GameRun.log"),
            "2014/12/23     17:26:25     GameCore Start\r\n"
            "2015/01/02     03:04:05     GDI PaintModule Load!\r\n"
            "2015/01/02     03:04:05     x=7\r\n");
  // The run before keeps its log; the start after this one moves this one there.
  EXPECT_EQ(ReadFile("GameRun.previous.log"), "2014/12/23     17:26:25     old line\r\n");
  StartRunLog();
  EXPECT_EQ(ReadFile("GameRun.previous.log"),
            "2014/12/23     17:26:25     GameCore Start\r\n"
            "2015/01/02     03:04:05     GDI PaintModule Load!\r\n"
            "2015/01/02     03:04:05     x=7\r\n");
  EXPECT_EQ(ReadFile("GameRun.log"), "2015/01/02     03:04:05     GameCore Start\r\n");
}

TEST_F(EngineLogTest, DailyLogLinesHaveSixBlanksBeforeTheText) {
  WriteDailyLog("资源包%s加载失败!", "a.jqr");
  EXPECT_EQ(ReadFile("Game20141223.log"), "2014/12/23     17:26:25      资源包a.jqr加载失败!\r\n");
}

TEST_F(EngineLogTest, LinesOnEitherSideOfMidnightGoToTwoFiles) {
  SetTime(2014, 12, 31, 23, 59, 59);
  WriteDailyLog("before");
  SetTime(2015, 1, 1, 0, 0, 0);
  WriteDailyLog("after");
  EXPECT_EQ(ReadFile("Game20141231.log"), "2014/12/31     23:59:59      before\r\n");
  EXPECT_EQ(ReadFile("Game2015011.log"), "");  // month and day keep two digits
  EXPECT_EQ(ReadFile("Game20150101.log"), "2015/01/01     00:00:00      after\r\n");
}

TEST_F(EngineLogTest, DailyNamesUseTheLocalDate) {
  platform::LocalTime t;
  t.year = 2026;
  t.month = 3;
  t.day = 9;
  EXPECT_EQ(DailyLogName(t), "Game20260309.log");
}

TEST_F(EngineLogTest, LongTextsAreCutTo1023Bytes) {
  std::string text(3000, 'x');
  WriteDailyLog("%s", text.c_str());
  std::string line = ReadFile("Game20141223.log");
  const std::string stamp = "2014/12/23     17:26:25      ";
  EXPECT_EQ(line, stamp + std::string(1023, 'x') + "\r\n");
}

TEST_F(EngineLogTest, UnopenableFileDropsTheLine) {
  platform::SetProgramFolder(folder_ + "/missing/");
  WriteDailyLog("lost");
  StartRunLog();
  platform::SetProgramFolder(folder_);
  EXPECT_FALSE(Exists("missing"));
  EXPECT_FALSE(Exists("Game20141223.log"));
}

// Lines of the file, each without its stamp.
std::vector<std::string> Texts(const std::string& file, size_t stampBytes) {
  std::vector<std::string> texts;
  std::istringstream in(file);
  for (std::string line; std::getline(in, line);) texts.push_back(line.substr(stampBytes, line.size() - stampBytes - 1));
  return texts;
}

TEST_F(EngineLogTest, OneFormatWritesFiftyLinesASecondAndSaysItLeftOutMore) {
  StartRunLog();
  for (int chair = 0; chair < 30000; ++chair) WriteRunLog("chair %d has no seat", chair);
  WriteRunLog("another message");
  SetTime(2014, 12, 23, 17, 26, 26);
  WriteRunLog("chair %d has no seat", 7);
  const std::vector<std::string> texts = Texts(ReadFile("GameRun.log"), 28);
  ASSERT_EQ(texts.size(), 1u + 50u + 1u + 2u);
  EXPECT_EQ(texts[0], "GameCore Start");
  EXPECT_EQ(texts[1], "chair 0 has no seat");
  EXPECT_EQ(texts[50], "chair 49 has no seat");
  EXPECT_EQ(texts[51], "more lines like \"chair %d has no seat\" are left out of the log this second");
  EXPECT_EQ(texts[52], "another message");
  EXPECT_EQ(texts[53], "chair 7 has no seat");
}

TEST_F(EngineLogTest, TheDailyLogHasABudgetOfItsOwn) {
  for (int i = 0; i < 60; ++i) WriteRunLog("line %d", i);
  for (int i = 0; i < 60; ++i) WriteDailyLog("line %d", i);
  SetTime(2014, 12, 23, 17, 26, 26);
  WriteRunLog("later");
  WriteDailyLog("later");
  for (const auto& [file, stampBytes] : {std::pair{"GameRun.log", 28}, std::pair{"Game20141223.log", 29}}) {
    SCOPED_TRACE(file);
    const std::vector<std::string> texts = Texts(ReadFile(file), size_t(stampBytes));
    ASSERT_EQ(texts.size(), 52u);
    EXPECT_EQ(texts[49], "line 49");
    EXPECT_EQ(texts[50], "more lines like \"line %d\" are left out of the log this second");
  }
}

// A peer cycling through many refused records, each format within its own
// budget: the file as a whole writes 100 lines a second, then one line that
// says more were left out.
TEST_F(EngineLogTest, ManyFormatsTogetherWriteAHundredLinesASecond) {
  StartRunLog();
  const char* formats[] = {"refused a %d", "refused b %d", "refused c %d", "refused d %d", "refused e %d",
                           "refused f %d", "refused g %d", "refused h %d", "refused i %d"};
  for (int round = 0; round < 40; ++round) {
    for (const char* format : formats) WriteRunLog(format, round);
  }
  SetTime(2014, 12, 23, 17, 26, 26);
  WriteRunLog("next second");
  const std::vector<std::string> texts = Texts(ReadFile("GameRun.log"), 28);
  ASSERT_EQ(texts.size(), 1u + 99u + 1u + 1u);  // "GameCore Start" is the second's first line
  EXPECT_EQ(texts[99], "refused i 10");
  EXPECT_EQ(texts[100], "more lines are left out of the log this second");
  EXPECT_EQ(texts[101], "next second");
}

// A line that must not be lost to a flood (why a connection ended) passes the second's spent
// budgets, not the file's size.
TEST(LogBudget, ALinePastTheRateKeepsOnlyToTheSize) {
  LogBudget budget;
  for (int i = 0; i < 200; ++i) budget.Admit("17:26:25", "refused " + std::to_string(i), "refused", 0, 31);
  EXPECT_TRUE(budget.Admit("17:26:25", "other", "other", 0, 31).empty());
  EXPECT_EQ(budget.Admit("17:26:25", "%s; connection dropped", "why", 0, 31, true), std::vector<std::string>{"why"});
  EXPECT_TRUE(budget.Admit("17:26:25", "%s; connection dropped", "why", kLogFileMostBytes, 31, true).empty());
}

// A flood that lasts: the day's file stops at 4 MB with one line that says
// so, and stays there when the program opens it again.
TEST_F(EngineLogTest, ADaysFileStopsGrowingAtItsSize) {
  constexpr size_t kMost = 4u << 20, kStampBytes = 29;
  const std::string text(1000, 'x');
  const std::string notice = "the log reached 4194304 bytes: it takes no more lines";
  const size_t lineBytes = kStampBytes + text.size() + 2;
  for (int second = 0; second < 120; ++second) {
    SetTime(2014, 12, 23, 17, 27 + second / 60, second % 60);
    for (int i = 0; i < 50; ++i) WriteDailyLog("%s", text.c_str());
  }
  const std::string day = ReadFile("Game20141223.log");
  EXPECT_GE(day.size(), kMost);
  EXPECT_LE(day.size(), kMost + lineBytes + kStampBytes + notice.size() + 2);
  const std::vector<std::string> texts = Texts(day, kStampBytes);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], text);
  EXPECT_EQ(texts.back(), notice);
  // Another day's file, then the full one again as a later run opens it.
  SetTime(2014, 12, 24, 0, 0, 0);
  WriteDailyLog("next day");
  SetTime(2014, 12, 23, 23, 0, 0);
  WriteDailyLog("late");
  EXPECT_EQ(ReadFile("Game20141223.log"), day);
  EXPECT_EQ(Texts(ReadFile("Game20141224.log"), kStampBytes), std::vector<std::string>{"next day"});
}

TEST_F(EngineLogTest, TheLogIsOpenedOnceAndStartedAgainWhenDeleted) {
  StartRunLog();
  // Lines still reach the open file under its new name.
  std::filesystem::rename(folder_ + "/GameRun.log", folder_ + "/moved.log");
  WriteRunLog("first");
  EXPECT_FALSE(Exists("GameRun.log"));
  EXPECT_EQ(Texts(ReadFile("moved.log"), 28), (std::vector<std::string>{"GameCore Start", "first"}));
  std::filesystem::remove(folder_ + "/moved.log");
  WriteRunLog("second");
  EXPECT_EQ(Texts(ReadFile("GameRun.log"), 28), std::vector<std::string>{"second"});
}

}  // namespace
