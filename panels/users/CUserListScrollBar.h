#pragma once
// The user list's skinned scroll bar: the engine's scroll bar under the
// names its owners use, with whole-pixel answers for their line steps.

#include <cstdint>

#include "engine/controls/CScrollBar.h"

namespace panels {

class CUserListScrollBar : public CScrollBar {
 public:
  // Stores the three lengths and places the thumb; the owner then calls
  // FireChanged when its view is to follow.
  void SetScrollInfo(double position, double visible, double content, double step) {
    Layout(position, visible, content, step);
  }
  // Content less visible length, truncated; a view longer than its content
  // has nothing to scroll, so it answers 0 rather than a negative offset
  // that would push the content down off the top of the view.
  int32_t GetMaxPosition() const;
  // The owner learns which bar moved: param2 is the orientation.
  void FireChanged() override;
  int32_t GetPosition() const { return static_cast<int32_t>(CScrollBar::GetPosition()); }
};

}  // namespace panels
