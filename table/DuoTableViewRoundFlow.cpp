/*
 * Every method here hands its own qualified name to NotBuiltYet and leaves the view as it was. The
 * first call under a name writes a log line, and later calls pass silently, whichever view object
 * makes them. Methods with a result then return 0 without reading their arguments. No body calls
 * another, so nothing here imposes an order of calls.
 */
#include "table/CDuoTableView.h"

#include "table/NotBuiltYet.h"

namespace table {

// The two-player view's wall, deal, clock, information boxes and hand restarts: the bodies come
// with later pieces of the table.

void CDuoTableView::BuildWall() { NotBuiltYet("CDuoTableView::BuildWall"); }
void CDuoTableView::DealHands() { NotBuiltYet("CDuoTableView::DealHands"); }
void CDuoTableView::ResetHands() { NotBuiltYet("CDuoTableView::ResetHands"); }
// The parameter stays unnamed because the body does not read it: arguments 0 and 3 both give 0.
int CDuoTableView::GetSideStackCount(int) {
  NotBuiltYet("CDuoTableView::GetSideStackCount");
  return 0;
}
int CDuoTableView::GetSideWallStart(int) {
  NotBuiltYet("CDuoTableView::GetSideWallStart");
  return 0;
}
// Nothing is written through the pointer, so the caller's array keeps the values it held before
// the call.
void CDuoTableView::GetWallStackCounts(int32_t*) { NotBuiltYet("CDuoTableView::GetWallStackCounts"); }
void CDuoTableView::HideClock() { NotBuiltYet("CDuoTableView::HideClock"); }
void CDuoTableView::ShowClock() { NotBuiltYet("CDuoTableView::ShowClock"); }
void CDuoTableView::PlaceClock() { NotBuiltYet("CDuoTableView::PlaceClock"); }
void CDuoTableView::OfferOwnTurnActions() { NotBuiltYet("CDuoTableView::OfferOwnTurnActions"); }
void CDuoTableView::OnDealDone() { NotBuiltYet("CDuoTableView::OnDealDone"); }
// The event is neither read nor changed, and the result is 0 for whichever event arrives.
int32_t CDuoTableView::OnTableTaskEvent(EngineEvent*) {
  NotBuiltYet("CDuoTableView::OnTableTaskEvent");
  return 0;
}
void CDuoTableView::PrepareNextHand() { NotBuiltYet("CDuoTableView::PrepareNextHand"); }
void CDuoTableView::RestartHand() { NotBuiltYet("CDuoTableView::RestartHand"); }
void CDuoTableView::ShowGameInfoBig(int) { NotBuiltYet("CDuoTableView::ShowGameInfoBig"); }
void CDuoTableView::ShowGameInfoSmall() { NotBuiltYet("CDuoTableView::ShowGameInfoSmall"); }
void CDuoTableView::ShowToolbarButtons() { NotBuiltYet("CDuoTableView::ShowToolbarButtons"); }
void CDuoTableView::ShowStartButton() { NotBuiltYet("CDuoTableView::ShowStartButton"); }
void CDuoTableView::StartRoundClock() { NotBuiltYet("CDuoTableView::StartRoundClock"); }
void CDuoTableView::ShowDoublingBanner(int, int) { NotBuiltYet("CDuoTableView::ShowDoublingBanner"); }
void CDuoTableView::ShowExchangeBanner(int, int) { NotBuiltYet("CDuoTableView::ShowExchangeBanner"); }
void CDuoTableView::PlayEffectSound(const char*) { NotBuiltYet("CDuoTableView::PlayEffectSound"); }
void CDuoTableView::CreateDiBaoThread() { NotBuiltYet("CDuoTableView::CreateDiBaoThread"); }
void CDuoTableView::CreateSoapThread() { NotBuiltYet("CDuoTableView::CreateSoapThread"); }
// The array is not dereferenced, so the result is 0 whatever pointer and range come in.
int32_t CDuoTableView::IndexOfMax(const int32_t*, int, int) {
  NotBuiltYet("CDuoTableView::IndexOfMax");
  return 0;
}

}  // namespace table
