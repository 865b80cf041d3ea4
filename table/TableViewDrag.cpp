/*
 * Shows, places and hides the arrow that marks a meld tile. ShowTurnArrow creates the arrow image
 * when there is none, finds the tile through FindMeldTile and picks a side and angle by seat;
 * PlaceTurnArrow applies them, and HideTurnArrow hides the image but keeps it for the next show.
 * All three share m_pTurnArrow, which is null until the first successful creation. The other
 * methods only report their name to NotBuiltYet, and those with a result return 0.
 */
#include "engine/scene/CEngineImage.h"
#include "table/CMahjongTableView.h"
#include "table/CMahjongTileSprite.h"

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
// The rectangle is left as the caller passed it, here and in the two methods below, so it must be
// initialised before it is read.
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
// The width is 0, as are the height and both offsets, so a caller must not divide by it.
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

// The arrow is created on first need and reused afterwards. If creation fails, the pointer stays
// null and the next call tries again.
void CMahjongTableView::ShowTurnArrow(int seat, int32_t tile) {
  if (m_pTurnArrow == nullptr) {
    ImagePlacement arrow;
    // An image of zero width counts as absent, so no arrow is made from it.
    if (GetImage(&arrow, "arrow_ani2", 0) != nullptr && arrow.width > 0) {
      m_pTurnArrow = CreateImage(&arrow);
      if (m_pTurnArrow != nullptr) {
        m_pTurnArrow->SetZ(TURN_ARROW_DEPTH);
        // Started only at creation, so repeated shows do not pile further loops onto the same
        // image.
        StartFrameAnimation(m_pTurnArrow, FRAME_ANIM_LOOP, -1, 0, 0, nullptr);
      }
    }
    if (m_pTurnArrow == nullptr) return;
  }
  const CMahjongTileSprite* marked = FindMeldTile(seat, tile);
  // When no tile is found the arrow is left untouched: one already shown stays visible at its old
  // place.
  if (marked == nullptr) return;
  // The arrow stands beside the meld's marked tile on the side towards the table's centre.
  const double x = marked->GetX(), y = marked->GetY();
  const double w = marked->GetWidth(), h = marked->GetHeight();
  // For a tile at x 200, y 300, 40 wide and 60 high, seat 0 gives (230, 295) at angle 270, seat 1
  // (200, 345) at 180, seat 2 (170, 295) at 90, and any other seat (200, 255) at 0.
  switch (seat) {
    case 0: PlaceTurnArrow(x + 0.75 * w, y - 5, 270); break;
    case 1: PlaceTurnArrow(x, y + 0.75 * h, 180); break;
    case 2: PlaceTurnArrow(x - 0.75 * w, y - 5, 90); break;
    default: PlaceTurnArrow(x, y - 0.75 * h, 0); break;
  }
}

// The caller must make sure m_pTurnArrow is not null, as ShowTurnArrow does. Angle and position
// are set before Show, so the arrow is already in its new place when it becomes visible.
void CMahjongTableView::PlaceTurnArrow(double x, double y, double angle) {
  m_pTurnArrow->SetAngle(angle);
  m_pTurnArrow->SetPosition(x, y);
  m_pTurnArrow->Show();
  m_pTurnArrow->Invalidate();
}

void CMahjongTableView::HideTurnArrow() {
  // Hiding before any arrow was made is allowed and does nothing.
  if (m_pTurnArrow == nullptr) return;
  m_pTurnArrow->Hide();
  m_pTurnArrow->Invalidate();
}

}  // namespace table
