// The table's own layout with the default skin the build drew (its packages
// loaded as the program loads them), on the table areas the frame gives on
// four screens, with a hand in play (melds, discards and flowers of both
// chairs): both chairs' boards show their players and flowers, and the
// pictures that share the table's edges keep apart, the opponent's large
// discard and its river among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "shell/frame/DuoGameFrame.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "table/data/CDuoGameData.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "tests/support/BoxChecks.h"
#include "tests/table/SkinnedTable.h"
#include "tests/table/TileSpriteFixture.h"
#include "tests/table/ViewServices.h"
#include "tests/table_window/TableRecords.h"

namespace tabletest {
namespace {

using table::CDuoPlayerBoard;
using testsupport::Inside;
using testsupport::Meet;

// The screens and the "MainGame" area the frame gives on each: the side panel
// folds away on a work area up to 1050 wide, and is 282 wide (with an 8-pixel
// splitter and a 1-pixel gap) on the wider ones. Only the 1600 table is wider
// than 1080: it shows level panels where the others show faces.
struct Screen {
  int w, h;
  EngineRect area;
  bool wide;
};
const Screen kScreens[] = {
    {800, 600, {1, 25, 791, 596}, false},
    {1024, 768, {1, 25, 1015, 764}, false},
    {1366, 768, {1, 25, 1075, 764}, false},
    {1600, 1000, {1, 25, 1309, 996}, true},
};

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.w << "x" << screen.h; }

struct Box {
  double left, top, right, bottom;
};
Box BoxOf(const CEngineObject* object) {
  return {object->GetLeft(), object->GetTop(), object->GetRight(), object->GetBottom()};
}

// The view the frame's factory makes, on a headless engine of the screen's
// size with the default skin's packages, under a "GameFrame" and with both
// chairs seated: the own chair is the record's chair 1. The frame that the
// tiles ask for the "MainGame" area stands beside the scene with that area.
struct DefaultSkinTable {
  explicit DefaultSkinTable(const Screen& screen) : engine(screen.w, screen.h) {
    auto* resources = static_cast<ResourceModule*>(engine.core->FindModule(MODULE_ID_RESOURCE));
    for (const char* package : {"common.jqr", "Movement.jqr", "抽奖.jqr", "TickAct.jqr", "gameresult.jqr"}) {
      loaded = resources->LoadPackage(std::string(SKIN_DIR) + package) > 0 && loaded;
    }
    app.CmdLine().chair = tablewindow::kOwnChair;
    app.CmdLine().userId = 22;
    auto* named = new CEngineActor;
    named->SetName(shell::GAME_FRAME_NAME);
    engine.objects->AddObject(named, engine.root);
    view = new table::CDuoTableView(table::DuoTableLinks{&app, &services, nullptr, &store});
    services.view = view;
    view->SetName(shell::MAIN_GAME_NAME);
    engine.objects->AddObject(view, named);
    view->SetAreaRect(&screen.area);
    frame.SetAreaRect(&screen.area);
  }
  CDuoPlayerBoard* Board(int seat) const { return dynamic_cast<CDuoPlayerBoard*>(view->m_apPlayerBoards[size_t(seat)]); }
  // The level notification of a chair's user, as the server sends it.
  void LevelArrives(int chair, int32_t level) {
    PayloadBuilder record(68);
    record.Word(0, W(app.Seat(chair).userId)).Word(12, W(chair)).Word(28, W(level));
    view->OnLevelUpdate(record.Bytes());
  }

  HeadlessEngine engine;
  bool loaded = true;
  TableApp app;
  table::CDuoGameData store{app};
  ViewServices services{app, nullptr, nullptr, &store};
  StillWindow window;
  shell::CDuoGameFrame frame{shell::GameFrameLinks{&app, nullptr, &window, nullptr}};
  table::CDuoTableView* view = nullptr;
};

// The placed tiles of a seat's hand row that lie (melds) or stand (the hand).
std::vector<const CMahjongTileSprite*> RowTiles(const table::CDuoTableView& v, int seat, bool lying) {
  std::vector<const CMahjongTileSprite*> tiles;
  for (const CMahjongTileSprite* sprite : v.m_apHandTiles[size_t(seat)]) {
    if (sprite != nullptr && sprite->m_bPlaced && (sprite->m_bMovable == 0) == lying) tiles.push_back(sprite);
  }
  return tiles;
}

class TableLayout : public testing::TestWithParam<Screen> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t_.loaded) << "the default skin's packages in " << SKIN_DIR;
    ASSERT_TRUE(t_.store.StoreTableInfo(tablewindow::TableInPlay().Bytes()));
    t_.view->ShowOfflineTable();
    t_.view->OnGameStart();
    t_.LevelArrives(0, 3);
    t_.LevelArrives(1, 7);
    for (int seat : {OWN, TOP}) ASSERT_NE(t_.Board(seat), nullptr) << seat;
  }
  std::string Where() const { return std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h); }

  DefaultSkinTable t_{GetParam()};
};

// A player sees the level panel (its picture, name and level under it) on a wide table and the
// face during a hand on the others; either way each chair's flower row shows its laid flowers lit.
TEST_P(TableLayout, BothChairsBoardsShowTheirPlayersAndFlowers) {
  const std::vector<int32_t> flowers[2] = {{138}, {136, 141}};  // by chair
  for (int seat : {OWN, TOP}) {
    const CDuoPlayerBoard& board = *t_.Board(seat);
    const std::string what = Where() + " seat " + std::to_string(seat);
    EXPECT_EQ(Shown(board.m_pLevelPanel), GetParam().wide) << what;
    EXPECT_EQ(Shown(board.m_pFace), !GetParam().wide) << what;
    EXPECT_TRUE(Shown(board.m_pFlowerRowBase)) << what;
    const int chair = seat == OWN ? tablewindow::kOwnChair : tablewindow::kOtherChair;
    for (int i = 0; i < CDuoPlayerBoard::FLOWER_MARKS; ++i) {
      const CEngineImage* mark = board.m_apFlowerMarks[size_t(i)];
      ASSERT_TRUE(Shown(mark)) << what << " flower " << i;
      const bool laid = std::find(flowers[chair].begin(), flowers[chair].end(), 136 + i) != flowers[chair].end();
      EXPECT_EQ(mark->GetFrame(), laid ? 2 : 0) << what << " flower " << i;
    }
  }
}

// A flower laid out during the hand plays its mark's strip once; the mark stays lit.
TEST_P(TableLayout, AFlowerLaidOutDuringTheHandStaysLit) {
  CDuoPlayerBoard& board = *t_.Board(TOP);
  const CEngineImage* mark = board.m_apFlowerMarks[3];
  ASSERT_EQ(mark->GetFrame(), 0);
  board.PlayFlowerMark(3, nullptr);
  for (int ms = 0; ms < 3000; ms += 20) t_.engine.Tick(20);
  EXPECT_EQ(mark->GetFrame(), 2) << Where();
}

// The auto-play mark beside each board stays off both flower rows; the toolbar slid in holds its
// three buttons on its plate, clear of the own melds, hand, flower row and level panel; the own
// level panel keeps off the hand; the ten-round lottery button in the top-right corner stays off
// the top flower row.
TEST_P(TableLayout, PicturesAlongTheTablesEdgesKeepApart) {
  table::CDuoTableView& v = *t_.view;
  for (int seat : {OWN, TOP}) t_.Board(seat)->ShowAutoPlay(1);
  ShowOrHide(v.m_pBtnHideSkill, true);
  ShowOrHide(v.m_pBtnShowSkill, false);
  v.Layout();
  std::vector<std::pair<std::string, const CEngineObject*>> flowers;
  for (int seat : {OWN, TOP}) {
    for (const CEngineImage* mark : t_.Board(seat)->m_apFlowerMarks) {
      flowers.emplace_back("seat " + std::to_string(seat) + " flower", mark);
    }
  }
  for (int seat : {OWN, TOP}) {
    const CEngineImage* autoPlay = t_.Board(seat)->m_pMarkImage;
    ASSERT_TRUE(Shown(autoPlay));
    for (const auto& [name, flower] : flowers) {
      EXPECT_FALSE(Meet(BoxOf(autoPlay), BoxOf(flower))) << Where() << " seat " << seat << " auto-play mark, " << name;
    }
  }
  ASSERT_NE(v.m_pSkillPanel, nullptr);
  const Box bar = BoxOf(v.m_pSkillPanel);
  std::vector<std::pair<std::string, const CEngineObject*>> own = flowers;
  own.resize(CDuoPlayerBoard::FLOWER_MARKS);
  for (const CMahjongTileSprite* tile : RowTiles(v, OWN, true)) own.emplace_back("own meld tile", tile);
  for (const CMahjongTileSprite* tile : RowTiles(v, OWN, false)) own.emplace_back("own hand tile", tile);
  // A wide table's own level panel and its frame stand in the bottom-left corner, beside the hand.
  const CDuoPlayerBoard& board = *t_.Board(OWN);
  for (const CEngineSprite* level : {board.m_pLevelPanel, board.m_pLevelInfoFrame}) {
    if (!Shown(level)) continue;
    for (const CMahjongTileSprite* tile : RowTiles(v, OWN, false)) {
      EXPECT_FALSE(Meet(BoxOf(level), BoxOf(tile))) << Where() << " own level panel, own hand tile";
    }
    own.emplace_back("own level panel", level);
  }
  ASSERT_GT(own.size(), size_t(CDuoPlayerBoard::FLOWER_MARKS) + 10);
  const std::pair<const char*, const CImageButton*> tools[] = {
      {"auto-play", v.m_pBtnAutoPlay}, {"volume", v.m_pBtnVolume}, {"sort", v.m_pBtnSort}};
  for (const auto& [tool, button] : tools) {
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(Inside(BoxOf(button), bar)) << Where() << " " << tool << " button on the toolbar's plate";
    for (const auto& [name, object] : own) {
      EXPECT_FALSE(Meet(BoxOf(button), BoxOf(object))) << Where() << " " << tool << " button, " << name;
    }
  }
  for (const auto& [name, object] : own) EXPECT_FALSE(Meet(bar, BoxOf(object))) << Where() << " toolbar, " << name;
  ASSERT_NE(v.m_pBtnTenRoundLottery, nullptr);
  for (const CEngineImage* mark : t_.Board(TOP)->m_apFlowerMarks) {
    EXPECT_FALSE(Meet(BoxOf(v.m_pBtnTenRoundLottery), BoxOf(mark))) << Where() << " ten-round button, top flower";
  }
}

// The opponent's last discard shows large on its plate over the opponent's side while it waits to
// go to the river: it leaves the river's first row seen and stays on the table.
TEST_P(TableLayout, TheOpponentsLargeDiscardLeavesItsRiverSeen) {
  table::CDuoTableView& v = *t_.view;
  CMahjongTileSprite* thrown = v.FindFreeTileSprite();
  ASSERT_NE(thrown, nullptr);
  thrown->m_nRowKind = table::ROW_THROWN;
  thrown->m_nSeat = TOP;
  thrown->m_nTileId = Tile(5, 3);
  thrown->m_bPlaced = thrown->m_bFaceUp = 1;
  thrown->Relayout();
  ASSERT_TRUE(Shown(thrown) && Shown(thrown->m_pThrowBack));
  const Box plate = BoxOf(thrown->m_pThrowBack);
  EXPECT_TRUE(Inside(BoxOf(thrown), plate)) << Where();
  EXPECT_GE(plate.top, GetParam().area.top) << Where();
  int river = 0;
  for (const CMahjongTileSprite* tile : v.m_apDiscardRiver[TOP]) {
    if (tile == nullptr || !Shown(tile)) continue;
    ++river;
    EXPECT_FALSE(Meet(plate, BoxOf(tile))) << Where() << " river place " << tile->m_nIndex;
  }
  EXPECT_EQ(river, 6) << Where();
}

INSTANTIATE_TEST_SUITE_P(Screens, TableLayout, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<Screen>& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
}  // namespace tabletest
