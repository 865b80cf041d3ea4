#pragma once
// A headless engine core on a manual clock with the resource, object,
// drawing paint and input modules (and a music module when one is given, in
// its place between paint and input), and a root actor to add objects to: for
// tests, fuzz targets and benchmarks that drive engine controls.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/ManualTimer.h"
#include "engine/media/GdiPaintModule.h"
#include "engine/media/ResourceModule.h"
#include "engine/scene/CEngineActor.h"
#include "engine/scene/InputModule.h"
#include "engine/scene/ObjectModule.h"
#include "platform/WindowApi.h"
#include "platform/headless/HeadlessDisplay.h"

struct HeadlessEngine {
  HeadlessEngine(int width, int height, std::unique_ptr<EngineModule> music = nullptr) {
    display = &platform::HeadlessDisplay::Install();
    platform::RegisterClass(platform::WNDCLASS{0, platform::DefWindowProc, nullptr, "HeadlessEngineWindow"});
    window = platform::CreateWindowEx(0, "HeadlessEngineWindow", "engine", platform::WS_VISIBLE, 0, 0, width, height,
                                      nullptr, nullptr);
    auto timer = std::make_unique<ManualTimer>(1000);
    clock = timer.get();
    core = std::make_unique<GameCore>(std::move(timer));
    core->Start(window);
    core->LoadModule(std::make_unique<ResourceModule>(), true, true);
    auto objectModule = std::make_unique<ObjectModule>();
    objects = objectModule.get();
    core->LoadModule(std::move(objectModule), true, false);
    auto paintModule = std::make_unique<GdiPaintModule>();
    paint = paintModule.get();
    paint->Resize(width, height);
    core->LoadModule(std::move(paintModule), true, true);
    if (music) core->LoadModule(std::move(music), true, false);
    auto inputModule = std::make_unique<InputModule>();
    input = inputModule.get();
    core->LoadModule(std::move(inputModule), true, false);
    objects->SetViewportCentre(width / 2, height / 2);
    objects->SetViewportSize(width, height);
    root = new CEngineActor;
    objects->AddObject(root, nullptr);
  }
  ~HeadlessEngine() {
    core.reset();
    platform::DestroyWindow(window);
  }
  void Tick(int64_t ms = 11) {
    clock->Advance(ms);
    core->Tick();
  }
  // How many pixels of the frame shown now differ from the scene drawn
  // whole (which it then shows).
  size_t PixelsDifferingFromWhole() {
    const std::span<const uint32_t> shown = paint->GetPresentBuffer();
    const std::vector<uint32_t> partial(shown.begin(), shown.end());
    objects->RedrawAll();
    const std::span<const uint32_t> whole = paint->GetPresentBuffer();
    size_t differing = 0;
    for (size_t i = 0; i < partial.size(); ++i) differing += partial[i] != whole[i];
    return differing;
  }

  platform::HeadlessDisplay* display = nullptr;  // the display installed last, until another engine's
  platform::HWND window = nullptr;
  ManualTimer* clock = nullptr;
  std::unique_ptr<GameCore> core;
  ObjectModule* objects = nullptr;
  GdiPaintModule* paint = nullptr;
  InputModule* input = nullptr;
  CEngineActor* root = nullptr;
};
