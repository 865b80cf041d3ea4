// The view's panels from the side panels' maker: the settings board made
// hidden when the view is built and toggled by the frame's settings event at
// the panels' depth in the middle of the view's area; no maker, no board.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/CEngineBlock.h"
#include "table/CDuoGameData.h"
#include "table/CDuoTableView.h"
#include "table/TablePanels.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {
namespace {

struct RecordingPanels : table::ITablePanels {
  table::CSlider* MakeSlider() override { return nullptr; }
  CEngineBlock* MakeSettingsBoard() override {
    boards.push_back(new CEngineBlock);
    return boards.back();
  }
  std::vector<CEngineBlock*> boards;
};

struct TableWithPanels {
  explicit TableWithPanels(table::ITablePanels* maker) {
    table::InstallTablePanelMaker(maker);
    view = new table::CDuoTableView(table::DuoTableLinks{&app, nullptr, nullptr, &store});
    engine.objects->AddObject(view, engine.root);
    const EngineRect area{100, 50, 900, 650};
    view->SetAreaRect(&area);
  }
  ~TableWithPanels() { table::InstallTablePanelMaker(nullptr); }
  void OpenSettings() {
    EngineEvent open{view->GetId(), table::CMahjongTableView::EVENT_OPEN_SETTINGS, 0, 0};
    view->HandleEvent(&open);
  }

  HeadlessEngine engine{1024, 768};
  TableApp app;
  table::CDuoGameData store{app};
  table::CDuoTableView* view = nullptr;
};

TEST(TablePanelMakerTest, TheSettingsEventTogglesTheBoardInTheMiddleOfTheArea) {
  RecordingPanels panels;
  TableWithPanels table(&panels);
  ASSERT_EQ(panels.boards.size(), 1u);
  CEngineBlock* board = panels.boards[0];
  EXPECT_TRUE(board->IsRegistered());
  EXPECT_EQ(board->IsShown(), 0);
  table.OpenSettings();
  EXPECT_NE(board->IsShown(), 0);
  EXPECT_DOUBLE_EQ(board->GetZ(), 80000);
  EXPECT_DOUBLE_EQ(board->GetX(), 500);
  EXPECT_DOUBLE_EQ(board->GetY(), 350);
  table.OpenSettings();
  EXPECT_EQ(board->IsShown(), 0);
}

TEST(TablePanelMakerTest, WithoutAMakerTheSettingsEventDoesNothing) {
  TableWithPanels table(nullptr);
  table.OpenSettings();
  SUCCEED();
}

}  // namespace
}  // namespace tabletest
