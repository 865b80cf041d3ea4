/*
 * The exchange, doubling, win-hint and banner operations pass their qualified names to
 * NotBuiltYet. The two send methods and the fee percentage then return 0, and the others return
 * nothing. None of the bodies calls another, so creating a panel does not also lay it out:
 * CreateWinHintPanel and LayoutWinHint are separate calls, as are the two for the winning-tile
 * panel.
 */
#include "table/CDuoTableView.h"

#include "table/NotBuiltYet.h"

namespace table {

// The two-player view's tile exchange, doubling, win hint, winning-tile panel, banners
// and wind labels: the bodies come with later pieces of the table.

void CDuoTableView::ShowExchangeControls(int) { NotBuiltYet("CDuoTableView::ShowExchangeControls"); }
// Both arguments are ignored and the result is 0 each time, so it does not depend on the choice
// passed in.
int CDuoTableView::SendTileExchange(int, int) {
  NotBuiltYet("CDuoTableView::SendTileExchange");
  return 0;
}
void CDuoTableView::UpdateExchangeFee() { NotBuiltYet("CDuoTableView::UpdateExchangeFee"); }
// The result is 0 for each level; a caller that multiplies a fee by it gets 0, and one that
// divides by it must guard against zero.
int32_t CDuoTableView::ExchangeFeeLevelPercent(int) {
  NotBuiltYet("CDuoTableView::ExchangeFeeLevelPercent");
  return 0;
}
void CDuoTableView::ShowDoubleChoiceButtons(int) { NotBuiltYet("CDuoTableView::ShowDoubleChoiceButtons"); }
// Answers in the same way as SendTileExchange: 0, whatever the two arguments are.
int CDuoTableView::SendDoubleChoice(int, int) {
  NotBuiltYet("CDuoTableView::SendDoubleChoice");
  return 0;
}
void CDuoTableView::PlaceDoubleCountBoard(int) { NotBuiltYet("CDuoTableView::PlaceDoubleCountBoard"); }
void CDuoTableView::CreateWinHintPanel() { NotBuiltYet("CDuoTableView::CreateWinHintPanel"); }
void CDuoTableView::LayoutWinHint() { NotBuiltYet("CDuoTableView::LayoutWinHint"); }
void CDuoTableView::LayoutOpponentBoard() { NotBuiltYet("CDuoTableView::LayoutOpponentBoard"); }
void CDuoTableView::HideOpponentCanWin() { NotBuiltYet("CDuoTableView::HideOpponentCanWin"); }
void CDuoTableView::CreateWinningTilePanel() { NotBuiltYet("CDuoTableView::CreateWinningTilePanel"); }
void CDuoTableView::LayoutWinningTilePanel() { NotBuiltYet("CDuoTableView::LayoutWinningTilePanel"); }
void CDuoTableView::HideWinningTilePanel() { NotBuiltYet("CDuoTableView::HideWinningTilePanel"); }
void CDuoTableView::LayoutBanners() { NotBuiltYet("CDuoTableView::LayoutBanners"); }
void CDuoTableView::LayoutPhaseButtons() { NotBuiltYet("CDuoTableView::LayoutPhaseButtons"); }
void CDuoTableView::PlaceWindLabels() { NotBuiltYet("CDuoTableView::PlaceWindLabels"); }
void CDuoTableView::ShowWindLabels(int) { NotBuiltYet("CDuoTableView::ShowWindLabels"); }

}  // namespace table
