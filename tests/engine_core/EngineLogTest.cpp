#include <gtest/gtest.h>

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

}  // namespace
