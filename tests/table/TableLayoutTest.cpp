// The table's own layout with the default skin the build drew (its packages
// loaded as the program loads them), on the table areas the frame gives on
// four screens, with a hand in play (melds, discards and flowers of both
// chairs): both chairs' boards show their players and flowers, and the
// pictures that share the table's edges keep apart, the opponent's large
// discard and its river among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/controls/CImageFontText.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "shell/frame/DuoGameFrame.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "table/data/CDuoGameData.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/duo/CDuoTableView.h"
#include "table/boards/CGameResultPanel.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "table/boards/CResultFanList.h"
#include "tests/support/BoxChecks.h"
#include "tests/support/HeapInUse.h"
#include "tests/table/DefaultSkinTable.h"

namespace tabletest {
namespace {

using table::CDuoPlayerBoard;
using table::CMahjongTileSprite;
using testsupport::Inside;
using testsupport::Meet;

// The screens and the "MainGame" area the frame gives on each: the side panel
// folds away on a work area up to 1050 wide, and is 282 wide (with an 8-pixel
// splitter and a 1-pixel gap) on the wider ones. Only the 1600 table is wider
// than 1080: between hands it lays the flower rows onto the faces' places.
const Screen kScreens[] = {
    {800, 600, {1, 25, 791, 596}, false},
    {1024, 768, {1, 25, 1015, 764}, false},
    {1024, 768, {1, 25, 765, 764}, false},
    {1366, 768, {1, 25, 1075, 764}, false},
    {1600, 1000, {1, 25, 1309, 996}, true},
};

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
  // The settlement of a round the chair won (-1: a drawn round), as the round's end brings it, past
  // any level-up board.
  void ShowSettlement(int winner);

  DefaultSkinTable t_{GetParam()};
};

// During a hand a player sees each chair's face, not its level panel, on every table; each chair's
// flower row shows its laid flowers lit.
TEST_P(TableLayout, BothChairsBoardsShowTheirPlayersAndFlowers) {
  const std::vector<int32_t> flowers[2] = {{138}, {136, 141}};  // by chair
  for (int seat : {OWN, TOP}) {
    const CDuoPlayerBoard& board = *t_.Board(seat);
    const std::string what = Where() + " seat " + std::to_string(seat);
    EXPECT_FALSE(Shown(board.m_pLevelPanel)) << what;
    EXPECT_TRUE(Shown(board.m_pFace)) << what;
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
// go to the river: it leaves the river's first row and the opponent's hand seen and stays on the table.
TEST_P(TableLayout, TheOpponentsLargeDiscardLeavesItsRiverSeen) {
  table::CDuoTableView& v = *t_.view;
  CMahjongTileSprite* thrown = v.FindFreeTileSprite();
  ASSERT_NE(thrown, nullptr);
  thrown->m_nRowKind = table::ROW_THROWN;
  thrown->m_nSeat = TOP;
  thrown->m_nTileId = Tile(5, 3);
  thrown->m_bPlaced = thrown->m_bFaceUp = 1;
  thrown->Relayout();
  ASSERT_TRUE(Shown(thrown) && Shown(thrown->ThrowBack()));
  const Box plate = BoxOf(thrown->ThrowBack());
  EXPECT_TRUE(Inside(BoxOf(thrown), plate)) << Where();
  EXPECT_GE(plate.top, GetParam().area.top) << Where();
  int river = 0;
  for (const CMahjongTileSprite* tile : v.m_apDiscardRiver[TOP]) {
    if (tile == nullptr || !Shown(tile)) continue;
    ++river;
    EXPECT_FALSE(Meet(plate, BoxOf(tile))) << Where() << " river place " << tile->m_nIndex;
  }
  EXPECT_EQ(river, 6) << Where();
  std::vector<const CMahjongTileSprite*> hand = RowTiles(v, TOP, false);
  for (const CMahjongTileSprite* tile : RowTiles(v, TOP, true)) hand.push_back(tile);
  ASSERT_GE(hand.size(), 10u) << Where();
  for (const CMahjongTileSprite* tile : hand) {
    const Box b = BoxOf(tile);
    EXPECT_FALSE(Meet(plate, b)) << Where() << " plate " << plate.left << "," << plate.top << "-" << plate.right << ","
                                 << plate.bottom << " on hand place " << tile->m_nIndex << " at " << b.left << ","
                                 << b.top << "-" << b.right << "," << b.bottom;
  }
}

// The picture of a skin element centred at (x, y).
Box SkinBox(CEngineActor& actor, const char* name, double x, double y) {
  ImagePlacement image;
  actor.GetImage(&image, name, 0);
  return {x - image.width / 2.0, y - image.height / 2.0, x + image.width / 2.0, y + image.height / 2.0};
}

// The bot's ready mark during a hand stands at a fifth of the table's width, 8 below the middle of
// the bot's face, inside the table; apart from the bot's board (its face), its auto-play mark, which may show with it, the flower rows, the bot's hand and river and
// the lottery entry in the table's top-left corner (its left edge on the table's, its middle 40 below
// its top).
TEST_P(TableLayout, TheBotsReadyMarkStandsInItsPlaceApartFromTheTableDuringTheHand) {
  table::CDuoTableView& v = *t_.view;
  CDuoPlayerBoard& bot = *t_.Board(TOP);
  bot.ShowTingMark(1);
  bot.ShowAutoPlay(1);
  v.Layout();
  ASSERT_TRUE(Shown(bot.m_pTingMark)) << Where();
  const Box m = BoxOf(bot.m_pTingMark);
  const std::string at = Where() + " mark " + std::to_string(m.left) + "," + std::to_string(m.top);
  const EngineRect& a = GetParam().area;
  EXPECT_TRUE(Inside(m, Box{double(a.left), double(a.top), double(a.right), double(a.bottom)})) << at;
  EXPECT_EQ(bot.m_pTingMark->GetX(), a.left + (a.right - a.left) / 5) << at;
  EXPECT_EQ(bot.m_pTingMark->GetY(), bot.m_pFace->GetY() + 8) << at;
  const std::vector<const CEngineObject*> parts = PlayerBoardParts(bot);
  ASSERT_FALSE(parts.empty()) << Where();
  std::vector<std::pair<std::string, const CEngineObject*>> others;
  for (const CEngineObject* part : parts) others.emplace_back("the bot's board", part);
  others.emplace_back("the auto-play mark", bot.m_pMarkImage);
  for (int seat : {OWN, TOP}) {
    for (const CEngineImage* flower : t_.Board(seat)->m_apFlowerMarks) others.emplace_back("a flower", flower);
  }
  for (const bool lying : {false, true}) {
    for (const CMahjongTileSprite* tile : RowTiles(v, TOP, lying)) others.emplace_back("a hand tile", tile);
  }
  for (const CMahjongTileSprite* tile : v.m_apDiscardRiver[TOP]) {
    if (tile != nullptr && Shown(tile)) others.emplace_back("a river tile", tile);
  }
  for (const auto& [name, object] : others) EXPECT_FALSE(Meet(m, BoxOf(object))) << at << " on " << name;
  ImagePlacement entry;
  v.GetImage(&entry, "choujiang", 0);
  ASSERT_GT(entry.width, 0);
  EXPECT_FALSE(Meet(m, SkinBox(v, "choujiang", a.left + entry.width / 2.0, a.top + 40))) << at << " on the lottery entry";
}

// The ten-round board the player opened between hands closes as the next hand starts: it would
// cover both rivers.
TEST_P(TableLayout, TheTenRoundBoardClosesAsTheNextHandStarts) {
  table::CDuoTableView& v = *t_.view;
  v.ToggleLotteryBoard();
  ASSERT_TRUE(Shown(v.m_pLotteryInfo)) << Where();
  v.ShowRoundHeader();
  EXPECT_FALSE(Shown(v.m_pLotteryInfo)) << Where();
}

// The ten-round board the player opens during a hand, with all it carries, leaves the claim row
// seen: no painted pixel of the board and none of its parts on a claim button; a click on a
// button's middle reaches the button.
TEST_P(TableLayout, TheTenRoundBoardLeavesTheClaimRowSeenAndClickable) {
  table::CDuoTableView& v = *t_.view;
  v.ShowClaimButtonSet(1);
  v.EnableAllClaimButtons(1);
  v.Layout();
  v.ToggleLotteryBoard();
  ASSERT_TRUE(Shown(v.m_pLotteryInfo)) << Where();
  const std::pair<const char*, const CImageButton*> row[] = {
      {"pass", v.m_pBtnPass}, {"win", v.m_pBtnWin},   {"ready", v.m_pTingButton},
      {"kong", v.m_pBtnKong}, {"pung", v.m_pBtnPung}, {"chow", v.m_pBtnChow}};
  const std::pair<const char*, const CEngineObject*> parts[] = {
      {"chest", v.m_pChestImage},          {"open-chest button", v.m_pBtnOpenChest},
      {"claim-prize button", v.m_pBtnGoClaim}, {"close button", v.m_pBtnActivityClose},
      {"rounds played", v.m_pLotteryDigitsA},  {"draws left", v.m_pLotteryDigitsB}};
  const Box board = BoxOf(v.m_pLotteryInfo);
  for (const auto& [name, button] : row) {
    ASSERT_TRUE(Shown(button)) << Where() << " " << name;
    const Box b = BoxOf(button);
    const std::string what = Where() + " " + name + " button at " + std::to_string(int(b.left)) + "," +
                             std::to_string(int(b.top)) + ", the board's top at " + std::to_string(int(board.top));
    EXPECT_EQ(PaintedPixelsIn(t_.engine, "bit_十局一抽奖信息", board, b), 0) << what;
    for (const auto& [part, object] : parts) {
      ASSERT_TRUE(Shown(object)) << Where() << " " << part;
      EXPECT_FALSE(Meet(BoxOf(object), b)) << what << ", the board's " << part;
    }
    // The button's shadow, its child, shares its box.
    const CEngineObject* hit = t_.engine.objects->HitTest(int32_t(button->GetX()), int32_t(button->GetY()));
    EXPECT_TRUE(hit == button || (hit != nullptr && hit->GetParent() == button)) << what << " hit " << hit;
  }
}

// --- the settlement

void TableLayout::ShowSettlement(int winner) {
  ASSERT_TRUE(t_.store.StoreHandResult(RoundResult(winner)));
  t_.view->OnRoundEnd(t_.store.GetHandResult());
  for (int ms = 0; ms < 3500; ms += 100) t_.engine.Tick(100);
}

// The fan list's cards start 115 left of the middle of the winner's board; the list, cut from its
// empty right end where the board is narrower than it, lies within the board's frame (7 pixels).
// The boards leave the players' own boards in the table's corners seen.
TEST_P(TableLayout, TheSettlementsFanListLiesOnTheWinnersBoard) {
  for (const int winner : {tablewindow::kOtherChair, tablewindow::kOwnChair}) {
    ShowSettlement(winner);
    const table::CGameResultPanel& panel = *t_.view->m_pResultPanel;
    ASSERT_TRUE(Shown(panel.m_pWinnerBoard)) << Where();
    const Box board = BoxOf(panel.m_pWinnerBoard), list = BoxOf(panel.m_pFanList);
    EXPECT_DOUBLE_EQ(list.left, panel.m_pWinnerBoard->GetX() - 115) << Where();
    EXPECT_TRUE(Inside(list, Grown(board, -7))) << Where() << " list " << list.left << "," << list.top << " "
                                                << list.right << "," << list.bottom << " board " << board.left
                                                << "," << board.top << " " << board.right << "," << board.bottom;
    EXPECT_GE(panel.m_pFanList->GetRowCount(), 3) << Where();
    // Neither board covers a player's level panel or its name frame in the table's left corners,
    // where they stand once the levels the round's end asked for arrive.
    t_.LevelArrives(0, 3);
    t_.LevelArrives(1, 7);
    for (const CEngineObject* settlement : std::initializer_list<const CEngineObject*>{panel.m_pWinnerBoard, panel.m_pLoserBoard}) {
      for (int seat : {OWN, TOP}) {
        for (const CEngineObject* part : PlayerBoardParts(*t_.Board(seat))) {
          EXPECT_FALSE(Meet(BoxOf(settlement), BoxOf(part))) << Where() << " settlement board on seat " << seat << "'s board";
        }
      }
    }
    t_.view->m_pResultPanel->Reset();
  }
}

// The settlement of a round the opponent (the bot) or the own player won, or of a drawn round, and
// then the bot's ready mark, inside the window and off the own player's board, every settlement
// board, which would cover it, and the bot's river. It stands beside the bot's own board (its face
// or level panel, or after a won round its settlement board). The ten-round
// board the player opens is drawn over it wherever the two meet. As the bot's ready arrives, as the
// players' levels arrive after it (the face gives way to the level panel), and after the table is
// laid out again.
TEST_P(TableLayout, TheBotsReadyMarkStandsBesideItsOwnBoardDuringTheSettlement) {
  constexpr double kBeside = 10;
  table::CDuoTableView& v = *t_.view;
  const table::CGameResultPanel& panel = *v.m_pResultPanel;
  const std::pair<const char*, int> rounds[] = {
      {" bot won", tablewindow::kOtherChair}, {" own win", tablewindow::kOwnChair}, {" drawn round", -1}};
  for (const auto& [name, winner] : rounds) {
    const std::string what = Where() + name;
    ShowSettlement(winner);
    std::vector<const CEngineObject*> boards;
    for (const CEngineObject* board : std::initializer_list<const CEngineObject*>{
             panel.m_pWinnerBoard, panel.m_pLoserBoard, panel.m_pDrawBoard}) {
      if (Shown(board)) boards.push_back(board);
    }
    ASSERT_EQ(boards.size(), winner < 0 ? 1u : 2u) << what;
    CDuoPlayerBoard& bot = *t_.Board(TOP);
    bot.ShowReady();
    for (const char* moment : {" as the ready arrives", " as the levels arrive", " laid out again"}) {
      const std::string where = what + moment;
      const CEngineImage* mark = bot.m_pStateImage;
      ASSERT_TRUE(Shown(mark)) << where;
      const Box m = BoxOf(mark);
      const std::string at = " mark " + std::to_string(m.left) + "," + std::to_string(m.top);
      EXPECT_TRUE(Inside(m, Box{0, 0, double(GetParam().w), double(GetParam().h)})) << where << at;
      std::vector<const CEngineObject*> own = PlayerBoardParts(bot);
      ASSERT_FALSE(own.empty()) << where;
      if (winner >= 0) own.push_back(winner == tablewindow::kOtherChair ? panel.m_pWinnerBoard : panel.m_pLoserBoard);
      EXPECT_TRUE(std::any_of(own.begin(), own.end(), [&](const CEngineObject* b) { return Meet(m, Grown(BoxOf(b), kBeside)); }))
          << where << at << " away from the bot's boards";
      int river = 0;
      for (const CMahjongTileSprite* tile : v.m_apDiscardRiver[TOP]) {
        if (tile == nullptr || !Shown(tile)) continue;
        ++river;
        EXPECT_FALSE(Meet(m, BoxOf(tile))) << where << at << " on river place " << tile->m_nIndex;
      }
      EXPECT_GT(river, 0) << where;
      for (const CEngineObject* other : PlayerBoardParts(*t_.Board(OWN))) {
        EXPECT_FALSE(Meet(m, BoxOf(other))) << where << at << " on the own player's board";
      }
      for (const CEngineObject* board : boards) EXPECT_FALSE(Meet(m, BoxOf(board))) << where << at << " on a settlement board";
      v.ToggleLotteryBoard();
      for (const CEngineObject* part : std::initializer_list<const CEngineObject*>{
               v.m_pLotteryInfo, v.m_pChestImage, v.m_pBtnOpenChest, v.m_pBtnGoClaim, v.m_pBtnActivityClose}) {
        ASSERT_TRUE(Shown(part)) << where;
        EXPECT_TRUE(!Meet(m, BoxOf(part)) || DrawnOver(*part, *mark)) << where << at << " over the ten-round board";
      }
      v.HideLotteryBoard();
      // The levels the round's end asked for come after the ready; then a new size lays the table out.
      if (moment == std::string(" as the ready arrives")) {
        t_.LevelArrives(0, 3);
        t_.LevelArrives(1, 7);
      } else {
        v.Layout();
      }
    }
    bot.HideReady();
    v.m_pResultPanel->Reset();
  }
}

// A hand that ends on the bot's discard: drawn (nobody claimed it) or won by the player on it. As
// the settlement shows, the discard no longer lies large on its plate over the bot's hand laid open:
// the unclaimed one joins the bot's river after its six discards, the one won on leaves the middle
// (it lies beside the winner's hand), and neither lies on the bot's laid-open tiles.
TEST_P(TableLayout, TheLastDiscardLeavesTheMiddleAtEitherEndOfAHand) {
  for (const bool won : {false, true}) {
    const std::string what = Where() + (won ? " won on the discard" : " drawn");
    SetUp();
    table::CDuoTableView& v = *t_.view;
    CMahjongTileSprite* thrown = v.FindFreeTileSprite();
    ASSERT_NE(thrown, nullptr);
    thrown->m_nTileId = Tile(5, 3);
    v.ThrowTile(TOP, thrown);
    ASSERT_TRUE(Shown(thrown) && Shown(thrown->ThrowBack())) << what;
    std::vector<uint8_t> result = RoundResult(won ? tablewindow::kOwnChair : -1);
    if (won) {
      platform::WriteLe32(result.data() + 0x214, uint32_t(tablewindow::kOtherChair));
      platform::WriteLe32(result.data() + 0x21C, uint32_t(Tile(5, 3)));
    }
    ASSERT_TRUE(t_.store.StoreHandResult(result));
    t_.view->OnRoundEnd(t_.store.GetHandResult());
    for (int ms = 0; ms < 3500; ms += 100) t_.engine.Tick(100);
    EXPECT_EQ(v.m_apLastDiscard[TOP], nullptr) << what;
    EXPECT_FALSE(Shown(thrown->ThrowBack())) << what << " the plate";
    if (!won) {
      EXPECT_EQ(v.m_apDiscardRiver[TOP][6], thrown) << what;
      EXPECT_TRUE(Shown(thrown)) << what;
    }
    std::vector<const CMahjongTileSprite*> hand = RowTiles(v, TOP, false);
    for (const CMahjongTileSprite* tile : RowTiles(v, TOP, true)) hand.push_back(tile);
    ASSERT_GE(hand.size(), 13u) << what;
    for (const CMahjongTileSprite* tile : hand) {
      ASSERT_TRUE(tile->m_bFaceUp) << what << " the bot's hand laid open";
      if (tile == thrown || !Shown(thrown)) continue;
      EXPECT_FALSE(Meet(BoxOf(thrown), BoxOf(tile))) << what << " hand place " << tile->m_nIndex;
    }
  }
}

// As the settlement shows, no tile's edge peeks out from under a settlement board: a tile under a
// board's edge shows at least a third of itself beside it, after a won round of either chair and a
// drawn one; and no board meets a hand laid open or its melds.
TEST_P(TableLayout, NoTileEdgePeeksOutBesideTheSettlementsBoards) {
  table::CDuoTableView& v = *t_.view;
  const table::CGameResultPanel& panel = *v.m_pResultPanel;
  for (const int winner : {tablewindow::kOtherChair, tablewindow::kOwnChair, -1}) {
    const std::string what = Where() + " winner " + std::to_string(winner);
    ShowSettlement(winner);
    std::vector<Box> boards;
    for (const CEngineObject* board : std::initializer_list<const CEngineObject*>{
             panel.m_pWinnerBoard, panel.m_pLoserBoard, panel.m_pDrawBoard}) {
      if (Shown(board)) boards.push_back(BoxOf(board));
    }
    ASSERT_FALSE(boards.empty()) << what;
    int tiles = 0;
    for (const CMahjongTileSprite* tile : v.m_apTileSprites) {
      if (tile == nullptr || !Shown(tile)) continue;
      ++tiles;
      const Box b = BoxOf(tile);
      const bool under = std::any_of(boards.begin(), boards.end(), [&](const Box& board) { return Inside(b, board); });
      const double w = b.right - b.left, h = b.bottom - b.top;
      const bool hand = tile->m_nRowKind == table::ROW_HAND || tile->m_nRowKind == table::ROW_SHOWN;
      for (const Box& board : boards) {
        EXPECT_FALSE(hand && Meet(b, board)) << what << " hand tile of seat " << tile->m_nSeat << " place "
                                             << tile->m_nIndex << " at " << b.left << "," << b.top << " by a board "
                                             << board.left << "," << board.top;
        // The tile's part beside the board, as a share of the tile across that edge.
        const double beside = std::max({(board.left - b.left) / w, (b.right - board.right) / w,
                                        (board.top - b.top) / h, (b.bottom - board.bottom) / h});
        const bool edge = Meet(b, board) && beside < 1.0 / 3;
        EXPECT_TRUE(under || !edge) << what << " tile of row kind " << tile->m_nRowKind << " seat "
                                              << tile->m_nSeat << " place " << tile->m_nIndex << " at " << b.left
                                              << "," << b.top << "-" << b.right << "," << b.bottom << " by a board "
                                              << board.left << "," << board.top << "-" << board.right << ","
                                              << board.bottom;
      }
    }
    EXPECT_GT(tiles, 40) << what;
    v.m_pResultPanel->Reset();
  }
}

// Between hands the level panels stand in the table's left corners for the hidden faces: each
// chair's player board lies on the table and no laid meld of the chair meets it, in the settlement
// nor once it is put away before the next hand.
TEST_P(TableLayout, EachChairsMeldsKeepOffItsPlayersBoardBetweenHands) {
  table::CDuoTableView& v = *t_.view;
  ShowSettlement(-1);
  t_.LevelArrives(0, 3);
  t_.LevelArrives(1, 7);
  for (const char* moment : {" in the settlement", " before a hand"}) {
    for (int seat : {OWN, TOP}) {
      const std::string what = Where() + moment + " seat " + std::to_string(seat);
      const std::vector<const CMahjongTileSprite*> melds = RowTiles(v, seat, true);
      ASSERT_GE(melds.size(), 3u) << what;
      const std::vector<const CEngineObject*> parts = PlayerBoardParts(*t_.Board(seat));
      ASSERT_FALSE(parts.empty()) << what;
      for (const CEngineObject* part : parts) {
        const Box b = BoxOf(part);
        EXPECT_TRUE(Inside(b, Box{double(GetParam().area.left), double(GetParam().area.top), double(GetParam().area.right),
                                  double(GetParam().area.bottom)}))
            << what << " board part at " << b.left << "," << b.top << "-" << b.right << "," << b.bottom;
      }
      for (const CMahjongTileSprite* tile : melds) {
        for (const CEngineObject* part : parts) {
          const Box b = BoxOf(part), m = BoxOf(tile);
          EXPECT_FALSE(Meet(m, b)) << what << " meld place " << tile->m_nIndex << " at " << m.left << "," << m.top << "-"
                                   << m.right << "," << m.bottom << " on " << b.left << "," << b.top << "-" << b.right
                                   << "," << b.bottom;
        }
      }
    }
    v.m_pResultPanel->Reset();
  }
}

// The boards a player opens at the table, opened and closed a second time, hold no more memory
// than the first time left (allocator's bytes in use): each is made once, then shown and hidden.
TEST(TableBoardsHeap, OpeningEachBoardASecondTimeHoldsWithin64KB) {
  DefaultSkinTable t{kScreens[1]};
  ASSERT_TRUE(t.loaded) << "the default skin's packages in " << SKIN_DIR;
  ASSERT_TRUE(t.store.StoreTableInfo(tablewindow::TableInPlay().Bytes()));
  t.view->ShowOfflineTable();
  t.view->OnGameStart();
  t.engine.Tick();
  table::CDuoTableView& v = *t.view;
  const auto openAndClose = [&] {
    v.ToggleLotteryBoard();  // the ten-round board
    t.engine.Tick();
    ASSERT_TRUE(Shown(v.m_pLotteryInfo));
    v.ToggleLotteryBoard();
    t.engine.Tick();
    ASSERT_FALSE(Shown(v.m_pLotteryInfo));
    v.ToggleVolumePanel();
    t.engine.Tick();
    ASSERT_TRUE(Shown(v.m_pVolumePanel));
    v.ToggleVolumePanel();
    t.engine.Tick();
    ASSERT_FALSE(Shown(v.m_pVolumePanel));
  };
  openAndClose();  // the first round may fill caches
  if (HasFatalFailure()) return;
  const uint64_t afterFirst = testsupport::HeapBytesInUse();
  openAndClose();
  const uint64_t afterSecond = testsupport::HeapBytesInUse();
  EXPECT_LE(afterSecond, afterFirst + 64 * 1024) << "grew by " << int64_t(afterSecond - afterFirst) << " bytes";
}

// The hand's end shows each chair's level panel for its face at once, before any level notification.
TEST_P(TableLayout, TheHandsEndShowsTheLevelPanelsForTheFaces) {
  for (int seat : {OWN, TOP}) ASSERT_TRUE(Shown(t_.Board(seat)->m_pFace)) << Where() << " seat " << seat;
  ShowSettlement(-1);
  for (int seat : {OWN, TOP}) EXPECT_FALSE(Shown(t_.Board(seat)->m_pFace)) << Where() << " seat " << seat;
}

// The tool strip the player slid in during a hand slides out as the next one starts, at its round start
// and again at its deal: slid in, on a narrow table it reaches the own hand's first tile.
TEST_P(TableLayout, AToolStripSlidInDuringAHandSlidesOutAtTheNextHandsStartAndDeal) {
  table::CDuoTableView& v = *t_.view;
  const std::pair<const char*, std::function<void()>> starts[] = {
      {"round start", [&] { v.ShowRoundHeader(); }},
      {"deal", [&] { v.OnGameStart(); }},
  };
  for (const auto& [what, start] : starts) {
    v.SlideToolbar(1);
    for (int ms = 0; ms < 1000; ms += 20) t_.engine.Tick(20);
    ASSERT_TRUE(Shown(v.m_pSkillPanel)) << Where() << " slid in before the " << what;
    start();
    for (int ms = 0; ms < 1000; ms += 20) t_.engine.Tick(20);
    EXPECT_FALSE(Shown(v.m_pSkillPanel)) << Where() << " still slid in after the " << what;
    EXPECT_TRUE(Shown(v.m_pBtnShowSkill)) << Where() << " no button to slide it in after the " << what;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, TableLayout, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<Screen>& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h) + "_" +
                                  std::to_string(info.param.area.right - info.param.area.left) + "wide";
                         });

}  // namespace
}  // namespace tabletest
