/*
 * Each operation of the settlement panel passes its qualified name to NotBuiltYet. Two of them go
 * on to give their caller something: HandleEvent returns the answer of CEngineBlock, and
 * IsBoardShownForChair returns 0 with its output set to 0.
 */
#include "table/CGameResultPanel.h"

#include "table/NotBuiltYet.h"

namespace table {

void CGameResultPanel::OnCreate() { NotBuiltYet("CGameResultPanel::OnCreate"); }
// The event goes on to CEngineBlock unchanged, and the base's result becomes this method's result,
// so the base's own event handling stays in effect.
int32_t CGameResultPanel::HandleEvent(EngineEvent* ev) {
  NotBuiltYet("CGameResultPanel::HandleEvent");
  return CEngineBlock::HandleEvent(ev);
}
void CGameResultPanel::ShowResult(std::span<const uint8_t>) { NotBuiltYet("CGameResultPanel::ShowResult"); }
void CGameResultPanel::Layout() { NotBuiltYet("CGameResultPanel::Layout"); }
void CGameResultPanel::Reset() { NotBuiltYet("CGameResultPanel::Reset"); }
// Both results are set for each chair: for chair 1, say, the return value is 0 and isWinner
// becomes 0, whatever it held before the call. A caller may therefore pass an uninitialised
// variable.
int CGameResultPanel::IsBoardShownForChair(int, int& isWinner) const {
  NotBuiltYet("CGameResultPanel::IsBoardShownForChair");
  isWinner = 0;
  return 0;
}
void CGameResultPanel::CreateFanList() { NotBuiltYet("CGameResultPanel::CreateFanList"); }
void CGameResultPanel::CreateWidgets() { NotBuiltYet("CGameResultPanel::CreateWidgets"); }
void CGameResultPanel::ShowLevelUp(int32_t) { NotBuiltYet("CGameResultPanel::ShowLevelUp"); }
void CGameResultPanel::HideLevelUp() { NotBuiltYet("CGameResultPanel::HideLevelUp"); }
void CGameResultPanel::ShowAfterLevelUp() { NotBuiltYet("CGameResultPanel::ShowAfterLevelUp"); }
void CGameResultPanel::FillFanList() { NotBuiltYet("CGameResultPanel::FillFanList"); }
void CGameResultPanel::AddFanRow(const char*, const char*, const char*) { NotBuiltYet("CGameResultPanel::AddFanRow"); }

}  // namespace table
