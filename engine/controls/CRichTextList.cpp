/*
 * Keeps a list of row objects inside a rich text box, each row being held by an object run in the
 * box's chain of runs. Clicks arrive as events, are matched to a row and toggle the single
 * selection, after which the rows are laid out again and the selected one is scrolled into view. A
 * row's index is its run's position in that chain, so adding and removing must keep the two in
 * step.
 */
#include "engine/controls/CRichTextList.h"

#include <algorithm>

#include "engine/controls/CScrollBar.h"

int32_t CRichTextList::HandleEvent(EngineEvent* ev) {
  if (ev->eventId == CMD_ROW_CLICKED) {
    // Only rows of this list select: the pointer is checked against the runs.
    CListRow* clicked = nullptr;
    for (const TextRun* r = GetFirstRun(); r != nullptr; r = r->next) {
      // The event's pointer is only compared as a number; the row that gets used comes from the
      // list itself. The event counts as handled even without a match.
      if (CListRow* row = RowOf(r); row != nullptr && reinterpret_cast<uintptr_t>(row) == ev->param1) clicked = row;
    }
    if (clicked != nullptr) SelectRow(clicked);
    return 1;
  }
  return CRichTextBox::HandleEvent(ev);
}

void CRichTextList::CreateScrollBar() {
  if (GetBackground() == nullptr) return;
  const char* const names[] = {"ScrollBar_VertBack", "ScrollBar_VertBtn", "ScrollBar_VertPattern",
                               "ScrollBar_VertUpBtn", "ScrollBar_VertDownBtn"};
  ScrollBarSkin skin;
  for (size_t i = 0; i < skin.size(); ++i) GetImage(&skin[i], names[i], 0);
  // The thumb's width is the bar's thickness.
  const int32_t thickness = skin[1].width;
  if (IsSingleLine()) {
    if (hBar_ == nullptr) {
      hBar_ = MakeScrollBar(SCROLL_BAR_HORIZONTAL, 100, thickness);
      hBar_->Hide();
    }
  } else if (vBar_ == nullptr) {
    vBar_ = MakeScrollBar(SCROLL_BAR_VERTICAL, thickness, 100);
    SkinScrollBar(vBar_, skin);
  }
}

void CRichTextList::ClearText() {
  // Dropped before the runs go, so selected_ can't point to a row that went with them.
  selected_ = nullptr;
  CRichTextBox::ClearText();
}

CListRow* CRichTextList::RowOf(const TextRun* run) const {
  if (run == nullptr || !run->IsObject()) return nullptr;
  return dynamic_cast<CListRow*>(FindObject(run->objectId));
}

CListRow* CRichTextList::AddRow(CListRow* row, const void* data, size_t size, const ImagePlacement* placement,
                                int32_t width, int32_t height) {
  if (row == nullptr) return nullptr;
  AddObject(row);
  row->Create(GetId(), placement, std::min(width, GetViewWidth()), height);
  row->SetData(data, size);
  // Set before the append, when the run count equals the position the new row will get: with three
  // runs present it becomes 3.
  row->SetIndex(GetRunCount());
  AppendObject(row);
  return row;
}

// Choosing the selected row again deselects it, and null clears the selection. Layout follows in
// every case, as a row's height may differ once its state changes.
void CRichTextList::SelectRow(CListRow* row) {
  if (row == selected_) {
    if (selected_ != nullptr) selected_->SetSelected(false);
    selected_ = nullptr;
  } else {
    if (selected_ != nullptr) selected_->SetSelected(false);
    selected_ = row;
    if (row != nullptr) row->SetSelected(true);
  }
  LayoutRows();
}

void CRichTextList::LayoutRows() {
  TextRun* selectedRun = nullptr;
  for (TextRun* r = firstRun_; r != nullptr; r = r->next) {
    CListRow* row = RowOf(r);
    if (row == nullptr) continue;
    // Run heights are 16 bits wide, so 70000 is held at 65535 instead of wrapping to 4464. They
    // must be set before RelayoutAll, and scrolling has to wait for the positions it yields.
    r->height = static_cast<uint16_t>(std::clamp(row->GetHeightInt(), 0, 65535));
    if (row->IsSelected()) selectedRun = r;
  }
  RelayoutAll();
  if (selectedRun != nullptr) {
    if (static_cast<uint32_t>(selectedRun->Bottom()) > static_cast<uint32_t>(scrollY_ + viewHeight_)) {
      // Aligns the row's bottom with the view's: a bottom of 250 in a view 200 high scrolls to 50.
      ScrollTo(selectedRun->Bottom() - viewHeight_);
    } else if (selectedRun->y < scrollY_) {
      ScrollTo(selectedRun->y);
    }
  }
  RequestRedraw();
}

void CRichTextList::RemoveRow(int32_t index) {
  if (selected_ != nullptr && selected_->GetIndex() == index) selected_ = nullptr;
  RemoveRun(index);
  // Only the rows after it move up: the ones before keep their index, and a
  // row told its index redraws itself (a list emptied from its end would
  // redraw every row left at each removal).
  int32_t position = 0;
  for (TextRun* r = firstRun_; r != nullptr; r = r->next) {
    // Positions count every run, row or not, as AddRow does. Removing index 1 of four rows turns 2
    // and 3 into 1 and 2.
    if (CListRow* row = RowOf(r); row != nullptr && position >= index) row->SetIndex(position);
    ++position;
  }
  RequestRedraw();
}
