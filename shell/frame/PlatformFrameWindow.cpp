/*
 * Carries out the frame's window operations on a platform window, translating rectangles and
 * points between platform and engine types. Calls that move, minimise, close or flash do nothing
 * while window_ is null.
 */
#include "shell/frame/PlatformFrameWindow.h"

#include "platform/Cursor.h"
#include "platform/DisplayBackend.h"
#include "platform/WinMessages.h"
#include "platform/WindowApi.h"

namespace shell {

namespace {

EngineRect FromRect(const platform::RECT& r) { return MakeRect(r.left, r.top, r.right, r.bottom); }

}  // namespace

EngineRect PlatformFrameWindow::GetWorkArea() { return FromRect(platform::GetWorkArea()); }

EngineRect PlatformFrameWindow::GetWindowRect() {
  platform::RECT r;
  if (window_ != nullptr) platform::GetWindowRect(window_, &r);
  return FromRect(r);
}

void PlatformFrameWindow::SetWindowPos(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Our windows have no z-order of their own to leave: placing is moving.
  if (window_ != nullptr) platform::MoveWindow(window_, x, y, width, height, platform::TRUE);
}

void PlatformFrameWindow::MoveWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (window_ == nullptr) return;
  platform::MoveWindow(window_, x, y, width, height, platform::TRUE);
  // Repaints at once instead of waiting for the next paint message, which SetWindowPos does not
  // do.
  platform::UpdateWindow(window_);
}

void PlatformFrameWindow::Minimize() {
  if (window_ == nullptr) return;
  platform::ShowWindow(window_, platform::SW_MINIMIZE);
  platform::UpdateWindow(window_);
}

// Needs no window, so it also works before one is attached.
void PlatformFrameWindow::GetCursorPos(int32_t& x, int32_t& y) {
  platform::POINT point;
  platform::GetCursorPos(&point);
  x = point.x;
  y = point.y;
}

void PlatformFrameWindow::PostClose() {
  // Posted, not sent: the call returns before the close is handled, and the window's own close
  // handling decides whether it really goes.
  if (window_ != nullptr) platform::PostMessage(window_, platform::WM_CLOSE, 0, 0);
}

void PlatformFrameWindow::Flash() {
  if (window_ != nullptr) platform::FlashWindow(window_);
}

}  // namespace shell
