#pragma once
// The scene root's window where nothing moves it: the frame only asks it for
// the work area, which it fills.

#include "engine/core/EngineRect.h"
#include "shell/frame/FrameWindow.h"

namespace tabletest {

struct StillWindow : shell::FrameWindow {
  explicit StillWindow(EngineRect area = MakeRect(0, 0, 1366, 728)) : workArea(area) {}
  EngineRect GetWorkArea() override { return workArea; }
  EngineRect GetWindowRect() override { return workArea; }
  void SetWindowPos(int32_t, int32_t, int32_t, int32_t) override {}
  void MoveWindow(int32_t, int32_t, int32_t, int32_t) override {}
  void Minimize() override {}
  void GetCursorPos(int32_t& x, int32_t& y) override { x = y = 0; }
  void PostClose() override {}
  void Flash() override {}

  EngineRect workArea;
};

}  // namespace tabletest
