#pragma once
// A headless engine for scene tests: a core on a manual clock with an
// ObjectModule, an InputModule and a paint module stand-in that records the
// frames it is sent. Tests add objects, tick, inject input and read back
// frames and delivered events.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/scene/CEngineObject.h"
#include "engine/core/EngineModule.h"
#include "engine/core/FrameView.h"
#include "engine/core/GameCore.h"
#include "engine/core/ImageRecord.h"
#include "engine/scene/InputModule.h"
#include "engine/core/ManualTimer.h"
#include "engine/scene/ObjectModule.h"
#include "engine/core/RenderFrame.h"

namespace scene_test {

struct RecordedItem {
  double x, y;
  FrameView* graphic;
};

struct RecordedFrame {
  std::vector<EngineRect> rects;
  std::vector<RecordedItem> items;
};

// Stands in for module 1003: keeps a copy of each frame and frees it.
class FrameRecorder : public EngineModule {
 public:
  int Init() override { return 1; }
  void Release() override {}
  void Update() override { DispatchQueue(); }
  uint32_t GetID() const override { return MODULE_ID_PAINT; }
  const char* GetName() const override { return "PaintModule"; }
  int OnMessage(uint32_t msg, uintptr_t p1, uintptr_t) override {
    if (msg == 1035) {  // a sprite's canvas
      auto* record = reinterpret_cast<ImageRecord*>(p1);
      ImageRecord::Free(record);
      delete record;
    }
    if (msg != 1033) return 0;
    auto* frame = reinterpret_cast<RenderFrame*>(p1);
    RecordedFrame copy;
    copy.rects.assign(frame->rects, frame->rects + frame->rectCount);
    for (DrawItem* item = frame->firstItem; item != nullptr; item = item->next) {
      copy.items.push_back({item->geometry.x, item->geometry.y, item->graphic});
    }
    frames.push_back(copy);
    FreeRenderFrame(frame);
    return 0;
  }
  std::vector<RecordedFrame> frames;
};

// An object that records what it is handed and may act on it.
class Probe : public CEngineObject {
 public:
  int32_t HandleEvent(EngineEvent* ev) override {
    got.push_back(*ev);
    if (onEvent) onEvent(ev);
    return result;
  }
  int32_t OnTaskEventDone(EngineEvent* ev) override {
    done.push_back(*ev);
    return 1;
  }
  FrameView* GetGraphic() override { return drawable ? &view : nullptr; }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const EngineEvent& e : got) ids.push_back(e.eventId);
    return ids;
  }

  std::vector<EngineEvent> got;
  std::vector<EngineEvent> done;
  std::function<void(EngineEvent*)> onEvent;
  int32_t result = 7;
  bool drawable = true;
  FrameView view;
};

class SceneFixture : public ::testing::Test {
 protected:
  SceneFixture() {
    auto timer = std::make_unique<ManualTimer>(1000);
    clock = timer.get();
    core = std::make_unique<GameCore>(std::move(timer));
    auto objectModule = std::make_unique<ObjectModule>();
    objects = objectModule.get();
    core->LoadModule(std::move(objectModule), true, false);
    auto recorder = std::make_unique<FrameRecorder>();
    paint = recorder.get();
    core->LoadModule(std::move(recorder), true, false);
    auto inputModule = std::make_unique<InputModule>();
    input = inputModule.get();
    core->LoadModule(std::move(inputModule), true, false);
    objects->SetViewportCentre(400, 300);
    objects->SetViewportSize(800, 600);
  }

  // Advances the clock and runs one tick (every module updates when its
  // interval has passed).
  void Tick(int64_t ms = 11) {
    clock->Advance(ms);
    core->Tick();
  }
  // Enough ticks for the input module (100 ms) and the object module to update.
  void Settle() {
    Tick(101);
    Tick(11);
  }

  // A shown object of the given size at (x, y), registered.
  template <typename T = Probe>
  T* Add(double x, double y, double w, double h) {
    auto* object = new T;
    object->SetSize(w, h);
    object->SetPosition(x, y);
    object->Show();
    objects->AddObject(object, nullptr);
    return object;
  }

  ManualTimer* clock = nullptr;
  std::unique_ptr<GameCore> core;
  ObjectModule* objects = nullptr;
  FrameRecorder* paint = nullptr;
  InputModule* input = nullptr;
};

}  // namespace scene_test
