#pragma once
// The side panels' makers of the table's panels (table/boards/TablePanels.h): the
// family's slider and the game settings board over the application's settings.

#include "table/boards/TablePanels.h"

namespace shell {
class CDuoApp;
}

namespace panels {

class TablePanels : public table::ITablePanels {
 public:
  explicit TablePanels(shell::CDuoApp& app) : app_(app) {}
  table::CSlider* MakeSlider() override;
  CEngineBlock* MakeSettingsBoard() override;
  CEngineBlock* MakeAutoRefillBox(table::IAutoRefillHost& host) override;

 private:
  shell::CDuoApp& app_;
};

// Installs the one maker of the process over the application; run once at program start.
void InstallTablePanels(shell::CDuoApp& app);

}  // namespace panels
