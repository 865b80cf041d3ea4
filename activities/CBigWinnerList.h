#pragma once
// The scrollable list of the big-winner panel: a column of rows that scroll
// but are never selected. Its bar wears the panel's own pictures.

#include <cstdint>

#include "engine/controls/CRichTextList.h"

namespace activities {

class CBigWinnerRow;

class CBigWinnerList : public CRichTextList {
 public:
  // Rows swallow their clicks: the list shows, it does not choose.
  int32_t HandleEvent(EngineEvent* ev) override;
  // The bar counts only while the list is on screen.
  void UpdateScrollBar() override;
  // As a rich text box lays out, but a first line is as tall as its own
  // first row rather than the line left open by the previous layout.
  LayoutPoint LayoutRuns(int32_t startX, int32_t startTop, TextRun* start, int32_t count) override;
  // Track "活动说明2_03" and thumb "大赢家滚动条"; no grip and no end buttons.
  void CreateScrollBar() override;

  // The row of line `index`, or null.
  CBigWinnerRow* GetRow(int32_t index) const;
};

}  // namespace activities
