// The render pass against the size of what changed: a 1024 × 768 scene of
// 200 images where one small image moves per frame should cost a small
// fraction of redrawing everything. The client's own table, drawn whole and
// after a discard beside a frame copy, is bench/table's.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/scene/CEngineImage.h"
#include "tests/engine_scene/SolidImage.h"
#include "engine/core/GameCore.h"
#include "engine/core/ManualTimer.h"
#include "engine/scene/ObjectModule.h"
#include "engine/media/GdiPaintModule.h"
#include "engine/media/ResourceModule.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kObjects = 200;

// The engine without a window: object module and drawing paint module.
class Scene {
 public:
  Scene() : tile(64, 48, 0xFF336699), marker(16, 16, 0xFFFF0000) {
    core = std::make_unique<GameCore>(std::make_unique<ManualTimer>(1000));
    core->LoadModule(std::make_unique<ResourceModule>(), true, true);
    auto objectModule = std::make_unique<ObjectModule>();
    objects = objectModule.get();
    core->LoadModule(std::move(objectModule), true, false);
    auto paintModule = std::make_unique<GdiPaintModule>();
    paint = paintModule.get();
    core->LoadModule(std::move(paintModule), true, true);
    paint->Resize(kWidth, kHeight);
    paint->Clear(0x00202020);
    objects->SetViewportCentre(kWidth / 2, kHeight / 2);
    objects->SetViewportSize(kWidth, kHeight);
    for (int i = 0; i < kObjects - 1; ++i) {
      CEngineImage* image = objects->CreateImage(&tile.placement, nullptr);
      image->SetPosition(40 + (i % 16) * 62, 30 + (i / 16) * 58);
      image->Show();
      image->Invalidate();
    }
    moving = objects->CreateImage(&marker.placement, nullptr);
    moving->SetPosition(500, 400);
    moving->Show();
    moving->Invalidate();
    objects->Render();
  }

  SolidImage tile, marker;
  std::unique_ptr<GameCore> core;
  ObjectModule* objects = nullptr;
  GdiPaintModule* paint = nullptr;
  CEngineImage* moving = nullptr;
};

void BM_OneSmallObjectMoves(benchmark::State& state) {
  Scene scene;
  double step = 1;
  for (auto _ : state) {
    scene.moving->Move(step, 0);
    step = -step;
    scene.moving->Invalidate();
    scene.objects->Render();
  }
}
BENCHMARK(BM_OneSmallObjectMoves);

void BM_WholeSceneRedrawn(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.objects->RedrawAll();
}
BENCHMARK(BM_WholeSceneRedrawn);

}  // namespace
