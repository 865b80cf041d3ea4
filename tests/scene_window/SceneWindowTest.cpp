// The engine in a real window on an X server: a few objects drawn by the
// engine appear where they should on the screen, and the pointer moved and
// clicked by xdotool reaches them as engine events.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/CEngineArea.h"
#include "engine/scene/CEngineImage.h"
#include "tests/engine_scene/SolidImage.h"
#include "engine/scene/CGlimwellWnd.h"
#include "platform/MessageLoop.h"
#include "platform/Timer.h"
#include "platform/sdl/SdlDisplay.h"
#include "tests/support/MessagePump.h"
#include "tests/support/XvfbSession.h"

// SDL's video start-up leaves one block of the D-Bus library allocated for
// the life of the process; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using namespace platform;
using test::PumpFor;
using test::PumpUntil;
using test::XvfbSession;

constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr int kLeft = 100, kTop = 80, kWidth = 320, kHeight = 240;
constexpr uint32_t kClicked = 80000001, kEntered = 80000002, kLeft_ = 80000003;

class Root : public CEngineArea {
 public:
  int32_t HandleEvent(EngineEvent* ev) override {
    events.push_back({ev->eventId, static_cast<uint32_t>(ev->param1)});
    return CEngineArea::HandleEvent(ev);
  }
  // (event id, which object: param1 of its binding)
  std::vector<std::pair<uint32_t, uint32_t>> events;
};

class SceneWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb = new XvfbSession(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(xvfb->Started()) << "Xvfb did not start";
    SdlDisplay::Install();
  }
  static void TearDownTestSuite() {
    delete xvfb;
    xvfb = nullptr;
  }

  static std::array<int, 3> At(const std::vector<unsigned char>& shot, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * kScreenWidth + x) * 3;
    return {shot[i], shot[i + 1], shot[i + 2]};
  }
  // The window reaches the screen some frames after the scene changed, later
  // on a loaded machine: screenshots are taken until the expected picture
  // shows (or a generous time passes), and the last one is checked.
  static std::vector<unsigned char> ScreenshotWhen(const std::string& name,
                                                   const std::function<bool(const std::vector<unsigned char>&)>& ready) {
    std::vector<unsigned char> shot;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      PumpFor(100);
      shot = xvfb->Screenshot(std::string(::testing::TempDir()) + name);
    } while ((shot.empty() || !ready(shot)) && std::chrono::steady_clock::now() < give_up);
    return shot;
  }

  static XvfbSession* xvfb;
};

XvfbSession* SceneWindowTest::xvfb = nullptr;

TEST_F(SceneWindowTest, ObjectsAppearOnTheScreenAndReceiveTheirEvents) {
  CGlimwellWnd window;
  ASSERT_TRUE(window.Create("scene-window-test", WS_VISIBLE, 0, RECT{kLeft, kTop, kLeft + kWidth, kTop + kHeight},
                            nullptr));
  auto* root = new Root;
  window.Start(root);
  root->SetScreenColour(0x00FF0000);  // COLORREF blue
  root->RedrawAll();

  SolidImage red(60, 40, 0xFFFF0000), green(50, 50, 0xFF00FF00);
  CEngineImage* first = root->CreateImage(&red.placement);
  first->SetPosition(100, 100);  // covers 70..129, 80..119
  CEngineImage* second = root->CreateImage(&green.placement);
  second->SetPosition(220, 160);  // covers 195..244, 135..184
  for (CEngineImage* image : {first, second}) {
    const uint32_t which = image == first ? 1 : 2;
    image->BindEventTo(EVENT_CLICK, root->GetId(), kClicked, which, 0);
    image->BindEventTo(EVENT_MOUSE_ENTER, root->GetId(), kEntered, which, 0);
    image->BindEventTo(EVENT_MOUSE_LEAVE, root->GetId(), kLeft_, which, 0);
    image->Show();
    image->Invalidate();
  }
  using RGB = std::array<int, 3>;
  const auto shot = ScreenshotWhen("scene_window_shot.rgb", [](const std::vector<unsigned char>& s) {
    return At(s, kLeft + 100, kTop + 100) == RGB{255, 0, 0} && At(s, kLeft + 220, kTop + 160) == RGB{0, 255, 0};
  });
  ASSERT_FALSE(shot.empty()) << "screenshot failed";
  EXPECT_EQ(At(shot, kLeft + 100, kTop + 100), (RGB{255, 0, 0}));
  EXPECT_EQ(At(shot, kLeft + 70, kTop + 80), (RGB{255, 0, 0}));    // top left pixel of the red image
  EXPECT_EQ(At(shot, kLeft + 129, kTop + 119), (RGB{255, 0, 0}));  // bottom right
  EXPECT_EQ(At(shot, kLeft + 130, kTop + 119), (RGB{0, 0, 255}));  // just beside it: the backdrop
  EXPECT_EQ(At(shot, kLeft + 69, kTop + 80), (RGB{0, 0, 255}));
  EXPECT_EQ(At(shot, kLeft + 220, kTop + 160), (RGB{0, 255, 0}));
  EXPECT_EQ(At(shot, kLeft + 5, kTop + 5), (RGB{0, 0, 255}));

  // Start from the empty backdrop, whatever the pointer did while the window opened.
  ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(kLeft + 300), std::to_string(kTop + 20)}));
  PumpFor(300);
  root->events.clear();
  ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(kLeft + 100), std::to_string(kTop + 100)}));
  ASSERT_TRUE(PumpUntil([&] { return !root->events.empty(); }));
  ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
  ASSERT_TRUE(PumpUntil([&] { return root->events.size() >= 2; }));
  ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(kLeft + 220), std::to_string(kTop + 160)}));
  ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
  ASSERT_TRUE(PumpUntil([&] { return root->events.size() >= 5; }));
  using Seen = std::vector<std::pair<uint32_t, uint32_t>>;
  EXPECT_EQ(root->events, (Seen{{kEntered, 1}, {kClicked, 1}, {kLeft_, 1}, {kEntered, 2}, {kClicked, 2}}));

  // Moving an object repaints its old and new places on the screen.
  first->Move(0, 100);
  first->Invalidate();
  const auto after = ScreenshotWhen("scene_window_shot2.rgb", [](const std::vector<unsigned char>& s) {
    return At(s, kLeft + 100, kTop + 200) == RGB{255, 0, 0};
  });
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(At(after, kLeft + 100, kTop + 90), (RGB{0, 0, 255}));
  EXPECT_EQ(At(after, kLeft + 100, kTop + 200), (RGB{255, 0, 0}));
}

}  // namespace
