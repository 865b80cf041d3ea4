/*
 * Answers the calls on a two-player board by passing each method's own name to NotBuiltYet(). The
 * arguments are not read, no base-class version is called, and the image and sprite pointers of
 * the class stay as they were. CDuoTableView reaches the board from OnLevelUpdate(), which finds
 * it by seat.
 */
#include "table/CDuoPlayerBoard.h"

#include "table/NotBuiltYet.h"

namespace table {

void CDuoPlayerBoard::Build(int) { NotBuiltYet("CDuoPlayerBoard::Build"); }
// OnLevelUpdate() calls this last, for players and lookers-on alike, after the seat's figures are
// stored.
void CDuoPlayerBoard::ShowDetailTip() { NotBuiltYet("CDuoPlayerBoard::ShowDetailTip"); }
void CDuoPlayerBoard::ShowRankMark(int) { NotBuiltYet("CDuoPlayerBoard::ShowRankMark"); }
void CDuoPlayerBoard::Clear() { NotBuiltYet("CDuoPlayerBoard::Clear"); }
void CDuoPlayerBoard::ShowOffline(int) { NotBuiltYet("CDuoPlayerBoard::ShowOffline"); }
void CDuoPlayerBoard::PlaceBoard() { NotBuiltYet("CDuoPlayerBoard::PlaceBoard"); }
void CDuoPlayerBoard::Layout() { NotBuiltYet("CDuoPlayerBoard::Layout"); }
void CDuoPlayerBoard::ResetRound() { NotBuiltYet("CDuoPlayerBoard::ResetRound"); }
void CDuoPlayerBoard::ShowAutoPlay(int) { NotBuiltYet("CDuoPlayerBoard::ShowAutoPlay"); }
void CDuoPlayerBoard::ShowFlowerCount() { NotBuiltYet("CDuoPlayerBoard::ShowFlowerCount"); }
void CDuoPlayerBoard::PlayFlowerMark(int, const EngineEvent*) { NotBuiltYet("CDuoPlayerBoard::PlayFlowerMark"); }
void CDuoPlayerBoard::ShowFlowerMark(int) { NotBuiltYet("CDuoPlayerBoard::ShowFlowerMark"); }
void CDuoPlayerBoard::HideFlowerRow() { NotBuiltYet("CDuoPlayerBoard::HideFlowerRow"); }
void CDuoPlayerBoard::ShowFlowerTiles() { NotBuiltYet("CDuoPlayerBoard::ShowFlowerTiles"); }
void CDuoPlayerBoard::ShowTingMark(int) { NotBuiltYet("CDuoPlayerBoard::ShowTingMark"); }
void CDuoPlayerBoard::ShowDoubleMark(int, int) { NotBuiltYet("CDuoPlayerBoard::ShowDoubleMark"); }
void CDuoPlayerBoard::HideSidePanel() { NotBuiltYet("CDuoPlayerBoard::HideSidePanel"); }
void CDuoPlayerBoard::HideLevelPanel() { NotBuiltYet("CDuoPlayerBoard::HideLevelPanel"); }
// The constant 0 tells a caller that no state image is showing.
int CDuoPlayerBoard::IsStateImageShown() const {
  NotBuiltYet("CDuoPlayerBoard::IsStateImageShown");
  return 0;
}
void CDuoPlayerBoard::CreateTingMarks() { NotBuiltYet("CDuoPlayerBoard::CreateTingMarks"); }
void CDuoPlayerBoard::PlaceFlowerRow() { NotBuiltYet("CDuoPlayerBoard::PlaceFlowerRow"); }
void CDuoPlayerBoard::PlaceTingMarks() { NotBuiltYet("CDuoPlayerBoard::PlaceTingMarks"); }
void CDuoPlayerBoard::PlaceDoubleMark() { NotBuiltYet("CDuoPlayerBoard::PlaceDoubleMark"); }
// OnLevelUpdate() passes the level and experience it has just stored for the chair, and skips this
// call when the client is looking on.
void CDuoPlayerBoard::UpdateLevelTitle(int, int32_t, int32_t) { NotBuiltYet("CDuoPlayerBoard::UpdateLevelTitle"); }

}  // namespace table
