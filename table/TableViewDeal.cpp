/*
 * The dice, deal and hand-state steps each log their name once per process and return. No step
 * starts a timer, raises an event or calls the next one, so ShowDiceThrow does not lead to
 * OnDiceThrowDone by itself. The order of the steps rests wholly with their callers.
 */
#include "table/CMahjongTableView.h"

#include "table/NotBuiltYet.h"

namespace table {

// The family view's dice, deal steps and table effects: the bodies come with later pieces of the
// table.

void CMahjongTableView::ShowDiceThrow() { NotBuiltYet("CMahjongTableView::ShowDiceThrow"); }
void CMahjongTableView::OnDiceThrowDone() { NotBuiltYet("CMahjongTableView::OnDiceThrowDone"); }
void CMahjongTableView::StartPauseTimer() { NotBuiltYet("CMahjongTableView::StartPauseTimer"); }
// CDuoTableView has a method of the same name that logs under its own class, so the log tells
// which of the two bodies ran.
void CMahjongTableView::OnDealDone() { NotBuiltYet("CMahjongTableView::OnDealDone"); }
void CMahjongTableView::PlaceClock() { NotBuiltYet("CMahjongTableView::PlaceClock"); }
void CMahjongTableView::OfferOwnTurnActions() { NotBuiltYet("CMahjongTableView::OfferOwnTurnActions"); }
void CMahjongTableView::ShowGameInfoSmall() { NotBuiltYet("CMahjongTableView::ShowGameInfoSmall"); }
void CMahjongTableView::ShowGameInfoBig(int) { NotBuiltYet("CMahjongTableView::ShowGameInfoBig"); }
void CMahjongTableView::ShowToolbarButtons() { NotBuiltYet("CMahjongTableView::ShowToolbarButtons"); }
void CMahjongTableView::ShowBankerDice() { NotBuiltYet("CMahjongTableView::ShowBankerDice"); }
void CMahjongTableView::PrepareNextHand() { NotBuiltYet("CMahjongTableView::PrepareNextHand"); }
void CMahjongTableView::RestartHand() { NotBuiltYet("CMahjongTableView::RestartHand"); }
void CMahjongTableView::ResetIdleTable() { NotBuiltYet("CMahjongTableView::ResetIdleTable"); }
// No flag is set here or in the two Mark methods below, so calling them in any order leaves the
// view the same.
void CMahjongTableView::MarkHandStarted() { NotBuiltYet("CMahjongTableView::MarkHandStarted"); }
void CMahjongTableView::MarkHandEnded() { NotBuiltYet("CMahjongTableView::MarkHandEnded"); }
void CMahjongTableView::MarkHandStateTwo() { NotBuiltYet("CMahjongTableView::MarkHandStateTwo"); }
void CMahjongTableView::ShowCaishenEffect() { NotBuiltYet("CMahjongTableView::ShowCaishenEffect"); }
// The event is not dereferenced, and the answer is 0 whatever it holds.
int32_t CMahjongTableView::OnTableTaskEvent(EngineEvent*) {
  NotBuiltYet("CMahjongTableView::OnTableTaskEvent");
  return 0;
}

}  // namespace table
