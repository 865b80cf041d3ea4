#include "table/CMahjongTableView.h"

#include "table/NotBuiltYet.h"

namespace table {

// The family view's wall, hand rows and tile places: the bodies come with later pieces of the
// table.

void CMahjongTableView::GetHandRowRect(int, EngineRect&) { NotBuiltYet("CMahjongTableView::GetHandRowRect"); }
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
int CMahjongTableView::GetConcealedTileIds(int, int32_t*) {
  NotBuiltYet("CMahjongTableView::GetConcealedTileIds");
  return 0;
}
int CMahjongTableView::GetSelectedTileIds(int32_t*) {
  NotBuiltYet("CMahjongTableView::GetSelectedTileIds");
  return 0;
}
int CMahjongTableView::FindHandTile(int, int32_t) {
  NotBuiltYet("CMahjongTableView::FindHandTile");
  return 0;
}
int CMahjongTableView::HitTestOwnHand(int, int32_t, int32_t) {
  NotBuiltYet("CMahjongTableView::HitTestOwnHand");
  return 0;
}
int CMahjongTableView::FindFlowerInHand() {
  NotBuiltYet("CMahjongTableView::FindFlowerInHand");
  return 0;
}
CMahjongTileSprite* CMahjongTableView::TakeWallTileToHand(int, int, int32_t) {
  NotBuiltYet("CMahjongTableView::TakeWallTileToHand");
  return nullptr;
}
CMahjongTileSprite* CMahjongTableView::TakeTileFromRow(int, int32_t) {
  NotBuiltYet("CMahjongTableView::TakeTileFromRow");
  return nullptr;
}
int CMahjongTableView::HasDrawnTile(int) {
  NotBuiltYet("CMahjongTableView::HasDrawnTile");
  return 0;
}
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
void CMahjongTableView::DeselectAll() { NotBuiltYet("CMahjongTableView::DeselectAll"); }

}  // namespace table
