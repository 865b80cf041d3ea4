#pragma once
// A headless engine with the skin images the boxes and boards ask for, made
// of flat colours so that tests can find each part on the screen.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "panels/dialogs/PanelDialogs.h"
#include "platform/BrowserLauncher.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace screens_test {

using controls_test::ControlsFixture;
using controls_test::Owner;
using controls_test::StripImage;

constexpr uint32_t kFrameColour = 0xFF304050, kHole = 0x00FF00FF;
constexpr int kButtonWidth = 60, kButtonHeight = 24, kCloseSide = 16;

// A strip of `frames` frames of 30 x 30: 10-pixel borders around a hole.
inline std::unique_ptr<StripImage> FrameTemplate(int frames) {
  auto image = std::make_unique<StripImage>(30, 30, std::vector<uint32_t>(size_t(frames), kFrameColour));
  for (int f = 0; f < frames; ++f) {
    for (int y = 10; y < 20; ++y) {
      for (int x = 10; x < 20; ++x) image->At(x, y, f) = kHole;
    }
  }
  return image;
}

class ScreensFixture : public ControlsFixture {
 protected:
  ScreensFixture() {
    panels::InstallPanelDialogs();
    AddSkin("系统信息框模板", FrameTemplate(2));
    AddSkin("系统通知框模板", FrameTemplate(2));
    AddFlat("系统信息框_确定", kButtonWidth, kButtonHeight, 0xFF10A010, 4);
    AddFlat("系统信息框_取消", kButtonWidth, kButtonHeight, 0xFFA01010, 4);
    AddFlat("系统信息框_充值", kButtonWidth, kButtonHeight, 0xFFC08010, 4);
    AddFlat("系统信息框_关闭", kCloseSide, kCloseSide, 0xFF1010A0, 4);
    AddFlat("系统通知框_按钮", kButtonWidth, kButtonHeight, 0xFF20C0C0, 4);
    AddFlat("系统通知框_头像背景", 40, 40, 0xFF808080, 1);
    AddFlat("jqf打牌", 48, 48, 0xFFC0C000, 2);
    platform::SetBrowserStarter([this](const std::string&, const std::string& address) {
      opened.push_back(address);
      return true;
    });
  }
  ~ScreensFixture() override { platform::SetBrowserStarter(nullptr); }

  void AddSkin(const std::string& name, std::unique_ptr<StripImage> image) {
    AddImage(name.c_str(), *image);
    skins[name] = std::move(image);
  }
  // With a delay, each frame shows that many ms (an animation that ends).
  void AddFlat(const std::string& name, int w, int h, uint32_t colour, int frames, uint32_t delayMs = 0) {
    auto image = std::make_unique<StripImage>(w, h, std::vector<uint32_t>(size_t(frames), colour));
    delays.emplace_back(size_t(frames), delayMs);
    if (delayMs != 0) image->record.delays = delays.back().data();
    AddSkin(name, std::move(image));
  }
  // Clicks the middle of an object.
  void Click(const CEngineObject* object) {
    ClickAt(static_cast<int>(object->GetX()), static_cast<int>(object->GetY()));
  }
  // Shows a box centred at (400, 300) and draws it.
  void Place(CEngineObject* box) {
    box->Show();
    box->SetPosition(400, 300);
    box->Invalidate();
    Tick();
  }
  // Runs whole seconds of engine time.
  void RunSeconds(int seconds) { RunFor(int64_t(seconds) * 1000); }

  std::map<std::string, std::unique_ptr<StripImage>> skins;
  std::vector<std::vector<uint32_t>> delays;
  std::vector<std::string> opened;
};

}  // namespace screens_test
