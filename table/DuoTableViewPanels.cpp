/*
 * Makes the settings board through the installed panel maker and shows or hides it on demand.
 * CreateTablePanels has to succeed first, since ToggleSettingsBoard does nothing while
 * m_pSettingsBoard is null.
 */
#include "table/CDuoTableView.h"

#include "table/TablePanels.h"

namespace table {

// The view's panels that the side panels' library makes.

namespace {
constexpr double PANEL_DEPTH = 80000;
}  // namespace

void CDuoTableView::CreateTablePanels() {
  ITablePanels* maker = GetTablePanelMaker();
  // Without a maker the view simply has no board, and a later call can try again. The second test
  // makes repeated calls harmless, as another board would replace the pointer to the one already
  // added.
  if (maker == nullptr || m_pSettingsBoard != nullptr) return;
  m_pSettingsBoard = maker->MakeSettingsBoard();
  AddObject(m_pSettingsBoard);
  // The board starts hidden so that the first toggle opens it.
  m_pSettingsBoard->Hide();
}

void CDuoTableView::ToggleSettingsBoard() {
  if (m_pSettingsBoard == nullptr) return;
  if (m_pSettingsBoard->IsShown() == 0) {
    EngineRect area{};
    GetAreaRect(&area);
    // The place is worked out at each opening, so the board follows a changed area. An area from
    // 100 to 901 across gives x = 500.5; dividing by 2.0 keeps the half.
    m_pSettingsBoard->SetPosition((area.left + area.right) / 2.0, (area.top + area.bottom) / 2.0);
    m_pSettingsBoard->SetZ(PANEL_DEPTH);
    m_pSettingsBoard->Show();
  } else {
    m_pSettingsBoard->Hide();
  }
  m_pSettingsBoard->Invalidate();
}

}  // namespace table
