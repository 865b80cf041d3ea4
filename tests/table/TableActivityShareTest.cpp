// The view's own share of the activities: the ten-round board's counters and
// chest from the big-winner records and the chest's result, and the notice of
// tickets converted into silver, which only the player whose tickets they
// were sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/controls/CImageFontText.h"
#include "shell/app/AppPrompts.h"
#include "tests/table/SkinnedTable.h"

namespace tabletest {
namespace {

constexpr std::initializer_list<SkinSize> kBoardSkin = {
    {"btn_十局抽大奖", 80, 40, 4}, {"btn_十局抽大奖提示", 80, 40, 4}, {"bit_十局一抽奖信息", 300, 300, 1},
    {"btn_开宝箱", 60, 30, 4},      {"btn_去领奖", 60, 30, 4},          {"btn_活动关闭", 20, 20, 4},
    {"bit_开宝箱", 80, 80, 6},      {"bit_获奖红条", 200, 30, 1},       {"digit_获奖数字", 10, 16, 10},
    {"digit_抽奖数字红", 10, 16, 10},
};

class RecordingPrompts : public shell::PromptTarget {
 public:
  void ShowMessageBox(const std::string& text, const EngineEvent*, const EngineEvent*, int value, uint32_t style,
                      const std::string& face) override {
    boxes.push_back(text + "|" + std::to_string(value) + "|" + std::to_string(style) + "|" + face);
  }
  void ShowRechargeMessageBox(const std::string&, const EngineEvent*, const EngineEvent*, int, uint32_t,
                              const std::string&) override {}
  void ShowQuitBox(const std::string&, int, uint32_t, const std::string&) override {}
  void AddChatLine(const std::string& markup) override { chatLines.push_back(markup); }
  uint32_t InputBarId() override { return 0; }
  uint32_t TableViewId() override { return 0; }
  int CheckSubsidyEligibility(std::span<const uint8_t>) override { return 0; }
  void RequestSubsidy(int, int) override {}
  void SendToTableView(const EngineEvent&) override {}
  std::vector<std::string> boxes;
  std::vector<std::string> chatLines;
};

// A record of `size` bytes with words at their offsets.
std::vector<uint8_t> Record(size_t size, std::initializer_list<std::pair<size_t, int32_t>> words) {
  PayloadBuilder record(size);
  for (const auto& [offset, value] : words) record.Word(offset, W(value));
  return record.Bytes();
}

TEST(TenRoundBoard, CountersAndChestFollowTheProgressRecords) {
  SkinnedTable t(1024, 768, kBoardSkin);
  table::CDuoTableView& v = *t.view;
  ASSERT_NE(v.m_pLotteryDigitsA, nullptr);
  const struct {
    int32_t rounds, used;
    int32_t shownRounds, shownLeft;
    bool chest;
  } cases[] = {
      {9, 0, 9, 5, false}, {10, 5, 10, 0, true}, {10, 6, 10, -1, false}, {60, 2, 50, 3, true}, {50, 0, 50, 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rounds);
    v.UpdateLotteryProgress(Record(20, {{12, c.rounds}, {16, c.used}}));
    EXPECT_EQ(v.m_pLotteryDigitsA->GetValue(), c.shownRounds);
    EXPECT_EQ(v.m_pLotteryDigitsB->GetValue(), c.shownLeft);
    EXPECT_EQ(v.m_pBtnOpenChest->IsInputEnabled(), c.chest);
  }
  // A short record changes nothing.
  v.UpdateLotteryProgress(Record(19, {{12, 30}}));
  EXPECT_EQ(v.m_pLotteryDigitsA->GetValue(), 50);
}

// The buttons and counters go with the big-winner list the panel built.
TEST(TenRoundBoard, TheBuiltListShowsTheButtonsAndSetsTheCounters) {
  SkinnedTable t(1024, 768, kBoardSkin);
  table::CDuoTableView& v = *t.view;
  const auto buttonsShown = [&v] { return Shown(v.m_pBtnTenRoundLottery) && Shown(v.m_pBtnTenRoundLotteryTip); };
  const auto buttonsHidden = [&v] { return !Shown(v.m_pBtnTenRoundLottery) && !Shown(v.m_pBtnTenRoundLotteryTip); };
  v.OnBigWinnerRowsDone(Record(184, {{0, 1}, {176, 12}, {180, 1}}), true);
  EXPECT_TRUE(buttonsShown());
  EXPECT_EQ(v.m_pLotteryDigitsA->GetValue(), 12);
  EXPECT_EQ(v.m_pLotteryDigitsB->GetValue(), 4);
  EXPECT_TRUE(v.m_pBtnOpenChest->IsInputEnabled());
  // A list switched off (the panel built nothing) hides them, whatever the size.
  v.OnBigWinnerRowsDone(Record(184, {{0, 0}, {176, 3}, {180, 1}}), false);
  EXPECT_TRUE(buttonsHidden());
  EXPECT_EQ(v.m_pLotteryDigitsA->GetValue(), 12);
  v.OnBigWinnerRowsDone(Record(184, {{0, 1}, {176, 12}, {180, 1}}), true);
  // A built list too short for the counters shows the buttons and keeps them.
  v.OnBigWinnerRowsDone(Record(183, {{0, 1}, {176, 20}}), true);
  EXPECT_TRUE(buttonsShown());
  EXPECT_EQ(v.m_pLotteryDigitsA->GetValue(), 12);
  // Without the installed activities there is no panel to build a list.
  v.OnBigWinnerRowsDone(Record(184, {{0, 1}, {176, 12}, {180, 1}}));
  EXPECT_TRUE(buttonsHidden());
}

// The tip is a part of its button: it goes where the button goes, at its place, and is drawn and clicked
// above it, so that neither covers the other from outside and a click on either opens the board.
TEST(TenRoundBoard, TheTipStandsOverItsButtonAsItsPart) {
  SkinnedTable t(800, 600, kBoardSkin);
  table::CDuoTableView& v = *t.view;
  v.OnBigWinnerRowsDone(Record(184, {{0, 1}, {176, 12}, {180, 1}}), true);
  CImageButton& button = *v.m_pBtnTenRoundLottery;
  const CImageButton& tip = *v.m_pBtnTenRoundLotteryTip;
  for (const auto& [x, y] : {std::pair{300.0, 200.0}, std::pair{640.0, 45.0}}) {
    button.SetPosition(x, y);
    EXPECT_EQ(tip.GetX(), x);
    EXPECT_EQ(tip.GetY(), y);
    const CEngineObject* hit = t.engine.objects->HitTest(int32_t(x), int32_t(y));
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == &tip || hit->GetParent() == &tip || hit->GetOwner() == &tip) << "a click at its middle misses the tip";
  }
}

TEST(TenRoundBoard, OnlyTheOwnChestResultCounts) {
  SkinnedTable t(1024, 768, kBoardSkin);
  table::CDuoTableView& v = *t.view;
  v.UpdateLotteryProgress(Record(20, {{12, 20}, {16, 1}}));
  v.OnChestOpened(Record(28, {{12, 1}, {16, 30}, {20, 2}, {24, 500}}));  // the other chair
  EXPECT_EQ(v.m_pLotteryDigitsA->GetValue(), 20);
  const struct {
    int32_t rounds;
    bool chest;
  } cases[] = {{10, false}, {11, true}, {50, true}, {51, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rounds);
    v.OnChestOpened(Record(28, {{12, 0}, {16, c.rounds}, {20, 3}, {24, 500}}));
    EXPECT_EQ(v.m_pLotteryDigitsA->GetValue(), c.rounds);
    EXPECT_EQ(v.m_pLotteryDigitsB->GetValue(), 3);
    EXPECT_EQ(v.m_pBtnOpenChest->IsInputEnabled(), c.chest);
  }
}

// The chat line of a conversion speaks to the player whose tickets they were
// ("您"), and of him by name to everyone else.
constexpr const char* kOwnLine =
    "<z=kv系统通知>您在上次兑换活动中剩余的<c=255>7<c=0>张兑换券已折算为<c=255>350<c=0>两银子并发放到游戏中，"
    "祝您游戏愉快！\r\n";
constexpr const char* kBobsLine =
    "<z=kv系统通知>Bob在上次兑换活动中剩余的<c=255>7<c=0>张兑换券已折算为<c=255>350<c=0>两银子并发放到游戏中。\r\n";

TEST(TicketConversion, TheNoticeIsTheOwnersAndTheSilverGoesToTheSeat) {
  const std::string notice = "您在上次兑换活动中剩余的7张兑换券已折算为350两银子并发放到游戏中，祝您游戏愉快！|30|52|jqf财神";
  const struct {
    const char* name;
    int32_t chair;
    bool lookerOn, option8;
    bool box;
    int32_t aliceSilver, bobSilver;
    const char* line;
  } cases[] = {
      {"own chair", 0, false, false, true, 1350, 1000, kOwnLine},
      {"other chair", 1, false, false, false, 1000, 1350, kBobsLine},
      {"other chair, option 8", 1, false, true, false, 1000, 1000, nullptr},
      {"own chair, option 8", 0, false, true, true, 1350, 1000, kOwnLine},
      {"looker-on, option 8", 1, true, true, false, 1000, 1350, kBobsLine},
      {"chair out of the table", 2, false, false, false, 1000, 1000, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SkinnedTable t(1024, 768, kBoardSkin, true);
    RecordingPrompts prompts;
    t.app.SetPromptTarget(&prompts);
    t.app.CmdLine().lookerOn = c.lookerOn ? 1 : 0;
    t.app.Room().optionA = c.option8 ? 0x8 : 0;
    t.app.Seat(0).silver = 1000;
    t.app.Seat(1).silver = 1000;
    t.view->OnTicketsConverted(Record(28, {{16, c.chair}, {20, 7}, {24, 350}}));
    EXPECT_EQ(prompts.boxes, c.box ? std::vector<std::string>{notice} : std::vector<std::string>{});
    EXPECT_EQ(t.app.Seat(0).silver, c.aliceSilver);
    EXPECT_EQ(t.app.Seat(1).silver, c.bobSilver);
    EXPECT_EQ(prompts.chatLines, c.line != nullptr ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    t.app.SetPromptTarget(nullptr);
  }
}

}  // namespace
}  // namespace tabletest
