/*
 * Limits scrolling to total minus page, or 0 when everything fits.
 */
#include "panels/CUserListScrollBar.h"

#include <algorithm>

namespace panels {

int32_t CUserListScrollBar::GetMaxPosition() const { return std::max(0, static_cast<int32_t>(GetTotal() - GetPage())); }

}  // namespace panels
