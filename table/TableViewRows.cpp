/*
 * The clock, meld, river and turn-state methods report their name and keep nothing between calls.
 * A value given to a setter is dropped, so the matching getter does not depend on it. Number
 * results are 0 and tile results are null, and no row or river is changed.
 */
#include "table/CMahjongTableView.h"

#include "table/NotBuiltYet.h"

namespace table {

// The family view's rows, rivers, discard points, clock and turn state: the bodies come with
// later pieces of the table.

int CMahjongTableView::GetClockDirection() const {
  NotBuiltYet("CMahjongTableView::GetClockDirection");
  return 0;
}
void CMahjongTableView::TurnClockHand(int, int) { NotBuiltYet("CMahjongTableView::TurnClockHand"); }
void CMahjongTableView::SetClock(int32_t) { NotBuiltYet("CMahjongTableView::SetClock"); }
// The answer is 0 whatever was last given to SetClock, for instance after SetClock(15).
int32_t CMahjongTableView::GetClock() const {
  NotBuiltYet("CMahjongTableView::GetClock");
  return 0;
}
void CMahjongTableView::LayOutMeld(int, int, const uint8_t*, int) { NotBuiltYet("CMahjongTableView::LayOutMeld"); }
// None of the side-specific kong layouts is called from here, and the bytes are not read.
void CMahjongTableView::LayOutDiscardKong(int, const uint8_t*, int) {
  NotBuiltYet("CMahjongTableView::LayOutDiscardKong");
}
void CMahjongTableView::LayOutMeldOwn(const uint8_t*, int) { NotBuiltYet("CMahjongTableView::LayOutMeldOwn"); }
void CMahjongTableView::LayOutMeldTop(const uint8_t*, int) { NotBuiltYet("CMahjongTableView::LayOutMeldTop"); }
// Returns null and takes no tile from the wall, so a caller must test the result before using it.
CMahjongTileSprite* CMahjongTableView::TakeWallTileToHand(int, int, int32_t) {
  NotBuiltYet("CMahjongTableView::TakeWallTileToHand");
  return nullptr;
}
// Null here too: the row keeps its tiles, and there is no sprite for the caller to place or
// release.
CMahjongTileSprite* CMahjongTableView::TakeTileFromRow(int, int32_t) {
  NotBuiltYet("CMahjongTableView::TakeTileFromRow");
  return nullptr;
}
int CMahjongTableView::HasDrawnTile(int) {
  NotBuiltYet("CMahjongTableView::HasDrawnTile");
  return 0;
}
// Gives 0 for each row, also after ShowRowFaceUp was called for it, since that call stores
// nothing.
int CMahjongTableView::IsRowFaceUp(int) {
  NotBuiltYet("CMahjongTableView::IsRowFaceUp");
  return 0;
}
void CMahjongTableView::ShowRowFaceUp(int) { NotBuiltYet("CMahjongTableView::ShowRowFaceUp"); }
void CMahjongTableView::ShowRowFaceUpFromZero(int) { NotBuiltYet("CMahjongTableView::ShowRowFaceUpFromZero"); }
void CMahjongTableView::ShowSingleTile(int, int32_t) { NotBuiltYet("CMahjongTableView::ShowSingleTile"); }
void CMahjongTableView::MoveLastDiscardToRiver(int) { NotBuiltYet("CMahjongTableView::MoveLastDiscardToRiver"); }
void CMahjongTableView::RelayoutRiver(int) { NotBuiltYet("CMahjongTableView::RelayoutRiver"); }
void CMahjongTableView::RestoreRivers() { NotBuiltYet("CMahjongTableView::RestoreRivers"); }
void CMahjongTableView::RestoreFlowers() { NotBuiltYet("CMahjongTableView::RestoreFlowers"); }
void CMahjongTableView::RestoreTurnState() { NotBuiltYet("CMahjongTableView::RestoreTurnState"); }
// Independent of SetPendingClaim, which drops its argument: the result is 0 before and after it.
int CMahjongTableView::GetPendingClaim() const {
  NotBuiltYet("CMahjongTableView::GetPendingClaim");
  return 0;
}
void CMahjongTableView::SetPendingClaim(int) { NotBuiltYet("CMahjongTableView::SetPendingClaim"); }

}  // namespace table
