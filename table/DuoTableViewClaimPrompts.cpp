/*
 * The chow and kong choices and the claim animations pass their qualified names to NotBuiltYet.
 * The methods with an int result then return 0, whatever their arguments are, and none of the
 * bodies here reads or changes a field of the view.
 */
#include "table/CDuoTableView.h"

#include "table/NotBuiltYet.h"

namespace table {

// The two-player view's chow and kong choices, the claim state and the claim animations: the bodies
// come with later pieces of the table.

void CDuoTableView::ShowChowOptions(const int32_t*, int) { NotBuiltYet("CDuoTableView::ShowChowOptions"); }
void CDuoTableView::ShowKongOptions(int) { NotBuiltYet("CDuoTableView::ShowKongOptions"); }
void CDuoTableView::ClearClaimState() { NotBuiltYet("CDuoTableView::ClearClaimState"); }
// Neither shape is read, so the result is 0 for each pair.
int CDuoTableView::CompareShapes(const int32_t*, const int32_t*) {
  NotBuiltYet("CDuoTableView::CompareShapes");
  return 0;
}
void CDuoTableView::CollectConcealedKongs() { NotBuiltYet("CDuoTableView::CollectConcealedKongs"); }
// The array and the int reference are unnamed and not written: a caller that passes a count of 3
// still has 3 afterwards, so it must set the count before the call.
int CDuoTableView::CollectChowOptions(int32_t*, int&) {
  NotBuiltYet("CDuoTableView::CollectChowOptions");
  return 0;
}
int CDuoTableView::DoChow(int, int32_t, int32_t) {
  NotBuiltYet("CDuoTableView::DoChow");
  return 0;
}
// As with CompareShapes, the result is 0 whatever the pointers hold, so it puts no option before
// another.
int CDuoTableView::CompareChowOptions(const int32_t*, const int32_t*) {
  NotBuiltYet("CDuoTableView::CompareChowOptions");
  return 0;
}
void CDuoTableView::CreateClaimAnimations() { NotBuiltYet("CDuoTableView::CreateClaimAnimations"); }
void CDuoTableView::PlaceClaimAnimations() { NotBuiltYet("CDuoTableView::PlaceClaimAnimations"); }
void CDuoTableView::PlayChowAnimation() { NotBuiltYet("CDuoTableView::PlayChowAnimation"); }
void CDuoTableView::PlayPungAnimation() { NotBuiltYet("CDuoTableView::PlayPungAnimation"); }
void CDuoTableView::PlayKongAnimation() { NotBuiltYet("CDuoTableView::PlayKongAnimation"); }

}  // namespace table
