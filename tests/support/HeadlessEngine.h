#pragma once
// A headless engine core on a manual clock with the resource, object,
// drawing paint and input modules, and a root actor to add objects to: for
// fuzz targets and benchmarks that drive engine controls outside GoogleTest.

#include <memory>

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
  HeadlessEngine(int width, int height) {
    platform::HeadlessDisplay::Install();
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
    paintModule->Resize(width, height);
    core->LoadModule(std::move(paintModule), true, true);
    core->LoadModule(std::make_unique<InputModule>(), true, false);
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

  platform::HWND window = nullptr;
  ManualTimer* clock = nullptr;
  std::unique_ptr<GameCore> core;
  ObjectModule* objects = nullptr;
  CEngineActor* root = nullptr;
};
