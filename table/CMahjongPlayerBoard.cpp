/*
 * The player board's operations pass their qualified names to NotBuiltYet. HandleEvent then
 * continues into CEngineBlock and ShortenName hands back the name it was given. The names are
 * string literals, so a renamed method needs its literal changed by hand. The seat and the offline
 * flag are served by inline methods of the class, SetSeat and IsOffline, which work directly on
 * the fields.
 */
#include "table/CMahjongPlayerBoard.h"

#include "table/NotBuiltYet.h"

namespace table {

// The base receives the same event pointer and its return value is passed on, so this override
// does not swallow an event.
int32_t CMahjongPlayerBoard::HandleEvent(EngineEvent* ev) {
  NotBuiltYet("CMahjongPlayerBoard::HandleEvent");
  return CEngineBlock::HandleEvent(ev);
}

// The seat argument is unnamed and is not stored here; m_nSeat is written through SetSeat.
void CMahjongPlayerBoard::Build(int) { NotBuiltYet("CMahjongPlayerBoard::Build"); }
void CMahjongPlayerBoard::ShowDetailTip() { NotBuiltYet("CMahjongPlayerBoard::ShowDetailTip"); }
void CMahjongPlayerBoard::ShowRankMark(int) { NotBuiltYet("CMahjongPlayerBoard::ShowRankMark"); }
void CMahjongPlayerBoard::Clear() { NotBuiltYet("CMahjongPlayerBoard::Clear"); }
void CMahjongPlayerBoard::ShowReady() { NotBuiltYet("CMahjongPlayerBoard::ShowReady"); }
void CMahjongPlayerBoard::ShowStateImage(const char*) { NotBuiltYet("CMahjongPlayerBoard::ShowStateImage"); }
// An array parameter is really a pointer, so the 2 is not enforced by the compiler: a caller must
// itself make sure that two values stand behind it.
void CMahjongPlayerBoard::ShowBankerDice(const int32_t[2]) { NotBuiltYet("CMahjongPlayerBoard::ShowBankerDice"); }
void CMahjongPlayerBoard::HideBankerDice() { NotBuiltYet("CMahjongPlayerBoard::HideBankerDice"); }
void CMahjongPlayerBoard::HideReady() { NotBuiltYet("CMahjongPlayerBoard::HideReady"); }
void CMahjongPlayerBoard::HideStateImage() { NotBuiltYet("CMahjongPlayerBoard::HideStateImage"); }
void CMahjongPlayerBoard::ShowOffline(int) { NotBuiltYet("CMahjongPlayerBoard::ShowOffline"); }
void CMahjongPlayerBoard::PlaceBoard() { NotBuiltYet("CMahjongPlayerBoard::PlaceBoard"); }
void CMahjongPlayerBoard::Layout() { NotBuiltYet("CMahjongPlayerBoard::Layout"); }
void CMahjongPlayerBoard::AddFlower() { NotBuiltYet("CMahjongPlayerBoard::AddFlower"); }
void CMahjongPlayerBoard::SetHighlight(int) { NotBuiltYet("CMahjongPlayerBoard::SetHighlight"); }
void CMahjongPlayerBoard::SetMatchInfo(int32_t, int32_t) { NotBuiltYet("CMahjongPlayerBoard::SetMatchInfo"); }
void CMahjongPlayerBoard::RefreshLayout() { NotBuiltYet("CMahjongPlayerBoard::RefreshLayout"); }
void CMahjongPlayerBoard::ResetRound() { NotBuiltYet("CMahjongPlayerBoard::ResetRound"); }
void CMahjongPlayerBoard::HideAutoPlay() { NotBuiltYet("CMahjongPlayerBoard::HideAutoPlay"); }
void CMahjongPlayerBoard::ShowAutoPlay(int) { NotBuiltYet("CMahjongPlayerBoard::ShowAutoPlay"); }
void CMahjongPlayerBoard::ShowFlowerCount() { NotBuiltYet("CMahjongPlayerBoard::ShowFlowerCount"); }
// Returns a copy at full length: a name of 20 characters comes back with 20. The result is
// independent of the argument, so the caller may change or drop the original.
std::string CMahjongPlayerBoard::ShortenName(const std::string& name) {
  NotBuiltYet("CMahjongPlayerBoard::ShortenName");
  return name;
}

}  // namespace table
