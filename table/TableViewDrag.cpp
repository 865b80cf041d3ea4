#include "table/CMahjongTableView.h"

#include "table/NotBuiltYet.h"

namespace table {

// The family view's hand dragging, waiting image, auto-play notices, tile metric scaling and the
// turn arrow: the bodies come with later pieces of the table.

void CMahjongTableView::BeginHandTileDrag(CMahjongTileSprite*) { NotBuiltYet("CMahjongTableView::BeginHandTileDrag"); }
void CMahjongTableView::DragHandTile(CMahjongTileSprite*, int32_t, int32_t) { NotBuiltYet("CMahjongTableView::DragHandTile"); }
void CMahjongTableView::EndHandTileDrag(CMahjongTileSprite*) { NotBuiltYet("CMahjongTableView::EndHandTileDrag"); }
void CMahjongTableView::ShowWaitSolo() { NotBuiltYet("CMahjongTableView::ShowWaitSolo"); }
void CMahjongTableView::HideWaitSolo() { NotBuiltYet("CMahjongTableView::HideWaitSolo"); }
void CMahjongTableView::PlaceWaitSolo() { NotBuiltYet("CMahjongTableView::PlaceWaitSolo"); }
void CMahjongTableView::ShowAutoPlayOn(int) { NotBuiltYet("CMahjongTableView::ShowAutoPlayOn"); }
void CMahjongTableView::ShowAutoPlayOff(int) { NotBuiltYet("CMahjongTableView::ShowAutoPlayOff"); }
void CMahjongTableView::SetAutoPlayState(int) { NotBuiltYet("CMahjongTableView::SetAutoPlayState"); }
void CMahjongTableView::SetTileLayoutMode(int) { NotBuiltYet("CMahjongTableView::SetTileLayoutMode"); }
void CMahjongTableView::ApplyTileLayoutMode() { NotBuiltYet("CMahjongTableView::ApplyTileLayoutMode"); }
void CMahjongTableView::RefreshBoardLayouts() { NotBuiltYet("CMahjongTableView::RefreshBoardLayouts"); }
void CMahjongTableView::ScaleTileMetrics(double) { NotBuiltYet("CMahjongTableView::ScaleTileMetrics"); }
void CMahjongTableView::GetWallRect(int, EngineRect&) { NotBuiltYet("CMahjongTableView::GetWallRect"); }
void CMahjongTableView::GetRiverRect(int, EngineRect&) { NotBuiltYet("CMahjongTableView::GetRiverRect"); }
void CMahjongTableView::GetWallAreaRect(EngineRect&) { NotBuiltYet("CMahjongTableView::GetWallAreaRect"); }
int32_t CMahjongTableView::GetWallAreaOffsetX() const {
  NotBuiltYet("CMahjongTableView::GetWallAreaOffsetX");
  return 0;
}
int32_t CMahjongTableView::GetWallAreaOffsetY() const {
  NotBuiltYet("CMahjongTableView::GetWallAreaOffsetY");
  return 0;
}
int32_t CMahjongTableView::GetWallAreaWidth() const {
  NotBuiltYet("CMahjongTableView::GetWallAreaWidth");
  return 0;
}
int32_t CMahjongTableView::GetWallAreaHeight(double) const {
  NotBuiltYet("CMahjongTableView::GetWallAreaHeight");
  return 0;
}
int CMahjongTableView::FindWallTileOfSeat(int) const {
  NotBuiltYet("CMahjongTableView::FindWallTileOfSeat");
  return 0;
}
void CMahjongTableView::GetSeatCentre(int, EnginePoint&) { NotBuiltYet("CMahjongTableView::GetSeatCentre"); }
void CMahjongTableView::ShowTurnArrow(int, int32_t) { NotBuiltYet("CMahjongTableView::ShowTurnArrow"); }
void CMahjongTableView::HideTurnArrow() { NotBuiltYet("CMahjongTableView::HideTurnArrow"); }

}  // namespace table
