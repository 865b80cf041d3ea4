/*
 * Holds one program-wide panel maker pointer, null until installed and replaced by each later
 * install.
 */
#include "table/boards/TablePanels.h"

namespace table {

namespace {
ITablePanels*& Maker() {
  static ITablePanels* maker = nullptr;
  return maker;
}
}  // namespace

void InstallTablePanelMaker(ITablePanels* panels) { Maker() = panels; }
ITablePanels* GetTablePanelMaker() { return Maker(); }

}  // namespace table
