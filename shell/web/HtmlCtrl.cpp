/*
 * Swaps a dialog's placeholder for the live view, whose parent, rectangle and visibility are read
 * before the placeholder is destroyed.
 */
#include "shell/web/HtmlCtrl.h"

namespace shell {

bool CHtmlCtrl::CreateFromStatic(platform::HWND placeholder) {
  const platform::HWND parent = platform::GetParent(placeholder);
  platform::RECT rect;
  if (parent == nullptr || !platform::GetWindowRect(placeholder, &rect)) return false;
  const bool visible = platform::IsWindowVisible(placeholder);
  platform::DestroyWindow(placeholder);
  return Create(parent, rect, visible);
}

}  // namespace shell
