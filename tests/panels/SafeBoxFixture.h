#pragma once
// A headless engine with the safe box's skin images (flat colours, the frame
// template with a transparent middle) and an application that records the
// messages the dialogs show.

#include <memory>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "panels/safebox/SafeBoxApp.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace panels_test {

using controls_test::ControlsFixture;
using controls_test::Owner;
using controls_test::StripImage;

// One scripted answer of a request: its result, text, reply code and, for a
// save refused with 60092, the amount the server allows.
struct ScriptedAnswer {
  int result = 1;
  std::string text = {};
  uint32_t code = 10;
  int32_t amount = 0;
  uint32_t factor = 0;
};

class RecordingSafeBoxApp : public panels::SafeBoxApp {
 public:
  void ShowMessageBox(const std::string& text, const EngineEvent* ok, const EngineEvent*, uint32_t style) override {
    messages.push_back(text);
    styles.push_back(style);
    okEvents.push_back(ok != nullptr ? *ok : EngineEvent{});
  }
  void SetStatusText(const std::string& text, bool shown) override { calls.push_back((shown ? "wait " : "done ") + text); }
  std::string GetWindowTitle() const override { return "二人麻将"; }
  std::string GetIniPath() const override { return iniPath; }
  std::string GetUserDataPath() const override { return userPath; }
  bool IsSafeBoxRoom() const override { return safeBoxRoom; }
  int32_t GetCarriedSilver() const override { return carried; }
  std::string GetPayUrl() const override { return payUrl; }
  void OpenUrlInHall(const std::string& url, int flag) override {
    calls.push_back("open " + url + " " + std::to_string(flag));
  }
  int RequestSafeBoxQuery(std::string& text, uint32_t record[8]) override {
    calls.push_back("query");
    const ScriptedAnswer a = Next();
    text = a.text;
    record[1] = static_cast<uint32_t>(a.amount);
    record[2] = a.factor;
    return a.result;
  }
  int RequestSafeBoxSave(std::string& text, int32_t* amount, uint32_t* code) override {
    calls.push_back("save " + std::to_string(*amount));
    const ScriptedAnswer a = Next();
    text = a.text;
    *code = a.code;
    if (a.amount != 0) *amount = a.amount;
    return a.result;
  }
  int RequestSafeBoxPasswordQuery(std::string& text, uint32_t record[6], uint32_t* code) override {
    calls.push_back("password query");
    const ScriptedAnswer a = Next();
    text = a.text;
    *code = a.code;
    record[1] = a.factor;
    return a.result;
  }
  int RequestSafeBoxTake(std::string& text, int32_t amount, int32_t answer) override {
    calls.push_back("take " + std::to_string(amount) + " answer " + std::to_string(answer));
    const ScriptedAnswer a = Next();
    text = a.text;
    return a.result;
  }
  void ShowKeyPad(int32_t factor, int32_t receiver) override {
    calls.push_back("keypad " + std::to_string(factor) + " for " + std::to_string(receiver));
  }
  int32_t TakeKeyPadAnswer() override {
    const int32_t answer = keyPadAnswer;
    keyPadAnswer = 0;
    return answer;
  }

  ScriptedAnswer Next() {
    if (answers.empty()) return {};
    ScriptedAnswer a = answers.front();
    answers.erase(answers.begin());
    return a;
  }

  std::vector<std::string> messages, calls;
  std::vector<uint32_t> styles;
  std::vector<EngineEvent> okEvents;
  std::vector<ScriptedAnswer> answers;
  std::string iniPath, payUrl, userPath;
  int32_t keyPadAnswer = 0;
  bool safeBoxRoom = true;
  int32_t carried = 0;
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
