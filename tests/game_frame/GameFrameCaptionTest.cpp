// The title bar's caption (the game's icon and the window's title) at the bar's left, on the
// screen from the first layout on, whatever the screen and however the side panel was opened and
// folded since: it once stayed off the screen until the panel's first toggle.
#include <gtest/gtest.h>

#include "shell/frame/SplitterBar.h"
#include "tests/game_frame/FrameFixture.h"

namespace gameframe {
namespace {

constexpr uint32_t kIconColour = 0xFFFF0000, kBarColour = 0xFF102030;
constexpr int kIconSide = 16, kBarHeight = 25;

struct Screen {
  int w, h;
};
const Screen kScreens[] = {{800, 600}, {1024, 768}, {1366, 768}, {1600, 1000}, {1920, 1080}};

// The icon's middle on the screen shown: the caption stands at the bar's left and draws the icon 10
// pixels in, centred on the bar's height.
uint32_t IconMiddle(FrameFixture& f, int screenWidth) {
  for (int i = 0; i < 3; ++i) f.engine->Tick(20);
  const std::span<const uint32_t> shown = f.engine->paint->GetPresentBuffer();
  return shown[size_t((kBarHeight + 1) / 2) * size_t(screenWidth) + 10 + kIconSide / 2];
}

TEST(GameFrameCaption, ShowsAtTheTitleBarsLeftFromTheFirstLayoutThroughEveryToggleOfThePanel) {
  for (const Screen& s : kScreens) {
    FrameFixture f(MakeRect(0, 0, s.w, s.h));
    f.AddImage("左右分隔条_bg", 10, 40);
    f.AddImage("GameIcon", kIconSide, kIconSide, 1, kIconColour);
    f.AddImage("Frame_Top", 50, kBarHeight, 1, kBarColour);
    shell::CDuoGameFrame& frame = f.Start();
    auto* splitter = dynamic_cast<shell::SplitterBar*>(frame.FindObjectByName("SplitterBar"));
    ASSERT_NE(splitter, nullptr);
    bool open = splitter->GetFoldState() == 0;
    const std::string screen = std::to_string(s.w) + "x" + std::to_string(s.h);
    EXPECT_EQ(IconMiddle(f, s.w), kIconColour) << screen << " at the start, panel " << (open ? "open" : "folded");
    for (int toggle = 0; toggle < 3; ++toggle) {
      // As a press on the splitter does.
      open = !open;
      splitter->SetFoldState(open ? 0 : 1);
      frame.SetShownPanelWidth(open ? frame.SidePanelWidth() : 0);
      frame.Layout();
      EXPECT_EQ(IconMiddle(f, s.w), kIconColour) << screen << " after toggle " << toggle + 1 << ", panel "
                                                 << (open ? "open" : "folded");
    }
  }
}

}  // namespace
}  // namespace gameframe
