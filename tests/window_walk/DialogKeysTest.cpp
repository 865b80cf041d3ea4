// Enter and Escape in every board and dialog the window makes, as a dialog of
// the desktop answers them (Enter its default button, Escape its cancel
// button or close box), and Ctrl+A in its text boxes: one table of cases over
// the whole window, the keys pressed as the player presses them. The shop's
// and the recharge's dialogs are windows of their own: they take the keys
// the desktop gives the window with the keyboard focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "activities/CBigWinnerPanel.h"
#include "activities/CDuoActivities.h"
#include "engine/controls/CCheckBox.h"
#include "engine/controls/CEditBox.h"
#include "panels/boards/CGameSettingsBoard.h"
#include "panels/chat/ChatBox.h"
#include "panels/chat/InputBar.h"
#include "panels/chat/SetDepositDlg.h"
#include "panels/safebox/CInputBox.h"
#include "panels/safebox/DepositDialogs.h"
#include "panels/safebox/NumKeyPadDlg.h"
#include "panels/safebox/SafeBoxDlg.h"
#include "panels/users/CSkinPopupMenu.h"
#include "panels/users/CUserList.h"
#include "platform/InputRouter.h"
#include "platform/InputState.h"
#include "platform/WinMessages.h"
#include "platform/headless/HeadlessDisplay.h"
#include "shell/web/ShopExchangeDlg.h"
#include "shell/web/WebRechargeDlg.h"
#include "tests/window_walk/WholeWindow.h"

namespace windowwalk {
namespace {

using platform::VK_CONTROL;
using platform::VK_ESCAPE;
using platform::VK_RETURN;

// What a key did to an opened board.
enum class Answer { kCloses, kStaysOpen };

struct KeyCase {
  const char* board;
  std::function<void(WholeWindow&)> open;
  Answer enter;
  Answer escape;
  // What the key did besides (the default's or the cancel's own errand); empty: nothing to look at.
  std::function<void(WholeWindow&, uint32_t key)> check;
  // What opens the board (and stays open under it); empty: the window as it is.
  std::function<void(WholeWindow&)> under = {};
  // A dialog in a window of its own: whether that window shows. Empty: a board of the scene.
  std::function<bool()> ownWindowShows = {};
};

panels::SafeBoxDlg& SafeBox(const WholeWindow& w) {
  return *dynamic_cast<panels::SafeBoxDlg*>(w.panel->FindObjectByName("SafeBoxDlg"));
}

panels_test::RecordingSafeBoxApp& SafeBoxApp(const WholeWindow& w) {
  return *dynamic_cast<panels_test::RecordingSafeBoxApp*>(w.panelApp.safeBox);
}

// The dialog in a window of its own the last case opened.
std::unique_ptr<platform::Window>& OwnWindow() {
  static std::unique_ptr<platform::Window> dialog;
  return dialog;
}

bool OwnWindowShows() {
  const platform::HWND hwnd = OwnWindow() != nullptr ? OwnWindow()->GetSafeHwnd() : nullptr;
  return hwnd != nullptr && platform::IsWindowVisible(hwnd);
}

// The dialog made and shown by `show`, given the keyboard focus as the desktop gives it to a window
// just shown.
void OpenOwnWindow(std::unique_ptr<platform::Window> dialog, const std::function<void(platform::Window&)>& show) {
  platform::HeadlessDisplay::Install();
  OwnWindow() = std::move(dialog);
  show(*OwnWindow());
  platform::InputRouter::Activate(OwnWindow()->GetSafeHwnd(), true);
}

// A key goes to the window with the keyboard focus: a dialog of its own, or else the scene.
void PressKeyOnFocus(WholeWindow& w, uint32_t key) {
  if (const platform::HWND focus = platform::GetFocus(); focus != nullptr && platform::IsWindow(focus)) {
    // Sent, not posted: a key message taken from the queue would leave this thread reading the keyboard
    // as that message found it, while the scene's keys (Ctrl of Ctrl+A) are pressed without messages.
    platform::SendMessage(focus, platform::WM_KEYDOWN, key, 1);
    platform::SendMessage(focus, platform::WM_KEYUP, key, platform::LPARAM(0xC0000001u));
    return;
  }
  PressKey(w, key);
}

void TypeText(WholeWindow& w, const std::string& text) {
  for (const char c : text) {
    w.engine.input->OnKeyDown(uint32_t(c), 1, 0);
    w.engine.input->OnChar(uint32_t(c), 1, 0);
    w.engine.Tick(20);
  }
}

// An object the boxes' answers go to, recording the events.
class Recorder : public CEngineObject {
 public:
  int32_t HandleEvent(EngineEvent* ev) override {
    got.push_back(ev->eventId);
    return 1;
  }
  std::vector<uint32_t> got;
};

constexpr uint32_t kBoxOk = 91000001, kBoxCancel = 91000002;

Recorder* BoxAnswers(WholeWindow& w) { return dynamic_cast<Recorder*>(w.engine.objects->FindObjectByName("answers")); }

void OpenMessageBox(WholeWindow& w) {
  auto* answers = new Recorder;
  w.engine.objects->AddObject(answers, nullptr);
  answers->SetName("answers");
  const EngineEvent ok{answers->GetId(), kBoxOk, 0, 0}, cancel{answers->GetId(), kBoxCancel, 0, 0};
  // The frame's own box, as the program shows it (the test frame records its calls instead).
  w.frame->shell::CGameFrame::ShowMessageBox("确定要从【二人麻将】划出【100两】银子到保险箱?", &ok, &cancel, 0, shell::BOX_STYLE_TWO_BUTTONS, "");
}

// The big winners' ranking with its switch on, which shows the list's button.
void BigWinnersArrive(WholeWindow& w) {
  std::vector<uint8_t> record(176, 0);
  record[0] = 1;
  w.Activities()->OnBigWinnerRowsDone(record);
}

const std::vector<KeyCase>& Cases() {
  static const std::vector<KeyCase> cases = {
      {"the lottery box", [](WholeWindow& w) { w.Activities()->ShowLotteryBox(); }, Answer::kStaysOpen, Answer::kCloses, {}},
      {"the sign-in board", [](WholeWindow& w) { w.view->ToggleSignInPanel(); }, Answer::kStaysOpen, Answer::kCloses, {}},
      {"the chest board", [](WholeWindow& w) { w.view->ToggleLotteryBoard(); }, Answer::kStaysOpen, Answer::kCloses, {}},
      {"the ranking board", [](WholeWindow& w) { w.view->ToggleRankingBoard(); }, Answer::kStaysOpen, Answer::kCloses, {}},
      {"the settings board",
       [](WholeWindow& w) {
         w.view->ToggleSettingsBoard();
         // A box changed on the board: Enter keeps it, Escape drops it.
         w.duoApp.Settings().quickCatch = 0;
         dynamic_cast<panels::CGameSettingsBoard*>(w.view->m_pSettingsBoard)
             ->GetCheckBox(panels::CGameSettingsBoard::QUICK_CATCH)
             ->SetState(1);
       },
       Answer::kCloses, Answer::kCloses,
       [](WholeWindow& w, uint32_t key) {
         const bool applied = w.duoApp.Settings().quickCatch != 0;
         EXPECT_EQ(applied, key == VK_RETURN) << "the changed box " << (applied ? "kept" : "dropped");
       }},
      {"the refill box", [](WholeWindow& w) { w.view->ShowAutoRefillBox(); }, Answer::kCloses, Answer::kCloses, {}},
      {"the safe box", [](WholeWindow& w) { w.Bar()->OpenSafeBox(); }, Answer::kStaysOpen, Answer::kCloses, {}},
      {"the keypad", [](WholeWindow& w) { w.Bar()->ShowKeyPad(1, 0, panels::KEYPAD_RECEIVER_INPUT_BAR); },
       Answer::kStaysOpen, Answer::kCloses, {}},
      {"the deposit dialog",
       [](WholeWindow& w) {
         SafeBox(w).OpenSaveDlg();
         SafeBoxApp(w).messages.clear();
         TypeText(w, "100");
       },
       Answer::kCloses, Answer::kCloses,
       [](WholeWindow& w, uint32_t key) {
         // Enter asks the confirmation of the amount typed; Escape asks nothing.
         const std::vector<std::string>& asked = SafeBoxApp(w).messages;
         EXPECT_EQ(asked.size(), key == VK_RETURN ? 1u : 0u) << (asked.empty() ? "" : asked[0]);
         if (key == VK_RETURN && !asked.empty()) {
           // The amount box keeps what was typed the time before.
           EXPECT_NE(asked[0].find("100两】"), std::string::npos) << asked[0];
         }
         // Then Escape closes the safe box under it.
         EXPECT_TRUE(SafeBox(w).IsShown());
         PressKeyOnFocus(w, VK_ESCAPE);
         EXPECT_FALSE(SafeBox(w).IsShown());
       },
       // The safe box opens it, and stays under it.
       [](WholeWindow& w) { w.Bar()->OpenSafeBox(); }},
      {"the deposit's confirmation box", OpenMessageBox, Answer::kCloses, Answer::kCloses,
       [](WholeWindow& w, uint32_t key) {
         EXPECT_EQ(BoxAnswers(w)->got, std::vector<uint32_t>{key == VK_RETURN ? kBoxOk : kBoxCancel});
         w.engine.objects->RemoveObject(BoxAnswers(w)->GetId());
       }},
      {"the quick-set dialog",
       [](WholeWindow& w) {
         w.Bar()->OpenSetDepositDlg();
         TypeText(w, "7");
       },
       Answer::kCloses, Answer::kCloses,
       [](WholeWindow& w, uint32_t key) {
         const auto* dialog = dynamic_cast<panels::SetDepositDlg*>(w.panel->FindObjectByName("SetDepositDlg"));
         ASSERT_NE(dialog, nullptr);
         const bool saved = std::any_of(dialog->GetAmounts().begin(), dialog->GetAmounts().end(),
                                        [](int64_t amount) { return amount % 10 == 7; });
         EXPECT_EQ(saved, key == VK_RETURN) << "the typed amount " << (saved ? "saved" : "dropped");
       }},
      {"the face picker", [](WholeWindow& w) { w.panel->ToggleFacePicker(); }, Answer::kStaysOpen, Answer::kCloses, {}},
      {"the user menu",
       [](WholeWindow& w) {
         panels::CUserList& list = UserList(w);
         list.SelectRow(0);
         list.ShowPopupMenu(true, int32_t(list.GetSurface()->GetLeft() + 40), int32_t(list.GetSurface()->GetTop() + 8));
       },
       Answer::kStaysOpen, Answer::kCloses, {}},
      {"the player's detail board", [](WholeWindow& w) { w.frame->ShowHallPlayerDetail(w.app.Seat(1)); },
       Answer::kStaysOpen, Answer::kCloses, {}},
      {"the system board", [](WholeWindow& w) { w.frame->ShowSystemTextBoard("系统维护", 0xFFFFFF, 12); },
       Answer::kCloses, Answer::kCloses, {}},
      {"the big winners' list",
       [](WholeWindow& w) {
         EngineEvent click = w.Activities()->GetBigWinnerPanel()->GetRankingButton()->GetClickEvent();
         w.view->HandleEvent(&click);
       },
       Answer::kStaysOpen, Answer::kCloses, {}, BigWinnersArrive},
      {"the quit board", [](WholeWindow& w) { w.frame->ShowQuitBoard(); }, Answer::kStaysOpen, Answer::kCloses,
       [](WholeWindow& w, uint32_t key) {
         // Enter asks the window to close, which ends the program; the board stays until it does.
         const bool closing = std::count(w.window.calls.begin(), w.window.calls.end(), "PostClose") != 0;
         EXPECT_EQ(closing, key == VK_RETURN) << (closing ? "the window closes" : "the window stays");
         w.window.calls.clear();
       }},
      {"the shop's dialog",
       [](WholeWindow& w) {
         OpenOwnWindow(std::make_unique<shell::CShopExchangeDlg>(w.app), [](platform::Window& dialog) {
           static_cast<shell::CShopExchangeDlg&>(dialog).ShowAt(100, 80, 554, 380);
         });
       },
       Answer::kStaysOpen, Answer::kCloses, {}, {}, OwnWindowShows},
      {"the recharge dialog",
       [](WholeWindow& w) {
         OpenOwnWindow(std::make_unique<shell::CWebRechargeDlg>(w.app), [](platform::Window& dialog) {
           static_cast<shell::CWebRechargeDlg&>(dialog).CreateFromTemplate();
         });
       },
       Answer::kStaysOpen, Answer::kCloses, {}, {}, OwnWindowShows},
  };
  return cases;
}

using BoardKeys = WholeWindowTest;

// What shows after `open` that did not before.
std::vector<const CEngineObject*> OpenedParts(WholeWindow& w, const std::function<void(WholeWindow&)>& open) {
  const std::vector<const CEngineObject*> before = ShownObjects(w);
  const std::set<const CEngineObject*> was(before.begin(), before.end());
  open(w);
  w.engine.Tick(40);
  std::vector<const CEngineObject*> parts;
  for (const CEngineObject* o : ShownObjects(w)) {
    if (was.count(o) == 0) parts.push_back(o);
  }
  return parts;
}

size_t StillShown(const WholeWindow& w, const std::vector<const CEngineObject*>& parts) {
  const std::vector<const CEngineObject*> now = ShownObjects(w);
  const std::set<const CEngineObject*> shown(now.begin(), now.end());
  return size_t(std::count_if(parts.begin(), parts.end(), [&](const CEngineObject* p) { return shown.count(p) != 0; }));
}

TEST_F(BoardKeys, EnterAndEscapeAnswerAsTheBoardsDefaultAndCancelButtons) {
  WholeWindow w(1024, 768);
  ASSERT_TRUE(w.SwitchSignInOn(server->Base() + "/days30")) << "no calendar from the sign-in's worker";
  if (!w.PanelOpen()) w.TogglePanel();
  for (const KeyCase& c : Cases()) {
    for (const uint32_t key : {uint32_t(VK_ESCAPE), uint32_t(VK_RETURN)}) {
      const Answer answer = key == VK_RETURN ? c.enter : c.escape;
      SCOPED_TRACE(std::string(c.board) + (key == VK_RETURN ? ", Enter" : ", Escape"));
      if (c.under) c.under(w);
      const std::vector<const CEngineObject*> parts = OpenedParts(w, c.open);
      // How much of the board shows, of how much: its parts, or its own window.
      const size_t whole = c.ownWindowShows ? 1 : parts.size();
      const auto stillShown = [&] { return c.ownWindowShows ? size_t(c.ownWindowShows()) : StillShown(w, parts); };
      ASSERT_TRUE(whole != 0 && stillShown() == whole) << "opened, it shows nothing";
      PressKeyOnFocus(w, key);
      if (answer == Answer::kCloses) {
        EXPECT_EQ(stillShown(), 0u) << "still open";
      } else {
        EXPECT_EQ(stillShown(), whole) << "closed or changed by a key it does not answer";
      }
      if (c.check) c.check(w, key);
      // Whatever stayed open closes before the next case.
      if (stillShown() != 0) PressKeyOnFocus(w, VK_ESCAPE);
      ASSERT_EQ(stillShown(), 0u) << "Escape left it open";
    }
  }
  // The dialogs of their own ask the table's application for their pages.
  OwnWindow().reset();
}

// A text box the player types in outside the board on top keeps Enter, which sends the chat line, and
// the board stays open; Escape closes the board all the same.
TEST_F(BoardKeys, ATextBoxFocusedOutsideTheBoardKeepsEnter) {
  WholeWindow w(1024, 768);
  const std::vector<const CEngineObject*> parts = OpenedParts(w, [](WholeWindow& w) { w.view->ShowAutoRefillBox(); });
  CEditBox* chat = w.Bar()->GetEdit();
  ASSERT_NE(chat, nullptr);
  w.engine.input->SetFocusObject(chat->GetId());
  PressKeyOnFocus(w, VK_RETURN);
  EXPECT_EQ(StillShown(w, parts), parts.size());
  PressKeyOnFocus(w, VK_ESCAPE);
  EXPECT_EQ(StillShown(w, parts), 0u);
}

// Ctrl+A selects the whole text of the box with the focus: the quick-set boxes and the chat line.
TEST_F(BoardKeys, ControlASelectsAllOfTheFocusedTextBox) {
  WholeWindow w(1024, 768);
  w.Bar()->OpenSetDepositDlg();
  w.engine.Tick(40);
  const auto* dialog = dynamic_cast<panels::SetDepositDlg*>(w.panel->FindObjectByName("SetDepositDlg"));
  ASSERT_NE(dialog, nullptr);
  for (CEditBox* box : {static_cast<CEditBox*>(dialog->GetBox(0)->GetEdit()), w.Bar()->GetEdit()}) {
    w.engine.input->SetFocusObject(box->GetId());
    TypeText(w, "123");
    ASSERT_EQ(box->GetSelectionStart(), nullptr);
    platform::InputRouter::Key(VK_CONTROL, true);
    w.engine.input->OnKeyDown('A', 1, 0);
    w.engine.Tick(20);
    platform::InputRouter::Key(VK_CONTROL, false);
    EXPECT_EQ(box->GetSelectionStart(), box->GetFirstRun()) << "Ctrl+A selects from the first character";
    EXPECT_EQ(box->GetSelectionEnd(), nullptr) << "to the end";
    // What is typed next takes the selection's place.
    TypeText(w, "9");
    std::unique_ptr<char[]> text(box->GetText());
    EXPECT_STREQ(text.get(), "9");
  }
}

}  // namespace
}  // namespace windowwalk
