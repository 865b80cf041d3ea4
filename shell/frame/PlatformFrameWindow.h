#pragma once
// The scene root's main window on the platform layer: the real window
// behind a window handle, the desktop's work area, the mouse.

#include "platform/WinTypes.h"
#include "shell/frame/FrameWindow.h"

namespace shell {

class PlatformFrameWindow : public FrameWindow {
 public:
  explicit PlatformFrameWindow(platform::HWND window = nullptr) : window_(window) {}
  // The window once it exists; operations on no window do nothing.
  void SetWindow(platform::HWND window) { window_ = window; }

  EngineRect GetWorkArea() override;
  EngineRect GetWindowRect() override;
  void SetWindowPos(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void MoveWindow(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void Minimize() override;
  void GetCursorPos(int32_t& x, int32_t& y) override;
  void PostClose() override;
  void Flash() override;

 private:
  platform::HWND window_;
};

}  // namespace shell
