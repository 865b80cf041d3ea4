#pragma once
// The activities over a stand-in of the table view in a real window on an
// X server of the test's own, with the default skin's packages the build
// drew: the view hands its activity events on as the table view does, the
// pointer is moved and clicked with xdotool, and screenshots are kept as PPM
// files in the build folder.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "activities/CDuoActivities.h"
#include "engine/core/GameCore.h"
#include "engine/media/ResourceModule.h"
#include "engine/scene/CEngineArea.h"
#include "engine/scene/CGlimwellWnd.h"
#include "platform/sdl/SdlDisplay.h"
#include "tests/activities/StandInActivityHost.h"
#include "tests/support/MessagePump.h"
#include "tests/support/XvfbSession.h"

namespace activities_window {

using platform::test::PumpFor;
using platform::test::PumpUntil;
using platform::test::XvfbSession;
using RGB = std::array<int, 3>;

constexpr int kScreenW = 1024, kScreenH = 768;

// The table view as its activities see it: a scene object that hands them
// the events their widgets send it.
class StandInView : public CEngineActor {
 public:
  int32_t HandleEvent(EngineEvent* ev) override {
    if (activities != nullptr && activities->OnActivityEvent(ev->eventId, ev->param1)) return 1;
    return CEngineActor::HandleEvent(ev);
  }
  activities::CDuoActivities* activities = nullptr;
};

class ActivitiesWindow : public ::testing::Test {
 protected:
  // One X server for the suite: the display is joined once a process.
  static void SetUpTestSuite() {
    xvfb_ = new XvfbSession(kScreenW, kScreenH);
    platform::SdlDisplay::Install();
    std::filesystem::create_directories(SHOTS_DIR);
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(xvfb_->Started()) << "Xvfb did not start";
    ASSERT_TRUE(window_.Create("activities-window-test", platform::WS_VISIBLE, 0,
                               platform::RECT{0, 0, kScreenW, kScreenH}, nullptr));
    root_ = new CEngineArea;
    window_.Start(root_);
    root_->SetScreenColour(0x204030);
    auto* resources = static_cast<ResourceModule*>(window_.GetCore()->FindModule(MODULE_ID_RESOURCE));
    for (const char* package : {"common.jqr", "抽奖.jqr", "TickAct.jqr"})
      ASSERT_GT(resources->LoadPackage(std::string(SKIN_DIR) + package), 0) << package;
    view_ = new StandInView;
    root_->AddObject(view_);
    host_.creator = view_;
    host_.area = {0, 0, kScreenW, kScreenH};
    activities_ = std::make_unique<activities::CDuoActivities>(host_);
    view_->activities = activities_.get();
    activities_->CreateActivityWidgets();
    root_->RedrawAll();
    PumpFor(200);
  }
  void TearDown() override {
    if (view_ != nullptr) view_->activities = nullptr;
    activities_.reset();
    if (window_.GetSafeHwnd() != nullptr) platform::DestroyWindow(window_.GetSafeHwnd());
  }

  static void ClickAt(double x, double y) {
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(int(x)), std::to_string(int(y))}));
    PumpFor(200);
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
    PumpFor(300);
  }
  static void ClickOn(const CEngineObject* object) {
    ASSERT_NE(object, nullptr);
    ClickAt(object->GetX(), object->GetY());
  }
  static void Type(const std::string& text) {
    ASSERT_TRUE(XvfbSession::Xdotool({"type", "--delay", "40", text}));
    PumpFor(300);
  }
  // The screen now, kept as a PPM file.
  static std::vector<unsigned char> Shot(const std::string& name) {
    PumpFor(300);
    return xvfb_->KeepScreenshot(std::string(SHOTS_DIR) + "/" + name);
  }
  static RGB At(const std::vector<unsigned char>& shot, int x, int y) {
    const size_t i = (size_t(y) * kScreenW + size_t(x)) * 3;
    if (i + 2 >= shot.size()) return {-1, -1, -1};
    return {shot[i], shot[i + 1], shot[i + 2]};
  }
  static bool Near(const RGB& a, const RGB& b, int by) {
    for (size_t c = 0; c < 3; ++c) {
      if (std::abs(a[c] - b[c]) > by) return false;
    }
    return true;
  }

  static inline XvfbSession* xvfb_ = nullptr;
  CGlimwellWnd window_;
  CEngineArea* root_ = nullptr;
  StandInView* view_ = nullptr;
  activities::StandInActivityHost host_;
  std::unique_ptr<activities::CDuoActivities> activities_;
};

}  // namespace activities_window
