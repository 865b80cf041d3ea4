// The table view's rows: hand rows, discard points and rivers, the kong and
// meld layouts, the clock and the turn state, and the restore of rivers,
// flowers and the turn from a table record, on the two-player view in a
// headless engine. Every test also checks that each pool sprite stands in
// exactly one place or is free.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/scene/CEngineImage.h"
#include "platform/LittleEndian.h"
#include "platform/ProgramFolder.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CDuoTileSprite.h"
#include "table/sprites/CMahjongDigits.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/boards/CMahjongPlayerBoard.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/table/TableFixtures.h"
#include "tests/table/TableLateInPlay.h"

namespace tabletest {
namespace {

using table::CMahjongTileSprite;
using Row = std::vector<int32_t>;

constexpr int32_t NO = -1;       // an empty place in a row listing
constexpr int32_t HIDDEN = 200;  // a tile whose face is not known

// The view with the router's share this file needs: clock-hand steps reach
// StepClockHand, and clock ticks and click rebinds are counted.
struct RowsView : table::CDuoTableView {
  using CDuoTableView::CDuoTableView;
  int32_t HandleEvent(EngineEvent* ev) override {
    if (ev->eventId == EVENT_CLOCK_HAND_STEP) {
      StepClockHand(reinterpret_cast<int32_t*>(ev->param1));
      frames.push_back(m_nClockFrame);
      return 1;
    }
    if (ev->eventId == EVENT_CLOCK_TICK) {
      ++ticks;
      return 1;
    }
    return CDuoTableView::HandleEvent(ev);
  }
  using CDuoTableView::HandleEvent;
  void RebindHandClicks() override { ++rebinds; }
  void ShowWinningTiles(int redraw, int highlight) override {
    winningTilePanels.push_back({redraw, highlight});
    CDuoTableView::ShowWinningTiles(redraw, highlight);
  }
  std::vector<std::pair<int, int>> winningTilePanels;
  std::vector<int> frames;
  int ticks = 0;
  int rebinds = 0;
};

struct CountingBoard : table::CDuoPlayerBoard {
  void AddFlower() override { ++flowers; }
  void HideLevelPanel() override { ++detailPanelsClosed; }
  void ShowTingMark(int on) override { tingMark = on; }
  void ShowFlowerTiles() override { ++flowerRowsShown; }
  void ShowOffline(int on) override { offline = on; }
  int flowers = 0;
  int flowerRowsShown = 0;
  int offline = -1;
  int detailPanelsClosed = 0;
  int tingMark = -1;
};

class TableRows : public testing::Test {
 protected:
  void SetUp() override {
    engine_.objects->AddObject(view_, engine_.root);
    if (view_->m_apTileSprites[0] == nullptr) {
      for (CMahjongTileSprite*& sprite : view_->m_apTileSprites) {
        sprite = new table::CDuoTileSprite;
        view_->AddObject(sprite);
      }
    }
    ClearTable();
  }

  // Every sprite free, every place empty.
  void ClearTable() {
    for (CMahjongTileSprite* sprite : view_->m_apTileSprites) sprite->Reset();
    view_->m_apWallTiles.fill(nullptr);
    for (auto& row : view_->m_apHandTiles) row.fill(nullptr);
    view_->m_apLastDiscard.fill(nullptr);
    for (auto& river : view_->m_apDiscardRiver) river.fill(nullptr);
  }

  CMahjongTileSprite* Take() {
    CMahjongTileSprite* sprite = view_->FindFreeTileSprite();
    EXPECT_NE(sprite, nullptr);
    return sprite;
  }

  // A dealt hand at places 1.., own tiles face up, the other seat's hidden.
  void Deal(int seat, const Row& tiles) {
    for (size_t i = 0; i < tiles.size(); ++i) {
      CMahjongTileSprite* sprite = Take();
      sprite->m_nRowKind = table::ROW_HAND;
      sprite->m_nSeat = seat;
      sprite->m_bPlaced = sprite->m_bMovable = 1;
      sprite->m_nTileId = tiles[i];
      sprite->m_bFaceUp = tiles[i] != HIDDEN;
      sprite->m_nIndex = int32_t(i) + 1;
      sprite->m_nRowSize = 14;
      view_->m_apHandTiles[seat][i + 1] = sprite;
    }
  }

  CMahjongTileSprite* DrawnTile(int seat, int32_t tile) {
    CMahjongTileSprite* sprite = Take();
    sprite->m_nRowKind = table::ROW_HAND;
    sprite->m_nSeat = seat;
    sprite->m_bPlaced = sprite->m_bMovable = 1;
    sprite->m_nTileId = tile;
    sprite->m_nIndex = 0;
    view_->m_apHandTiles[seat][0] = sprite;
    return sprite;
  }

  CMahjongTileSprite* Discard(int seat, int32_t tile) {
    CMahjongTileSprite* sprite = Take();
    sprite->m_nRowKind = table::ROW_THROWN;
    sprite->m_nSeat = seat;
    sprite->m_bPlaced = sprite->m_bFaceUp = 1;
    sprite->m_nTileId = tile;
    view_->m_apLastDiscard[seat] = sprite;
    return sprite;
  }

  CMahjongTileSprite* WallTile(int place) {
    CMahjongTileSprite* sprite = Take();
    sprite->m_nRowKind = table::ROW_WALL;
    sprite->m_nIndex = place;
    view_->m_apWallTiles[place] = sprite;
    return sprite;
  }

  // Places 0 to `places` - 1 of a row: tile ids, NO where empty.
  Row Tiles(int seat, int places = 18) const {
    Row row;
    for (int place = 0; place < places; ++place) {
      const CMahjongTileSprite* sprite = view_->m_apHandTiles[seat][place];
      row.push_back(sprite != nullptr ? sprite->m_nTileId : NO);
    }
    return row;
  }

  int FreeSprites() const {
    int free = 0;
    for (const CMahjongTileSprite* sprite : view_->m_apTileSprites) free += sprite->m_nRowKind == table::ROW_FREE;
    return free;
  }

  // Each pool sprite stands in one place, or in none and is free; every
  // place holds a pool sprite; river sprites know their place.
  void ExpectEachSpriteInOnePlace() {
    std::string fault;
    EXPECT_TRUE(view_->CheckTileSprites(fault)) << fault;
    for (int seat = 0; seat < 4; ++seat) {
      for (int place = 0; place < table::CMahjongTableView::RIVER_PLACES; ++place) {
        const CMahjongTileSprite* sprite = view_->m_apDiscardRiver[seat][place];
        if (sprite != nullptr) {
          EXPECT_EQ(sprite->m_nIndex, place);
        }
      }
    }
  }

  void TearDown() override { ExpectEachSpriteInOnePlace(); }

  HeadlessEngine engine_{1024, 768};
  TableApp app_;
  table::CDuoGameData store_{app_};
  RowsView* view_ = new RowsView(table::DuoTableLinks{&app_, nullptr, nullptr, &store_});
};

// A meld record: chair, chair the tile came from, the tile, the other tiles.
std::vector<uint8_t> Meld(int32_t chair, int32_t from, int32_t tile, int32_t own1, int32_t own2, int32_t own3 = -1) {
  return PayloadBuilder(sizeof(table::MeldLayoutRecord))
      .Word(12, W(chair))
      .Word(16, W(from))
      .Word(20, W(tile))
      .Word(24, W(own1))
      .Word(28, W(own2))
      .Word(32, W(own3))
      .Bytes();
}

// --- kongs

TEST_F(TableRows, DiscardKongsFromBothSeatsAndFromThePool) {
  // Own chair 0 sits at seat 3, chair 1 at seat 1: a tile claimed from the
  // other seat lies at meld position 1 (place 16) and faces that seat.
  struct Case {
    const char* name;
    int seat;
    int fromPool;
    Row hand;           // places 1..
    Row expected;       // places 0-17 afterwards
    int32_t faceSeat;   // of every kong tile
    bool discardLeft;   // the other seat's discard point still holds its tile
  };
  const Case cases[] = {
      {"own tiles taken by id", OWN, 0, {30, 21, 12, 5, 3},
       {NO, 30, 5, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, 3, 12, 7, 21}, TOP, false},
      {"hidden tiles from the row end", TOP, 0, {HIDDEN, HIDDEN, HIDDEN, HIDDEN, HIDDEN},
       {NO, HIDDEN, HIDDEN, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, 3, 12, 7, 21}, OWN, false},
      {"own kong rebuilt from the record", OWN, 1, {30, 5, 4, 1, 0},
       {NO, 30, 5, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, 3, 12, 7, 21}, TOP, true},
      {"other kong rebuilt from the record", TOP, 1, {HIDDEN, HIDDEN, HIDDEN, HIDDEN, HIDDEN},
       {NO, HIDDEN, HIDDEN, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, 3, 12, 7, 21}, OWN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTable();
    Deal(c.seat, c.hand);
    const int other = c.seat == OWN ? TOP : OWN;
    const int otherChair = other == OWN ? 0 : 1;
    CMahjongTileSprite* discard = Discard(other, 7);
    const std::vector<uint8_t> record = Meld(c.seat == OWN ? 0 : 1, otherChair, 7, 21, 12, 3);
    view_->LayOutDiscardKong(c.seat, record.data(), c.fromPool);
    EXPECT_EQ(Tiles(c.seat), c.expected);
    EXPECT_EQ(view_->m_apLastDiscard[other] == discard, c.discardLeft);
    for (int position = 0; position < 4; ++position) {
      const CMahjongTileSprite* sprite = view_->m_apHandTiles[c.seat][17 - position];
      ASSERT_NE(sprite, nullptr);
      EXPECT_EQ(sprite->m_nIndex, position);
      EXPECT_EQ(sprite->m_nMeldType, 2);
      EXPECT_EQ(sprite->m_nMeldLayout, 1);
      EXPECT_EQ(sprite->m_nRowSize, 0);
      EXPECT_EQ(sprite->m_nFaceSeat, c.faceSeat);
      EXPECT_EQ(sprite->m_nSeat, c.seat);
      EXPECT_EQ(sprite->m_nRowKind, table::ROW_HAND);
      EXPECT_EQ(sprite->m_bPlaced, 1);
      EXPECT_EQ(sprite->m_bFaceUp, 1);
      EXPECT_EQ(sprite->m_bMovable, 0);
    }
    if (!c.fromPool) {
      EXPECT_EQ(view_->m_apHandTiles[c.seat][16], discard);
    }
    ExpectEachSpriteInOnePlace();
  }
}

TEST_F(TableRows, ASecondMeldLiesFourPlacesBelowTheFirst) {
  Deal(OWN, {30, 21, 12, 5, 3, 4, 8, 1});
  Discard(TOP, 7);
  view_->LayOutDiscardKong(OWN, Meld(0, 1, 7, 21, 12, 3).data(), 0);
  Discard(TOP, 9);
  view_->LayOutDiscardKong(OWN, Meld(0, 1, 9, 4, 8, 1).data(), 0);
  EXPECT_EQ(Tiles(OWN), (Row{NO, 30, 5, NO, NO, NO, NO, NO, NO, NO, 1, 8, 9, 4, 3, 12, 7, 21}));
  for (int place = 10; place <= 13; ++place) EXPECT_EQ(view_->m_apHandTiles[OWN][place]->m_nRowSize, 1);
}

TEST_F(TableRows, AKongThatCannotFinishReturnsItsTilesToThePool) {
  struct Case {
    const char* name;
    Row hand;
    int32_t fromChair;
    bool discard;
    Row expected;
  };
  const Case cases[] = {
      // Two own tiles are out of the hand when the third is missing.
      {"third own tile missing", {30, 21, 12, 5}, 1, true, {NO, 30, 5, NO, NO}},
      {"no discard to claim", {30, 21, 12, 5, 3}, 1, false, {NO, 30, 5, NO, NO}},
      {"claimed from the own chair", {30, 21, 12, 5, 3}, 0, true, {NO, 30, 5, NO, NO}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTable();
    Deal(OWN, c.hand);
    if (c.discard) Discard(c.fromChair == 0 ? OWN : TOP, 7);
    const int freeBefore = FreeSprites();
    view_->LayOutDiscardKong(OWN, Meld(0, c.fromChair, 7, 21, 12, 3).data(), 0);
    EXPECT_EQ(Tiles(OWN, 5), c.expected);
    for (int place = 14; place < 18; ++place) EXPECT_EQ(view_->m_apHandTiles[OWN][place], nullptr);
    // Whatever left the hand or the discard point went back to the pool, hidden.
    int inPlaces = 0;
    for (auto* sprite : view_->m_apHandTiles[OWN]) inPlaces += sprite != nullptr;
    for (auto* sprite : view_->m_apLastDiscard) inPlaces += sprite != nullptr;
    EXPECT_EQ(FreeSprites(), 168 - inPlaces);
    EXPECT_GT(FreeSprites(), freeBefore);
    ExpectEachSpriteInOnePlace();
  }
}

TEST_F(TableRows, ConcealedKongsShowTheirFourthTileByTheTablesRule) {
  struct Case {
    const char* name;
    int seat;
    int fromPool;
    int32_t word74;
    Row hand;
    Row meld;       // places 17-14
    Row faceUp;     // places 17-14
    Row standing;   // places 0-4
  };
  const Case cases[] = {
      {"own kong by id", OWN, 0, 0, {30, 21, 21, 21, 5}, {21, 21, 21, 21}, {0, 0, 0, 1}, {NO, 30, 5, NO, NO}},
      {"other kong, fourth hidden", TOP, 0, 0, {HIDDEN, HIDDEN, HIDDEN, HIDDEN}, {HIDDEN, HIDDEN, HIDDEN, 21},
       {0, 0, 0, 0}, {NO, HIDDEN, NO, NO, NO}},
      {"other kong, fourth shown", TOP, 0, 1, {HIDDEN, HIDDEN, HIDDEN, HIDDEN}, {HIDDEN, HIDDEN, HIDDEN, 21},
       {0, 0, 0, 1}, {NO, HIDDEN, NO, NO, NO}},
      {"own kong from the record", OWN, 1, 0, {30, 5, 4, 1}, {21, 21, 21, 21}, {0, 0, 0, 1}, {NO, 30, NO, NO, NO}},
      {"other kong from the record", TOP, 1, 0, {HIDDEN, HIDDEN, HIDDEN, HIDDEN}, {HIDDEN, HIDDEN, HIDDEN, 21},
       {0, 0, 0, 0}, {NO, HIDDEN, NO, NO, NO}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTable();
    std::vector<uint8_t> info(kTableInfoBytes);
    platform::WriteLe32(info.data() + 0x74, uint32_t(c.word74));
    ASSERT_TRUE(store_.StoreTableInfo(info));
    Deal(c.seat, c.hand);
    if (!c.fromPool) DrawnTile(c.seat, c.seat == OWN ? 21 : HIDDEN);
    view_->LayOutConcealedKong(c.seat, Meld(c.seat == OWN ? 0 : 1, 0, 21, 21, 21, 21).data(), c.fromPool);
    Row meld, faceUp;
    for (int place = 17; place >= 14; --place) {
      const CMahjongTileSprite* sprite = view_->m_apHandTiles[c.seat][place];
      ASSERT_NE(sprite, nullptr);
      meld.push_back(sprite->m_nTileId);
      faceUp.push_back(sprite->m_bFaceUp);
      EXPECT_EQ(sprite->m_nMeldLayout, 1);
      EXPECT_EQ(sprite->m_nIndex, 17 - place);
      EXPECT_EQ(sprite->m_nFaceSeat, c.seat == OWN ? TOP : OWN);
    }
    EXPECT_EQ(meld, c.meld);
    EXPECT_EQ(faceUp, c.faceUp);
    EXPECT_EQ(Tiles(c.seat, 5), c.standing);
    ExpectEachSpriteInOnePlace();
  }
}

TEST_F(TableRows, AnAddedKongCompletesTheExposedPung) {
  // Faces: 33 is a 7, 14 a 6, 3, 12, 21 and 30 are 4s, 4, 13 and 22 are 5s, 1 a 2, 0 a 1.
  struct Case {
    const char* name;
    int seat;
    int fromPool;
    Row hand;
    int32_t drawn;  // NO: no drawn tile
    Row pung;       // places 17-15
    Row standing;   // places 0-5 afterwards
    bool laidOut;
  };
  const Case cases[] = {
      // The fourth tile leaves the hand and the drawn tile is sorted in.
      {"own fourth tile by id", OWN, 0, {33, 14, 21, 0}, 1, {3, 12, 30}, {NO, 33, 14, 1, 0, NO}, true},
      {"hidden drawn tile", TOP, 0, {HIDDEN, HIDDEN, HIDDEN}, HIDDEN, {3, 12, 30}, {NO, HIDDEN, HIDDEN, HIDDEN, NO, NO},
       true},
      {"from the record", TOP, 1, {HIDDEN, HIDDEN, HIDDEN}, NO, {3, 12, 30}, {NO, HIDDEN, HIDDEN, HIDDEN, NO, NO}, true},
      // With no pung to join the tile leaves the table too.
      {"no pung of its shape", OWN, 0, {33, 14, 21, 0}, 1, {4, 13, 22}, {NO, 33, 14, 1, 0, NO}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTable();
    Deal(c.seat, c.hand);
    if (c.drawn != NO) DrawnTile(c.seat, c.drawn);
    // The exposed pung, claimed from the other seat.
    for (int position = 0; position < 3; ++position) {
      CMahjongTileSprite* sprite = Take();
      sprite->m_nRowKind = table::ROW_HAND;
      sprite->m_nSeat = c.seat;
      sprite->m_bPlaced = sprite->m_bFaceUp = 1;
      sprite->m_nTileId = c.pung[position];
      sprite->m_nMeldType = 1;
      sprite->m_nMeldLayout = 1;
      sprite->m_nIndex = position;
      view_->m_apHandTiles[c.seat][17 - position] = sprite;
    }
    const int freeBefore = FreeSprites();
    view_->LayOutAddedKong(c.seat, Meld(c.seat == OWN ? 0 : 1, 0, 21, 0, 0, 0).data(), c.fromPool);
    EXPECT_EQ(Tiles(c.seat, 6), c.standing);
    const CMahjongTileSprite* fourth = view_->m_apHandTiles[c.seat][14];
    EXPECT_EQ(fourth != nullptr, c.laidOut);
    if (c.laidOut) {
      EXPECT_EQ(fourth->m_nTileId, 21);
      EXPECT_EQ(fourth->m_nIndex, 3);
      EXPECT_EQ(fourth->m_nMeldType, 2);
      EXPECT_EQ(fourth->m_nMeldLayout, 1);
      EXPECT_EQ(fourth->m_nFaceSeat, c.seat == OWN ? TOP : OWN);
      EXPECT_EQ(fourth->m_bFaceUp, 1);
      EXPECT_EQ(fourth->m_bMovable, 0);
      for (int place = 15; place <= 17; ++place) EXPECT_EQ(view_->m_apHandTiles[c.seat][place]->m_nMeldType, 2);
    } else {
      EXPECT_EQ(FreeSprites(), freeBefore + 1);
      for (int place = 15; place <= 17; ++place) EXPECT_EQ(view_->m_apHandTiles[c.seat][place]->m_nMeldType, 1);
    }
    ExpectEachSpriteInOnePlace();
  }
}

// --- hand-row upkeep

TEST_F(TableRows, ADrawnTileGoesAboveTheLastTileOfItsShapeOrHigher) {
  // Shapes: tile % 9 + 1 in the first suit; honours (108-) and flowers (136-) above.
  struct Case {
    int32_t drawn;
    Row expected;  // places 0-7
  };
  const Case cases[] = {
      {22, {NO, 137, 108, 8, 4, 13, 22, 0}},   // face 5: after the two fives
      {140, {NO, 140, 137, 108, 8, 4, 13, 0}},  // a higher flower: first
      {9, {NO, 137, 108, 8, 4, 13, 0, 9}},     // face 1: after the face 1
      {6, {NO, 137, 108, 8, 6, 4, 13, 0}},     // face 7
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawn);
    ClearTable();
    Deal(OWN, {137, 108, 8, 4, 13, 0});
    CMahjongTileSprite* drawn = DrawnTile(OWN, c.drawn);
    view_->InsertDrawnTile(OWN);
    EXPECT_EQ(Tiles(OWN, 8), c.expected);
    for (int place = 1; place < 8; ++place) {
      ASSERT_NE(view_->m_apHandTiles[OWN][place], nullptr);
      EXPECT_EQ(view_->m_apHandTiles[OWN][place]->m_nIndex, place);
    }
    EXPECT_EQ(drawn->m_nTileId, c.drawn);
  }
}

TEST_F(TableRows, ClosingTheGapBringsTheConcealedTilesDownToPlaceZero) {
  Deal(OWN, {30, 21, 12, 5});
  CMahjongTileSprite* meld = Take();
  meld->m_nRowKind = table::ROW_HAND;
  meld->m_nTileId = 7;
  view_->m_apHandTiles[OWN][5] = meld;  // a meld tile is not movable: the shift stops before it
  view_->CloseHandGap(OWN);
  EXPECT_EQ(Tiles(OWN, 6), (Row{30, 21, 12, 5, NO, 7}));
  for (int place = 0; place < 4; ++place) EXPECT_EQ(view_->m_apHandTiles[OWN][place]->m_nIndex, place);
  // With a drawn tile there is no gap to close.
  ClearTable();
  Deal(OWN, {30, 21});
  DrawnTile(OWN, 5);
  view_->CloseHandGap(OWN);
  EXPECT_EQ(Tiles(OWN, 4), (Row{5, 30, 21, NO}));
}

// --- melds claimed at the two seats

TEST_F(TableRows, ClaimedMeldsLieInRisingShapeOrderFromTheTopPlace) {
  struct Case {
    const char* name;
    int seat;
    int fromRecord;
    Row hand;
    Row expected;  // places 0-17
  };
  const Case cases[] = {
      // The own row closes up to place 0: its first tile is the next to discard.
      {"own chow by id", OWN, 0, {30, 5, 3, 1},
       {30, 1, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, 5, 4, 3}},
      // The opponent's tile below the two taken stands in for its next discard at place 0.
      {"opponent's chow", TOP, 0, {HIDDEN, HIDDEN, HIDDEN, HIDDEN, HIDDEN},
       {HIDDEN, HIDDEN, HIDDEN, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, 5, 4, 3}},
      {"chow from the record", TOP, 1, {HIDDEN, HIDDEN, HIDDEN, HIDDEN, HIDDEN},
       {NO, HIDDEN, HIDDEN, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, NO, 5, 4, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTable();
    Deal(c.seat, c.hand);
    const int other = c.seat == OWN ? TOP : OWN;
    if (!c.fromRecord) Discard(other, 4);
    view_->LayOutMeld(c.seat, 3, Meld(c.seat == OWN ? 0 : 1, other == OWN ? 0 : 1, 4, 5, 3).data(), c.fromRecord);
    EXPECT_EQ(Tiles(c.seat), c.expected);
    for (int position = 0; position < 3; ++position) {
      const CMahjongTileSprite* sprite = view_->m_apHandTiles[c.seat][17 - position];
      EXPECT_EQ(sprite->m_nMeldType, 3);
      EXPECT_EQ(sprite->m_nIndex, position);
      EXPECT_EQ(sprite->m_nFaceSeat, other);
      EXPECT_EQ(sprite->m_bMovable, 0);
    }
    EXPECT_EQ(view_->m_apLastDiscard[other], nullptr);
    ExpectEachSpriteInOnePlace();
  }
}

// --- hand rows

TEST_F(TableRows, RowOperationsMoveSpritesBetweenPlaces) {
  Deal(OWN, {30, 21, 12, 5, 3});
  // The wall's tile comes face up into a row whose faces are known.
  EXPECT_EQ(view_->TakeWallTileToHand(OWN, 9, 7), nullptr);
  CMahjongTileSprite* wall = WallTile(9);
  EXPECT_EQ(view_->TakeWallTileToHand(OWN, 9, 7), wall);
  EXPECT_EQ(view_->m_apWallTiles[9], nullptr);
  EXPECT_EQ(wall->m_nTileId, 7);
  EXPECT_EQ(wall->m_bFaceUp, 1);
  EXPECT_EQ(wall->m_nRowKind, table::ROW_HAND);
  EXPECT_EQ(view_->HasDrawnTile(OWN), 1);
  // A second draw into an occupied place 0 leaves the wall as it is.
  CMahjongTileSprite* next = WallTile(10);
  EXPECT_EQ(view_->TakeWallTileToHand(OWN, 10, 8), nullptr);
  EXPECT_EQ(view_->m_apWallTiles[10], next);
  // Taking a tile closes the row up behind it; place 0 just empties.
  CMahjongTileSprite* twelve = view_->TakeTileFromRow(OWN, 12);
  ASSERT_NE(twelve, nullptr);
  EXPECT_EQ(twelve->m_nTileId, 12);
  EXPECT_EQ(Tiles(OWN, 6), (Row{7, 30, 21, 5, 3, NO}));
  EXPECT_EQ(view_->m_apHandTiles[OWN][3]->m_nIndex, 3);
  EXPECT_EQ(view_->TakeTileFromRow(OWN, 7), wall);
  EXPECT_EQ(Tiles(OWN, 6), (Row{NO, 30, 21, 5, 3, NO}));
  EXPECT_EQ(view_->TakeTileFromRow(OWN, 8), nullptr);
  twelve->Reset();
  wall->Reset();
  // The hidden row gets a hidden tile.
  Deal(TOP, {HIDDEN, HIDDEN});
  EXPECT_EQ(view_->TakeWallTileToHand(TOP, 10, 8)->m_nTileId, HIDDEN);
  EXPECT_EQ(view_->IsRowFaceUp(TOP), 0);
  EXPECT_EQ(view_->IsRowFaceUp(OWN), 1);
}

TEST_F(TableRows, MovingAnOwnTileShiftsTheTilesBetween) {
  struct Case {
    int from, to;
    Row expected;  // places 0-6
  };
  const Case cases[] = {
      {2, 5, {NO, 1, 3, 4, 2, 5, NO}},   // the tile lands at place 4
      {4, 1, {NO, 4, 1, 2, 3, 5, NO}},
      {1, -1, {NO, 2, 3, 4, 5, 1, NO}},  // after the last movable tile
      {3, 3, {NO, 1, 2, 3, 4, 5, NO}},
      {6, 2, {NO, 1, 2, 3, 4, 5, NO}},   // nothing at place 6
      {1, 8, {NO, 1, 2, 3, 4, 5, NO}},   // across empty places: no move
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    ClearTable();
    Deal(OWN, {1, 2, 3, 4, 5});
    view_->MoveHandTile(c.from, c.to);
    EXPECT_EQ(Tiles(OWN, 7), c.expected);
    for (int place = 1; place <= 5; ++place) EXPECT_EQ(view_->m_apHandTiles[OWN][place]->m_nIndex, place);
  }
}

TEST_F(TableRows, ShownRowsAndWrittenTiles) {
  Deal(OWN, {HIDDEN, HIDDEN, HIDDEN, HIDDEN});
  const int32_t written[32] = {5, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                               -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  view_->SetRowTiles(OWN, written);
  EXPECT_EQ(Tiles(OWN, 5), (Row{NO, 5, 7, HIDDEN, HIDDEN}));
  view_->HideRowFaces(OWN);
  EXPECT_EQ(Tiles(OWN, 5), (Row{NO, HIDDEN, HIDDEN, HIDDEN, HIDDEN}));
  // An entry whose place holds no sprite is dropped.
  EXPECT_EQ(view_->FillRowTiles(OWN, 1, written), 0);
  EXPECT_EQ(view_->FillRowTiles(OWN, 0, written), 2);
  EXPECT_EQ(Tiles(OWN, 4), (Row{NO, 5, 7, HIDDEN}));

  ClearTable();
  Deal(TOP, {HIDDEN, HIDDEN, HIDDEN});
  const int32_t shown[32] = {3, 8, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  view_->ShowRowFaceUp(TOP, shown);
  EXPECT_EQ(Tiles(TOP, 4), (Row{NO, 8, 5, 3}));
  for (int place = 1; place <= 3; ++place) {
    const CMahjongTileSprite* sprite = view_->m_apHandTiles[TOP][place];
    EXPECT_EQ(sprite->m_nRowKind, table::ROW_SHOWN);
    EXPECT_EQ(sprite->m_nIndex, place);
    EXPECT_EQ(sprite->m_nRowSize, 14);
    EXPECT_EQ(sprite->m_nFaceSeat, OWN);
    EXPECT_EQ(sprite->m_bFaceUp, 1);
    EXPECT_EQ(sprite->m_bMovable, 0);
  }
  view_->ShowSingleTile(TOP, 9);
  const CMahjongTileSprite* single = view_->m_apHandTiles[TOP][0];
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->m_nTileId, 9);
  EXPECT_EQ(single->m_nRowKind, table::ROW_SHOWN);
  EXPECT_EQ(single->m_nIndex, 0);
}

TEST_F(TableRows, TheArrowFindsTheTileThatMarksAMeld) {
  // A chow of 2, 3, 4 at places 17-15 and a kong of 9s at 13-10.
  const std::pair<int, int32_t> pieces[] = {{17, 1}, {16, 2}, {15, 3}, {13, 8}, {12, 17}, {11, 26}, {10, 35}};
  for (auto [place, tile] : pieces) {
    CMahjongTileSprite* sprite = Take();
    sprite->m_nRowKind = table::ROW_HAND;
    sprite->m_bPlaced = 1;
    sprite->m_nTileId = tile;
    sprite->m_nMeldType = place >= 15 ? 3 : 2;
    sprite->m_nIndex = place >= 15 ? 17 - place : 13 - place;
    view_->m_apHandTiles[OWN][place] = sprite;
  }
  EXPECT_EQ(view_->FindMeldTile(OWN, 3), view_->m_apHandTiles[OWN][16]);   // chow: its middle tile
  EXPECT_EQ(view_->FindMeldTile(OWN, 10), view_->m_apHandTiles[OWN][16]);  // the same shape, another tile
  EXPECT_EQ(view_->FindMeldTile(OWN, 8), view_->m_apHandTiles[OWN][10]);   // kong: its fourth tile
  EXPECT_EQ(view_->FindMeldTile(OWN, 5), nullptr);
}

// --- discard points and rivers

TEST_F(TableRows, RiversFillInOrderAndA37thDiscardGoesBackToThePool) {
  for (int n = 0; n < 37; ++n) {
    Discard(TOP, n % 36);
    view_->MoveLastDiscardToRiver(TOP);
    EXPECT_EQ(view_->m_apLastDiscard[TOP], nullptr);
  }
  for (int place = 0; place < 36; ++place) {
    const CMahjongTileSprite* sprite = view_->m_apDiscardRiver[TOP][place];
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->m_nTileId, place);
    EXPECT_EQ(sprite->m_nRowKind, table::ROW_RIVER);
    EXPECT_EQ(sprite->m_nSeat, TOP);
  }
  EXPECT_EQ(FreeSprites(), 168 - 36);
  // The last discard goes back to the discard point while a claim may still take it.
  std::vector<uint8_t> info(kTableInfoBytes);
  platform::WriteLe32(info.data() + 0x34, 0);  // the own chair is to play after the top seat's discard
  ASSERT_TRUE(store_.StoreTableInfo(info));
  view_->RestoreLastDiscard();
  ASSERT_NE(view_->m_apLastDiscard[TOP], nullptr);
  EXPECT_EQ(view_->m_apLastDiscard[TOP]->m_nTileId, 35);
  EXPECT_EQ(view_->m_apLastDiscard[TOP]->m_nRowKind, table::ROW_THROWN);
  EXPECT_EQ(view_->m_apDiscardRiver[TOP][35], nullptr);
  EXPECT_EQ(view_->HasLastDiscard(TOP), 1);
  // A second restore leaves the discard point as it is.
  view_->RestoreLastDiscard();
  EXPECT_EQ(view_->m_apDiscardRiver[TOP][34]->m_nTileId, 34);
  EXPECT_EQ(view_->TakeLastRiverTile(OWN), nullptr);
}

// --- restores from the table record

// A table record with rivers and flowers at their offsets.
struct TableRecord {
  TableRecord() : info(kTableInfoBytes) {}
  TableRecord& River(int chair, const Row& tiles, int32_t count) {
    for (size_t i = 0; i < tiles.size(); ++i) info.Word(3636 + 144 * chair + 4 * i, W(tiles[i]));
    info.Word(4212 + 4 * chair, W(count));
    return *this;
  }
  TableRecord& Flowers(int chair, const Row& tiles, int32_t count) {
    for (size_t i = 0; i < tiles.size(); ++i) info.Word(4228 + 144 * chair + 4 * i, W(tiles[i]));
    info.Word(4804 + 4 * chair, W(count));
    return *this;
  }
  PayloadBuilder info;
};

std::string ReadRunLog(const std::filesystem::path& folder) {
  std::ifstream log(folder / "GameRun.log");
  return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
}

int CountLines(const std::string& text, const std::string& part) {
  int lines = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++lines;
  return lines;
}

class TableRestore : public TableRows {
 protected:
  void SetUp() override {
    TableRows::SetUp();
    std::filesystem::create_directories(folder_);
    platform::SetProgramFolder(folder_.string() + "/");
  }
  void TearDown() override {
    TableRows::TearDown();
    platform::SetProgramFolder("");
    std::filesystem::remove_all(folder_);
  }
  Row River(int seat) const {
    Row tiles;
    for (const CMahjongTileSprite* sprite : view_->m_apDiscardRiver[seat]) {
      tiles.push_back(sprite != nullptr ? sprite->m_nTileId : NO);
    }
    while (!tiles.empty() && tiles.back() == NO) tiles.pop_back();
    return tiles;
  }
  const std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("table-rows." + std::to_string(getpid()));
};

TEST_F(TableRestore, RiversComeFromTheRecordAndDamagedEntriesAreSkipped) {
  struct Case {
    const char* name;
    TableRecord record;
    Row own, top;
    int logLines;
  };
  const Case cases[] = {
      {"two rivers", TableRecord().River(0, {3, 110, 35}, 3).River(1, {0, 143}, 2), {3, 110, 35}, {0, 143}, 0},
      {"-1 ends a list", TableRecord().River(0, {3, -1, 35}, 3).River(1, {}, 0), {3}, {}, 0},
      // A damaged list leaves the river as it was.
      {"count above the list", TableRecord().River(0, {3}, 37).River(1, {0, 1}, 2), {30}, {0, 1}, 1},
      {"negative count", TableRecord().River(0, {3}, -2).River(1, {0}, 1), {30}, {0}, 1},
      {"tiles outside the set", TableRecord().River(0, {3, 36, 107, 144, 5}, 5).River(1, {-7, 2}, 2), {3, 5}, {2},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTable();
    std::filesystem::remove(folder_ / "GameRun.log");
    ASSERT_TRUE(store_.StoreTableInfo(c.record.info.Bytes()));
    // Whatever a river showed before the restore goes back to the pool.
    Discard(OWN, 30);
    view_->MoveLastDiscardToRiver(OWN);
    view_->RestoreRivers();
    EXPECT_EQ(River(OWN), c.own);
    EXPECT_EQ(River(TOP), c.top);
    for (int seat : {OWN, TOP}) {
      for (const CMahjongTileSprite* sprite : view_->m_apDiscardRiver[seat]) {
        if (sprite == nullptr) continue;
        EXPECT_EQ(sprite->m_nSeat, seat);
        EXPECT_EQ(sprite->m_nRowKind, table::ROW_RIVER);
        EXPECT_EQ(sprite->m_bFaceUp, 1);
      }
    }
    EXPECT_EQ(CountLines(ReadRunLog(folder_), "river entries"), c.logLines);
    ExpectEachSpriteInOnePlace();
  }
}

TEST_F(TableRestore, AnEmptyPoolLeavesTheRestOfTheRiverEmpty) {
  for (int place = 0; place < 166; ++place) WallTile(place);
  ASSERT_TRUE(store_.StoreTableInfo(TableRecord().River(0, {3, 4, 5}, 3).info.Bytes()));
  view_->RestoreRivers();
  EXPECT_EQ(River(OWN), (Row{3, 4}));
  EXPECT_EQ(FreeSprites(), 0);
}

TEST_F(TableRestore, FlowersGoOnTheBoardOfTheirSeat) {
  CountingBoard own, top;
  view_->m_apPlayerBoards[OWN] = &own;
  view_->m_apPlayerBoards[TOP] = &top;
  ASSERT_TRUE(store_.StoreTableInfo(
      TableRecord().Flowers(0, {136, 137, 140}, 3).Flowers(1, {141, -1, 142}, 3).info.Bytes()));
  view_->RestoreFlowers();
  EXPECT_EQ(own.flowers, 3);
  EXPECT_EQ(top.flowers, 1);
  EXPECT_EQ(CountLines(ReadRunLog(folder_), "flower entries"), 0);
  // A damaged record: one line for the whole record.
  own.flowers = top.flowers = 0;
  ASSERT_TRUE(store_.StoreTableInfo(TableRecord().Flowers(0, {136, 72, 9999}, 3).Flowers(1, {}, 40).info.Bytes()));
  view_->RestoreFlowers();
  EXPECT_EQ(own.flowers, 1);
  EXPECT_EQ(top.flowers, 0);
  EXPECT_EQ(CountLines(ReadRunLog(folder_), "flower entries"), 1);
  view_->m_apPlayerBoards.fill(nullptr);
}

TEST_F(TableRestore, TheTurnComesBackWithItsClock) {
  view_->CreateClock();
  struct Case {
    int32_t chair;
    int32_t flags;
    int32_t clock;
    int direction;
    int rebinds;
  };
  const Case cases[] = {
      {0, 0x100, 15, 6, 1},  // the own chair plays: turn seconds, own direction, clicks rebound
      {1, 0x100, 15, 2, 0},
      {1, 0, 8, 2, 0},       // a discard waits for claims: claim seconds
      {7, 0x100, 15, 4, 0},  // no such chair: the direction stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chair);
    view_->SetClockDirection(4);
    view_->m_bTurnByDraw = 0;
    view_->rebinds = 0;
    PayloadBuilder info(kTableInfoBytes);
    info.Word(0x34, W(c.chair)).Word(0x38, W(c.flags)).Word(0x48, 15).Word(0x9C, 8);
    ASSERT_TRUE(store_.StoreTableInfo(info.Bytes()));
    view_->RestoreTurnState();
    EXPECT_EQ(view_->m_bTurnByDraw, 1);
    EXPECT_EQ(view_->GetClock(), c.clock);
    EXPECT_EQ(view_->GetClockDirection(), c.direction);
    EXPECT_EQ(view_->m_nClockFrame, c.direction);
    EXPECT_EQ(view_->rebinds, c.rebinds);
  }
  EXPECT_EQ(CountLines(ReadRunLog(folder_), "current chair 7"), 1);
}

// --- the game start from a table record

// A hand in play as the server's record describes it: the own chair 0 to
// move in the discard phase with eleven tiles (33 just drawn) after a pung of
// 4-13-22 taken from chair 1, which holds a concealed kong of 108-111; two
// discards each, a flower each.
TableRecord HandInPlay(int32_t flags) {
  TableRecord record;
  record.info.Word(0x20, 3).Word(0x2C, 0).Word(0x34, 0).Word(0x38, W(flags)).Word(0x48, 15).Word(0x9C, 8);
  record.info.Word(0x80, 20).Word(0x84, W(-1)).Word(0x90, W(-1)).Word(0x94, 1).Word(0x98, 52);
  // The meld block: five lists of 4 chairs x 6 entries x 7 words, then 4 counts.
  const size_t list = 4 * 6 * 28 + 16;
  const size_t pung = 0xC4, concealedKong = 0xC4 + 3 * list;
  record.info.Word(pung, 4).Word(pung + 4, 13).Word(pung + 8, 22).Word(pung + 12, W(-1)).Word(pung + 16, 1);
  record.info.Word(pung + 4 * 6 * 28, 1);
  const size_t kong = concealedKong + 6 * 28;  // chair 1's first entry
  record.info.Word(kong, 108).Word(kong + 4, 109).Word(kong + 8, 110).Word(kong + 12, 111).Word(kong + 16, 1);
  record.info.Word(concealedKong + 4 * 6 * 28 + 4, 1);
  record.River(0, {0, 9}, 2).River(1, {1, 10}, 2).Flowers(0, {136}, 1).Flowers(1, {138}, 1);
  const Row hand = {33, 3, 12, 21, 5, 14, 6, 15, 24, 112, 113};
  record.info.Word(0x12F4, W(int32_t(hand.size()))).Word(0x12F8, 10);
  for (size_t i = 0; i < 32; ++i) record.info.Word(0x12FC + 4 * i, W(i < hand.size() ? hand[i] : -1));
  return record;
}

TEST_F(TableRestore, AHandInPlayComesBackOnTheTable) {
  view_->CreateClock();
  ASSERT_TRUE(store_.StoreTableInfo(HandInPlay(0x101).info.Bytes()));
  view_->OnGameStart();
  // The own eleven tiles stand face up from place 0 (the drawn one among
  // them), sorted highest shape first; the pung lies after them.
  Row own;
  for (int place = 0; place < 11; ++place) {
    const CMahjongTileSprite* sprite = view_->m_apHandTiles[OWN][place];
    ASSERT_NE(sprite, nullptr) << place;
    EXPECT_TRUE(sprite->m_bPlaced && sprite->m_bFaceUp && sprite->m_bMovable) << place;
    if (place > 0) {
      EXPECT_GE(view_->GetDisplayShape(view_->m_apHandTiles[OWN][place - 1]->m_nTileId),
                view_->GetDisplayShape(sprite->m_nTileId)) << place;
    }
    own.push_back(sprite->m_nTileId);
  }
  std::sort(own.begin(), own.end());
  EXPECT_EQ(own, (Row{3, 5, 6, 12, 14, 15, 21, 24, 33, 112, 113}));
  Row meld;
  for (const CMahjongTileSprite* sprite : view_->m_apHandTiles[OWN]) {
    if (sprite != nullptr && sprite->m_bPlaced && !sprite->m_bMovable) meld.push_back(sprite->m_nTileId);
  }
  std::sort(meld.begin(), meld.end());
  EXPECT_EQ(meld, (Row{4, 13, 22}));
  // The other chair's concealed kong shows one tile of its four.
  Row kong;
  for (const CMahjongTileSprite* sprite : view_->m_apHandTiles[TOP]) {
    if (sprite != nullptr && sprite->m_bPlaced && !sprite->m_bMovable) kong.push_back(sprite->m_nTileId);
  }
  std::sort(kong.begin(), kong.end());
  EXPECT_EQ(kong, (Row{111, HIDDEN, HIDDEN, HIDDEN}));
  EXPECT_EQ(River(OWN), (Row{0, 9}));
  EXPECT_EQ(River(TOP), (Row{1, 10}));
  // The own chair is to move with the discard time on the clock.
  EXPECT_EQ(view_->GetClockDirection(), 6);
  EXPECT_EQ(view_->GetClock(), 15);
  // The wall lost places 20-51 to the head's draws.
  EXPECT_EQ(view_->m_apWallTiles[30], nullptr);
  EXPECT_NE(view_->m_apWallTiles[60], nullptr);
  ExpectEachSpriteInOnePlace();
  // The same record again (the server repeats it after a reconnection) frees
  // what the first one put on the table: the pool does not run dry.
  const int free = FreeSprites();
  view_->ClearTableTiles();
  ASSERT_TRUE(store_.StoreTableInfo(HandInPlay(0x101).info.Bytes()));
  view_->OnGameStart();
  EXPECT_EQ(FreeSprites(), free);
}

// The melds a table record lists come back in the row of their chair, up to four a chair: the other
// chair's pungs (after its concealed kong), each of three face-up tiles, the hand's tiles before them.
TEST_F(TableRestore, UpToFourMeldsOfAChairComeBack) {
  view_->CreateClock();
  const size_t pungs = 0xC4, pungCounts = pungs + 4 * 6 * 28;
  const Row pungTiles[] = {{2, 11, 20}, {7, 16, 25}, {8, 17, 26}};
  for (int32_t count = 0; count <= 3; ++count) {
    SCOPED_TRACE(std::to_string(count) + " pungs");
    TableRecord record = HandInPlay(0x101);
    for (int32_t entry = 0; entry < count; ++entry) {
      const size_t at = pungs + (6 + size_t(entry)) * 28;  // chair 1's entries
      for (size_t i = 0; i < 3; ++i) record.info.Word(at + 4 * i, W(pungTiles[entry][i]));
      record.info.Word(at + 12, W(-1)).Word(at + 16, 0);
    }
    record.info.Word(pungCounts + 4, W(count)).Word(0x12F8, W(10 - 3 * count));
    ASSERT_TRUE(store_.StoreTableInfo(record.info.Bytes()));
    view_->OnGameStart();
    Row melded, hidden;
    for (const CMahjongTileSprite* sprite : view_->m_apHandTiles[TOP]) {
      if (sprite == nullptr || !sprite->m_bPlaced) continue;
      (sprite->m_bMovable ? hidden : melded).push_back(sprite->m_nTileId);
    }
    std::sort(melded.begin(), melded.end());
    Row expected = {111, HIDDEN, HIDDEN, HIDDEN};
    for (int32_t entry = 0; entry < count; ++entry) expected.insert(expected.end(), pungTiles[entry].begin(), pungTiles[entry].end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(melded, expected);
    EXPECT_EQ(int(hidden.size()), 10 - 3 * count);
    ExpectEachSpriteInOnePlace();
  }
}

// A hand at its longest: each river full (36 discards a chair), the wall drawn down to four tiles.
// Every discard comes back in its river's place, both rivers whole, and both hands with their tiles
// and melds.
TEST_F(TableRestore, FullRiversOfBothChairsComeBackWhole) {
  view_->CreateClock();
  const std::array<std::vector<int32_t>, 2> discards = LongHandDiscards();
  TableRecord record = HandInPlay(0x101);
  record.River(0, discards[0], 36).River(1, discards[1], 36);
  // From place 20 the head has drawn round the 72-tile wall to place 12, the tail 4.
  record.info.Word(0x98, 12).Word(0x94, 4);
  ASSERT_TRUE(store_.StoreTableInfo(record.info.Bytes()));
  view_->OnGameStart();
  EXPECT_EQ(River(OWN), discards[0]);
  EXPECT_EQ(River(TOP), discards[1]);
  // Eleven tiles and a pung; ten tiles and a concealed kong.
  for (const int seat : {OWN, TOP}) {
    const auto placed = std::count_if(view_->m_apHandTiles[seat].begin(), view_->m_apHandTiles[seat].end(),
                                      [](const CMahjongTileSprite* sprite) { return sprite != nullptr && sprite->m_bPlaced; });
    EXPECT_EQ(placed, 14) << "seat " << seat << "'s hand and melds";
  }
  ExpectEachSpriteInOnePlace();
}

// A hand in the discard phase that holds a flower (138 among its tiles): the flower is the tile to
// replace first, so it stands at place 0, the drawn tile's place, and every sprite knows its place.
TEST_F(TableRestore, AFlowerInTheRestoredHandStandsWhereTheDrawnTileGoes) {
  view_->CreateClock();
  TableRecord record = HandInPlay(0x101);
  record.info.Word(0x12FC + 4 * 6, 138);
  ASSERT_TRUE(store_.StoreTableInfo(record.info.Bytes()));
  view_->OnGameStart();
  ASSERT_NE(view_->m_apHandTiles[OWN][0], nullptr);
  EXPECT_EQ(view_->m_apHandTiles[OWN][0]->m_nTileId, 138);
  for (int place = 0; place < 11; ++place) {
    ASSERT_NE(view_->m_apHandTiles[OWN][place], nullptr) << place;
    EXPECT_EQ(view_->m_apHandTiles[OWN][place]->m_nIndex, place) << place;
  }
  ExpectEachSpriteInOnePlace();
}

// A game joined in play hands the application its round history (the ring chair after chair, the
// totals, the rounds before the hand in play) and tells the advert bar; the boards' detail panels
// close, and an own declared ready hand brings its winning-tile panel back.
TEST_F(TableRestore, AGameJoinedInPlayBringsItsHistoryAndItsReadyHand) {
  view_->CreateClock();
  struct Case {
    const char* name;
    int32_t hand;
    int32_t declaredChair;  // -1: none
    int32_t rounds;
    bool panel;
  };
  const Case cases[] = {
      {"the seventh hand, own ready hand", 7, 0, 6, true},
      {"the first hand, the opponent's ready hand", 1, 1, 0, false},
      {"a damaged hand number counts no rounds", 0, -1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTable();
    CountingBoard own, top;
    view_->m_apPlayerBoards[OWN] = &own;
    view_->m_apPlayerBoards[TOP] = &top;
    view_->winningTilePanels.clear();
    TableRecord record = HandInPlay(0x101);
    record.info.Word(0x20, W(c.hand));
    record.info.Word(0x1388 + 4 * 2, W(-300)).Word(0x1388 + 120 + 4 * 29, 450).Word(0x1388 + 120 * 7, 5);
    record.info.Word(0x1748, W(-1200)).Word(0x1748 + 4, 1200).Word(0x1748 + 28, 9);
    if (c.declaredChair >= 0) {
      record.info.Word(0x17A8 + 4 * size_t(c.declaredChair), 1);
      record.info.Word(0x17B0, W(c.declaredChair)).Word(0x17B0 + 4, 1).Word(0x17B0 + 8, 3).Word(0x17B0 + 48, 2);
      record.info.Word(0x17B0 + 88, 120).Word(0x17B0 + 128, 100);
    }
    const int told = app_.advertBarNotices;
    ASSERT_TRUE(store_.StoreTableInfo(record.info.Bytes()));
    view_->OnGameStart();
    EXPECT_EQ(app_.RingScore(0, 2), -300);
    EXPECT_EQ(app_.RingScore(1, 29), 450);
    EXPECT_EQ(app_.RingScore(7, 0), 5);
    EXPECT_EQ(app_.RingScore(0, 3), 0);
    EXPECT_EQ(app_.TotalScore(0), -1200);
    EXPECT_EQ(app_.TotalScore(1), 1200);
    EXPECT_EQ(app_.TotalScore(7), 9);
    EXPECT_EQ(app_.RoundCounter(), c.rounds);
    EXPECT_EQ(app_.advertBarNotices, told + 1);
    EXPECT_EQ(own.detailPanelsClosed, 1);
    EXPECT_EQ(top.detailPanelsClosed, 1);
    // The ready marks come back with the record: only on the declaring chair's board.
    EXPECT_EQ(own.tingMark, c.declaredChair == 0 ? 1 : 0);
    EXPECT_EQ(top.tingMark, c.declaredChair == 1 ? 1 : 0);
    using Panels = std::vector<std::pair<int, int>>;
    EXPECT_EQ(view_->winningTilePanels, c.panel ? Panels({{1, -1}}) : Panels());
    view_->m_apPlayerBoards.fill(nullptr);
  }
}

// A table joined or rejoined between hands (game flags 0) deals nothing but
// still brings the round history, the flower rows and the opponent's
// offline mark, and tells the advert bar.
TEST_F(TableRestore, AGameJoinedBetweenHandsBringsItsHistoryAndItsBoards) {
  CountingBoard own, top;
  view_->m_apPlayerBoards[OWN] = &own;
  view_->m_apPlayerBoards[TOP] = &top;
  TableRecord record;
  record.info.Word(0x20, 6).Word(0x38, 0);
  record.info.Word(0x1388 + 4 * 2, W(-300));
  record.info.Word(0x1748, W(-1200)).Word(0x1748 + 4, 1200);
  record.info.Word(0x1770 + 4, 0x20);  // chair 1 is offline
  const int told = app_.advertBarNotices;
  ASSERT_TRUE(store_.StoreTableInfo(record.info.Bytes()));
  view_->OnGameStart();
  EXPECT_EQ(app_.RingScore(0, 2), -300);
  EXPECT_EQ(app_.TotalScore(0), -1200);
  EXPECT_EQ(app_.TotalScore(1), 1200);
  EXPECT_EQ(app_.RoundCounter(), 5);
  EXPECT_EQ(app_.advertBarNotices, told + 1);
  EXPECT_EQ(own.flowerRowsShown, 1);
  EXPECT_EQ(top.flowerRowsShown, 1);
  EXPECT_EQ(own.offline, -1);
  EXPECT_EQ(top.offline, 1);
  view_->m_apPlayerBoards.fill(nullptr);
}

TEST_F(TableRestore, EachPhaseOfTheRecordPutsItsOwnTilesOnTheTable) {
  struct Case {
    const char* name;
    int32_t flags;
    bool hands;  // hand rows dealt
    int idleLines;
  };
  const Case cases[] = {
      {"play", 0x101, true, 0},
      {"doubling: nothing dealt before both have chosen", 0x2001, false, 0},
      {"exchange", 0x4001, true, 0},
      {"both phase flags: the exchange", 0x6001, true, 0},
      {"no game in play", 0x2000, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder_ / "GameRun.log");
    ClearTable();
    ASSERT_TRUE(store_.StoreTableInfo(HandInPlay(c.flags).info.Bytes()));
    view_->OnGameStart();
    EXPECT_EQ(Tiles(OWN)[5] != NO, c.hands);
    EXPECT_EQ(Tiles(TOP)[5] != NO, c.hands);
    EXPECT_EQ(River(OWN).empty(), !c.hands);
    // The wall stands in every phase.
    EXPECT_NE(view_->m_apWallTiles[60], nullptr);
    EXPECT_EQ(CountLines(ReadRunLog(folder_), "no game in play"), c.idleLines);
    ExpectEachSpriteInOnePlace();
  }
}

// --- the clock

TEST_F(TableRows, TheClockCountsAndIgnoresNegativeSeconds) {
  EXPECT_EQ(view_->GetClock(), 0);
  view_->SetClock(5);  // no clock yet: nothing
  view_->CreateClock();
  view_->SetClock(12);
  view_->SetClock(-1);
  EXPECT_EQ(view_->GetClock(), 12);
  view_->CountDownClock();
  EXPECT_EQ(view_->GetClock(), 11);
}

TEST_F(TableRows, TheClockHandStepsThroughTheDirectionsBetween) {
  view_->CreateClock();
  struct Case {
    int from, to;
    std::vector<int> frames;
  };
  const Case cases[] = {
      {2, 6, {1, 0, 7, 6}}, {6, 2, {5, 4, 3, 2}}, {0, 6, {7, 6}}, {4, 6, {5, 6}}, {6, 4, {5, 4}}, {6, 6, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    view_->frames.clear();
    view_->rebinds = 0;
    view_->TurnClockHand(c.from, c.to);
    EXPECT_EQ(view_->GetClockDirection(), c.to);
    EXPECT_EQ(view_->rebinds, 1);  // the own turn begins or ends
    // One step every 30 ms.
    engine_.Tick(29);
    EXPECT_TRUE(view_->frames.empty());
    for (int i = 0; i < 10; ++i) engine_.Tick(30);
    EXPECT_EQ(view_->frames, c.frames);
  }
  // A new turn while the hand still moves replaces the old steps.
  view_->frames.clear();
  view_->TurnClockHand(2, 6);
  while (view_->frames.empty()) engine_.Tick(10);
  view_->TurnClockHand(6, 2);
  for (int i = 0; i < 10; ++i) engine_.Tick(30);
  EXPECT_EQ(view_->frames, (std::vector<int>{1, 5, 4, 3, 2}));
}

TEST_F(TableRows, ClockHandStepsTakeTheFirstUnusedEntry) {
  int32_t steps[10] = {8, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  view_->StepClockHand(steps);
  EXPECT_EQ(view_->m_nClockFrame, 0);
  EXPECT_EQ(steps[0], -1);
  int32_t later[10] = {-1, 9, 3, 5, -1, -1, -1, -1, -1, -1};
  view_->StepClockHand(later);
  EXPECT_EQ(view_->m_nClockFrame, 3);
  EXPECT_EQ(later[1], 9);
  EXPECT_EQ(later[2], -1);
  view_->StepClockHand(nullptr);
  EXPECT_EQ(view_->m_nClockFrame, 3);
}

TEST_F(TableRows, TheClockTicksOncePerSecondHoweverOftenItStarts) {
  view_->CreateClock();
  view_->ShowClock();
  view_->ShowClock();
  EXPECT_TRUE(view_->m_pClockDigits->IsShown());
  EXPECT_TRUE(view_->m_pClockHand->IsShown());
  for (int i = 0; i < 35; ++i) engine_.Tick(100);
  EXPECT_EQ(view_->ticks, 3);
  view_->HideClock();
  for (int i = 0; i < 30; ++i) engine_.Tick(100);
  EXPECT_EQ(view_->ticks, 3);
  EXPECT_FALSE(view_->m_pClockDigits->IsShown());
  EXPECT_FALSE(view_->m_pClockHand->IsShown());
}

TEST_F(TableRows, AChangedClaimRebindsTheOwnTilesAndTheTurnBlockResets) {
  view_->SetPendingClaim(0);
  EXPECT_EQ(view_->rebinds, 0);
  view_->SetPendingClaim(3);
  view_->SetPendingClaim(3);
  EXPECT_EQ(view_->rebinds, 1);
  EXPECT_EQ(view_->GetPendingClaim(), 3);
  view_->m_bTurnByDraw = view_->m_bDiscardShown = 1;
  view_->SetClockDirection(6);
  view_->m_aTurnState[15] = 9;
  view_->ResetTurnState();
  EXPECT_EQ(view_->GetPendingClaim(), 0);
  EXPECT_EQ(view_->GetClockDirection(), 0);
  EXPECT_EQ(view_->m_nClockFrame, 0);
  EXPECT_EQ(view_->m_bTurnByDraw + view_->m_bDiscardShown + view_->m_aTurnState[15], 0);
}


// --- every sprite in one place, whatever the operations and the table record

// A table record whose wall words and lists are random: most entries are
// sound, some are damaged (tiles outside the set, chairs outside 0-1,
// counts above their lists).
class RandomRecord {
 public:
  explicit RandomRecord(std::mt19937& random) : random_(random) {}

  std::vector<uint8_t> Make() {
    PayloadBuilder info(kTableInfoBytes);
    info.Word(0x34, W(Chair())).Word(0x38, W(Pick(0, 1) ? 0x101 : 0x1)).Word(0x48, 15).Word(0x9C, 8);
    info.Word(0x80, W(Pick(-2, 75))).Word(0x84, W(Pick(-2, 75))).Word(0x90, W(Pick(0, 1) ? -1 : Tile()));
    info.Word(0x94, W(Pick(-1, 12))).Word(0x98, W(Pick(-2, 75)));
    // Five meld lists of 4 chairs x 6 entries of 7 words and 4 counts, from the tail at +196.
    for (size_t list = 0; list < 5; ++list) {
      const size_t base = 196 + list * 688;
      for (size_t chair = 0; chair < 2; ++chair) {
        info.Word(base + 672 + 4 * chair, W(Count(2, 8)));
        for (size_t entry = 0; entry < 6; ++entry) {
          const size_t at = base + (chair * 6 + entry) * 28;
          for (size_t word = 0; word < 4; ++word) info.Word(at + 4 * word, W(Tile()));
          info.Word(at + 16, W(Chair()));
        }
      }
    }
    for (size_t chair = 0; chair < 2; ++chair) {
      info.Word(4212 + 4 * chair, W(Count(20, 40)));
      info.Word(4804 + 4 * chair, W(Count(4, 40)));
      for (size_t i = 0; i < 36; ++i) {
        info.Word(3636 + 144 * chair + 4 * i, W(Tile()));
        info.Word(4228 + 144 * chair + 4 * i, W(Pick(0, 9) == 0 ? Tile() : Pick(136, 143)));
      }
    }
    return info.Bytes();
  }

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  int32_t Tile() {
    if (Pick(0, 19) == 0) return Pick(-3, 210);
    return Pick(0, 1) ? Pick(0, 35) : Pick(108, 143);
  }
  int32_t Chair() { return Pick(0, 19) == 0 ? Pick(-2, 5) : Pick(0, 1); }
  int32_t Count(int usual, int damaged) { return Pick(0, 9) == 0 ? Pick(-1, damaged) : Pick(0, usual); }

 private:
  std::mt19937& random_;
};

TEST_F(TableRows, RandomOperationsAndDamagedRecordsLoseNoSprite) {
  view_->CreateClock();
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    RandomRecord record(random);
    ClearTable();
    ASSERT_TRUE(store_.StoreTableInfo(record.Make()));
    view_->BuildWall();
    view_->DealHands();
    for (int step = 0; step < 400 && !HasFailure(); ++step) {
      const int seat = record.Pick(0, 9) == 0 ? record.Pick(-1, 4) : (record.Pick(0, 1) ? OWN : TOP);
      const int chair = record.Chair();
      const bool fromPool = record.Pick(0, 1) == 1;
      const std::vector<uint8_t> meld =
          Meld(chair, record.Chair(), record.Tile(), record.Tile(), record.Tile(), record.Tile());
      int32_t tiles[32];
      for (int32_t& tile : tiles) tile = record.Pick(0, 2) == 0 ? -1 : record.Tile();
      const int op = record.Pick(0, 21);
      SCOPED_TRACE("step " + std::to_string(step) + " operation " + std::to_string(op));
      switch (op) {
        case 0: view_->TakeWallTileToHand(seat, record.Pick(-2, 75), record.Tile()); break;
        case 1:
          // A discard: the tile leaves the row for the seat's discard point.
          if (CMahjongTileSprite* sprite = view_->TakeTileFromRow(seat, tiles[0] == -1 ? 0 : tiles[0])) {
            if (view_->m_apLastDiscard[seat] == nullptr) {
              sprite->m_nRowKind = table::ROW_THROWN;
              view_->m_apLastDiscard[seat] = sprite;
            } else {
              sprite->Reset();
            }
          }
          break;
        case 2: view_->MoveLastDiscardToRiver(seat); break;
        case 3: view_->RestoreLastDiscard(); break;
        case 4:
          if (CMahjongTileSprite* sprite = view_->TakeLastRiverTile(seat)) sprite->Reset();
          break;
        case 5: view_->LayOutDiscardKong(seat, meld.data(), fromPool); break;
        case 6: view_->LayOutAddedKong(seat, meld.data(), fromPool); break;
        case 7: view_->LayOutConcealedKong(seat, meld.data(), fromPool); break;
        case 8: view_->LayOutMeld(seat, fromPool ? 1 : 3, meld.data(), record.Pick(0, 1)); break;
        case 9: view_->InsertDrawnTile(seat); break;
        case 10: view_->CloseHandGap(seat); break;
        case 11: view_->MoveHandTile(record.Pick(-1, 20), record.Pick(-2, 33)); break;
        case 12: view_->ShowRowFaceUp(seat, tiles); break;
        case 13: view_->ShowRowFaceUpFromZero(seat, tiles); break;
        case 14: view_->ShowSingleTile(seat, record.Tile()); break;
        case 15: view_->SetRowTiles(seat, tiles); break;
        case 16:
          if (CMahjongTileSprite* sprite = view_->TakeLastDiscard(chair)) sprite->Reset();
          break;
        case 17: view_->DealHands(); break;
        case 18: view_->BuildWall(); break;
        default: {
          ASSERT_TRUE(store_.StoreTableInfo(record.Make()));
          view_->SyncWallWithTable();
          view_->RestoreMelds();
          view_->RestoreRivers();
          view_->RestoreFlowers();
          view_->RestoreTurnState();
          view_->RestoreLastDiscard();
          break;
        }
      }
      ExpectEachSpriteInOnePlace();
    }
  }
}

}  // namespace
}  // namespace tabletest
