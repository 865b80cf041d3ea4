#pragma once
// A scene root on a headless engine with a stand-in main window: the work
// area and the window rectangle are plain values the test sets, and what the
// frame does to the window is kept as lines of text.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/controls/CEventQueue.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/CImageFontText.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "shell/frame/DuoGameFrame.h"
#include "shell/frame/FrameWindow.h"
#include "shell/app/GameApp.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/StripImage.h"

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

// A message box the frame asked for.
struct BoxCall {
  std::string text;
  std::optional<EngineEvent> ok;
  std::optional<EngineEvent> cancel;
  int seconds = 0;
  uint32_t style = 0;
  std::string face;
};

// The game's frame with its parts in reach of the tests and its message
// boxes (whose drawing is not the frame's) recorded.
struct TestFrame : shell::CDuoGameFrame {
  using CDuoGameFrame::CDuoGameFrame;
  using CGameFrame::bottomEdge_;
  using CGameFrame::caption_;
  using CGameFrame::closeButton_;
  using CGameFrame::fitButton_;
  using CGameFrame::helpButton_;
  using CGameFrame::leftEdge_;
  using CGameFrame::minimizeButton_;
  using CGameFrame::rightEdge_;
  using CGameFrame::settingsButton_;
  using CGameFrame::shopButton_;
  using CGameFrame::signUpButton_;
  using CGameFrame::titleBar_;
  using CGameFrame::withdrawButton_;
  using CGameFrame::quitBoard_;
  using CGameFrame::countdownText_;
  using CGameFrame::signUpFeeText_;
  using CGameFrame::eliminationText_;
  using CGameFrame::tablesLeftText_;
  using CGameFrame::eventQueue_;
  using CGameFrame::waitingAnimation_;
  using CDuoGameFrame::backBottom_;
  using CDuoGameFrame::backLeft_;
  using CDuoGameFrame::backRight_;
  using CDuoGameFrame::backTop_;

  void ShowMessageBox(const std::string& text, const EngineEvent* ok, const EngineEvent* cancel, int seconds,
                      uint32_t style, const std::string& face) override {
    BoxCall call{text, std::nullopt, std::nullopt, seconds, style, face};
    if (ok != nullptr) call.ok = *ok;
    if (cancel != nullptr) call.cancel = *cancel;
    boxes.push_back(call);
  }
  std::vector<BoxCall> boxes;
};

// The frame on an engine the size of the window's client area (the window is
// borderless: the window rectangle's size). Images given before Start are
// the skin; Start registers the frame and lays it out, as the host window's
// start does.
struct FrameFixture {
  explicit FrameFixture(EngineRect workArea, bool matchMode = false) {
    window.workArea = workArea;
    window.window = workArea;
    app.SetMatchMode(matchMode);
    engine = std::make_unique<HeadlessEngine>(workArea.right - workArea.left, workArea.bottom - workArea.top);
  }
  // A one-colour skin image of that size (frames stacked).
  void AddImage(const char* name, int w, int h, int frames = 1, uint32_t colour = 0xFF808080) {
    const testsupport::StripImage image(w, h, std::vector<uint32_t>(size_t(frames), colour));
    engine->paint->AddImageCopy(&image.placement, name);
  }
  TestFrame& Start() {
    frame = new TestFrame(shell::GameFrameLinks{&app, requests, &window, pages});
    engine->objects->AddObject(frame, nullptr);
    frame->Layout();
    return *frame;
  }
  // The engine's side of a window resize: the surface takes the client size
  // and the scene root lays out.
  void ResizeSurface(int32_t w, int32_t h) {
    engine->paint->Resize(w, h);
    engine->objects->SetViewportCentre(w / 2, h / 2);
    engine->objects->SetViewportSize(w, h);
    frame->Layout();
  }
  void FollowWindow() {
    ResizeSurface(window.window.right - window.window.left, window.window.bottom - window.window.top);
  }
  static EngineRect AreaOf(const CEngineArea* area) {
    EngineRect r;
    area->GetAreaRect(&r);
    return r;
  }

  FakeFrameWindow window;
  TestApp app;
  net::CGameRequestClient* requests = nullptr;
  shell::PageOpener* pages = nullptr;
  std::unique_ptr<HeadlessEngine> engine;
  TestFrame* frame = nullptr;  // owned by the engine
};

}  // namespace gameframe
