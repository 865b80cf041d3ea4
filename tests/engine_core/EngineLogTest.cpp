#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EngineLog.h"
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
