// The input bar's silver half in the real side panel of a safe-box room: the
// silver button's menu with the six quick-set amounts of the per-user file,
// its rows bringing the carried silver to their amount, the safe box window,
// the quick-set dialog, the application's silver prompts and the keypad's
// answers, against an application that records its requests.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/controls/CToolTip.h"
#include "engine/core/EngineLog.h"
#include "engine/core/InputState.h"
#include "panels/users/CSkinPopupMenu.h"
#include "panels/safebox/DepositDialogs.h"
#include "panels/chat/InputBarSilver.h"
#include "panels/safebox/NumKeyPadDlg.h"
#include "panels/safebox/SafeBoxDlg.h"
#include "panels/chat/SetDepositDlg.h"
#include "panels/side/SidePanelEvents.h"
#include "platform/ProgramFolder.h"
#include "shell/app/AppPrompts.h"
#include "tests/panels/SafeBoxRoomFixture.h"

namespace panels_test {
namespace {

using namespace panels;

constexpr EngineRect kArea{550, 30, 800, 600};
constexpr int kMenuRowHeight = 20;

class DepositMenu : public SafeBoxRoomFixture {
 protected:
  void Build() {
    panel = MakePanel(kArea);
    bar = Find<InputBar>(INPUT_BAR_NAME);
    button = Find<CImageButton>(SILVER_BUTTON_NAME);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(bar->GetDepositMenu(), nullptr);
  }
  // The requests sent, without the wait texts.
  std::vector<std::string> Requests() const {
    std::vector<std::string> sent;
    for (const std::string& c : safeBox.calls) {
      if (c.rfind("wait ", 0) != 0 && c.rfind("done ", 0) != 0) sent.push_back(c);
    }
    return sent;
  }
  void ToBar(uint32_t id, uintptr_t p1 = 0, uintptr_t p2 = 0) {
    EngineEvent ev{bar->GetId(), id, p1, p2};
    bar->HandleEvent(&ev);
  }
  CSkinPopupMenu* Menu() const { return bar->GetDepositMenu(); }

  CDuoSubSystem* panel = nullptr;
  InputBar* bar = nullptr;
  CImageButton* button = nullptr;
};

TEST_F(DepositMenu, TheMenuHoldsTheAmountsOfThePlayersFileAndOpensAboveTheInputBar) {
  Build();
  const std::vector<std::string> captions = {"300 两", "600 两", "800 两", "900 两", "1200 两",
                                             "5000 两", "快速设银", "保 险 箱"};
  for (size_t row = 0; row < captions.size(); ++row) {
    ASSERT_NE(Menu()->GetItem(int32_t(row)), nullptr) << row;
    EXPECT_EQ(Menu()->GetItem(int32_t(row))->GetCaption(), captions[row]) << row;
  }
  EXPECT_EQ(Menu()->GetItem(8), nullptr);
  EXPECT_FALSE(Menu()->IsShown());

  // The amounts read again at each click on the button.
  std::ofstream(userFile) << "[FIXDEPOSIT]\r\nFix0=1\r\nFix5=\r\n";
  Send(panel, CMD_DEPOSIT_MENU);
  Tick();
  EXPECT_TRUE(Menu()->IsShown());
  EXPECT_TRUE(button->IsLatched());
  EXPECT_EQ(Menu()->GetItem(0)->GetCaption(), "100 两");
  EXPECT_EQ(Menu()->GetItem(5)->GetCaption(), "30000 两");
  // Its right edge 50 pixels inside the panel's, its bottom on the input bar's top.
  EXPECT_NEAR(Menu()->GetRight(), kArea.right - 50, 1);
  EXPECT_NEAR(Menu()->GetBottom(), kArea.bottom - kInputBarHeight, 1);
  EXPECT_NEAR(Menu()->GetHeight(), 8 * kMenuRowHeight, 8);

  // A second click closes it and releases the button.
  Send(panel, CMD_DEPOSIT_MENU);
  EXPECT_FALSE(Menu()->IsShown());
  EXPECT_FALSE(button->IsLatched());
}

// The tip of the silver button shows under the pointer; a click opens the menu just above the
// button, and the tip goes rather than peek out between them.
TEST_F(DepositMenu, TheSilverButtonsTipGivesWayToTheMenuItOpens) {
  Build();
  const auto shownTips = [&] {
    int shown = 0;
    for (uint32_t id = 1; id < 5000; ++id) {
      const auto* tip = dynamic_cast<const CToolTip*>(objects->FindObject(id));
      if (tip != nullptr && tip->IsShown()) ++shown;
    }
    return shown;
  };
  MoveTo(int(button->GetX()), int(button->GetY()));
  Tick();
  ASSERT_EQ(shownTips(), 1);
  ClickAt(int(button->GetX()), int(button->GetY()));
  Tick();
  ASSERT_TRUE(Menu()->IsShown());
  EXPECT_EQ(shownTips(), 0);
}

TEST_F(DepositMenu, ARowBringsTheCarriedSilverToItsAmount) {
  Build();
  struct Case {
    int row;
    int32_t carried;
    std::vector<ScriptedAnswer> answers;
    std::vector<std::string> requests;
  } cases[] = {
      {0, 800, {{1}}, {"save 500"}},
      {2, 800, {}, {}},
      {4, 800, {{0, "", RSP_SAFE_BOX_NO_PASSWORD}, {1}}, {"password query", "take 400 answer 0"}},
      {5, 1000, {{0, "", RSP_SAFE_BOX_NO_PASSWORD}, {1}}, {"password query", "take 4000 answer 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    safeBox.calls.clear();
    safeBox.carried = c.carried;
    safeBox.answers = c.answers;
    Send(panel, CMD_DEPOSIT_MENU);
    Tick();
    ASSERT_TRUE(Menu()->IsShown());
    // A real click on the row.
    CSkinPopupMenuItem* row = Menu()->GetItem(c.row);
    MoveTo(int(row->GetX()), int(row->GetY()));
    ClickAt(int(row->GetX()), int(row->GetY()));
    RunFor(600);
    EXPECT_EQ(Requests(), c.requests);
    EXPECT_FALSE(Menu()->IsShown());
    // The button stays pressed until its next click, which only releases it.
    if (button->IsLatched()) Send(panel, CMD_DEPOSIT_MENU);
    EXPECT_FALSE(Menu()->IsShown());
  }
  // An amount row out of range changes nothing.
  safeBox.calls.clear();
  ToBar(CMD_QUICKSET_ROW, QUICK_SET_ROWS);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(DepositMenu, TheSilverPromptsOkBringsTheSilverToTheRoomsLimit) {
  Build();
  safeBox.answers = {{1}};
  ToBar(shell::EVENT_INPUT_BAR_MOVE_SILVER, 300);
  EXPECT_EQ(Requests(), std::vector<std::string>{"save 500"});
}

TEST_F(DepositMenu, TheSafeBoxAndQuickSetRowsOpenTheirDialogs) {
  Build();
  Send(panel, CMD_DEPOSIT_MENU);
  safeBox.answers = {{1, "", 10, 4321, 77}};
  ToBar(CMD_OPEN_SAFEBOX);
  EXPECT_FALSE(Menu()->IsShown());
  auto* box = Find<SafeBoxDlg>("SafeBoxDlg");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->IsShown());
  EXPECT_EQ(box->GetBalance(), 4321);
  EXPECT_EQ(Requests(), std::vector<std::string>{"query"});

  ToBar(CMD_OPEN_QUICKSET);
  auto* quickSet = Find<SetDepositDlg>("SetDepositDlg");
  ASSERT_NE(quickSet, nullptr);
  EXPECT_TRUE(quickSet->IsShown());
  EXPECT_EQ(quickSet->GetAmounts(), (QuickSetAmounts{300, 600, 800, 900, 1200, 5000}));

  // The bar's layout centres both shown dialogs on the screen again.
  box->SetPosition(100, 100);
  quickSet->SetPosition(120, 120);
  bar->Layout();
  EXPECT_EQ(box->GetX(), box->GetScreenWidth() / 2);
  EXPECT_EQ(box->GetY(), box->GetScreenHeight() / 2);
  EXPECT_EQ(quickSet->GetX(), quickSet->GetScreenWidth() / 2);
  EXPECT_EQ(quickSet->GetY(), quickSet->GetScreenHeight() / 2);

  // A failed query shows its own text only.
  safeBox.messages.clear();
  safeBox.answers = {{0, "网络连接中断。"}};
  ToBar(CMD_OPEN_SAFEBOX);
  EXPECT_EQ(safeBox.messages, std::vector<std::string>{"保险箱打开失败。"});
}

TEST_F(DepositMenu, OnlyAnAnswerToTheBarsOwnTopUpTakes) {
  char pattern[] = "/tmp/deposit-menu-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = std::string(pattern) + "/";
  platform::SetProgramFolder(folder);
  StartRunLog();
  Build();
  // No top-up waits: nothing is sent.
  ToBar(CMD_KEYPAD_ANSWER);
  EXPECT_TRUE(Requests().empty());

  // A top-up with a protection password: the keypad, then the take of its answer.
  safeBox.answers = {{1, "", 10, 0, 123456789}};
  bar->SetCarriedSilver(1000);
  auto* keypad = Find<NumKeyPadDlg>("NumKeyPadDlg");
  ASSERT_NE(keypad, nullptr);
  EXPECT_TRUE(keypad->IsShown());
  EXPECT_EQ(keypad->GetReceiver(), KEYPAD_RECEIVER_INPUT_BAR);
  // The keypad's keys show shuffled digits: press the keys that show 1 to 8.
  for (int32_t digit = 1; digit <= 8; ++digit) {
    for (size_t key = 0; key < 10; ++key) {
      if (keypad->GetKeyDigit(key) == digit) keypad->PressDigit(int32_t(key));
    }
  }
  safeBox.calls.clear();
  safeBox.answers = {{1}};
  keypad->Submit();
  // 1234 + 5678 + 12345 + 6789
  EXPECT_EQ(Requests(), std::vector<std::string>{"take 200 answer 26046"});
  safeBox.calls.clear();
  ToBar(CMD_KEYPAD_ANSWER);
  EXPECT_TRUE(Requests().empty());
  // Neither the typed digits nor the answer reached the run log.
  std::ifstream in(folder + kRunLogName, std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(log.find("12345678"), std::string::npos);
  EXPECT_EQ(log.find("26046"), std::string::npos);
  platform::SetProgramFolder("");
  std::filesystem::remove_all(folder);
}

TEST_F(DepositMenu, TheMenusFocusLossReleasesTheButtonUnlessThePressIsOnIt) {
  Build();
  Send(panel, CMD_DEPOSIT_MENU);
  InputState onButton{};
  onButton.x = int32_t(button->GetX());
  onButton.y = int32_t(button->GetY());
  ToBar(CMD_DEPOSIT_MENU_CLOSED, 0, reinterpret_cast<uintptr_t>(&onButton));
  EXPECT_TRUE(button->IsLatched());
  InputState elsewhere{};
  elsewhere.x = kArea.left + 5;
  elsewhere.y = kArea.top + 5;
  ToBar(CMD_DEPOSIT_MENU_CLOSED, 0, reinterpret_cast<uintptr_t>(&elsewhere));
  EXPECT_FALSE(button->IsLatched());
}

TEST_F(DepositMenu, AmountRowsAreOffWhereSilverCannotMove) {
  Build();
  safeBox.safeBoxRoom = false;
  Send(panel, CMD_DEPOSIT_MENU);
  for (int32_t row = 0; row < 6; ++row) {
    EXPECT_FALSE(Menu()->GetItem(row)->IsInputEnabled()) << row;
    EXPECT_TRUE(Menu()->GetItem(row)->IsBold()) << row;
  }
  EXPECT_TRUE(Menu()->GetItem(6)->IsInputEnabled());
  EXPECT_TRUE(Menu()->GetItem(7)->IsInputEnabled());
}

}  // namespace
}  // namespace panels_test
