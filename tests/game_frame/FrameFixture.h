#pragma once
// A scene root on a headless engine with a stand-in main window: the work
// area and the window rectangle are plain values the test sets, and what the
// frame does to the window is kept as lines of text.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/DuoGameFrame.h"
#include "shell/FrameWindow.h"
#include "shell/GameApp.h"
#include "tests/support/HeadlessEngine.h"

namespace gameframe {

struct FakeFrameWindow : shell::FrameWindow {
  EngineRect GetWorkArea() override { return workArea; }
  EngineRect GetWindowRect() override { return window; }
  void SetWindowPos(int32_t x, int32_t y, int32_t w, int32_t h) override {
    window = MakeRect(x, y, x + w, y + h);
    calls.push_back("SetWindowPos " + Text(window));
  }
  void MoveWindow(int32_t x, int32_t y, int32_t w, int32_t h) override {
    window = MakeRect(x, y, x + w, y + h);
    calls.push_back("MoveWindow " + Text(window));
  }
  void Minimize() override { calls.push_back("Minimize"); }
  void GetCursorPos(int32_t& x, int32_t& y) override {
    x = cursorX;
    y = cursorY;
  }
  void PostClose() override { calls.push_back("PostClose"); }
  void Flash() override { calls.push_back("Flash"); }

  static std::string Text(const EngineRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }

  EngineRect workArea = MakeRect(0, 0, 1366, 728);
  EngineRect window = MakeRect(0, 0, 1366, 728);
  int32_t cursorX = 0;
  int32_t cursorY = 0;
  std::vector<std::string> calls;
};

// The application without start-up: a test sets its state directly.
struct TestApp : shell::CGameApp {
  TestApp() : shell::CGameApp("qomi", 21475, 1, 0) {}
};

// The frame on an engine the size of the window's client area (the window is
// borderless, so the window rectangle's size).
struct FrameFixture {
  explicit FrameFixture(EngineRect workArea, bool matchMode = false) {
    window.workArea = workArea;
    window.window = workArea;
    app.SetMatchMode(matchMode);
    engine = std::make_unique<HeadlessEngine>(workArea.right - workArea.left, workArea.bottom - workArea.top);
    frame = new shell::CDuoGameFrame(shell::GameFrameLinks{&app, nullptr, &window, nullptr});
    engine->objects->AddObject(frame, nullptr);
  }
  // The engine's side of a window resize: the surface takes the client size
  // and the scene root lays out.
  void ResizeSurface(int32_t w, int32_t h) {
    engine->paint->Resize(w, h);
    engine->objects->SetViewportCentre(w / 2, h / 2);
    engine->objects->SetViewportSize(w, h);
    frame->Layout();
  }
  void FollowWindow() { ResizeSurface(window.window.right - window.window.left, window.window.bottom - window.window.top); }

  FakeFrameWindow window;
  TestApp app;
  std::unique_ptr<HeadlessEngine> engine;
  shell::CDuoGameFrame* frame = nullptr;  // owned by the engine
};

}  // namespace gameframe
