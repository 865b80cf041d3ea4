// The view's panels from the side panels' maker: the settings board and the
// refill box made hidden on the engine's turn after the view is built (no
// first frame shows them), or at once when asked for before that turn; the
// board toggled by the frame's settings event at the panels' depth in the
// middle of the view's area; no maker, no board.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/CEngineBlock.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/boards/TablePanels.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/table/StandInPanels.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {
namespace {

struct TableWithPanels {
  explicit TableWithPanels(table::ITablePanels* maker) {
    table::InstallTablePanelMaker(maker);
    view = new table::CDuoTableView(table::DuoTableLinks{&app, nullptr, nullptr, &store});
    engine.objects->AddObject(view, engine.root);
    const EngineRect area{100, 50, 900, 650};
    view->SetAreaRect(&area);
  }
  ~TableWithPanels() { table::InstallTablePanelMaker(nullptr); }
  // The engine's turn after the view was built.
  void NextTurn() { engine.Tick(0); }
  void OpenSettings() {
    EngineEvent open{view->GetId(), table::CMahjongTableView::EVENT_OPEN_SETTINGS, 0, 0};
    view->HandleEvent(&open);
  }
  void PressRefill() {
    EngineEvent refill{view->GetId(), table::CDuoTableView::EVENT_AUTO_REFILL, 0, 0};
    view->HandleEvent(&refill);
  }

  HeadlessEngine engine{1024, 768};
  TableApp app;
  table::CDuoGameData store{app};
  table::CDuoTableView* view = nullptr;
};

TEST(TablePanelMakerTest, TheBoardsAreMadeHiddenOnTheEnginesTurnAfterTheView) {
  StandInPanels panels;
  TableWithPanels table(&panels);
  EXPECT_TRUE(panels.boards.empty());
  table.NextTurn();
  ASSERT_EQ(panels.boards.size(), 2u);  // the settings board, then the refill box
  for (CEngineBlock* board : panels.boards) {
    EXPECT_TRUE(board->IsRegistered());
    EXPECT_EQ(board->IsShown(), 0);
  }
  table.NextTurn();
  EXPECT_EQ(panels.boards.size(), 2u);
}

TEST(TablePanelMakerTest, TheSettingsEventTogglesTheBoardInTheMiddleOfTheArea) {
  StandInPanels panels;
  TableWithPanels table(&panels);
  table.NextTurn();
  ASSERT_EQ(panels.boards.size(), 2u);
  CEngineBlock* board = panels.boards[0];
  table.OpenSettings();
  EXPECT_NE(board->IsShown(), 0);
  EXPECT_DOUBLE_EQ(board->GetZ(), 80000);
  EXPECT_DOUBLE_EQ(board->GetX(), 500);
  EXPECT_DOUBLE_EQ(board->GetY(), 350);
  table.OpenSettings();
  EXPECT_EQ(board->IsShown(), 0);
}

TEST(TablePanelMakerTest, TheVolumeSlidersStartAtHalfAndTheirChangesSetTheVolumes) {
  StandInPanels panels;
  TableWithPanels table(&panels);
  ASSERT_EQ(panels.sliders.size(), 2u);
  EXPECT_EQ(table.view->m_pMusicSlider, panels.sliders[0]);
  EXPECT_EQ(table.view->m_pSoundSlider, panels.sliders[1]);
  for (ValueSlider* slider : panels.sliders) {
    EXPECT_EQ(slider->GetValue(), 50);
    EXPECT_TRUE(slider->IsEnabled());
  }
  panels.sliders[0]->SetValue(30);
  panels.sliders[0]->NotifyChange();
  EXPECT_FLOAT_EQ(table.view->m_fMusicVolume, 0.30f);
  panels.sliders[1]->SetValue(90);
  panels.sliders[1]->NotifyChange();
  EXPECT_FLOAT_EQ(table.view->m_fSoundVolume, 0.90f);
}

// Asked for before the engine's turn, the board is made at once and shown;
// the turn makes no second one.
TEST(TablePanelMakerTest, TheSettingsEventBeforeTheEnginesTurnMakesAndShowsTheBoard) {
  StandInPanels panels;
  TableWithPanels table(&panels);
  table.OpenSettings();
  ASSERT_EQ(panels.boards.size(), 2u);
  CEngineBlock* board = panels.boards[0];
  EXPECT_NE(board->IsShown(), 0);
  EXPECT_DOUBLE_EQ(board->GetX(), 500);
  EXPECT_DOUBLE_EQ(board->GetY(), 350);
  table.NextTurn();
  EXPECT_EQ(panels.boards.size(), 2u);
  EXPECT_NE(board->IsShown(), 0);
}

TEST(TablePanelMakerTest, TheRefillButtonBeforeTheEnginesTurnMakesAndShowsTheBox) {
  StandInPanels panels;
  TableWithPanels table(&panels);
  table.PressRefill();
  ASSERT_EQ(panels.boards.size(), 2u);
  EXPECT_NE(panels.boards[1]->IsShown(), 0);
  table.NextTurn();
  EXPECT_EQ(panels.boards.size(), 2u);
}

TEST(TablePanelMakerTest, TheRefillButtonShowsTheRefillBoxWhichReachesTheViewsState) {
  StandInPanels panels;
  TableWithPanels table(&panels);
  table.NextTurn();
  ASSERT_EQ(panels.boards.size(), 2u);
  CEngineBlock* box = panels.boards[1];
  EXPECT_EQ(box->IsShown(), 0);
  table.PressRefill();
  EXPECT_NE(box->IsShown(), 0);
  // Above the settings board (80000), whole.
  EXPECT_DOUBLE_EQ(box->GetZ(), 81000);
  table.PressRefill();  // shown already: stays
  EXPECT_NE(box->IsShown(), 0);

  table::IAutoRefillHost& host = *table.view;
  table.app.Seat(0).silver = 3000;
  table.app.Seat(1).silver = 9000;
  EXPECT_EQ(host.GetCarriedSilver(), 3000);
  EXPECT_FALSE(host.IsOnlyWatching());
  EXPECT_FALSE(host.IsGamePlaying());
  EXPECT_FALSE(host.IsOwnChairStarted());
}

TEST(TablePanelMakerTest, WithoutAMakerThereAreNoSlidersAndTheSettingsEventDoesNothing) {
  TableWithPanels table(nullptr);
  EXPECT_EQ(table.view->m_pMusicSlider, nullptr);
  table.OpenSettings();
  table.NextTurn();
}

}  // namespace
}  // namespace tabletest
