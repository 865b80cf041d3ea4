/*
 * The wall, deal and hand-row operations log their name and leave the rows as they are. The
 * lookups return 0 without searching, and those with an output array do not write to it. Building,
 * dealing and restoring share no state here, so these bodies do not depend on their order.
 */
#include "table/CMahjongTableView.h"

#include "table/NotBuiltYet.h"

namespace table {

// The family view's wall, the deal and the hand-row queries: the bodies come with later pieces of the
// table.

void CMahjongTableView::BuildWall() { NotBuiltYet("CMahjongTableView::BuildWall"); }
void CMahjongTableView::ShowWall(int) { NotBuiltYet("CMahjongTableView::ShowWall"); }
void CMahjongTableView::GetWallStackCounts(int32_t*) { NotBuiltYet("CMahjongTableView::GetWallStackCounts"); }
int CMahjongTableView::GetSideStackCount(int) {
  NotBuiltYet("CMahjongTableView::GetSideStackCount");
  return 0;
}
int CMahjongTableView::GetSideWallStart(int) {
  NotBuiltYet("CMahjongTableView::GetSideWallStart");
  return 0;
}
void CMahjongTableView::SyncWallWithTable() { NotBuiltYet("CMahjongTableView::SyncWallWithTable"); }
void CMahjongTableView::StartDealAnimation() { NotBuiltYet("CMahjongTableView::StartDealAnimation"); }
void CMahjongTableView::PlayDiscardSound(int) { NotBuiltYet("CMahjongTableView::PlayDiscardSound"); }
void CMahjongTableView::DealHands() { NotBuiltYet("CMahjongTableView::DealHands"); }
void CMahjongTableView::ResetHands() { NotBuiltYet("CMahjongTableView::ResetHands"); }
void CMahjongTableView::RestoreMelds() { NotBuiltYet("CMahjongTableView::RestoreMelds"); }
int CMahjongTableView::GetLastMovableHandIndex(int) {
  NotBuiltYet("CMahjongTableView::GetLastMovableHandIndex");
  return 0;
}
// The array keeps its old contents; the count of 0 tells the caller that no entry was filled in.
// GetSelectedTileIds works alike.
int CMahjongTableView::GetConcealedTileIds(int, int32_t*) {
  NotBuiltYet("CMahjongTableView::GetConcealedTileIds");
  return 0;
}
int CMahjongTableView::GetSelectedTileIds(int32_t*) {
  NotBuiltYet("CMahjongTableView::GetSelectedTileIds");
  return 0;
}
// The result is 0 for every row and tile asked about, with no negative value to mark a miss.
int CMahjongTableView::FindHandTile(int, int32_t) {
  NotBuiltYet("CMahjongTableView::FindHandTile");
  return 0;
}
// The coordinates are not tested against any tile, so each point gives the same 0.
int CMahjongTableView::HitTestOwnHand(int, int32_t, int32_t) {
  NotBuiltYet("CMahjongTableView::HitTestOwnHand");
  return 0;
}
int CMahjongTableView::FindFlowerInHand() {
  NotBuiltYet("CMahjongTableView::FindFlowerInHand");
  return 0;
}

}  // namespace table
