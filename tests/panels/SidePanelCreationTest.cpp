// What the panel builds when it enters the scene, by the room.

#include "engine/controls/CImageButton.h"
#include "engine/controls/CPopupMenu.h"
#include "engine/scene/CEngineSprite.h"
#include "tests/panels/SidePanelFixture.h"

namespace panels_test {
namespace {

class Creation : public SidePanelFixture {
 protected:
  size_t SystemButtons() {
    auto* bar = Find<panels::InputBar>(panels::INPUT_BAR_NAME);
    size_t n = 0;
    for (size_t i = 0; i < panels::INPUT_BAR_BUTTON_PLACES; ++i) n += bar->GetSystemButton(i) != nullptr;
    return n;
  }
};

TEST_F(Creation, OutsideSafeBoxRoomsFourSystemButtonsAndTenPhrases) {
  panels::CDuoSubSystem* panel = MakePanel();
  EXPECT_EQ(SystemButtons(), 4u);
  EXPECT_NE(Find<CImageButton>(panels::FACE_BUTTON_NAME), nullptr);
  EXPECT_EQ(Find<CImageButton>(panels::SILVER_BUTTON_NAME), nullptr);
  auto* bar = Find<panels::InputBar>(panels::INPUT_BAR_NAME);
  EXPECT_EQ(bar->GetQuickChatList(), nullptr);  // built when first opened
  bar->ToggleQuickChatList();
  CPopupMenu* phrases = bar->GetQuickChatList();
  ASSERT_NE(phrases, nullptr);
  EXPECT_TRUE(phrases->IsShown());
  EXPECT_EQ(phrases->GetItem(0)->GetCaption(), "快点吧，我等到花儿也谢了!");
  EXPECT_EQ(phrases->GetItem(9)->GetCaption(), "下次再玩，我要走了。");
  EXPECT_EQ(phrases->GetItem(10), nullptr);
  EXPECT_EQ(phrases->GetWidth(), 212);   // 208 and a margin of 2 each side
  EXPECT_EQ(phrases->GetHeight(), 204);  // ten rows of 20 and the margins
  EXPECT_LT(phrases->GetBottom(), bar->GetQuickChatButton()->GetTop());
  bar->ToggleQuickChatList();
  EXPECT_FALSE(phrases->IsShown());
  EXPECT_NE(panel->GetBackground(), nullptr);
  EXPECT_NE(panel->GetBackgroundStrip(), nullptr);
}

// The list built at its first opening shows as one built with the panel did,
// a row and a layout at a time.
TEST_F(Creation, TheQuickChatListOpenedShowsAsOneBuiltRowByRow) {
  MakePanel();
  auto* bar = Find<panels::InputBar>(panels::INPUT_BAR_NAME);
  bar->ToggleQuickChatList();
  CPopupMenu* built = bar->GetQuickChatList();
  ASSERT_NE(built, nullptr);
  auto* plain = Make<CPopupMenu>();
  plain->Create(208, 20, 12, 0x2E7412);
  plain->RaiseToDialogLayer();
  plain->SetZ(10000);
  for (int i = 0; i < 10; ++i) {
    CPopupMenuItem* row = built->GetItem(i);
    plain->AddItem(row->GetCaption().c_str(), row->FindBinding(EVENT_CLICK), 0xA40755);
  }
  plain->Hide();
  built->Hide();
  EXPECT_TRUE(Open(plain, 300, 300) == Open(built, 300, 300));
}

TEST_F(Creation, ASafeBoxRoomAddsTheSilverButtonAndBuildsTheMenuOnce) {
  app.safeBoxRoom = true;
  MakeRecordingPanel();
  EXPECT_EQ(SystemButtons(), 5u);
  EXPECT_NE(Find<CImageButton>(panels::SILVER_BUTTON_NAME), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"input.LoadQuickSetAmounts", "input.CreateDepositMenu 100 20"}));
}

TEST_F(Creation, AMatchRoomHasNoBackdrop) {
  app.matchMode = true;
  panels::CDuoSubSystem* panel = MakePanel();
  EXPECT_EQ(panel->GetBackground(), nullptr);
  EXPECT_EQ(panel->GetBackgroundStrip(), nullptr);
  EXPECT_NE(Find<panels::ChatBox>(panels::CHAT_BOX_NAME), nullptr);
  EXPECT_NE(Find<panels::InputBar>(panels::INPUT_BAR_NAME), nullptr);
}

// The bar's body and its input box are drawn whole at the bar's size once
// the panel is made: no part of either is left blank.
TEST_F(Creation, TheInputBarAndItsBoxAreDrawnWhole) {
  MakePanel();
  auto* bar = Find<panels::InputBar>(panels::INPUT_BAR_NAME);
  const CEngineObject* parts[] = {bar->GetBody(), bar->GetInputBox()};
  for (const CEngineObject* part : parts) {
    const auto* sprite = dynamic_cast<const CEngineSprite*>(part);
    ASSERT_NE(sprite, nullptr);
    const int32_t w = sprite->GetCanvasWidth(), h = sprite->GetCanvasHeight();
    ASSERT_GT(w, 1);
    size_t blank = 0;
    for (int32_t x = 0; x < w; ++x) blank += sprite->GetPixelAlpha(x, h / 2) == 0;
    EXPECT_EQ(blank, 0u);
  }
}

// A button added to the bar takes the row's next place at once, 10 right of
// the one before, its top 6 below the bar's.
TEST_F(Creation, AnAddedSystemButtonTakesTheRowsNextPlaceAtOnce) {
  MakePanel();
  auto* bar = Find<panels::InputBar>(panels::INPUT_BAR_NAME);
  auto* first = Make<CEngineBlock>();
  auto* second = Make<CEngineBlock>();
  for (CEngineBlock* button : {first, second}) button->SetSize(30, 20);
  ASSERT_EQ(bar->AddSystemButton(first), 1);
  ASSERT_EQ(bar->AddSystemButton(second), 1);
  EXPECT_DOUBLE_EQ(second->GetX() - first->GetX(), 40);
  for (CEngineBlock* button : {first, second}) EXPECT_DOUBLE_EQ(button->GetTop(), bar->GetTop() + 6);
}

TEST_F(Creation, The21stSystemButtonIsRefused) {
  MakePanel();
  auto* bar = Find<panels::InputBar>(panels::INPUT_BAR_NAME);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bar->AddSystemButton(Make<CEngineBlock>()), 1);
  EXPECT_EQ(bar->AddSystemButton(Make<CEngineBlock>()), 0);
}

}  // namespace
}  // namespace panels_test
