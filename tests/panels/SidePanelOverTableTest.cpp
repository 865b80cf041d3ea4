// The side panel where it lies over the table (a narrow window with the panel open): the table's
// buttons under it stay hidden, also under the user list, whose rows leave the felt showing.

#include <tuple>

#include "engine/scene/CEngineImage.h"
#include "panels/side/SidePanelEvents.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "tests/panels/SidePanelFixture.h"

namespace panels_test {
namespace {

constexpr uint32_t kFelt = 0xFF207040, kTableButton = 0xFFD02020;
constexpr int kFeltSide = 16;

class SidePanelOverTable : public SidePanelFixture {};

TEST_F(SidePanelOverTable, TheTablesButtonsUnderTheUserListStayHidden) {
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
  const CEngineObject* list = owner->FindObjectByName(panels::USER_LIST_BAR_NAME);
  ASSERT_NE(list, nullptr);
  // A button of the table, in its topmost layer, over the whole user list.
  AddFlat("table button", int(list->GetWidth()), int(list->GetHeight()), kTableButton, 1);
  ImagePlacement picture;
  owner->GetImage(&picture, "table button", 0);
  CEngineImage* button = owner->CreateImage(&picture);
  ASSERT_NE(button, nullptr);
  button->SetTopmost();
  button->SetZ(Z_MAX);
  button->SetPosition(list->GetX(), list->GetY());
  button->Show();
  button->Invalidate();
  engine.objects->RedrawAll();
  const std::span<const uint32_t> shown = engine.paint->GetPresentBuffer();
  int buttonPixels = 0, feltPixels = 0;
  for (int y = int(list->GetTop()); y < int(list->GetBottom()); ++y) {
    for (int x = int(list->GetLeft()); x < int(list->GetRight()); ++x) {
      const uint32_t pixel = shown[size_t(y) * size_t(controls_test::kScreenWidth) + size_t(x)] | 0xFF000000;
      buttonPixels += pixel == kTableButton;
      feltPixels += pixel == kFelt;
    }
  }
  EXPECT_EQ(buttonPixels, 0);
  // The list has no rows: the felt shows in their place.
  EXPECT_GT(feltPixels, 0);
}

}  // namespace
}  // namespace panels_test
