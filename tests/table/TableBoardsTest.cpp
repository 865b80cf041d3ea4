// The tasks bar at the table's left edge and the game information board
// beside its centre, placed and pictured as the table's rules say, with
// places computed by hand.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "engine/controls/CImageFontText.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/ProgramFolder.h"
#include "table/sprites/CMahjongDigits.h"
#include "tests/shell/ScratchFolder.h"
#include "tests/table/SkinnedTable.h"

namespace tabletest {
namespace {

// --- the tasks bar

// Icons and bars of distinct widths, so a test sees which picture an image shows.
constexpr std::initializer_list<SkinSize> kTaskSkin = {
    {"杠碰任务栏", 110, 260, 1}, {"胡加倍任务栏", 100, 250, 1}, {"800_middle3", 26, 38, 48},
    {"任务_番数", 84, 24, 32},   {"任务_奖励数字", 16, 24, 10}, {"任务_加倍次数数字", 16, 24, 10},
    {"任务_碰", 36, 36, 1},      {"任务_杠", 37, 36, 1},        {"任务_胡", 38, 36, 1},
    {"任务_倍数底", 60, 60, 1},  {"任务_完成", 90, 40, 1},      {"任务栏_失败遮盖", 100, 240, 1},
    {"任务_加倍", 60, 26, 1},
};

TEST(TasksBar, EachKindShowsItsPicturesAndTheRoundsOutcome) {
  SkinnedTable t(1024, 768, kTaskSkin);
  table::CDuoTableView& v = *t.view;
  ASSERT_NE(v.m_pTaskBar, nullptr);
  EXPECT_FALSE(Shown(v.m_pTaskBar));
  const struct {
    int32_t kind, reward, flags, done;
    int barWidth, iconWidth;  // 0: the icon is not shown
    int tileFrame, fansFrame, doublings;  // -1: not shown
    bool doneShown, failShown;
  } cases[] = {
      {0, 1, 1, 0, 110, 36, 0, -1, -1, false, false},
      {9, 1, 1, 0, 110, 36, 27, -1, -1, false, false},  // the first honour
      {15, 4, 1, 0, 110, 36, 33, -1, -1, false, false},
      {48, 2, 1, 0, 110, 37, 0, -1, -1, false, false},
      {57, 2, 1, 0, 110, 37, 27, -1, -1, false, false},
      {16, 3, 0, 1, 100, 38, -1, 0, -1, true, false},   // after the round: met
      {47, 8, 0, 0, 100, 38, -1, 31, -1, false, true},  // after the round: missed
      {64, 2, 1, 0, 100, 0, -1, -1, 0, false, false},
      {68, 5, 0, 0, 100, 0, -1, -1, 4, false, true},
  };
  for (const auto& c : cases) {
    PayloadBuilder result(kHandResultBytes);
    result.Word(0x54C, W(c.done));
    ASSERT_TRUE(t.store.StoreHandResult(result.Bytes()));
    t.InfoWord(0x1798, c.kind);
    t.InfoWord(0x179C, c.reward);
    t.InfoWord(0x38, c.flags);
    v.ShowTasksBar(0);
    v.UpdateTasksBar(0);
    ASSERT_TRUE(Shown(v.m_pTaskBar)) << c.kind;
    EXPECT_EQ(v.m_pTaskBar->GetWidth(), c.barWidth) << c.kind;
    // At the left edge, halfway down.
    EXPECT_EQ(v.m_pTaskBar->GetX(), c.barWidth / 2 + 5) << c.kind;
    EXPECT_EQ(v.m_pTaskBar->GetY(), 384) << c.kind;
    EXPECT_EQ(Shown(v.m_pTaskIcon), c.iconWidth != 0) << c.kind;
    if (c.iconWidth != 0) {
      EXPECT_EQ(v.m_pTaskIcon->GetWidth(), c.iconWidth) << c.kind;
    }
    EXPECT_EQ(Shown(v.m_pTaskTile), c.tileFrame >= 0) << c.kind;
    if (c.tileFrame >= 0) {
      EXPECT_EQ(v.m_pTaskTile->GetFrame(), c.tileFrame) << c.kind;
    }
    EXPECT_EQ(Shown(v.m_pTaskFans), c.fansFrame >= 0) << c.kind;
    if (c.fansFrame >= 0) {
      EXPECT_EQ(v.m_pTaskFans->GetFrame(), c.fansFrame) << c.kind;
    }
    EXPECT_EQ(Shown(v.m_pTaskDoubleDigits), c.doublings >= 0) << c.kind;
    if (c.doublings >= 0) {
      EXPECT_EQ(v.m_pTaskDoubleDigits->GetValue(), c.doublings) << c.kind;
    }
    EXPECT_TRUE(Shown(v.m_pTaskRewardDigits)) << c.kind;
    EXPECT_EQ(v.m_pTaskRewardDigits->GetValue(), c.reward - 1) << c.kind;
    EXPECT_EQ(Shown(v.m_pTaskDone), c.doneShown) << c.kind;
    EXPECT_EQ(Shown(v.m_pTaskFailCover), c.failShown) << c.kind;
  }
}

// A kind outside the task kinds is a round without a task and is no fault; a task kind with a
// reward outside 1-8 is a damaged record, noted in the run log.
TEST(TasksBar, KindsAndRewardsOutsideTheirRangesLeaveTheBarHidden) {
  ScratchFolder folder;
  platform::SetProgramFolder(folder.Path());
  SkinnedTable t(1024, 768, kTaskSkin);
  table::CDuoTableView& v = *t.view;
  const struct {
    int32_t kind, reward;
    bool noted;
  } cases[] = {{69, 1, false}, {-1, 1, false}, {3, 0, true}, {3, 9, true}, {INT32_MIN, INT32_MAX, false}};
  for (const auto& c : cases) {
    std::filesystem::remove(folder.Path() + "GameRun.log");
    t.InfoWord(0x1798, c.kind);
    t.InfoWord(0x179C, c.reward);
    v.ShowTasksBar(0);
    v.UpdateTasksBar(0);
    v.UpdateTasksBar(1);
    EXPECT_FALSE(Shown(v.m_pTaskBar)) << c.kind << " " << c.reward;
    EXPECT_FALSE(Shown(v.m_pTaskRewardDigits)) << c.kind << " " << c.reward;
    EXPECT_EQ(folder.Read("GameRun.log").find("table: task kind") != std::string::npos, c.noted)
        << c.kind << " " << c.reward;
  }
  platform::SetProgramFolder("");
}

TEST(TasksBar, TheLayoutOnlyPlacesTheBar) {
  SkinnedTable t(1024, 768, kTaskSkin);
  table::CDuoTableView& v = *t.view;
  t.InfoWord(0x1798, 5);
  t.InfoWord(0x179C, 2);
  v.UpdateTasksBar(1);
  EXPECT_FALSE(Shown(v.m_pTaskBar));
  EXPECT_EQ(v.m_pTaskBar->GetX(), 60);
  const EngineRect area{0, 100, 1024, 700};
  v.SetAreaRect(&area);
  v.UpdateTasksBar(0);
  EXPECT_TRUE(Shown(v.m_pTaskBar));
  EXPECT_EQ(v.m_pTaskBar->GetY(), 400);
}

// --- the game information board

// Each picture has its own width: small 11-18, large 21-28.
constexpr std::initializer_list<SkinSize> kInfoSkin = {
    {"东", 11, 18, 1},         {"南", 12, 18, 1},         {"西", 13, 18, 1},          {"北", 14, 18, 1},
    {"一", 15, 18, 1},         {"二", 16, 18, 1},         {"局", 17, 18, 1},          {"连庄", 18, 18, 1},
    {"txet_东2", 21, 24, 1},   {"txet_南2", 22, 24, 1},   {"txet_西2", 23, 24, 1},    {"txet_北2", 24, 24, 1},
    {"txet_一2", 25, 24, 1},   {"txet_二2", 26, 24, 1},   {"txet_局", 27, 24, 1},     {"text_连庄", 28, 24, 1},
    {"gameinfo_bk_small", 160, 50, 1}, {"gameinfo_bk_big", 200, 100, 1}, {"底银", 40, 20, 1}, {"text_底银", 50, 24, 1},
    {"digit_basesdeposit_small", 12, 20, 10}, {"digit_basesdeposit_big", 16, 26, 10},
    {"deposit_liang_small", 16, 20, 1}, {"deposit_liang_big", 22, 26, 1},
};

TEST(GameInfoBoard, TheWindAndTheHandOfTheCounterAtBothScreenSizes) {
  const struct {
    int screenH;
    int32_t counter;
    int windWidth, handWidth, boardWidth;
    double boardY, windX, windY;
  } cases[] = {
      // Small: the board's left edge on the centre line, 35 above the middle; the wind 11, 13 in.
      {600, 0, 11, 15, 160, 265, 411, 253},
      {600, 3, 12, 16, 160, 265, 411, 253},
      {600, 7, 14, 16, 160, 265, 411, 253},
      {600, 8, 11, 15, 160, 265, 411, 253},
      // Large (601 high): the wind 18, 23 in.
      {601, 0, 21, 25, 200, 265, 418, 238},
      {601, 3, 22, 26, 200, 265, 418, 238},
      {601, 7, 24, 26, 200, 265, 418, 238},
      {601, 8, 21, 25, 200, 265, 418, 238},
  };
  for (const auto& c : cases) {
    SkinnedTable t(800, c.screenH, kInfoSkin);
    table::CDuoTableView& v = *t.view;
    t.InfoWord(0x90, -1);
    t.InfoWord(0x17A0, c.counter);
    v.ShowGameInfo(1);
    ASSERT_NE(v.m_pGameInfoBig, nullptr);
    EXPECT_TRUE(Shown(v.m_pGameInfoBig));
    EXPECT_EQ(v.m_pGameInfoBig->GetWidth(), c.boardWidth) << c.counter;
    EXPECT_EQ(v.m_pGameInfoBig->GetX(), 400 + c.boardWidth / 2) << c.counter;
    EXPECT_EQ(v.m_pGameInfoBig->GetY(), c.boardY) << c.counter;
    EXPECT_EQ(v.m_pInfoWindImage->GetWidth(), c.windWidth) << c.counter << " " << c.screenH;
    EXPECT_EQ(v.m_pInfoHandNumberImage->GetWidth(), c.handWidth) << c.counter << " " << c.screenH;
    EXPECT_EQ(v.m_pInfoWindImage->GetX(), c.windX) << c.counter;
    EXPECT_EQ(v.m_pInfoWindImage->GetY(), c.windY) << c.counter;
    // The row goes on edge to edge.
    EXPECT_EQ(v.m_pInfoHandNumberImage->GetLeft(), v.m_pInfoWindImage->GetRight()) << c.counter;
    EXPECT_EQ(v.m_pInfoHandLabel->GetLeft(), v.m_pInfoHandNumberImage->GetRight()) << c.counter;
    EXPECT_EQ(v.m_pInfoDealerRepeatImage->GetLeft(), v.m_pInfoHandLabel->GetRight()) << c.counter;
    EXPECT_EQ(v.m_pInfoHandNumberImage->GetY(), c.windY) << c.counter;
    for (const CEngineObject* part : {static_cast<const CEngineObject*>(v.m_pInfoWindImage), 
                                      static_cast<const CEngineObject*>(v.m_pInfoHandNumberImage),
                                      static_cast<const CEngineObject*>(v.m_pInfoHandLabel)}) {
      EXPECT_TRUE(Shown(part)) << c.counter;
    }
  }
}

// A table dealt again while the board still fades in: the board fades in
// again as on a fresh table, step by step, not faster with the fade of the
// earlier deal still running beside the new one.
TEST(GameInfoBoard, DealtAgainMidFadeTheBoardFadesAsOnAFreshTable) {
  const auto alphas = [](table::CDuoTableView& v, SkinnedTable& t) {
    std::vector<double> seen;
    for (int i = 0; i < 12; ++i) {
      t.engine.Tick(20);
      seen.push_back(v.m_pGameInfoBig->GetAlpha());
    }
    return seen;
  };
  SkinnedTable fresh(800, 600, kInfoSkin);
  fresh.InfoWord(0x90, -1);
  fresh.view->ShowGameInfo(1);
  const std::vector<double> expected = alphas(*fresh.view, fresh);
  ASSERT_LT(expected[1], 1.0);  // still fading after two steps

  SkinnedTable again(800, 600, kInfoSkin);
  again.InfoWord(0x90, -1);
  again.view->ShowGameInfo(1);
  for (int i = 0; i < 3; ++i) again.engine.Tick(20);
  ASSERT_GT(again.view->m_pGameInfoBig->GetAlpha(), 0.0);
  ASSERT_LT(again.view->m_pGameInfoBig->GetAlpha(), 1.0);
  again.view->ShowGameInfo(1);
  EXPECT_EQ(alphas(*again.view, again), expected);
}

TEST(GameInfoBoard, TheDealerMarkFollowsItsWordAndTheBoardFadesInAndHides) {
  SkinnedTable t(800, 600, kInfoSkin);
  table::CDuoTableView& v = *t.view;
  t.InfoWord(0x90, -1);
  // Before the board exists nothing is drawn.
  v.DrawGameInfo();
  EXPECT_EQ(v.m_pGameInfoBig, nullptr);
  v.ShowGameInfo(1);
  EXPECT_FALSE(Shown(v.m_pInfoDealerRepeatImage));
  EXPECT_EQ(v.m_pGameInfoBig->GetAlpha(), 0.0);
  for (int i = 0; i < 30; ++i) t.engine.Tick(20);
  EXPECT_EQ(v.m_pGameInfoBig->GetAlpha(), 1.0);
  t.InfoWord(0x17A4, 1);
  v.ShowGameInfo(1);
  EXPECT_TRUE(Shown(v.m_pInfoDealerRepeatImage));
  // Shown again, the fade starts again from 0.
  EXPECT_EQ(v.m_pGameInfoBig->GetAlpha(), 0.0);
  v.ShowGameInfo(0);
  for (const CEngineObject* part : {static_cast<const CEngineObject*>(v.m_pGameInfoBig),
                                    static_cast<const CEngineObject*>(v.m_pInfoDealerRepeatImage),
                                    static_cast<const CEngineObject*>(v.m_pInfoHandLabel),
                                    static_cast<const CEngineObject*>(v.m_pInfoHandNumberImage),
                                    static_cast<const CEngineObject*>(v.m_pInfoWindImage)}) {
    EXPECT_FALSE(Shown(part));
  }
}

TEST(GameInfoBoard, ANegativeCounterIsCountedFromTheEast) {
  SkinnedTable t(800, 600, kInfoSkin);
  table::CDuoTableView& v = *t.view;
  t.InfoWord(0x90, -1);
  for (int32_t counter : {-1, -7, INT32_MIN}) {
    t.InfoWord(0x17A0, counter);
    v.ShowGameInfo(1);
    EXPECT_GE(v.m_pInfoWindImage->GetWidth(), 11) << counter;
    EXPECT_LE(v.m_pInfoWindImage->GetWidth(), 14) << counter;
  }
}

}  // namespace
}  // namespace tabletest
