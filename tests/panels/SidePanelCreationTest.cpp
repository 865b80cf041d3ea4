// What the panel builds when it enters the scene, by the room.

#include "engine/controls/CImageButton.h"
#include "engine/controls/CPopupMenu.h"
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
  CPopupMenu* phrases = Find<panels::InputBar>(panels::INPUT_BAR_NAME)->GetQuickChatList();
  ASSERT_NE(phrases, nullptr);
  EXPECT_NE(phrases->GetItem(9), nullptr);
  EXPECT_EQ(phrases->GetItem(10), nullptr);
  EXPECT_NE(panel->GetBackground(), nullptr);
  EXPECT_NE(panel->GetBackgroundStrip(), nullptr);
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

TEST_F(Creation, The21stSystemButtonIsRefused) {
  MakePanel();
  auto* bar = Find<panels::InputBar>(panels::INPUT_BAR_NAME);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bar->AddSystemButton(Make<CEngineBlock>()), 1);
  EXPECT_EQ(bar->AddSystemButton(Make<CEngineBlock>()), 0);
}

}  // namespace
}  // namespace panels_test
