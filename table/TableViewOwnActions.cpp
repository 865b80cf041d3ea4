/*
 * The own player's claims, declarations, draws and discards each report their name and stop there:
 * no request is sent and no tile changes place. The methods with a result return 0, so a caller
 * that branches on it takes its zero path. DoAutoAction and DoAutoPlayStep call none of the other
 * actions.
 */
#include "table/CMahjongTableView.h"

#include "table/NotBuiltYet.h"

namespace table {

// The family view's own-hand input and own actions: the bodies come with later pieces of the table.

int CMahjongTableView::CompletePungClaim() {
  NotBuiltYet("CMahjongTableView::CompletePungClaim");
  return 0;
}
int CMahjongTableView::ChowWithSelectedTiles() {
  NotBuiltYet("CMahjongTableView::ChowWithSelectedTiles");
  return 0;
}
int CMahjongTableView::CompleteDiscardKong() {
  NotBuiltYet("CMahjongTableView::CompleteDiscardKong");
  return 0;
}
// The tile argument is not compared with the hand; every value gives 0, as in DeclareAddedKong
// below.
int CMahjongTableView::DeclareConcealedKong(int32_t) {
  NotBuiltYet("CMahjongTableView::DeclareConcealedKong");
  return 0;
}
int CMahjongTableView::DeclareAddedKong(int32_t) {
  NotBuiltYet("CMahjongTableView::DeclareAddedKong");
  return 0;
}
int CMahjongTableView::RequestWin() {
  NotBuiltYet("CMahjongTableView::RequestWin");
  return 0;
}
void CMahjongTableView::OfferSelfDrawnWin(uint32_t) { NotBuiltYet("CMahjongTableView::OfferSelfDrawnWin"); }
int CMahjongTableView::CountKongCandidates() {
  NotBuiltYet("CMahjongTableView::CountKongCandidates");
  return 0;
}
// The event is not read, so the click and drag methods are not reached from here.
int CMahjongTableView::OnHandTileEvent(EngineEvent*) {
  NotBuiltYet("CMahjongTableView::OnHandTileEvent");
  return 0;
}
void CMahjongTableView::ToggleChowTile(CMahjongTileSprite*) { NotBuiltYet("CMahjongTableView::ToggleChowTile"); }
void CMahjongTableView::ToggleKongTile(CMahjongTileSprite*) { NotBuiltYet("CMahjongTableView::ToggleKongTile"); }
void CMahjongTableView::DoAutoAction() { NotBuiltYet("CMahjongTableView::DoAutoAction"); }
void CMahjongTableView::DoAutoPlayStep() { NotBuiltYet("CMahjongTableView::DoAutoPlayStep"); }
int CMahjongTableView::DiscardTile(int) {
  NotBuiltYet("CMahjongTableView::DiscardTile");
  return 0;
}
void CMahjongTableView::DrawTile() { NotBuiltYet("CMahjongTableView::DrawTile"); }
void CMahjongTableView::ReplaceFlower(int) { NotBuiltYet("CMahjongTableView::ReplaceFlower"); }
// Returns 0 and records no tiles in the view.
int CMahjongTableView::FindConcealedKongTiles() {
  NotBuiltYet("CMahjongTableView::FindConcealedKongTiles");
  return 0;
}

}  // namespace table
