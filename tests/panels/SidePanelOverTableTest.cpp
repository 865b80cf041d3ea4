// The side panel where it lies over the table (a narrow window with the panel open): the table's
// buttons under it stay hidden, also where its bars are clear and leave the felt showing (the user
// list's rows, the strip beside the advert's tabs).

#include <tuple>

#include "engine/scene/CEngineImage.h"
#include "panels/side/SidePanelEvents.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "tests/panels/SidePanelFixture.h"

namespace panels_test {
namespace {

constexpr uint32_t kFelt = 0xFF207040, kTableButton = 0xFFD02020;
constexpr int kFeltSide = 16;
// The fixture's input bar picture.
constexpr uint32_t kInputBar = 0xFF203040;

class SidePanelOverTable : public SidePanelFixture {};

TEST_F(SidePanelOverTable, TheTablesButtonsUnderItStayHiddenAlsoWhereItsBarsAreClear) {
  AddFlat(shell::SKIN_TABLE_PATTERN, kFeltSide, kFeltSide, kFelt, 1);
  // As in the game's skin, the backdrop, the list's header strip and its rows are clear where no
  // text is: the felt beneath shows through them.
  for (const auto& [name, h, frames] : {std::tuple{"SystemUserListBar", kUserListHeaderHeight, 1},
                                        std::tuple{"UserListBlock", kUserRowHeight, 3},
                                        std::tuple{"bit_SystemBar", kSystemBarFrameHeight, 3}}) {
    paint->UnloadImage(name);
    AddFlat(name, 200, h, 0x00000000, frames);
  }
  // The panel as the frame registers it, in the layer over the table.
  auto* panel = new panels::CDuoSubSystem(app);
  panel->RaiseToOverlyingAreaLayer();
  Register(panel, {549, 25, 799, 596});
  // A button of the table, in its topmost layer, over the whole panel.
  const EngineRect area{549, 25, 799, 596};
  const int w = area.right - area.left, h = area.bottom - area.top;
  AddFlat("table button", w, h, kTableButton, 1);
  ImagePlacement picture;
  owner->GetImage(&picture, "table button", 0);
  CEngineImage* button = owner->CreateImage(&picture);
  ASSERT_NE(button, nullptr);
  button->SetTopmost();
  button->SetZ(Z_MAX);
  button->SetPosition(area.left + w / 2.0, area.top + h / 2.0);
  button->Show();
  button->Invalidate();
  engine.objects->RedrawAll();
  const std::span<const uint32_t> shown = engine.paint->GetPresentBuffer();
  int buttonPixels = 0, feltPixels = 0, inputBarPixels = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const uint32_t pixel = shown[size_t(y) * size_t(controls_test::kScreenWidth) + size_t(x)] | 0xFF000000;
      buttonPixels += pixel == kTableButton;
      feltPixels += pixel == kFelt;
      inputBarPixels += pixel == kInputBar;
    }
  }
  EXPECT_EQ(buttonPixels, 0);
  // The list has no rows: the felt shows in their place, joining the felt around the panel; the
  // felt lies under the panel's bars.
  EXPECT_GT(feltPixels, 0);
  EXPECT_GT(inputBarPixels, w * kInputBarHeight / 2);
}

}  // namespace
}  // namespace panels_test
