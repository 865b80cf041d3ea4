// What the two-player view's own events do to the table: the ready-hint
// board's close button, the winning-tile panel folding in place, the tiles of
// the exchange landing on the wall, the lottery prize and the idle minute; on
// a registered view in a headless engine.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/core/InputState.h"
#include "engine/controls/CImageFontText.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/LittleEndian.h"
#include "platform/ProgramFolder.h"
#include "table/sprites/CDuoTileSprite.h"
#include "tests/shell/ScratchFolder.h"
#include "tests/support/RecordingGameApp.h"
#include "tests/table/SkinnedTable.h"

namespace tabletest {
namespace {

using table::CMahjongTileSprite;


class EventRows : public testing::Test {
 protected:
  int32_t Send(uint32_t id, uintptr_t param1 = 0, uintptr_t param2 = 0) {
    EngineEvent ev{v_.GetId(), id, param1, param2};
    return v_.HandleEvent(&ev);
  }
  SkinnedTable t_{1024, 768, {}};
  table::CDuoTableView& v_ = *t_.view;
};

TEST_F(EventRows, ClosingTheHintBoardGivesBackTheOfferedClaimsAndLowersTheHand) {
  ASSERT_NE(v_.m_pBtnPung, nullptr);
  ASSERT_NE(v_.m_pTingButton, nullptr);
  // Offered: pung and pass; the ready hand, kong, chow and win not.
  v_.m_PungOption.bEnabled = 1;
  v_.m_PassOption.bEnabled = 1;
  for (CImageButton* button : {v_.m_pBtnPung, v_.m_pBtnPass, v_.m_pBtnKong, v_.m_pBtnWin, v_.m_pTingButton}) {
    button->Enable(button == v_.m_pBtnKong || button == v_.m_pTingButton);
  }
  CMahjongTileSprite* raised = v_.FindFreeTileSprite();
  ASSERT_NE(raised, nullptr);
  raised->m_nRowKind = table::ROW_HAND;
  raised->m_nSeat = OWN;
  raised->m_bPlaced = raised->m_bMovable = 1;
  raised->m_nTileId = 8;
  raised->m_bSelected = raised->m_bDisabled = 1;
  v_.m_apHandTiles[OWN][1] = raised;
  v_.SetPendingClaim(3);

  EXPECT_EQ(Send(80001176), 1);
  EXPECT_TRUE(v_.m_pBtnPung->IsInputEnabled());
  EXPECT_TRUE(v_.m_pBtnPass->IsInputEnabled());
  EXPECT_FALSE(v_.m_pBtnKong->IsInputEnabled());
  EXPECT_FALSE(v_.m_pBtnWin->IsInputEnabled());
  EXPECT_FALSE(v_.m_pTingButton->IsInputEnabled());
  EXPECT_EQ(raised->m_bSelected, 0);
  EXPECT_EQ(raised->m_bDisabled, 0);
  EXPECT_EQ(v_.GetPendingClaim(), 0);
}

TEST_F(EventRows, TheWinningTilePanelFoldsWhereItStands) {
  // The panel as it stands open.
  v_.m_pBtnWinTilesHide = v_.CreateViewButton("btn_胡牌番数1", 80001178, false, 0);
  v_.m_pBtnWinTilesShow = v_.CreateViewButton("btn_胡牌番数2", 80001177, false, 0);
  ImagePlacement none;
  v_.m_pWinTilesTop = v_.CreateImage(&none);
  v_.m_pWinTilesBottom = v_.CreateImage(&none);
  for (CEngineSprite*& cell : v_.m_apWinTileCells) cell = v_.CreateSprite(20, 30, 0);
  for (CEngineObject* shown : {static_cast<CEngineObject*>(v_.m_pBtnWinTilesHide),
                               static_cast<CEngineObject*>(v_.m_pWinTilesTop),
                               static_cast<CEngineObject*>(v_.m_pWinTilesBottom)}) {
    shown->Show();
  }
  for (CEngineSprite* cell : v_.m_apWinTileCells) cell->Show();
  EXPECT_EQ(Send(80001180), 1);
  EXPECT_FALSE(Shown(v_.m_pBtnWinTilesHide));
  EXPECT_TRUE(Shown(v_.m_pBtnWinTilesShow));
  for (CEngineSprite* cell : v_.m_apWinTileCells) EXPECT_FALSE(Shown(cell));
  EXPECT_FALSE(Shown(v_.m_pWinTilesTop));
  EXPECT_FALSE(Shown(v_.m_pWinTilesBottom));
}

// A cell of the winning-tile panel: its fans on the first line, the tiles still unseen on the second.
TEST_F(EventRows, AWinningTileCellShowsItsFansAndItsUnseenCount) {
  struct TextSprite : CEngineSprite {
    void DrawText(int32_t, int32_t, const char* text) override { texts.emplace_back(text); }
    std::vector<std::string> texts;
  };
  auto* cell = new TextSprite;
  v_.AddObject(cell);
  v_.m_apWinTileCells[0] = cell;
  uint8_t* declared = v_.m_PendingActionOption.data();
  platform::WriteLe32(declared + 4, 1);      // one winning tile
  platform::WriteLe32(declared + 8, 3);      // its shape
  platform::WriteLe32(declared + 48, 2);     // two of it unseen
  platform::WriteLe32(declared + 88, 120);   // 120 fans
  platform::WriteLe32(declared + 128, 100);  // the room's minimum
  v_.DrawWinningTileCell(0, -1);
  EXPECT_EQ(cell->texts, (std::vector<std::string>{"120番", "2张"}));
}

// After the declaration a win offered on a listed tile brings what the settlement pays, with how and
// when the win comes: the tile's cell shows the offer's fans from then on, the other cells the hand's.
TEST_F(EventRows, AWinOfferedOnAListedTileShowsTheOfferedFansOnItsCell) {
  struct TextSprite : CEngineSprite {
    void DrawText(int32_t, int32_t, const char* text) override { texts.emplace_back(text); }
    std::vector<std::string> texts;
  };
  v_.MakeHandParts();
  std::array<TextSprite*, 2> cells{};
  for (size_t i = 0; i < cells.size(); ++i) {
    cells[i] = new TextSprite;
    v_.AddObject(cells[i]);
    v_.m_apWinTileCells[i] = cells[i];
  }
  uint8_t* declared = v_.m_PendingActionOption.data();
  platform::WriteLe32(declared + 4, 2);  // two winning tiles: shapes 3 and 6, 1 unseen each
  platform::WriteLe32(declared + 8, 3);
  platform::WriteLe32(declared + 12, 6);
  platform::WriteLe32(declared + 48, 1);
  platform::WriteLe32(declared + 52, 1);
  platform::WriteLe32(declared + 88, 40);  // the hand's fans
  platform::WriteLe32(declared + 92, 44);
  v_.m_bTingDeclared.fill(1);
  v_.ShowWinningTiles(1, 6);
  v_.SetWinHintValues(52, 5200);
  EXPECT_EQ(cells[0]->texts.back(), "1张");
  EXPECT_EQ(cells[0]->texts.end()[-2], "40番");
  EXPECT_EQ(cells[1]->texts.end()[-2], "52番");
  // The offer passed, the panel redrawn: the tile keeps what its win pays.
  v_.ShowWinningTiles(1, -1);
  EXPECT_EQ(cells[1]->texts.end()[-2], "52番");
  // A win on a tile the panel does not list changes no cell.
  v_.ShowWinningTiles(1, 9);
  v_.SetWinHintValues(60, 6000);
  EXPECT_EQ(cells[0]->texts.end()[-2], "40番");
  EXPECT_EQ(cells[1]->texts.end()[-2], "52番");
}

TEST_F(EventRows, AnExchangedTileLandsOnTheWallAndAForeignPointerIsIgnored) {
  // A wall tile slid out of the centre takes the wall's row.
  CMahjongTileSprite* sprite = v_.FindFreeTileSprite();
  ASSERT_NE(sprite, nullptr);
  sprite->m_nRowKind = table::ROW_GAME;
  v_.m_apWallTiles[0] = sprite;
  EXPECT_EQ(Send(80001181, reinterpret_cast<uintptr_t>(sprite)), 1);
  EXPECT_EQ(sprite->m_nRowKind, table::ROW_WALL);
  // One the exchange's flowers drew from the tail while it slid stays free.
  CMahjongTileSprite* drawn = v_.FindFreeTileSprite();
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(Send(80001181, reinterpret_cast<uintptr_t>(drawn)), 1);
  EXPECT_EQ(drawn->m_nRowKind, table::ROW_FREE);
  // A sprite that is not one of the view's own is never written to.
  table::CDuoTileSprite stranger;
  stranger.m_nRowKind = table::ROW_HAND;
  EXPECT_EQ(Send(80001181, reinterpret_cast<uintptr_t>(&stranger)), 1);
  EXPECT_EQ(stranger.m_nRowKind, table::ROW_HAND);
  EXPECT_EQ(Send(80001181, 0), 1);
}

TEST_F(EventRows, TheLotteryPrizeShowsItsAmount) {
  if (v_.m_pPrizeDigits == nullptr || v_.m_pPrizeBar == nullptr) GTEST_SKIP() << "no lottery board in this build";
  v_.m_pPrizeBar->Hide();
  EXPECT_EQ(Send(80001199, 1500), 1);
  EXPECT_EQ(v_.m_pPrizeDigits->GetValue(), 1500);
  EXPECT_TRUE(Shown(v_.m_pPrizeBar));
}

TEST_F(EventRows, TheIdleMinuteCancelsItsTimer) {
  const EngineEvent minute{v_.GetId(), 80001200, 0, 0};
  v_.m_hLotteryTimer = v_.StartTimer(60000, &minute);
  ASSERT_NE(v_.m_hLotteryTimer, 0u);
  t_.store.SetGameFlags(1);  // a hand is played: the client stays
  EXPECT_EQ(Send(80001200), 1);
  EXPECT_EQ(v_.m_hLotteryTimer, 0u);
}

// When the idle minute ends with no hand played and the player not ready the window closes, and
// the run log says why; a room with option 2 keeps the table and writes nothing.
TEST(IdleMinute, ClosesOutsideAStayingRoomAndTheRunLogSaysWhy) {
  ScratchFolder folder;
  platform::SetProgramFolder(folder.Path());
  SkinnedTable t{1024, 768, {}};
  testsupport::RecordingGameApp services;
  auto* view = new table::CDuoTableView(table::DuoTableLinks{&t.app, &services, nullptr, &t.store});
  t.engine.objects->AddObject(view, t.engine.root);
  const std::string why = "a minute passed without a hand and without the start button: the window closes";
  for (const uint32_t options : {0x2u, 0x0u}) {
    SCOPED_TRACE(options);
    services.roomOptions = options;
    EngineEvent minute{view->GetId(), 80001200, 0, 0};
    EXPECT_EQ(view->HandleEvent(&minute), 1);
    EXPECT_EQ(folder.Read("GameRun.log").find(why) != std::string::npos, options == 0);
  }
  platform::SetProgramFolder("");
}

// The family's share of the own-hand tile events, which the game's view hands on for the choices
// and the idle clicks.
TEST_F(EventRows, TheFamilyHandTileEventsActOnlyOnStandingOwnTiles) {
  const auto tile = [&](int seat, int meld, int place) {
    CMahjongTileSprite* sprite = v_.FindFreeTileSprite();
    sprite->m_nRowKind = table::ROW_HAND;
    sprite->m_nSeat = seat;
    sprite->m_nMeldType = meld;
    sprite->m_bPlaced = sprite->m_bMovable = 1;
    sprite->m_nTileId = 8 + place;
    v_.m_apHandTiles[size_t(seat)][size_t(place)] = sprite;
    return sprite;
  };
  CMahjongTileSprite* first = tile(OWN, 0, 1);
  CMahjongTileSprite* second = tile(OWN, 0, 2);
  CMahjongTileSprite* meld = tile(OWN, 1, 17);
  CMahjongTileSprite* other = tile(1, 0, 1);
  InputState still;
  InputState moved;
  moved.dx = 3;
  const auto family = [&](uint32_t id, CMahjongTileSprite* sprite, const InputState* input = nullptr) {
    EngineEvent ev{v_.GetId(), id, reinterpret_cast<uintptr_t>(sprite), reinterpret_cast<uintptr_t>(input)};
    return v_.CMahjongTableView::OnHandTileEvent(&ev);
  };
  EXPECT_EQ(family(80001119, other), 0);
  EXPECT_EQ(family(80001119, meld), 0);
  EXPECT_EQ(family(80001119, nullptr), 0);
  EXPECT_EQ(other->m_bHovered, 0);

  EXPECT_EQ(family(80001117, first), 1);
  EXPECT_DOUBLE_EQ(first->GetAlpha(), 0.8);
  EXPECT_EQ(family(80001118, first), 1);
  EXPECT_DOUBLE_EQ(first->GetAlpha(), 1.0);

  // The pointer's tile is the one hovered tile; a leave without a move keeps it.
  EXPECT_EQ(family(80001119, first), 1);
  EXPECT_EQ(family(80001119, second), 1);
  EXPECT_EQ(first->m_bHovered, 0);
  EXPECT_EQ(second->m_bHovered, 1);
  EXPECT_EQ(family(80001120, second, &still), 1);
  EXPECT_EQ(second->m_bHovered, 1);
  EXPECT_EQ(family(80001120, second, &moved), 1);
  EXPECT_EQ(second->m_bHovered, 0);

  // A kong choice click raises the tile; the pung choice and the idle click are taken and do nothing.
  v_.SetPendingClaim(2);
  EXPECT_EQ(family(80001122, first), 1);
  EXPECT_EQ(first->m_bSelected, 1);
  EXPECT_EQ(family(80001121, second), 1);
  EXPECT_EQ(family(80001128, second), 1);
  EXPECT_EQ(second->m_bSelected, 0);
}

}  // namespace
}  // namespace tabletest
