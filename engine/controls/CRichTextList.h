#pragma once
// A rich text box whose content is a column of selectable rows, each an
// embedded list row one line high. At most one row is selected; its detail
// object shows under it and the selected row is kept in view.

#include <cstddef>
#include <cstdint>

#include "engine/controls/CListRow.h"
#include "engine/controls/CRichTextBox.h"

class CRichTextList : public CRichTextBox {
 public:
  int32_t HandleEvent(EngineEvent* ev) override;
  void ClearText() override;
  // The list's bar has skin images of its own names, whatever the core texts say.
  void CreateScrollBar() override;

  // The caller makes the row (any CListRow); the list registers it and owns it from then on.
  virtual CListRow* AddRow(CListRow* row, const void* data, size_t size, const ImagePlacement* placement,
                           int32_t width, int32_t height);
  virtual void SelectRow(CListRow* row);
  int32_t GetRowCount() const { return GetRunCount(); }
  void RemoveRow(int32_t index);
  void LayoutRows();
  CListRow* GetSelectedRow() const { return selected_; }

 private:
  // The row of a run; null for runs that hold no row.
  CListRow* RowOf(const TextRun* run) const;

  CListRow* selected_ = nullptr;
};
