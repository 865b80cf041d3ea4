// The big-winner panel on a headless engine over the stand-in view: the rows
// the two notifications fill, the ranking button that folds and unfolds the
// frame on the manual clock, rows that never select, and records that are
// short, long or hostile.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "activities/CBigWinnerList.h"
#include "activities/CBigWinnerPanel.h"
#include "activities/CBigWinnerRow.h"
#include "activities/CDuoActivities.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/CScrollBar.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/LittleEndian.h"
#include "tests/activities/StandInActivityHost.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace activities {
namespace {

using Record = std::vector<uint8_t>;
using controls_test::StripImage;

constexpr int kFrameW = 224, kFrameH = 300;
constexpr int kButtonW = 96, kButtonH = 32;
// The lottery entry (64 x 30) stands in the same corner, centred 40 below
// the area's top: the unfolded frame hangs 4 below its bottom edge.
constexpr int kEntryH = 30, kFrameBelowTop = 40 + kEntryH / 2 + 4;

void Put(Record& record, size_t word, int32_t value) {
  platform::WriteLe32(record.data() + 4 * word, uint32_t(value));
}

// The whole list (229625): word 0 the switch, rank i's amount at word 2 + 2i,
// the own rank index at word 42 and the own amount at word 43.
Record Ranking(int32_t enabled, int32_t firstAmount, int32_t ownIndex, int32_t ownAmount, size_t size = 176) {
  Record record(size, 0);
  Put(record, 0, enabled);
  for (int32_t i = 0; i < 20; ++i) {
    Put(record, 1 + 2 * size_t(i), 7000 + i);  // the entry's first word is not shown
    Put(record, 2 + 2 * size_t(i), firstAmount - 10000 * i);
  }
  Put(record, 42, ownIndex);
  Put(record, 43, ownAmount);
  return record;
}

// The own rank (229624): index at word 1, amount at word 2.
Record OwnRank(int32_t index, int32_t amount, size_t size = 12) {
  Record record(std::max<size_t>(size, 12), 0);
  Put(record, 1, index);
  Put(record, 2, amount);
  record.resize(size);
  return record;
}

class BigWinnerPanelTest : public controls_test::ControlsFixture {
 protected:
  BigWinnerPanelTest() {
    AddFlat("大赢家面板前景", kFrameW, kFrameH, 0xFF604020, 1);
    AddFlat("btn_大赢家排行榜", kButtonW, kButtonH, 0xFF20A0C0, 4);
    AddFlat("活动说明2_01", 196, 48, 0xFF203040, 1);
    AddFlat("活动说明2_02", 196, 52, 0xFF102030, 1);
    AddFlat("活动说明2_03", 196, 20, 0xFF101010, 1);
    AddFlat("大赢家滚动条", 12, 40, 0xFF808080, 3);
    AddFlat("choujiang", 64, kEntryH, 0xFFC04020, 4);
    host.creator = owner;
    host.area = {10, 20, 790, 580};
    // The view hands the ranking button's click to its activities.
    owner->onEvent = [this](EngineEvent* ev) { activities.OnActivityEvent(ev->eventId, ev->param1); };
    activities.CreateActivityWidgets();
    activities.LayoutActivityWidgets();
    panel = activities.GetBigWinnerPanel();
    Tick();
  }
  void AddFlat(const char* name, int w, int h, uint32_t colour, int frames) {
    auto image = std::make_unique<StripImage>(w, h, std::vector<uint32_t>(size_t(frames), colour));
    AddImage(name, *image);
    skins.push_back(std::move(image));
  }
  CBigWinnerRow* Row(int index) const { return panel->GetList()->GetRow(index); }
  void ClickButton() {
    CImageButton* button = panel->GetRankingButton();
    ClickAt(int(button->GetX()), int(button->GetY()));
    Tick();
  }

  std::vector<std::unique_ptr<StripImage>> skins;
  StandInActivityHost host;
  CDuoActivities activities{host};
  CBigWinnerPanel* panel = nullptr;
};

TEST_F(BigWinnerPanelTest, StartsHiddenWithoutAList) {
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->GetForeground(), nullptr);
  ASSERT_NE(panel->GetRankingButton(), nullptr);
  EXPECT_FALSE(panel->IsShown());
  EXPECT_FALSE(panel->GetForeground()->IsShown());
  EXPECT_FALSE(panel->GetRankingButton()->IsShown());
  EXPECT_EQ(panel->GetList(), nullptr);
  EXPECT_FALSE(panel->IsUnfolded());
}

TEST_F(BigWinnerPanelTest, TheFirstListMakesTwentyTwoRowsAndLaterOnesChangeTheirValues) {
  activities.OnBigWinnerRowsDone(Ranking(1, 90000, 4, 12345));
  Tick();
  ASSERT_NE(panel->GetList(), nullptr);
  ASSERT_EQ(panel->GetList()->GetRowCount(), 22);
  EXPECT_TRUE(panel->GetRankingButton()->IsShown());
  EXPECT_FALSE(panel->GetForeground()->IsShown());  // folded until the button is pressed

  EXPECT_EQ(Row(0)->GetKind(), CBigWinnerRow::KIND_BANNER);
  EXPECT_EQ(Row(0)->GetRankText(), "");
  struct Line {
    int row;
    int32_t kind;
    std::string rank, amount;
  };
  const Line lines[] = {
      {1, CBigWinnerRow::KIND_OWN, "第5名", "12345两"},
      {2, CBigWinnerRow::KIND_RANK, "第1名", "90000两"},
      {3, CBigWinnerRow::KIND_RANK, "第2名", "80000两"},
      {21, CBigWinnerRow::KIND_RANK, "第20名", "-100000两"},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.row);
    EXPECT_EQ(Row(line.row)->GetKind(), line.kind);
    EXPECT_EQ(Row(line.row)->GetIndex(), line.row);
    EXPECT_EQ(Row(line.row)->GetRankText(), line.rank);
    EXPECT_EQ(Row(line.row)->GetAmountText(), line.amount);
  }
  // The own row keeps (amount, rank index), a ranking row (rank index, amount).
  EXPECT_EQ(Row(1)->GetFirst(), 12345);
  EXPECT_EQ(Row(1)->GetSecond(), 4);
  EXPECT_EQ(Row(3)->GetFirst(), 1);
  EXPECT_EQ(Row(3)->GetSecond(), 80000);

  CBigWinnerRow* third = Row(3);
  activities.OnBigWinnerRowsDone(Ranking(1, 50000, 0, 777));
  Tick();
  EXPECT_EQ(panel->GetList()->GetRowCount(), 22);
  EXPECT_EQ(Row(3), third);
  EXPECT_EQ(Row(3)->GetAmountText(), "40000两");
  EXPECT_EQ(Row(1)->GetRankText(), "第1名");
  EXPECT_EQ(Row(1)->GetAmountText(), "777两");
}

TEST_F(BigWinnerPanelTest, TheOwnRankFollowsEachRecordOnceTheListIsThere) {
  activities.UpdateLotteryProgress(OwnRank(2, 500));
  Tick();
  EXPECT_EQ(panel->GetList(), nullptr);
  activities.OnBigWinnerRowsDone(Ranking(1, 90000, 4, 12345));
  struct Case {
    Record record;
    std::string rank, amount;
  };
  const Case cases[] = {
      {OwnRank(0, 9), "第1名", "9两"},
      {OwnRank(std::numeric_limits<int32_t>::max(), -1), "第2147483648名", "-1两"},
      {OwnRank(std::numeric_limits<int32_t>::min(), 0), "第-2147483647名", "0两"},
      {OwnRank(6, 66, 4096), "第7名", "66两"},
      {OwnRank(8, 88, 11), "第7名", "66两"},  // short: dropped
      {Record{}, "第7名", "66两"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record.size());
    activities.UpdateLotteryProgress(c.record);
    EXPECT_EQ(Row(1)->GetRankText(), c.rank);
    EXPECT_EQ(Row(1)->GetAmountText(), c.amount);
  }
  // The view's ten-round board reads every record itself, the first one included.
  EXPECT_EQ(host.progressRecords.size(), 1 + std::size(cases));
}

TEST_F(BigWinnerPanelTest, ListRecordsBySize) {
  struct Case {
    size_t size;
    bool built;
  };
  const Case cases[] = {{0, false}, {175, false}, {176, true}, {184, true}, {8192, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    StandInActivityHost fresh;
    fresh.creator = owner;
    CDuoActivities other(fresh);
    other.CreateActivityWidgets();
    Record record = Ranking(1, 90000, 4, 12345, std::max<size_t>(c.size, 176));
    record.resize(c.size);
    other.OnBigWinnerRowsDone(record);
    EXPECT_EQ(other.GetBigWinnerPanel()->GetList() != nullptr, c.built);
    EXPECT_EQ(other.GetBigWinnerPanel()->GetRankingButton()->IsShown() != 0, c.built);
    // The view's own share gets the record whatever its size, and checks it
    // itself; its lottery buttons go with the list.
    ASSERT_EQ(fresh.listRecords.size(), 1u);
    EXPECT_EQ(fresh.listRecords[0].size(), c.size);
    EXPECT_EQ(fresh.listsBuilt, std::vector<bool>{c.built});
  }
}

TEST_F(BigWinnerPanelTest, ASwitchedOffListHidesThePanelAndTheNextOneShowsItAgain) {
  activities.OnBigWinnerRowsDone(Ranking(0, 90000, 4, 12345));
  EXPECT_EQ(panel->GetList(), nullptr);
  EXPECT_FALSE(panel->GetRankingButton()->IsShown());
  // The view hides its lottery buttons with a list switched off.
  EXPECT_EQ(host.listsBuilt, std::vector<bool>{false});

  activities.OnBigWinnerRowsDone(Ranking(1, 90000, 4, 12345));
  ClickButton();
  ASSERT_TRUE(panel->IsUnfolded());
  CBigWinnerList* list = panel->GetList();
  EXPECT_TRUE(panel->GetForeground()->IsShown());
  EXPECT_TRUE(list->IsShown());

  activities.OnBigWinnerRowsDone(Ranking(0, 1, 0, 1));
  Tick();
  EXPECT_EQ(host.listsBuilt, (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(panel->GetForeground()->IsShown());
  EXPECT_FALSE(list->IsShown());
  EXPECT_FALSE(panel->GetRankingButton()->IsShown());
  EXPECT_EQ(Row(2)->GetAmountText(), "90000两");  // a switched-off list changes no row

  activities.OnBigWinnerRowsDone(Ranking(1, 30000, 1, 2));
  Tick();
  EXPECT_EQ(panel->GetList(), list);
  EXPECT_TRUE(panel->GetForeground()->IsShown());  // still unfolded
  EXPECT_TRUE(list->IsShown());
  EXPECT_TRUE(panel->GetRankingButton()->IsShown());
  EXPECT_EQ(Row(2)->GetAmountText(), "30000两");
}

TEST_F(BigWinnerPanelTest, TheButtonUnfoldsAndFoldsTheFrame) {
  activities.OnBigWinnerRowsDone(Ranking(1, 90000, 4, 12345));
  Tick();
  CImageButton* button = panel->GetRankingButton();
  CEngineImage* frame = panel->GetForeground();
  // Folded: the button's top-left corner is the area's; the frame's left
  // edge is the area's, its top under the lottery entry.
  EXPECT_DOUBLE_EQ(button->GetLeft(), 10);
  EXPECT_DOUBLE_EQ(button->GetTop(), 20);
  EXPECT_DOUBLE_EQ(frame->GetLeft(), 10);
  EXPECT_DOUBLE_EQ(frame->GetTop(), 20 + kFrameBelowTop);
  CScrollBar* bar = panel->GetList()->GetVerticalScrollBar();
  ASSERT_NE(bar, nullptr);
  // Folded, the bar stays off the screen with its list.
  panel->GetList()->UpdateScrollBar();
  Tick();
  EXPECT_FALSE(bar->IsShown());

  ClickButton();
  EXPECT_TRUE(panel->IsUnfolded());
  EXPECT_TRUE(frame->IsShown());
  EXPECT_TRUE(panel->GetList()->IsShown());
  // Twenty-two rows (48 + 52 + 20 x 20) overflow a 300-pixel frame.
  EXPECT_TRUE(bar->IsShown());
  EXPECT_DOUBLE_EQ(button->GetX(), 10 + kFrameW / 2.0);
  EXPECT_DOUBLE_EQ(button->GetY(), 20 + kFrameBelowTop + kFrameH + 16);
  // The list stands centred on the frame, under it.
  EXPECT_DOUBLE_EQ(panel->GetList()->GetX(), frame->GetX());
  EXPECT_DOUBLE_EQ(panel->GetList()->GetY(), frame->GetY());
  EXPECT_DOUBLE_EQ(panel->GetList()->GetZ(), frame->GetZ() - 1);
  // Each row is a line as tall as its picture, without spacing.
  const double tops[] = {0, 48, 100, 120, 140};
  for (int i = 1; i < 5; ++i) EXPECT_DOUBLE_EQ(Row(i)->GetTop() - Row(0)->GetTop(), tops[i]) << i;

  ClickButton();
  EXPECT_FALSE(panel->IsUnfolded());
  EXPECT_FALSE(frame->IsShown());
  EXPECT_FALSE(panel->GetList()->IsShown());
  EXPECT_DOUBLE_EQ(button->GetLeft(), 10);
  EXPECT_DOUBLE_EQ(button->GetTop(), 20);

  // The view's next layout in a moved area takes the frame along.
  host.area = {100, 50, 700, 550};
  activities.LayoutActivityWidgets();
  EXPECT_DOUBLE_EQ(frame->GetLeft(), 100);
  EXPECT_DOUBLE_EQ(frame->GetTop(), 50 + kFrameBelowTop);
  EXPECT_DOUBLE_EQ(button->GetLeft(), 100);
  EXPECT_DOUBLE_EQ(button->GetTop(), 50);
}

// Unfolded over the table's top-left corner, the frame, its list and every row are drawn over a
// player's ready mark there (topmost at 10000) and over the settlement's boards (topmost at 60001).
TEST_F(BigWinnerPanelTest, TheUnfoldedListIsDrawnOverThePlayersMarksAndTheSettlementsBoards) {
  activities.OnBigWinnerRowsDone(Ranking(1, 90000, 4, 12345));
  Tick();
  ClickButton();
  ASSERT_TRUE(panel->IsUnfolded());
  const auto drawnOver = [](const CEngineObject& a, const CEngineObject& b) {
    if (a.GetDrawOrder() != b.GetDrawOrder()) return a.GetDrawOrder() > b.GetDrawOrder();
    if (a.GetZ() != b.GetZ()) return a.GetZ() > b.GetZ();
    return a.GetId() > b.GetId();
  };
  std::vector<const CEngineObject*> parts = {panel->GetForeground(), panel->GetList()};
  for (int i = 0; i < panel->GetList()->GetRowCount(); ++i) parts.push_back(Row(i));
  for (const double z : {10000.0, 60001.0}) {
    CEngineImage* mark = owner->CreateImage(&skins[4]->placement);  // any picture
    ASSERT_NE(mark, nullptr);
    mark->SetTopmost();
    mark->SetZ(z);
    mark->Show();
    for (size_t i = 0; i < parts.size(); ++i) EXPECT_TRUE(drawnOver(*parts[i], *mark)) << "part " << i << " over z " << z;
  }
}

TEST_F(BigWinnerPanelTest, RowsScrollButNeverSelect) {
  activities.OnBigWinnerRowsDone(Ranking(1, 90000, 4, 12345));
  ClickButton();
  CBigWinnerList* list = panel->GetList();
  EngineEvent pressed{list->GetId(), CMD_ROW_CLICKED, reinterpret_cast<uintptr_t>(Row(3)), 0};
  EXPECT_EQ(list->HandleEvent(&pressed), 1);
  EXPECT_EQ(list->GetSelectedRow(), nullptr);
  // A real click on a shown row.
  CBigWinnerRow* row = Row(2);
  ClickAt(int(row->GetX()), int(row->GetY()));
  Tick();
  EXPECT_EQ(list->GetSelectedRow(), nullptr);
  EXPECT_FALSE(row->IsSelected());
}

// Lines laid out again after a taller one (here once the own row is gone)
// are as tall as their own rows.
TEST_F(BigWinnerPanelTest, RowsLaidOutAgainKeepTheirOwnHeight) {
  activities.OnBigWinnerRowsDone(Ranking(1, 90000, 4, 12345));
  ClickButton();
  panel->GetList()->RemoveRow(1);
  RunFor(50);
  ASSERT_EQ(Row(1)->GetKind(), CBigWinnerRow::KIND_RANK);
  EXPECT_DOUBLE_EQ(Row(1)->GetTop() - Row(0)->GetTop(), 48);
  EXPECT_DOUBLE_EQ(Row(2)->GetTop() - Row(1)->GetTop(), 20);
}

// The own row writes in gold, the ranking rows in green-blue; the banner
// row writes nothing.
TEST_F(BigWinnerPanelTest, EachKindWritesInItsColour) {
  activities.OnBigWinnerRowsDone(Ranking(1, 90000, 4, 12345));
  ClickButton();
  auto count = [](CBigWinnerRow* row, uint32_t colour) {
    CEngineSprite* caption = row->GetCaptionSurface();
    int n = 0;
    for (int32_t y = 0; y < caption->GetCanvasHeight(); ++y) {
      for (int32_t x = 0; x < caption->GetCanvasWidth(); ++x) n += (caption->GetPixelColour(x, y) & 0xFFFFFF) == colour;
    }
    return n;
  };
  constexpr uint32_t kGold = 0x12C7F3, kGreenBlue = 0xC5D25C;
  EXPECT_GT(count(Row(1), kGold), 0);
  EXPECT_EQ(count(Row(1), kGreenBlue), 0);
  EXPECT_GT(count(Row(2), kGreenBlue), 0);
  EXPECT_EQ(count(Row(2), kGold), 0);
  EXPECT_EQ(count(Row(0), kGold) + count(Row(0), kGreenBlue), 0);
}

}  // namespace
}  // namespace activities
