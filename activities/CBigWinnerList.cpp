/*
 * Adapts the rich text list to rows that are looked at and scrolled: row clicks stop here, the bar
 * is refreshed while the list is shown, and rows can be fetched by line.
 */
#include "activities/CBigWinnerList.h"

#include "activities/CBigWinnerRow.h"
#include "engine/controls/CScrollBar.h"

namespace activities {

int32_t CBigWinnerList::HandleEvent(EngineEvent* ev) {
  if (ev->eventId == CMD_ROW_CLICKED) return 1;
  return CRichTextBox::HandleEvent(ev);
}

void CBigWinnerList::UpdateScrollBar() {
  if (IsShown()) CRichTextBox::UpdateScrollBar();
}

LayoutPoint CBigWinnerList::LayoutRuns(int32_t startX, int32_t startTop, TextRun* start, int32_t count) {
  // A hidden first run must not set the line's height, so the next shown one is measured; when
  // there is none, openLineHeight_ stays as it was.
  const TextRun* first = (start != nullptr && start->IsHidden()) ? NextShownRun(start) : start;
  if (first != nullptr) openLineHeight_ = first->height;
  return CRichTextBox::LayoutRuns(startX, startTop, start, count);
}

void CBigWinnerList::CreateScrollBar() {
  if (GetBackground() == nullptr || IsSingleLine() || vBar_ != nullptr) return;
  ScrollBarSkin skin{};
  GetImage(&skin[0], "活动说明2_03", 0);
  GetImage(&skin[1], "大赢家滚动条", 0);
  // The thumb's width is the bar's thickness.
  vBar_ = MakeScrollBar(SCROLL_BAR_VERTICAL, skin[1].width, 100);
  SkinScrollBar(vBar_, skin);
}

CBigWinnerRow* CBigWinnerList::GetRow(int32_t index) const {
  const TextRun* run = RunAtIndex(index);
  if (run == nullptr || !run->IsObject()) return nullptr;
  return dynamic_cast<CBigWinnerRow*>(FindObject(run->objectId));
}

}  // namespace activities
