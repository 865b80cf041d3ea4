#include "table/CMahjongTableView.h"

#include "table/NotBuiltYet.h"

namespace table {

// The family view's rows, rivers, clock and turn state: the bodies come with later pieces of the
// table.

int CMahjongTableView::GetClockDirection() const {
  NotBuiltYet("CMahjongTableView::GetClockDirection");
  return 0;
}
void CMahjongTableView::TurnClockHand(int, int) { NotBuiltYet("CMahjongTableView::TurnClockHand"); }
void CMahjongTableView::SetClock(int32_t) { NotBuiltYet("CMahjongTableView::SetClock"); }
int32_t CMahjongTableView::GetClock() const {
  NotBuiltYet("CMahjongTableView::GetClock");
  return 0;
}
void CMahjongTableView::LayOutMeld(int, const uint8_t*, int) { NotBuiltYet("CMahjongTableView::LayOutMeld"); }
void CMahjongTableView::LayOutMeldOwn(const uint8_t*, int) { NotBuiltYet("CMahjongTableView::LayOutMeldOwn"); }
void CMahjongTableView::LayOutMeldTop(const uint8_t*, int) { NotBuiltYet("CMahjongTableView::LayOutMeldTop"); }

}  // namespace table
