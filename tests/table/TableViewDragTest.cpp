// The own hand's right-button drag, the point in front of each seat, the auto-play notices and their
// board marks, and the waiting image. Positions are worked out by hand from the own row's rectangle:
// a 1024 × 768 view with 50 × 72 hand tiles gives the row {156, 644, 868, 726}.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/RotatedGeometry.h"
#include "engine/scene/CEngineImage.h"
#include "shell/app/GameAppServices.h"
#include "table/data/CDuoGameData.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CDuoTileSprite.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/StripImage.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {
namespace {

using table::CMahjongTileSprite;

// The view with nothing built and no layout of its own; its sounds are written down.
struct DragView : table::CDuoTableView {
  using CDuoTableView::CDuoTableView;
  void OnCreate() override {}
  void Layout() override {}
  void PlayTableSound(const char* name) override { sounds.push_back(name); }
  std::vector<std::string> sounds;
};

// The services with the chat lines written down.
struct ChatServices : shell::GameAppServices {
  using GameAppServices::GameAppServices;
  void AddChatLine(const std::string& markup) override { lines.push_back(markup); }
  std::vector<std::string> lines;
};

// A board that writes down its auto-play marks.
struct MarkBoard : table::CDuoPlayerBoard {
  void ShowAutoPlay(int on) override { marks.push_back(on); }
  std::vector<int> marks;
};

class TableViewDragTest : public testing::Test {
 protected:
  void SetUp() override {
    engine_.objects->AddObject(view_, engine_.root);
    const EngineRect area{0, 0, 1024, 768};
    view_->SetAreaRect(&area);
    view_->m_nHandTileWidth = 50;
    view_->m_nHandTileHeight = 72;
    // Places 1-13 from x = 756 leftwards to 156, the drawn tile at place 0 on the right (818),
    // every tile resting 10 pixels below the row's top.
    for (int place = 0; place <= 13; ++place) {
      auto* s = new table::CDuoTileSprite;
      view_->AddObject(s);
      s->m_nRowKind = table::ROW_HAND;
      s->m_bPlaced = s->m_bMovable = 1;
      s->m_nTileId = 10 + place;
      s->m_nIndex = place;
      s->SetSize(50, 72);
      s->SetPosition((place == 0 ? 818 : 806 - 50 * place) + 25, 690);
      view_->m_apHandTiles[3][size_t(place)] = s;
    }
  }

  CMahjongTileSprite* Place(int place) const { return view_->m_apHandTiles[3][size_t(place)]; }

  HeadlessEngine engine_{1024, 768};
  TableApp app_;
  table::CDuoGameData store_{app_};
  ChatServices services_{app_, nullptr, nullptr, &store_};
  DragView* view_ = new DragView(table::DuoTableLinks{&app_, &services_, nullptr, &store_});
};

TEST_F(TableViewDragTest, ADragInsideTheRowFollowsTheMouseAndDropsBeforeTheTileItLandsOn) {
  CMahjongTileSprite* dragged = Place(5);
  const double restingZ = dragged->GetZ();
  view_->BeginHandTileDrag(dragged);
  EXPECT_DOUBLE_EQ(dragged->GetZ(), restingZ + 2900.0);

  // Centred on the mouse's x, 10 pixels above the resting height: 726 - 36 - 10.
  view_->DragHandTile(dragged, 500, 700);
  EXPECT_DOUBLE_EQ(dragged->GetX(), 500.0);
  EXPECT_DOUBLE_EQ(dragged->GetY(), 680.0);
  EXPECT_TRUE(view_->sounds.empty());

  // Left edge 475 lies on place 7 (456-505): the tile moves in before it, to place 6.
  view_->EndHandTileDrag(dragged);
  EXPECT_EQ(Place(6), dragged);
  EXPECT_EQ(Place(6)->m_nTileId, 15);
  EXPECT_EQ(Place(5)->m_nTileId, 16);
  EXPECT_EQ(view_->sounds, std::vector<std::string>{"SndDe"});
}

TEST_F(TableViewDragTest, ADragThatLeavesTheRowDropsOnceForTheWholeGesture) {
  CMahjongTileSprite* dragged = Place(5);
  view_->BeginHandTileDrag(dragged);
  view_->DragHandTile(dragged, 500, 700);
  // Above the row's top (644): the tile drops where it was last shown.
  view_->DragHandTile(dragged, 500, 600);
  EXPECT_EQ(Place(6), dragged);
  EXPECT_EQ(view_->sounds.size(), 1u);

  // The rest of the gesture neither drops again nor sounds.
  view_->DragHandTile(dragged, 300, 600);
  view_->DragHandTile(dragged, 300, 700);
  view_->EndHandTileDrag(dragged);
  EXPECT_EQ(Place(6), dragged);
  EXPECT_EQ(view_->sounds.size(), 1u);

  // The next gesture drags again.
  view_->BeginHandTileDrag(dragged);
  view_->EndHandTileDrag(dragged);
  EXPECT_EQ(view_->sounds.size(), 2u);
}

struct RefusedDrag {
  const char* name;
  void (*arrange)(TableApp&, table::CDuoTableView&, CMahjongTileSprite&);
};

class RefusedDrags : public TableViewDragTest, public testing::WithParamInterface<RefusedDrag> {};

TEST_P(RefusedDrags, MoveNothingAndStaySilent) {
  CMahjongTileSprite* dragged = Place(5);
  GetParam().arrange(app_, *view_, *dragged);
  const double z = dragged->GetZ();
  view_->BeginHandTileDrag(dragged);
  view_->DragHandTile(dragged, 500, 700);
  view_->EndHandTileDrag(dragged);
  EXPECT_DOUBLE_EQ(dragged->GetZ(), z);
  EXPECT_DOUBLE_EQ(dragged->GetX(), 581.0);
  EXPECT_EQ(Place(5), dragged);
  EXPECT_TRUE(view_->sounds.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedDrags,
    testing::Values(
        RefusedDrag{"DisabledTile", [](TableApp&, table::CDuoTableView&, CMahjongTileSprite& s) { s.m_bDisabled = 1; }},
        RefusedDrag{"MeldTile", [](TableApp&, table::CDuoTableView&, CMahjongTileSprite& s) { s.m_bMovable = 0; }},
        RefusedDrag{"LookerOn", [](TableApp& app, table::CDuoTableView&, CMahjongTileSprite&) { app.CmdLine().lookerOn = 1; }},
        RefusedDrag{"ClaimPending",
                    [](TableApp&, table::CDuoTableView& v, CMahjongTileSprite&) { v.SetPendingClaim(1); }}),
    [](const testing::TestParamInfo<RefusedDrag>& info) { return std::string(info.param.name); });

TEST_F(TableViewDragTest, NoTileDragsNothing) {
  view_->BeginHandTileDrag(nullptr);
  view_->DragHandTile(nullptr, 500, 700);
  view_->EndHandTileDrag(nullptr);
  EXPECT_TRUE(view_->sounds.empty());
}

// --- seat centres

struct SeatCentreCase {
  int seat;
  EngineRect area;
  EnginePoint centre;
};

class SeatCentres : public TableViewDragTest, public testing::WithParamInterface<SeatCentreCase> {};

// Hand height 78 (78/3 = 26); tile metrics 19, 21 and 25 are 30, 40 and 20.
TEST_P(SeatCentres, LieInFrontOfEachSeat) {
  const SeatCentreCase& c = GetParam();
  view_->SetAreaRect(&c.area);
  view_->m_nHandTileHeight = 78;
  view_->m_aTileMetrics.fill(0);
  view_->m_aTileMetrics[19] = 30;
  view_->m_aTileMetrics[21] = 40;
  view_->m_aTileMetrics[25] = 20;
  EnginePoint point{7, 7};
  view_->GetSeatCentre(c.seat, point);
  EXPECT_EQ(point, c.centre);
}

INSTANTIATE_TEST_SUITE_P(
    Seats, SeatCentres,
    testing::Values(SeatCentreCase{3, {0, 0, 1024, 768}, {512, 655}}, SeatCentreCase{-1, {0, 0, 1024, 768}, {0, 0}},
                    SeatCentreCase{4, {0, 0, 1024, 768}, {0, 0}},
                    // 30 + 78 + 26 + 35 from the left; 40 + 39 + 35 from the top; 20 + 78 + 26 + 35 from the right.
                    SeatCentreCase{0, {100, 50, 1124, 818}, {269, 434}}, SeatCentreCase{1, {100, 50, 1124, 818}, {612, 164}},
                    SeatCentreCase{2, {100, 50, 1124, 818}, {965, 434}},
                    SeatCentreCase{3, {100, 50, 1124, 818}, {612, 705}}));

// --- auto-play

class AutoPlayNotices : public TableViewDragTest {
 protected:
  void SetUp() override {
    TableViewDragTest::SetUp();
    for (int seat : {1, 3}) {
      auto* board = new MarkBoard;
      view_->AddObject(board);
      view_->m_apPlayerBoards[size_t(seat)] = board;
    }
  }
  const std::vector<int>& Marks(int seat) const {
    return static_cast<MarkBoard*>(view_->m_apPlayerBoards[size_t(seat)])->marks;
  }
};

const std::string kOnLine = " <m=kv系统通知> #r游戏托管已启动,单击鼠标解除!\r\n";
const std::string kOffLine = " <z=kv系统通知> #b游戏托管已解除!\r\n";

TEST_F(AutoPlayNotices, TheOwnChairSwitchesAutoPlayAndWritesTheNotice) {
  view_->ShowAutoPlayOn(0);
  EXPECT_EQ(view_->m_bAutoPlay, 1);
  EXPECT_EQ(services_.lines, std::vector<std::string>{kOnLine});
  EXPECT_EQ(Marks(3), std::vector<int>{1});
  EXPECT_TRUE(Marks(1).empty());

  engine_.Tick(500);
  view_->ShowAutoPlayOff(0);
  EXPECT_EQ(view_->m_bAutoPlay, 0);
  EXPECT_EQ(view_->m_nAutoPlayOffTime, int32_t(view_->GetTime()));
  EXPECT_NE(view_->m_nAutoPlayOffTime, 0);
  EXPECT_EQ(services_.lines, (std::vector<std::string>{kOnLine, kOffLine}));
  EXPECT_EQ(Marks(3), (std::vector<int>{1, 0}));
  EXPECT_TRUE(Marks(1).empty());
}

TEST_F(AutoPlayNotices, AnotherChairOnlyMarksItsOwnBoard) {
  view_->ShowAutoPlayOn(1);
  view_->ShowAutoPlayOff(1);
  EXPECT_EQ(view_->m_bAutoPlay, 0);
  EXPECT_EQ(view_->m_nAutoPlayOffTime, 0);
  EXPECT_TRUE(services_.lines.empty());
  EXPECT_EQ(Marks(1), (std::vector<int>{1, 0}));
  EXPECT_TRUE(Marks(3).empty());
}

TEST_F(AutoPlayNotices, ALookerOnOnlySeesTheMark) {
  app_.CmdLine().lookerOn = 1;
  view_->ShowAutoPlayOn(0);
  EXPECT_EQ(view_->m_bAutoPlay, 0);
  EXPECT_TRUE(services_.lines.empty());
  EXPECT_EQ(Marks(3), std::vector<int>{1});
}

TEST_F(AutoPlayNotices, AChairOutsideTheTableMarksNoBoard) {
  view_->ShowAutoPlayOn(7);
  view_->ShowAutoPlayOff(-1);
  EXPECT_TRUE(Marks(1).empty());
  EXPECT_TRUE(Marks(3).empty());
}

// --- the waiting image

TEST_F(TableViewDragTest, WhileAGameRunsNoWaitingImageIsMade) {
  testsupport::StripImage wait(320, 60, {0xFF203040, 0xFF203040});
  engine_.paint->AddImageCopy(&wait.placement, "waitsolo");

  app_.SetGameRunning();
  view_->ShowWaitSolo();
  EXPECT_EQ(view_->m_pWaitSoloImage, nullptr);
}

// A table record of a hand in play, with no round start before it (a reconnect into the hand):
// the hand is under way, so no waiting image animates over it.
TEST_F(TableViewDragTest, AHandATableRecordRestoredWaitsForNoOpponent) {
  testsupport::StripImage wait(320, 60, {0xFF203040, 0xFF203040});
  engine_.paint->AddImageCopy(&wait.placement, "waitsolo");

  PayloadBuilder record(kTableInfoBytes);
  ASSERT_TRUE(store_.StoreTableInfo(record.Word(0x38, 0x0001).Bytes()));
  ASSERT_TRUE(store_.IsGamePlaying());
  view_->ShowWaitSolo();
  EXPECT_TRUE(view_->m_pWaitSoloImage == nullptr || !view_->m_pWaitSoloImage->IsShown());
}

TEST_F(TableViewDragTest, TheWaitingImageIsMadeOnceAtTheViewsCentre) {
  testsupport::StripImage wait(320, 60, {0xFF203040, 0xFF203040});
  engine_.paint->AddImageCopy(&wait.placement, "waitsolo");

  view_->ShowWaitSolo();
  CEngineImage* image = view_->m_pWaitSoloImage;
  ASSERT_NE(image, nullptr);
  EXPECT_DOUBLE_EQ(image->GetX(), 512.0);
  EXPECT_DOUBLE_EQ(image->GetY(), 349.0);
  EXPECT_DOUBLE_EQ(image->GetZ(), 52000.0);
  EXPECT_TRUE(image->IsShown());

  view_->HideWaitSolo();
  EXPECT_FALSE(image->IsShown());

  const EngineRect smaller{0, 0, 800, 600};
  view_->SetAreaRect(&smaller);
  view_->ShowWaitSolo();
  EXPECT_EQ(view_->m_pWaitSoloImage, image);
  EXPECT_DOUBLE_EQ(image->GetX(), 512.0);
  EXPECT_TRUE(image->IsShown());
}

// The image is shown again whenever the table's state comes: it keeps one
// looping animation, not one more each time.
TEST_F(TableViewDragTest, TheWaitingImageShownAgainKeepsOneAnimation) {
  testsupport::StripImage wait(320, 60, {0xFF203040, 0xFF203040});
  engine_.paint->AddImageCopy(&wait.placement, "waitsolo");

  view_->ShowWaitSolo();
  engine_.Tick();
  const size_t once = engine_.objects->GetTaskCount();
  ASSERT_GT(once, 0u);
  for (int i = 0; i < 3; ++i) view_->ShowWaitSolo();
  engine_.Tick();
  EXPECT_EQ(engine_.objects->GetTaskCount(), once);
}

}  // namespace
}  // namespace tabletest
