/*
 * Paints a push button from pictures cut out of one strip. LoadFromFile fills the pictures that
 * SizeToContent and the draw handler read, so it has to run before SizeToContent can have an
 * effect, and Create before that. Drawing is done on OCM_DRAWITEM; other messages go to the base
 * window.
 */
#include "shell/frame/SkinBitmapButton.h"

#include "platform/WinMessages.h"
#include "platform/WindowApi.h"

namespace shell {

bool CSkinBitmapButton::Create(platform::HWND parent, int id, const platform::RECT& rect) {
  if (!CreateEx(0, "Button", "", platform::WS_CHILD | platform::WS_VISIBLE | platform::BS_OWNERDRAW, rect.left,
                rect.top, rect.right - rect.left, rect.bottom - rect.top, parent))
    return false;
  // CreateEx is given no id, so the id is set on the finished window.
  platform::SetWindowLongPtr(GetSafeHwnd(), platform::GWLP_ID, id);
  return true;
}

bool CSkinBitmapButton::LoadFromFile(const std::string& path) {
  const std::optional<DialogBitmap> strip = LoadDialogBitmap(path);
  if (!strip) return false;
  // A strip 130 wide gives pictures of 32: state 2 starts at column 64, and the last two columns
  // are dropped.
  const int width = strip->width / STATE_COUNT;
  for (int state = 0; state < STATE_COUNT; ++state) {
    DialogBitmap slice{width, strip->height, std::vector<uint32_t>(size_t(width) * strip->height)};
    platform::PaintTarget target{slice.pixels.data(), width, strip->height, width};
    CopyDialogBitmapPart(target, *strip, state * width, platform::RECT{0, 0, width, strip->height});
    m_states[state] = std::move(slice);
  }
  return true;
}

void CSkinBitmapButton::SizeToContent() {
  platform::RECT rect;
  if (!m_states[NORMAL] || !platform::GetWindowRect(GetSafeHwnd(), &rect)) return;
  platform::MoveWindow(GetSafeHwnd(), rect.left, rect.top, m_states[NORMAL]->width, m_states[NORMAL]->height, platform::TRUE);
}

platform::LRESULT CSkinBitmapButton::WindowProc(platform::UINT message, platform::WPARAM wParam,
                                                platform::LPARAM lParam) {
  if (message != platform::OCM_DRAWITEM) return platform::Window::WindowProc(message, wParam, lParam);
  const auto& item = *reinterpret_cast<const platform::DRAWITEMSTRUCT*>(lParam);
  // Disabled is tested first and so wins when the pressed bit is set too.
  const int state = (item.itemState & platform::ODS_DISABLED) != 0   ? DISABLED
                    : (item.itemState & platform::ODS_SELECTED) != 0 ? SELECTED
                                                                      : NORMAL;
  // A state without a picture paints nothing, yet the message still counts as handled.
  if (m_states[state]) CopyDialogBitmapPart(*item.hDC, *m_states[state], 0, item.rcItem);
  return platform::TRUE;
}

}  // namespace shell
