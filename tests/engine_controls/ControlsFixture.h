#pragma once
// A headless engine for control tests (with a recording music module). Tests
// build controls, drive real mouse and key input through the input module,
// and read what owners receive and what was drawn.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/controls/CPopupMenu.h"
#include "engine/core/InputState.h"
#include "engine/media/MusicModule.h"
#include "engine/scene/CEngineActor.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/StripImage.h"

namespace controls_test {

using testsupport::StripImage;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr uint32_t kBackdrop = 0xFF000000;

// Records the sounds asked for instead of playing them.
class RecordingMusic : public MusicModule {
 public:
  int Init() override { return 1; }
  void Release() override {}
  void Update() override { DispatchQueue(); }
  uint32_t PlaySoundByName(std::string_view name, uint32_t, const EngineEvent*) override {
    played.emplace_back(name);
    return 1;
  }
  std::vector<std::string> played;
};

// An owner that records what it receives and may act on it.
class Owner : public CEngineActor {
 public:
  int32_t HandleEvent(EngineEvent* ev) override {
    got.push_back(*ev);
    if (onEvent) onEvent(ev);
    return 1;
  }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const EngineEvent& e : got) ids.push_back(e.eventId);
    return ids;
  }
  size_t Count(uint32_t id) const {
    size_t n = 0;
    for (const EngineEvent& e : got) n += e.eventId == id ? 1 : 0;
    return n;
  }
  std::vector<EngineEvent> got;
  std::function<void(EngineEvent*)> onEvent;
};

class ControlsFixture : public ::testing::Test {
 protected:
  ControlsFixture() {
    engine.paint->Clear(0);
    owner = new Owner;
    objects->AddObject(owner, nullptr);
    Tick(101);  // the input module has had its first update
  }

  void Tick(int64_t ms = 11) { engine.Tick(ms); }
  // Runs ticks for about ms of engine time, 10 ms apart.
  void RunFor(int64_t ms) {
    for (int64_t t = 0; t < ms; t += 10) Tick(10);
  }
  // A control registered with the owner as creator.
  template <typename T>
  T* Make() {
    auto* control = new T;
    owner->AddObject(control);
    return control;
  }
  void MoveTo(int x, int y) {
    input->OnMouseMove(x, y, 0);
    Tick();
  }
  void Press(int x, int y) {
    input->OnMouseMove(x, y, 0);
    input->OnLButtonDown(x, y, 0);
    Tick();
  }
  void Release(int x, int y) {
    input->OnMouseMove(x, y, 0);
    input->OnLButtonUp(x, y, 0);
    Tick();
  }
  void ClickAt(int x, int y) {
    Press(x, y);
    Release(x, y);
  }
  // Whether the owner hears `click` when `control` is handed a click of the pointer at (x, y), as
  // its body passes one on.
  bool HandedClickSends(CEngineObject* control, int32_t x, int32_t y, uint32_t click) {
    InputState state;
    state.x = x;
    state.y = y;
    EngineEvent ev{control->GetId(), EVENT_CLICK, 0, reinterpret_cast<uintptr_t>(&state)};
    const size_t before = owner->Count(click);
    control->HandleEvent(&ev);
    return owner->Count(click) > before;
  }
  void KeyDown(uint32_t code) {
    input->OnKeyDown(code, 1, 0);
    Tick();
  }
  // The pixel on screen after the last frame (BGRA word).
  uint32_t Shown(int x, int y) const {
    return paint->GetPresentBuffer()[static_cast<size_t>(y) * kScreenWidth + x];
  }
  // Whether two BGRA words differ by at most `by` in each byte: sprites
  // blend their opaque pixels onto the screen with a little rounding.
  static bool Near(uint32_t a, uint32_t b) { return NearBy(a, b, 1); }
  static bool NearBy(uint32_t a, uint32_t b, int by) {
    for (int shift = 0; shift < 32; shift += 8) {
      const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (d > by || d < -by) return false;
    }
    return true;
  }
  // What a menu shows when opened with its centre at (x, y): its size, its
  // rows' places and the whole screen; it is closed again afterwards.
  struct OpenedMenu {
    double width = 0, height = 0;
    std::vector<std::pair<double, double>> rows;
    std::vector<uint32_t> screen;
    bool operator==(const OpenedMenu&) const = default;
  };
  OpenedMenu Open(CPopupMenu* menu, double x, double y) {
    menu->SetPosition(x, y);
    menu->Show();
    menu->Invalidate();
    Tick();
    OpenedMenu seen{menu->GetWidth(), menu->GetHeight(), {}, {}};
    for (CPopupMenuItem* row = menu->GetItem(0); row != nullptr; row = row->next) {
      seen.rows.emplace_back(row->GetX(), row->GetY());
    }
    const auto screen = paint->GetPresentBuffer();
    seen.screen.assign(screen.begin(), screen.end());
    menu->Hide();
    menu->Invalidate();
    Tick();
    return seen;
  }
  // Registers a copy of the image under name for GetImage.
  void AddImage(const char* name, const StripImage& image) { paint->AddImageCopy(&image.placement, name); }

  RecordingMusic* music = new RecordingMusic;  // owned by the engine from here on
  HeadlessEngine engine{kScreenWidth, kScreenHeight, std::unique_ptr<EngineModule>(music)};
  platform::HWND window = engine.window;
  ManualTimer* clock = engine.clock;
  GameCore* core = engine.core.get();
  ObjectModule* objects = engine.objects;
  GdiPaintModule* paint = engine.paint;
  InputModule* input = engine.input;
  Owner* owner = nullptr;
};

}  // namespace controls_test
