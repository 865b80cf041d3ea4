/*
 * Stores and redraws a slider's value, sends its change event, and holds the one panel maker the
 * program installs.
 */
#include "table/TablePanels.h"

namespace table {

void CSlider::SetValue(int32_t value) {
  // Out-of-range values are dropped, not clamped: 101 leaves the old value and skips the redraw.
  if (value < MIN_VALUE || value > MAX_VALUE) return;
  m_nValue = value;
  Draw();
}

void CSlider::NotifyChange() {
  if (m_ChangeEvent.targetId == 0) return;
  // The receiver reads the value during the call.
  EngineEvent ev = m_ChangeEvent;
  // Set on the copy, so the stored m_ChangeEvent keeps its own param1.
  ev.param1 = reinterpret_cast<uintptr_t>(&m_nValue);
  SendEvent(&ev);
}

namespace {
ITablePanels*& Maker() {
  static ITablePanels* maker = nullptr;
  return maker;
}
}  // namespace

void InstallTablePanelMaker(ITablePanels* panels) { Maker() = panels; }
ITablePanels* GetTablePanelMaker() { return Maker(); }

}  // namespace table
