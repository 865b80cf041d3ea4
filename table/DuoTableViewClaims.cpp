/*
 * Claim buttons, kong and win requests and the automatic action pass their qualified names to
 * NotBuiltYet. Those that return an int give 0 afterwards, and the rest end there. No method here
 * calls another one, so a button handler such as OnPungButton does not lead on to
 * CompletePungClaim.
 */
#include "table/CDuoTableView.h"

#include "table/NotBuiltYet.h"

namespace table {

// The two-player view's claim buttons and own actions: the bodies come with later pieces of the
// table.

int CDuoTableView::CompleteDiscardKong() {
  NotBuiltYet("CDuoTableView::CompleteDiscardKong");
  return 0;
}
int CDuoTableView::CompletePungClaim() {
  NotBuiltYet("CDuoTableView::CompletePungClaim");
  return 0;
}
// The tile argument is unnamed and not examined, so the result is 0 for each tile, TILE_NO_TILE
// included.
int CDuoTableView::DeclareAddedKong(int32_t) {
  NotBuiltYet("CDuoTableView::DeclareAddedKong");
  return 0;
}
int CDuoTableView::DeclareConcealedKong(int32_t) {
  NotBuiltYet("CDuoTableView::DeclareConcealedKong");
  return 0;
}
void CDuoTableView::EnableAllClaimButtons(int) { NotBuiltYet("CDuoTableView::EnableAllClaimButtons"); }
void CDuoTableView::EnableClaimButton(int, int) { NotBuiltYet("CDuoTableView::EnableClaimButton"); }
void CDuoTableView::OfferSelfDrawnWin(uint32_t) { NotBuiltYet("CDuoTableView::OfferSelfDrawnWin"); }
void CDuoTableView::OnChowButton() { NotBuiltYet("CDuoTableView::OnChowButton"); }
void CDuoTableView::OnKongButton() { NotBuiltYet("CDuoTableView::OnKongButton"); }
void CDuoTableView::OnPassButton() { NotBuiltYet("CDuoTableView::OnPassButton"); }
void CDuoTableView::OnPungButton() { NotBuiltYet("CDuoTableView::OnPungButton"); }
void CDuoTableView::PlaceClaimButtons() { NotBuiltYet("CDuoTableView::PlaceClaimButtons"); }
int CDuoTableView::RequestWin() {
  NotBuiltYet("CDuoTableView::RequestWin");
  return 0;
}
void CDuoTableView::ShowClaimButtonSet(int) { NotBuiltYet("CDuoTableView::ShowClaimButtonSet"); }
void CDuoTableView::DoAutoAction() { NotBuiltYet("CDuoTableView::DoAutoAction"); }
// The 0 comes back without a look at the hand, so it says nothing about which tiles are held.
int CDuoTableView::FindConcealedKongTiles() {
  NotBuiltYet("CDuoTableView::FindConcealedKongTiles");
  return 0;
}
void CDuoTableView::HideChowOptions() { NotBuiltYet("CDuoTableView::HideChowOptions"); }
void CDuoTableView::HideKongOptions() { NotBuiltYet("CDuoTableView::HideKongOptions"); }

}  // namespace table
