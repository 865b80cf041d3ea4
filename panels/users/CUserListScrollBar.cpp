#include "panels/users/CUserListScrollBar.h"

#include <algorithm>

#include "engine/core/EngineEvent.h"

namespace panels {

int32_t CUserListScrollBar::GetMaxPosition() const { return std::max(0, static_cast<int32_t>(GetTotal() - GetPage())); }

void CUserListScrollBar::FireChanged() {
  ScrollState state{CScrollBar::GetPosition(), GetPage(), GetTotal()};
  EngineEvent ev{GetOwnerId(), EVENT_SCROLL_CHANGED, reinterpret_cast<uintptr_t>(&state),
                 static_cast<uintptr_t>(GetOrientation())};
  SendEvent(&ev);
}

}  // namespace panels
