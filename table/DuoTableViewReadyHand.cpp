/*
 * The ready-hand operations pass their qualified names to NotBuiltYet, and those with an int
 * result then return 0. PlayTingAnimation differs: it hands the view's m_pAnimTing to
 * PlayClaimAnimation. The selection, the declaration and the discard are separate entry points
 * that do not call one another here, so their order is up to the caller.
 */
#include "table/CDuoTableView.h"

#include "table/NotBuiltYet.h"

namespace table {

// The two-player view's ready-hand selection, declaration, hints and the ready-hand board: the
// bodies come with later pieces of the table.

void CDuoTableView::EnterTingSelection() { NotBuiltYet("CDuoTableView::EnterTingSelection"); }
void CDuoTableView::DimNonTingTiles() { NotBuiltYet("CDuoTableView::DimNonTingTiles"); }
// The clicked sprite is not read, so its selection and dimming flags stay as they were.
void CDuoTableView::OnTingTileClicked(CDuoTileSprite*) { NotBuiltYet("CDuoTableView::OnTingTileClicked"); }
// The tile is not examined, and the result is 0 for each value.
int CDuoTableView::SendTingDeclaration(int32_t) {
  NotBuiltYet("CDuoTableView::SendTingDeclaration");
  return 0;
}
int CDuoTableView::DiscardAfterTing(int) {
  NotBuiltYet("CDuoTableView::DiscardAfterTing");
  return 0;
}
int CDuoTableView::SendTingDiscard(int32_t) {
  NotBuiltYet("CDuoTableView::SendTingDiscard");
  return 0;
}
int CDuoTableView::ReplaceFlowerAfterTing(int) {
  NotBuiltYet("CDuoTableView::ReplaceFlowerAfterTing");
  return 0;
}
void CDuoTableView::TingAutoStep(int) { NotBuiltYet("CDuoTableView::TingAutoStep"); }
void CDuoTableView::ClearRaisedTiles() { NotBuiltYet("CDuoTableView::ClearRaisedTiles"); }
void CDuoTableView::RestoreTableState() { NotBuiltYet("CDuoTableView::RestoreTableState"); }
void CDuoTableView::CreateTingBoard() { NotBuiltYet("CDuoTableView::CreateTingBoard"); }
void CDuoTableView::ShowTingHints(int32_t) { NotBuiltYet("CDuoTableView::ShowTingHints"); }
void CDuoTableView::HideTingHints(int) { NotBuiltYet("CDuoTableView::HideTingHints"); }
void CDuoTableView::PlaceTingBoard() { NotBuiltYet("CDuoTableView::PlaceTingBoard"); }
// Returns 0 for each shape. In the numbering of CMahjongTileSprite::GetStripIndex, 0 is also a
// real frame, that of face 1 in colour 0, so a caller cannot take it as a sign of no picture.
int CDuoTableView::ShapeToStripFrame(int) {
  NotBuiltYet("CDuoTableView::ShapeToStripFrame");
  return 0;
}
void CDuoTableView::ShowTingFanWarning(int) { NotBuiltYet("CDuoTableView::ShowTingFanWarning"); }
void CDuoTableView::ShowWinFanWarning(int) { NotBuiltYet("CDuoTableView::ShowWinFanWarning"); }
void CDuoTableView::ShowRoomFanRule(int) { NotBuiltYet("CDuoTableView::ShowRoomFanRule"); }
// The pointer is passed on without a null test here, so m_pAnimTing has to hold whatever
// PlayClaimAnimation accepts by the time this is called.
void CDuoTableView::PlayTingAnimation() { PlayClaimAnimation(m_pAnimTing); }

}  // namespace table
