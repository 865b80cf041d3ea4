// The settlement after a round: the fan total, the experience parts and the
// level-ups worked out by hand from the settlement's rules, the panel's
// boards for a won, a drawn and a damaged round, and the fan list's cards,
// their order, the title they choose and their places in the list.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/CImageFontText.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/boards/CGameResultPanel.h"
#include "table/boards/CResultFanList.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/StripImage.h"
#include "table/boards/CMahjongPlayerBoard.h"
#include "tests/table/DefaultSkinTable.h"
#include "tests/table/SkinnedTable.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {
namespace {

using table::CGameResultPanel;
using testsupport::StripImage;

// --- the figures

TEST(SettlementFigures, FanTotalScalesTheSumByTheMultipliersAndDoublings) {
  const struct {
    int64_t sum;
    int32_t base, task, doublings, total;
  } cases[] = {
      {10, 1, 1, 2, 76},  // (1 + 1) x 10 + 2^2 x (10 + 4)
      {10, 0, 0, 0, 10},  // no multiplier: the sum itself
      {10, 2, 0, 1, 44},  // 2 x 10 + 2 x (10 + 2)
      {7, 3, 0, 0, 21},
      {-5, 1, 0, 0, -5},
      // Sums and doublings beyond 32 bits are held at the end of the range.
      {int64_t(100) * INT32_MAX, 0, 0, 0, INT32_MAX},
      {int64_t(100) * INT32_MAX, 1, 0, 0, INT32_MAX},
      {10, 1, 0, 2000, INT32_MAX},
      {int64_t(-100) * INT32_MAX, 1, 0, 0, INT32_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CGameResultPanel::FanTotal(c.sum, c.base, c.task, c.doublings), c.total)
        << c.sum << " " << c.base << " " << c.task << " " << c.doublings;
  }
}

TEST(SettlementFigures, ExperienceHasFourParts) {
  const struct {
    int32_t fans, fee, word2;
    std::array<int32_t, 4> parts;
  } cases[] = {
      {199, 0, 0, {100, 0, 0, 0}},       // fans below 200 bring nothing
      {200, 0, 0, {100, 20, 0, 0}},      // 200 bring a tenth
      {350, 1500, 3, {100, 35, 150, 30}},
      {0, 5000, 0, {100, 0, 200, 0}},    // the fee counts up to 2000
      {0, 0, INT32_MAX, {100, 0, 0, INT32_MAX}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CGameResultPanel::ExperienceParts(c.fans, c.fee, c.word2), c.parts) << c.fans << " " << c.fee;
  }
}

TEST(SettlementFigures, LevelNeedGrowsByBandsAndStaysBounded) {
  const struct {
    int64_t level, need;
  } cases[] = {{0, 100},     {1, 100},     {2, 100},   {3, 200},    {5, 400},
               {6, 500},     {10, 1300},   {11, 4400},  // 2^2 x 11 x 100
               {25, 12000},  // 2^3 x 15 x 100
               {99, 1024 * 19 * 100}};  // 2^10 x 19 x 100
  for (const auto& c : cases) EXPECT_EQ(CGameResultPanel::LevelNeed(c.level), c.need) << c.level;
  // 2^(q+1) has no limit of its own: far levels need more than any record holds, without overflow.
  for (int64_t level : {int64_t(700), int64_t(1000000), int64_t(INT32_MAX)}) {
    EXPECT_GT(CGameResultPanel::LevelNeed(level), int64_t(1) << 36) << level;
  }
}

TEST(SettlementFigures, LevelUpsAndTheCarry) {
  const struct {
    int32_t level, experience, gained;
    int32_t ups;
    int64_t carry, newLevel;
  } cases[] = {
      {1, 50, 120, 1, -20, 2},  // 170 - 100 = 70 left, below the next 100: carry 50 - 70
      {2, 90, 120, 1, 0, 3},    // 110 left, not below 100: the carry stays 0
      {1, 0, 99, 0, 0, 1},      // short of the first 100
      {1, 0, 600, 3, 0, 4},     // 100, 100 and 200 taken, 200 left below level 4's 300
      {INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, INT32_MAX},
  };
  for (const auto& c : cases) {
    const table::LevelUpResult up = CGameResultPanel::ComputeLevelUp(c.level, c.experience, c.gained);
    EXPECT_EQ(up.ups, c.ups) << c.level << " " << c.experience << " " << c.gained;
    EXPECT_EQ(up.carry, c.carry) << c.level << " " << c.experience << " " << c.gained;
    EXPECT_EQ(up.level, c.newLevel) << c.level << " " << c.experience << " " << c.gained;
  }
  // A hostile record of a very low level stops after a bounded number of levels.
  EXPECT_EQ(CGameResultPanel::ComputeLevelUp(INT32_MIN, INT32_MAX, INT32_MAX).ups, CGameResultPanel::MAX_LEVEL_UPS);
}

TEST(SettlementFigures, LevelTitlesAreFiveLevelsEach) {
  const std::pair<int64_t, int32_t> cases[] = {{1, 0}, {5, 0}, {6, 1}, {26, 5}, {100, 19}, {101, 19}, {0, 0}, {-9, 0}};
  for (const auto& [level, frame] : cases) EXPECT_EQ(CGameResultPanel::LevelTitleFrame(level), frame) << level;
}

TEST(FanTitleFrames, ThePatternsOfTheTitlePicture) {
  EXPECT_EQ(table::FanTitleFrameOf(1), 0);
  EXPECT_EQ(table::FanTitleFrameOf(13), 15);
  EXPECT_EQ(table::FanTitleFrameOf(14), 12);
  EXPECT_EQ(table::FanTitleFrameOf(42), 32);
  EXPECT_EQ(table::FanTitleFrameOf(56), 35);
  EXPECT_EQ(table::FanTitleFrameOf(0), -1);
  EXPECT_EQ(table::FanTitleFrameOf(33), -1);
}

// --- the panel on the table

constexpr std::initializer_list<SkinSize> kPanelSkin = {
    {"结算_底", 420, 300, 1},   {"对方结算底", 420, 160, 1}, {"加倍次数底", 200, 100, 1}, {"text_流局", 100, 40, 1},
    {"升级底", 360, 220, 1},    {"结算番数", 200, 40, 36},   {"结算番数底框", 220, 50, 1}, {"等级称号", 100, 26, 20},
    {"结算_番数底", 26, 108, 4}, {"结算_番数底透明", 26, 108, 4}, {"升级动画", 200, 80, 6},
    {"等级数字", 20, 30, 10},   {"结算番数数字小", 16, 24, 10},
};

// The view with its level requests recorded: the four words of each.
struct LevelRecordingView : table::CDuoTableView {
  using CDuoTableView::CDuoTableView;
  using CDuoTableView::RequestLevelInfo;
  void RequestLevelInfo(int32_t first, int32_t second, int32_t third, uint32_t userId) override {
    levelRequests.push_back({first, second, third, int32_t(userId)});
  }
  std::vector<std::array<int32_t, 4>> levelRequests;
};

struct PanelTable : SkinnedTableOf<LevelRecordingView> {
  PanelTable(int screenW, int screenH) : SkinnedTableOf(screenW, screenH, kPanelSkin), panel(view->m_pResultPanel) {}
  // A round won by `winner` with the money of both chairs.
  static PayloadBuilder Round(int32_t winner, int32_t money0, int32_t money1) {
    PayloadBuilder round(kHandResultBytes);
    round.Word(0x218, W(winner));
    round.Word(0x0C0, W(money0));
    round.Word(0x0C4, W(money1));
    return round;
  }
  void Show(const PayloadBuilder& round) { panel->ShowResult(round.Bytes()); }
  std::vector<table::CResultFanRow*> Cards() const {
    std::vector<table::CResultFanRow*> cards;
    for (const TextRun* r = panel->m_pFanList->GetFirstRun(); r != nullptr; r = r->next) {
      cards.push_back(dynamic_cast<table::CResultFanRow*>(panel->m_pFanList->FindObject(r->objectId)));
    }
    return cards;
  }
  void Wait(int ms) {
    for (int t = 0; t < ms; t += 100) engine.Tick(100);
  }

  CGameResultPanel* panel = nullptr;
};

TEST(SettlementPanel, AnOwnWinWithALevelUpShowsTheLevelBoardThenBothBoards) {
  PanelTable t(1024, 768);
  ASSERT_NE(t.panel, nullptr);
  EXPECT_EQ(t.engine.objects->FindObjectByName("GameResult"), t.panel);
  table::CDuoTableView& v = *t.view;
  v.m_anExchangeFee = {5000, 0};
  v.m_anExchangeWord2 = {2, 0};
  v.m_anExchangeLevel = {1, 0};
  v.m_anExchangeWord4 = {50, 0};
  PayloadBuilder round = PanelTable::Round(0, 300, -400);
  round.Word(0x0E0, W(100));
  round.Word(0x3B8 + 4 * 13, W(24));
  round.Word(0x3B8 + 4 * 38, W(6));
  round.Word(0x554, W(1));
  round.Word(0x550, W(1));
  round.Word(0x558, W(2));
  t.Show(round);
  // 2 x 30 + 4 x 34 = 196 fans; experience 100 + 0 + 200 + 20 = 320; 50 + 320 = 370 takes
  // levels 1 and 2 (100 each), 170 is short of level 3's 200: level 3.
  EXPECT_EQ(t.panel->m_pFanTotal->GetValue(), 196);
  std::array<int32_t, 4> parts{};
  for (int i = 0; i < 4; ++i) parts[size_t(i)] = t.panel->m_apExpValue[size_t(i)]->GetValue();
  EXPECT_EQ(parts, (std::array<int32_t, 4>{100, 0, 200, 20}));
  EXPECT_EQ(t.panel->m_pLevelDigits->GetValue(), 3);
  EXPECT_EQ(t.panel->m_pLevelTitle->GetFrame(), 0);
  EXPECT_TRUE(Shown(t.panel->m_pLevelUpBoard));
  EXPECT_FALSE(Shown(t.panel->m_pWinnerBoard));
  EXPECT_EQ(t.app.Seat(0).status, 4);
  // The board and its 升级 title stand over the other player's 准备, which is topmost on the table.
  for (table::CMahjongPlayerBoard* board : v.m_apPlayerBoards) {
    if (board == nullptr) continue;
    board->ShowReady();
    ASSERT_NE(board->m_pStateImage, nullptr);
    for (const CEngineObject* part : {static_cast<const CEngineObject*>(t.panel->m_pLevelUpBoard),
                                      static_cast<const CEngineObject*>(t.panel->m_pLevelUpAnim)}) {
      EXPECT_TRUE(tabletest::DrawnOver(*part, *board->m_pStateImage));
    }
  }
  t.Wait(3200);
  EXPECT_FALSE(Shown(t.panel->m_pLevelUpBoard));
  EXPECT_TRUE(Shown(t.panel->m_pWinnerBoard));
  EXPECT_TRUE(Shown(t.panel->m_pLoserBoard));
  // The multipliers first, then the patterns in their order; pattern 13 names the title.
  std::vector<std::string> cards;
  for (const table::CResultFanRow* card : t.Cards()) {
    ASSERT_NE(card, nullptr);
    cards.push_back(card->m_strName + " " + card->m_strValue + card->m_strUnit);
  }
  EXPECT_EQ(cards, (std::vector<std::string>{"基础倍数 1倍", "任务倍数 1倍", "加倍倍数 2倍", "天胡 24番", "混一色 6番"}));
  EXPECT_EQ(t.panel->m_pFanTitle->GetFrame(), 15);
  // The own board at the bottom, the other at the top.
  EXPECT_EQ(t.panel->m_pWinnerBoard->GetY(), 768 - 180 - 150);
  EXPECT_EQ(t.panel->m_pLoserBoard->GetY(), 100 + 80);
  int isWinner = -1;
  EXPECT_EQ(t.panel->IsBoardShownForChair(0, isWinner), 1);
  EXPECT_EQ(isWinner, 1);
  EXPECT_EQ(t.panel->IsBoardShownForChair(1, isWinner), 1);
  EXPECT_EQ(isWinner, 0);
  t.panel->Reset();
  EXPECT_FALSE(Shown(t.panel->m_pWinnerBoard));
  EXPECT_EQ(t.panel->IsBoardShownForChair(0, isWinner), 0);
  EXPECT_FALSE(Shown(t.panel));
}

TEST(SettlementPanel, TheLevelRequestCarriesTheGainTheLevelUpsAndTheCarry) {
  using Words = std::vector<std::array<int32_t, 4>>;
  {
    // Level 1 with 50 gaining 100 + 200 / 10 = 120: level 2 with 70 left, carry 50 - 70.
    PanelTable t(1024, 768);
    t.view->m_anExchangeFee = {200, 0};
    t.view->m_anExchangeLevel = {1, 0};
    t.view->m_anExchangeWord4 = {50, 0};
    t.Show(PanelTable::Round(0, 10, -10));
    EXPECT_EQ(t.view->levelRequests, (Words{{120, 1, -20, 0}}));
    EXPECT_EQ(t.panel->m_pLevelDigits->GetValue(), 2);
  }
  {
    // Another chair's win: four zero words, no level-up board.
    PanelTable t(1024, 768);
    t.Show(PanelTable::Round(1, -10, 10));
    EXPECT_EQ(t.view->levelRequests, (Words{{0, 0, 0, 0}}));
    EXPECT_FALSE(Shown(t.panel->m_pLevelUpBoard));
  }
  {
    // A looker-on asks nothing and never sees a level-up.
    PanelTable t(1024, 768);
    t.app.CmdLine().lookerOn = 1;
    t.Show(PanelTable::Round(0, 10, -10));
    EXPECT_TRUE(t.view->levelRequests.empty());
    EXPECT_FALSE(Shown(t.panel->m_pLevelUpBoard));
    EXPECT_TRUE(Shown(t.panel->m_pWinnerBoard));
  }
}

TEST(SettlementPanel, AResetDuringTheLevelUpPauseKeepsTheBoardsHidden) {
  PanelTable t(1024, 768);
  t.Show(PanelTable::Round(0, 10, -10));
  ASSERT_TRUE(Shown(t.panel->m_pLevelUpBoard));
  t.panel->Reset();
  EXPECT_FALSE(Shown(t.panel->m_pLevelUpBoard));
  t.Wait(3200);
  EXPECT_FALSE(Shown(t.panel->m_pWinnerBoard));
  EXPECT_FALSE(Shown(t.panel->m_pLoserBoard));
}

TEST(SettlementPanel, LevelUpDiscountsAndTitles) {
  const struct {
    int32_t level, title, small, big;
  } cases[] = {{2, 0, -1, -1}, {26, 5, 1, -1}, {76, 15, -1, 1}, {101, 19, -1, 5}};
  for (const auto& c : cases) {
    PanelTable fresh(1024, 768);
    fresh.panel->ShowLevelUp(c.level);
    EXPECT_EQ(fresh.panel->m_pLevelDigits->GetValue(), c.level);
    EXPECT_EQ(fresh.panel->m_pLevelTitle->GetFrame(), c.title) << c.level;
    // A display never given a value keeps its first, 0; the test marks those -1.
    if (c.small >= 0) {
      EXPECT_EQ(fresh.panel->m_pDiscount->GetValue(), c.small) << c.level;
    }
    if (c.big >= 0) {
      EXPECT_EQ(fresh.panel->m_pDiscountBig->GetValue(), c.big) << c.level;
    }
    EXPECT_TRUE(Shown(fresh.panel->m_pLevelUpBoard));
  }
}

// The level-up board stands alone at the table's middle for its pause, over the rivers of a short table:
// a river tile its edge cuts hides while it shows, one wholly under it stays (covered), and the board
// gone, the tile shows again.
TEST(SettlementPanel, TheLevelUpBoardHidesTheRiverTilesItsEdgesCutWhileItShows) {
  PanelTable t(1024, 768);
  t.panel->Build();
  t.panel->Layout();
  const CEngineObject& board = *t.panel->m_pLevelUpBoard;
  const auto riverTile = [&](double x, double y) {
    table::CMahjongTileSprite* tile = t.view->FindFreeTileSprite();
    tile->m_nRowKind = table::ROW_RIVER;
    tile->SetSize(32, 46);
    tile->SetPosition(x, y);
    tile->Show();
    return tile;
  };
  const table::CMahjongTileSprite* cut = riverTile(board.GetX(), board.GetBottom());
  const table::CMahjongTileSprite* under = riverTile(board.GetX(), board.GetY());
  const table::CMahjongTileSprite* beside = riverTile(board.GetRight() + 16, board.GetBottom());
  t.panel->ShowLevelUp(2);
  ASSERT_TRUE(Shown(&board));
  EXPECT_FALSE(Shown(cut));
  EXPECT_TRUE(Shown(under));
  EXPECT_TRUE(Shown(beside));
  t.panel->Reset();
  EXPECT_TRUE(Shown(cut));
}

// The boards come with the first result, laid out in the view's area of that
// time (not the screen's): a drawn round's board, which a result shows
// without a layout of its own, stands in the area's middle with its text.
TEST(SettlementPanel, TheBoardsAreMadeWithTheFirstResultInTheAreaOfThatTime) {
  PanelTable t(1024, 768);
  EXPECT_FALSE(t.panel->IsBuilt());
  EXPECT_EQ(t.panel->m_pDrawBoard, nullptr);
  t.panel->Reset();
  EXPECT_FALSE(t.panel->IsBuilt());
  const EngineRect area{100, 50, 900, 650};
  t.view->SetAreaRect(&area);
  t.Show(PanelTable::Round(-1, 0, 0));
  ASSERT_TRUE(t.panel->IsBuilt());
  ASSERT_TRUE(Shown(t.panel->m_pDrawBoard));
  EXPECT_EQ(t.panel->m_pDrawBoard->GetX(), 500);
  EXPECT_EQ(t.panel->m_pDrawBoard->GetY(), 350);
  EXPECT_EQ(t.panel->m_pDrawText->GetX(), 500);
  EXPECT_EQ(t.panel->m_pDrawText->GetY(), 350);
  EXPECT_FALSE(Shown(t.panel->m_pWinnerBoard));
  EXPECT_FALSE(Shown(t.panel->m_pLevelUpBoard));
  EXPECT_EQ(t.panel->m_pLevelUpBoard->GetY(), 350);
}

TEST(SettlementPanel, TheOtherPlayersWinPutsTheWinnerOnTopOfASmallTable) {
  PanelTable t(800, 599);
  PayloadBuilder round = PanelTable::Round(1, -50, 50);
  round.Word(0x3B8, W(1));
  t.Show(round);
  EXPECT_TRUE(Shown(t.panel->m_pWinnerBoard));
  EXPECT_FALSE(Shown(t.panel->m_pLevelUpBoard));
  EXPECT_EQ(t.panel->m_pFanTotal->GetValue(), 1);
  // Gaps of a small table: 133 below, 70 above; there the 300-high winner's board would reach 64 into
  // the 160-high loser's board: it rises until it stands on the loser's board (room above it to spare).
  EXPECT_EQ(t.panel->m_pLoserBoard->GetY(), 599 - 133 - 80);
  EXPECT_EQ(t.panel->m_pWinnerBoard->GetY(), 599 - 133 - 160 - 150);
  EXPECT_EQ(t.panel->m_pWinnerBoard->GetX(), 400);
}

TEST(SettlementPanel, ADrawnOrDamagedRoundShowsTheDrawBoardAndKeepsTheLastWin) {
  PanelTable t(1024, 768);
  PayloadBuilder won = PanelTable::Round(1, -10, 10);
  won.Word(0x3B8 + 4 * 38, W(6));
  won.Word(0x3B8 + 4 * 13, W(24));
  t.Show(won);
  ASSERT_EQ(t.panel->m_pFanTotal->GetValue(), 30);
  ASSERT_EQ(t.panel->m_pFanTitle->GetFrame(), 15);
  for (int32_t winner : {-1, 2, 7, INT32_MIN}) {
    PayloadBuilder other = PanelTable::Round(winner, 999, -999);
    other.Word(0x3B8, W(5));
    t.panel->m_pDrawBoard->Hide();
    t.Show(other);
    EXPECT_TRUE(Shown(t.panel->m_pDrawBoard)) << winner;
    EXPECT_EQ(t.panel->m_pFanTotal->GetValue(), 30) << winner;
    EXPECT_EQ(t.panel->m_nWinner, 1) << winner;
  }
  // A block too short for its fields changes nothing.
  const std::vector<uint8_t> shortBlock(CGameResultPanel::RESULT_BYTES - 1, 0);
  t.panel->m_pDrawBoard->Hide();
  t.panel->ShowResult(shortBlock);
  EXPECT_FALSE(Shown(t.panel->m_pDrawBoard));
  EXPECT_EQ(t.panel->m_pFanTotal->GetValue(), 30);
}

TEST(SettlementPanel, OverflowingFansAreSummedIn64BitsAndThePanelStillCloses) {
  PanelTable t(1024, 768);
  PayloadBuilder round = PanelTable::Round(1, INT32_MIN, INT32_MAX);
  for (int p = 0; p < 100; ++p) round.Word(0x3B8 + 4 * size_t(p), W(INT32_MAX));
  round.Word(0x0E4, W(INT32_MAX));
  round.Word(0x554, W(INT32_MAX));
  round.Word(0x558, W(INT32_MAX));
  t.Show(round);
  EXPECT_EQ(t.panel->m_pFanTotal->GetValue(), INT32_MAX);
  EXPECT_TRUE(Shown(t.panel->m_pWinnerBoard));
  t.panel->Reset();
  EXPECT_FALSE(Shown(t.panel->m_pWinnerBoard));
  EXPECT_FALSE(Shown(t.panel->m_pLoserBoard));
}

TEST(SettlementPanel, OnlyTheBasePatternLeavesTheTitleAsItWas) {
  PanelTable t(1024, 768);
  PayloadBuilder first = PanelTable::Round(1, -10, 10);
  first.Word(0x3B8 + 4 * 38, W(6));
  first.Word(0x3B8 + 4 * 13, W(24));
  t.Show(first);
  ASSERT_EQ(t.panel->m_pFanTitle->GetFrame(), 15);
  PayloadBuilder base = PanelTable::Round(1, -10, 10);
  base.Word(0x3B8, W(1));
  base.Word(0x3B8 + 4 * 71, W(-2));
  base.Word(0x554, W(2));
  base.Word(0x558, W(1));
  t.Show(base);
  std::vector<std::string> cards;
  for (const table::CResultFanRow* card : t.Cards()) cards.push_back(card->m_strName + " " + card->m_strValue + card->m_strUnit);
  // Negative values are listed too; the task multiplier of 0 has no card.
  EXPECT_EQ(cards, (std::vector<std::string>{"基础倍数 2倍", "加倍倍数 1倍", "底番 1番", "花牌 -2番"}));
  EXPECT_EQ(t.panel->m_pFanTitle->GetFrame(), 15);
  // Odd cards take the transparent picture; a hovered card shows frame 2 and a pressed one stays.
  const auto rows = t.Cards();
  EXPECT_EQ(rows[1]->GetRowImage()->GetFrame(), 0);
  rows[1]->ShowHover();
  EXPECT_EQ(rows[1]->GetRowImage()->GetFrame(), 2);
  EngineEvent press{t.panel->m_pFanList->GetId(), CMD_ROW_CLICKED, reinterpret_cast<uintptr_t>(rows[2]), 0};
  EXPECT_EQ(t.panel->m_pFanList->HandleEvent(&press), 1);
  EXPECT_EQ(t.panel->m_pFanList->GetSelectedRow(), nullptr);
}

// --- the fan list's card layout

TEST(ResultFanList, CardsStandBottomAlignedSideBySideAndWrapAtTheViewWidth) {
  HeadlessEngine engine(800, 600);
  StripImage shortCard(30, 50, {0xFF202020, 0xFF303030, 0xFF404040, 0xFF505050});
  StripImage tallCard(30, 70, {0xFF202020, 0xFF303030, 0xFF404040, 0xFF505050});
  auto* list = new table::CResultFanList;
  engine.objects->AddObject(list, engine.root);
  list->Create(100, 300, 0x100, 0);
  list->SetLineSpacing(0);
  const StripImage* cards[] = {&shortCard, &tallCard, &shortCard, &shortCard, &tallCard};
  for (const StripImage* card : cards) {
    auto* row = new table::CResultFanRow;
    list->AddObject(row);
    row->Create(list->GetId(), &card->placement, card->placement.width, card->placement.height);
    list->AppendObject(row);
  }
  // Three cards of 30 fit a view of 100; the second line starts below the
  // first line's tallest card (70), and each card stands on its line's foot.
  struct Place {
    int32_t x, y, lineTop;
  };
  std::vector<Place> places;
  for (const TextRun* r = list->GetFirstRun(); r != nullptr; r = r->next) places.push_back({r->x, r->y, r->lineTop});
  const std::vector<Place> expected = {{0, 20, 0}, {30, 0, 0}, {60, 20, 0}, {0, 90, 70}, {30, 70, 70}};
  ASSERT_EQ(places.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(places[i].x, expected[i].x) << i;
    EXPECT_EQ(places[i].y, expected[i].y) << i;
    EXPECT_EQ(places[i].lineTop, expected[i].lineTop) << i;
  }
  EXPECT_EQ(list->GetLineCount(), 1);
}

}  // namespace
}  // namespace tabletest
