#pragma once
// A headless engine with the safe box's skin images (flat colours, the frame
// template with a transparent middle) and an application that records the
// messages the dialogs show.

#include <memory>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "panels/SafeBoxApp.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace panels_test {

using controls_test::ControlsFixture;
using controls_test::Owner;
using controls_test::StripImage;

class RecordingSafeBoxApp : public panels::SafeBoxApp {
 public:
  void ShowMessageBox(const std::string& text, const EngineEvent*, const EngineEvent*, uint32_t style) override {
    messages.push_back(text);
    styles.push_back(style);
  }
  std::vector<std::string> messages;
  std::vector<uint32_t> styles;
};

class SafeBoxFixture : public ControlsFixture {
 protected:
  SafeBoxFixture() {
    // The template: 10-pixel edges round a transparent middle; frame 1 fills it.
    auto frame = std::make_unique<StripImage>(30, 30, std::vector<uint32_t>{0xFF806040, 0xFFE0E0E0});
    for (int y = 10; y < 20; ++y) {
      for (int x = 10; x < 20; ++x) frame->At(x, y) = 0x00FF00FF;
    }
    AddImage("系统信息框模板", *frame);
    skins.push_back(std::move(frame));
    AddFlat("系统通知框_按钮", 72, 26, 0xFF30A0C0, 4);
    AddFlat("系统信息框_关闭", 20, 20, 0xFF2020C0, 4);
    AddFlat("InputBoxBkg", 120, 24, 0xFFF0F0F0, 1);
  }

  void AddFlat(const char* name, int w, int h, uint32_t colour, int frames) {
    auto image = std::make_unique<StripImage>(w, h, std::vector<uint32_t>(static_cast<size_t>(frames), colour));
    AddImage(name, *image);
    skins.push_back(std::move(image));
  }
  // An object at a depth above the scene's floor, registered, its parts made.
  template <typename T, typename... Args>
  T* MakeAtDepth(double z, Args&&... args) {
    auto* object = new T(std::forward<Args>(args)...);
    object->SetZ(z);
    owner->AddObject(object);
    return object;
  }
  // A receiver found by name that records what it is told.
  Owner* Receiver(const char* name) {
    auto* receiver = new Owner;
    owner->AddObject(receiver);
    receiver->SetName(name);
    return receiver;
  }
  // The object's middle, hovered first as a real pointer would be.
  void ClickOn(const CEngineObject* object) {
    const auto x = static_cast<int>(object->GetX()), y = static_cast<int>(object->GetY());
    MoveTo(x, y);
    ClickAt(x, y);
    RunFor(600);  // no double click with the next one
  }

  RecordingSafeBoxApp app;
  std::vector<std::unique_ptr<StripImage>> skins;
};

}  // namespace panels_test
