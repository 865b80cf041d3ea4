// The safe box window: the balance it shows and refreshes, its parts made
// once, the pay page, the move buttons of rooms where silver cannot move and
// the move dialogs it opens.

#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/scene/ObjectModule.h"
#include "panels/safebox/DepositDialogs.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/safebox/SafeBoxDialogs.h"
#include "panels/safebox/SafeBoxDlg.h"
#include "tests/panels/SafeBoxFixture.h"

namespace panels_test {
namespace {

using panels::SafeBoxDlg;

class SafeBoxDlgTest : public SafeBoxFixture {
 protected:
  // The skins are registered by name before any test makes a window, so that its parts can find
  // them. The last argument is the number of frames in the strip, four for the buttons.
  SafeBoxDlgTest() {
    AddFlat("保险箱广告", 300, 40, 0xFF4080C0, 1);
    AddFlat("保险箱框线", 300, 60, 0xFF80C040, 1);
    AddFlat("保险箱按钮", 80, 26, 0xFF30A0C0, 4);
    AddFlat("btnQuickChat", 20, 20, 0xFF3060A0, 4);
  }
  // Room settings such as app.safeBoxRoom must be set before this call, because the window is
  // created and shown here.
  SafeBoxDlg* Window(int32_t balance) {
    auto* window = MakeAtDepth<SafeBoxDlg>(100, app);
    window->Create(balance, 4321);
    window->SetPosition(400, 300);
    window->Show();
    window->Invalidate();
    Tick();
    return window;
  }
};

// The fourth value of an answer is the amount the server reports. Zero is a real balance and is
// taken over, while -20 leaves the 500 before it. A failed request also keeps 500 and shows the
// window's own message, not the server's text.
TEST_F(SafeBoxDlgTest, TheBalanceIsRefreshedOnlyWhenItChanged) {
  SafeBoxDlg* window = Window(1234567);
  EXPECT_EQ(window->GetBalance(), 1234567);
  CEngineSprite* advert = window->GetAdvert();
  const size_t objectCount = objects->GetObjectCount();
  struct Step {
    ScriptedAnswer answer;
    int32_t balance;
    std::vector<std::string> messages;
  } steps[] = {
      {{1, "", 10, 1234567}, 1234567, {}},
      {{1, "", 10, 500}, 500, {}},
      {{1, "", 10, -20}, 500, {}},
      {{0, "操作失败！", 60001}, 500, {"保险箱打开失败。"}},
      {{1, "", 10, 0}, 0, {}},  // everything taken out
      {{1, "", 10, 700}, 700, {}},
  };
  for (const Step& s : steps) {
    app.messages.clear();
    // Exactly one answer is queued: a second query in the same refresh would get the default
    // answer with amount 0 and spoil the expected balance.
    app.answers = {s.answer};
    window->RefreshBalance();
    EXPECT_EQ(window->GetBalance(), s.balance);
    EXPECT_EQ(app.messages, s.messages);
  }
  // Redrawing makes no new parts.
  window->DrawBalance();
  EXPECT_EQ(window->GetAdvert(), advert);
  EXPECT_EQ(objects->GetObjectCount(), objectCount);
  // A negative balance set directly is ignored just as one from the server is, so the last 700
  // stays.
  window->SetBalance(-1);
  EXPECT_EQ(window->GetBalance(), 700);
}

TEST_F(SafeBoxDlgTest, TheAdvertOpensThePayPageOnlyWhenOneIsSet) {
  SafeBoxDlg* window = Window(10);
  ClickOn(window->GetAdvert());
  EXPECT_TRUE(app.calls.empty());
  // Set after the window was made, so the click has to ask for the page anew. The 1 at the end of
  // the recorded call is the flag passed with it.
  app.payUrl = "http://pay.test/";
  ClickOn(window->GetAdvert());
  EXPECT_EQ(app.calls, std::vector<std::string>{"open http://pay.test/ 1"});
}

TEST_F(SafeBoxDlgTest, RoomsWithoutMovesDisableTheMoveButtonsOnly) {
  app.safeBoxRoom = false;
  SafeBoxDlg* window = Window(10);
  EXPECT_FALSE(window->GetTakeButton()->IsInputEnabled());
  EXPECT_FALSE(window->GetSaveButton()->IsInputEnabled());
  // Sent straight to the window under its own id, to show that closing still works while the move
  // buttons are disabled.
  EngineEvent close{window->GetId(), panels::CMD_SAFEBOX_CLOSE, 0, 0};
  window->HandleEvent(&close);
  EXPECT_FALSE(window->IsShown());
}

TEST_F(SafeBoxDlgTest, TheMoveDialogsAreMadeOnceAndOpenCentred) {
  SafeBoxDlg* window = Window(10);
  ClickOn(window->GetSaveButton());
  panels::SaveDepositDlg* save = window->GetSaveDlg();
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(save->IsShown());
  // The dialog's position is its middle, so it matches the 400, 300 the window was placed at.
  EXPECT_EQ(save->GetX(), 400);
  EXPECT_EQ(save->GetY(), 300);
  EXPECT_EQ(objects->FindObjectByName("SaveDepositDlg"), save);
  panels::HideDialog(*save);
  // Hiding does not destroy the dialog, so opening it again must show the same object.
  window->OpenSaveDlg();
  EXPECT_EQ(window->GetSaveDlg(), save);
  EXPECT_TRUE(save->IsShown());
  panels::HideDialog(*save);  // it lies over the window's buttons
  ClickOn(window->GetTakeButton());
  ASSERT_NE(window->GetTakeDlg(), nullptr);
  EXPECT_TRUE(window->GetTakeDlg()->IsShown());
}

}  // namespace
}  // namespace panels_test
