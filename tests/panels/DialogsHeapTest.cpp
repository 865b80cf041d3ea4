// Opening every dialog and board of the side panel a second time holds no
// more memory than the first time left: each is made once and then shown and
// hidden, so a second round that allocates is a cache growing per opening or
// parts not freed on close. Read from the allocator's bytes in use.

#include <string>

#include "panels/boards/CGameSettingsBoard.h"
#include "panels/chat/InputBarSilver.h"
#include "panels/chat/SetDepositDlg.h"
#include "panels/safebox/CAutoRefillBox.h"
#include "panels/safebox/DepositDialogs.h"
#include "panels/safebox/NumKeyPadDlg.h"
#include "panels/safebox/SafeBoxDialogs.h"
#include "panels/safebox/SafeBoxDlg.h"
#include "panels/side/SidePanelEvents.h"
#include "panels/users/CSkinPopupMenu.h"
#include "panels/users/UserListBar.h"
#include "shell/frame/GameFrameEvents.h"
#include "shell/app/GameSettings.h"
#include "table/boards/TablePanels.h"
#include "tests/panels/SafeBoxRoomFixture.h"
#include "tests/support/HeapInUse.h"

namespace panels_test {
namespace {

using namespace panels;

// The refill box's table: no file, nothing playing.
struct IdleRefillHost : table::IAutoRefillHost {
  std::string GetUserDataPath() const override { return {}; }
  void SetAutoRefill(int64_t, bool) override {}
  bool IsGamePlaying() const override { return false; }
  bool IsOwnChairStarted() const override { return false; }
  bool IsOnlyWatching() const override { return false; }
  int64_t GetCarriedSilver() const override { return 0; }
  void AutoRefillFromSafeBox(int64_t) override {}
};

class DialogsHeap : public SafeBoxRoomFixture {
 protected:
  DialogsHeap() {
    AddFlat("保险箱广告", 300, 40, 0xFF4080C0, 1);
    AddFlat("保险箱框线", 300, 60, 0xFF80C040, 1);
    AddFlat("保险箱按钮", 80, 26, 0xFF30A0C0, 4);
    AddFlat("bit_gamesetboard", 420, 240, 0xFFE8DCC0, 1);
    AddFlat("自动补银框", 300, 210, 0xFFE8DCC0, 1);
    AddFlat("复选框", 16, 16, 0xFF406080, 2);
    AddFlat("系统信息框_确定", 72, 26, 0xFF30A0C0, 4);
    AddFlat("系统信息框_取消", 72, 26, 0xFF3080C0, 4);
    AddScrollBarPictures();
    AddFlat("SystemDivide", 2, 16, 0xFF000000, 1);
    app.seats[1].userId = kMe;
    app.seats[1].chair = 1;
    panel = MakePanel();
    ToPanel(shell::EVENT_REFRESH_USER_LIST);
    bar = Find<InputBar>(INPUT_BAR_NAME);
    // The table's boards, made once as its panel maker makes them.
    settingsBoard = Board(new CGameSettingsBoard(settings, [] { return true; }));
    refillBox = Board(new CAutoRefillBox(refillHost));
  }
  CEngineBlock* Board(CEngineBlock* board) {
    board->SetZ(100);
    owner->AddObject(board);
    board->Hide();
    return board;
  }
  void ToBar(uint32_t id) {
    EngineEvent ev{bar->GetId(), id, 0, 0};
    bar->HandleEvent(&ev);
    Tick();
  }
  void ToPanel(uint32_t id) {
    Send(panel, id);
    Tick();
  }
  static void Close(CFramedPanel* dialog) {
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsShown());
    HideDialog(*dialog);
  }
  void ShowThenHide(CEngineBlock* board) {
    board->Show();
    board->Invalidate();
    Tick();
    board->Hide();
    board->Invalidate();
    Tick();
  }

  // The user list's rows start below its header (the bar's top at 200, the header 22 high).
  void OpenUserMenuOnTheFirstRow() {
    const int x = 554 + 60, y = 200 + kUserListHeaderHeight + 5;
    input->OnMouseMove(x, y, 0);
    input->OnRButtonDown(x, y, 0);
    Tick();
    CSkinPopupMenu* menu = Find<UserListBar>(USER_LIST_BAR_NAME)->GetUserList()->GetPopupMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->IsShown());
    menu->Hide();
    input->OnRButtonUp(x, y, 0);
    Tick();
  }

  // Opens and closes each one as the player does, where the panel has a way.
  void OpenAndCloseEach() {
    ToPanel(CMD_TOGGLE_FACES);  // the face picker, by its button
    ToPanel(CMD_TOGGLE_FACES);
    ToPanel(CMD_DEPOSIT_MENU);  // the silver menu, by its button
    ASSERT_TRUE(bar->GetDepositMenu()->IsShown());
    ToPanel(CMD_DEPOSIT_MENU);
    safeBox.answers = {{1, "", 10, 4321, 77}};
    ToBar(CMD_OPEN_SAFEBOX);  // the safe box, then its two move dialogs
    auto* box = Find<SafeBoxDlg>("SafeBoxDlg");
    ASSERT_NE(box, nullptr);
    box->OpenSaveDlg();
    Tick();
    Close(box->GetSaveDlg());
    box->OpenTakeDlg();
    Tick();
    Close(box->GetTakeDlg());
    Close(box);
    ToBar(CMD_OPEN_QUICKSET);
    Close(Find<SetDepositDlg>("SetDepositDlg"));
    // The keypad: a top-up from a safe box with a protection password.
    safeBox.answers = {{1, "", 10, 0, 123456789}};
    bar->SetCarriedSilver(1000);
    Tick();
    Close(Find<NumKeyPadDlg>("NumKeyPadDlg"));
    OpenUserMenuOnTheFirstRow();
    ShowThenHide(settingsBoard);
    ShowThenHide(refillBox);
    Tick();
  }

  shell::GameSettings settings;
  IdleRefillHost refillHost;
  CDuoSubSystem* panel = nullptr;
  InputBar* bar = nullptr;
  CEngineBlock* settingsBoard = nullptr;
  CEngineBlock* refillBox = nullptr;
};

TEST_F(DialogsHeap, OpeningEveryDialogASecondTimeHoldsWithin64KB) {
  OpenAndCloseEach();  // the first round may fill caches
  if (HasFatalFailure()) return;
  const uint64_t afterFirst = testsupport::HeapBytesInUse();
  OpenAndCloseEach();
  const uint64_t afterSecond = testsupport::HeapBytesInUse();
  EXPECT_LE(afterSecond, afterFirst + 64 * 1024)
      << "grew by " << int64_t(afterSecond - afterFirst) << " bytes";
}

}  // namespace
}  // namespace panels_test
