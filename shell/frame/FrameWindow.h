#pragma once
// What the scene root does to the main window it fills: the borderless
// window is sized, moved, minimised and closed by the frame's own title bar
// and buttons. Screen coordinates throughout. The main window answers these;
// tests stand in for it.

#include <cstdint>

#include "engine/core/EngineRect.h"

namespace shell {

class FrameWindow {
 public:
  virtual ~FrameWindow() = default;
  // The desktop's work area (the screen less the task bars).
  virtual EngineRect GetWorkArea() = 0;
  virtual EngineRect GetWindowRect() = 0;
  // Places the window, not topmost (a resize reaches the engine and its Layout).
  virtual void SetWindowPos(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  // Moves the window and repaints it at once.
  virtual void MoveWindow(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual void Minimize() = 0;
  virtual void GetCursorPos(int32_t& x, int32_t& y) = 0;
  // Asks the window to close; its close handling decides (posted, not sent).
  virtual void PostClose() = 0;
  // Flashes the window's task bar button while the window is in the background.
  virtual void Flash() = 0;
};

}  // namespace shell
