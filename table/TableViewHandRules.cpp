/*
 * The hand arrangement, tile queries, click binding and voice methods log their name and leave the
 * hand alone. The queries answer 0 for whichever tile they are asked about, and no method here
 * uses another's answer.
 */
#include "table/CMahjongTableView.h"

#include "table/NotBuiltYet.h"

namespace table {

// The family view's hand arrangement, claim finding, click modes and voices: the bodies come with
// later pieces of the table.

void CMahjongTableView::ArrangeHand(int, int) { NotBuiltYet("CMahjongTableView::ArrangeHand"); }
int CMahjongTableView::IsFlower(int32_t) const {
  NotBuiltYet("CMahjongTableView::IsFlower");
  return 0;
}
int CMahjongTableView::IsJoker(int32_t) const {
  NotBuiltYet("CMahjongTableView::IsJoker");
  return 0;
}
int CMahjongTableView::CountFlowersInHand() const {
  NotBuiltYet("CMahjongTableView::CountFlowersInHand");
  return 0;
}
int CMahjongTableView::EnableOnlyFlowers() {
  NotBuiltYet("CMahjongTableView::EnableOnlyFlowers");
  return 0;
}
int CMahjongTableView::CountTiles(const int32_t*) const {
  NotBuiltYet("CMahjongTableView::CountTiles");
  return 0;
}
// The output array is not filled, and the count of 0 says so: a caller that loops up to the count
// reads none of it. FindChowTiles below answers in the same way.
int CMahjongTableView::FindSameFaceTiles(int, int32_t, int32_t*) const {
  NotBuiltYet("CMahjongTableView::FindSameFaceTiles");
  return 0;
}
int CMahjongTableView::FindChowTiles(const int32_t*, int32_t, int32_t*) {
  NotBuiltYet("CMahjongTableView::FindChowTiles");
  return 0;
}
void CMahjongTableView::BindHandClickEvent(CMahjongTileSprite*) { NotBuiltYet("CMahjongTableView::BindHandClickEvent"); }
void CMahjongTableView::RebindHandClicks() { NotBuiltYet("CMahjongTableView::RebindHandClicks"); }
void CMahjongTableView::EnableChowChoice() { NotBuiltYet("CMahjongTableView::EnableChowChoice"); }
// The result points to a string literal, so it is not null, stays valid after the view is gone and
// must not be freed.
const char* CMahjongTableView::GetActionVoiceName(int) const {
  NotBuiltYet("CMahjongTableView::GetActionVoiceName");
  return "";
}
void CMahjongTableView::PlayVoice(int, const char*) { NotBuiltYet("CMahjongTableView::PlayVoice"); }
void CMahjongTableView::DeselectAll() { NotBuiltYet("CMahjongTableView::DeselectAll"); }

}  // namespace table
