/*
 * Creates the side panels' versions of the table's slider, settings board and refill box, and
 * registers their maker with the table.
 */
#include "panels/boards/TablePanels.h"

#include <memory>

#include "panels/safebox/CAutoRefillBox.h"
#include "panels/boards/CGameSettingsBoard.h"
#include "panels/boards/CMahjongSlider.h"
#include "shell/app/DuoApp.h"

namespace panels {

table::CSlider* TablePanels::MakeSlider() { return new CMahjongSlider; }

CEngineBlock* TablePanels::MakeSettingsBoard() {
  // The save callback captures this maker, so the maker has to outlive the board.
  return new CGameSettingsBoard(app_.Settings(), [this] { return app_.SaveGameSettings(); });
}

CEngineBlock* TablePanels::MakeAutoRefillBox(table::IAutoRefillHost& host) { return new CAutoRefillBox(host); }

void InstallTablePanels(shell::CDuoApp& app) {
  // Static, because the table is given a bare pointer that must stay valid after this function
  // returns.
  static std::unique_ptr<TablePanels> panels;
  panels = std::make_unique<TablePanels>(app);
  table::InstallTablePanelMaker(panels.get());
}

}  // namespace panels
