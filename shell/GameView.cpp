/*
 * Keeps one factory for each child of the scene root and makes the children from them, falling
 * back to plain areas.
 */
#include "shell/GameView.h"

#include <utility>

namespace shell {

namespace {

TableViewFactory& TableViews() {
  // Built on the first call, so installing a factory from another file's static initialiser does
  // not depend on initialisation order.
  static TableViewFactory factory;
  return factory;
}

SidePanelFactory& SidePanels() {
  static SidePanelFactory factory;
  return factory;
}

}  // namespace

void InstallTableViewFactory(TableViewFactory factory) { TableViews() = std::move(factory); }

void InstallSidePanelFactory(SidePanelFactory factory) { SidePanels() = std::move(factory); }

CGameView* MakeTableView() { return TableViews() ? TableViews()() : new CGameView; }

CEngineArea* MakeSidePanel() { return SidePanels() ? SidePanels()() : new CEngineArea; }

}  // namespace shell
