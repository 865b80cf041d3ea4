/*
 * The kong layouts and the two hand-row methods report their name and move no tile. The general
 * layouts do not forward to the ones named for a side, so each name reaches the log only when its
 * own method is called.
 */
#include "table/CMahjongTableView.h"

#include "table/NotBuiltYet.h"

namespace table {

// The family view's kong layout and hand-row upkeep: the bodies come with later pieces of the
// table.

void CMahjongTableView::LayOutDiscardKongLeft(const uint8_t*, int) { NotBuiltYet("CMahjongTableView::LayOutDiscardKongLeft"); }
// The byte pointer is not dereferenced, here or in the other layouts, and the number beside it is
// ignored.
void CMahjongTableView::LayOutDiscardKongTop(const uint8_t*, int) { NotBuiltYet("CMahjongTableView::LayOutDiscardKongTop"); }
void CMahjongTableView::LayOutDiscardKongRight(const uint8_t*, int) { NotBuiltYet("CMahjongTableView::LayOutDiscardKongRight"); }
void CMahjongTableView::LayOutDiscardKongOwn(const uint8_t*, int) { NotBuiltYet("CMahjongTableView::LayOutDiscardKongOwn"); }
void CMahjongTableView::LayOutAddedKong(int, const uint8_t*, int) { NotBuiltYet("CMahjongTableView::LayOutAddedKong"); }
void CMahjongTableView::LayOutConcealedKong(int, const uint8_t*, int) { NotBuiltYet("CMahjongTableView::LayOutConcealedKong"); }
void CMahjongTableView::LayOutOtherConcealedKong(int, const uint8_t*, int) { NotBuiltYet("CMahjongTableView::LayOutOtherConcealedKong"); }
void CMahjongTableView::LayOutOwnConcealedKong(const uint8_t*, int) { NotBuiltYet("CMahjongTableView::LayOutOwnConcealedKong"); }
void CMahjongTableView::InsertDrawnTile(int) { NotBuiltYet("CMahjongTableView::InsertDrawnTile"); }
// No index is checked or used, so no value is out of range for this body.
void CMahjongTableView::CloseHandGap(int) { NotBuiltYet("CMahjongTableView::CloseHandGap"); }

}  // namespace table
