/*
 * The claim-button operations each report their name through NotBuiltYet and change neither
 * buttons nor view. Showing, enabling and querying share no state here, so they may be called in
 * any order.
 */
#include "table/CMahjongTableView.h"

#include "table/NotBuiltYet.h"

namespace table {

// The family view's action and claim buttons: the bodies come with later pieces of the table.

void CMahjongTableView::PlaceClaimButtons() { NotBuiltYet("CMahjongTableView::PlaceClaimButtons"); }
void CMahjongTableView::ShowClaimButtonSet(int) { NotBuiltYet("CMahjongTableView::ShowClaimButtonSet"); }
void CMahjongTableView::EnableAllClaimButtons(int) { NotBuiltYet("CMahjongTableView::EnableAllClaimButtons"); }
// Neither argument is read or stored, so IsClaimButtonEnabled gives the same answer before and
// after this call.
void CMahjongTableView::EnableClaimButton(int, int) { NotBuiltYet("CMahjongTableView::EnableClaimButton"); }
void CMahjongTableView::CancelOwnClaimChoice() { NotBuiltYet("CMahjongTableView::CancelOwnClaimChoice"); }
// A const query can still log, because the set of logged names lives outside the view.
int CMahjongTableView::IsClaimButtonEnabled(int) const {
  NotBuiltYet("CMahjongTableView::IsClaimButtonEnabled");
  return 0;
}
void CMahjongTableView::OnPassButton() { NotBuiltYet("CMahjongTableView::OnPassButton"); }
void CMahjongTableView::OnPungButton() { NotBuiltYet("CMahjongTableView::OnPungButton"); }
void CMahjongTableView::OnKongButton() { NotBuiltYet("CMahjongTableView::OnKongButton"); }
void CMahjongTableView::OnChowButton() { NotBuiltYet("CMahjongTableView::OnChowButton"); }
void CMahjongTableView::OnWinButton() { NotBuiltYet("CMahjongTableView::OnWinButton"); }

}  // namespace table
