// The input bar's silver half: bringing the carried silver to a target, the
// keypad it owns and lends, and the quick-set amounts of the per-user file.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "panels/safebox/DepositDialogs.h"
#include "panels/chat/InputBarSilver.h"
#include "panels/safebox/CInputBox.h"
#include "panels/safebox/NumKeyPadDlg.h"
#include "panels/chat/SetDepositDlg.h"
#include "tests/panels/SafeBoxFixture.h"

namespace panels_test {
namespace {

using panels::InputBarSilver;

TEST(QuickSetAmountsTest, DefaultsWhenFix5IsEmpty) {
  const auto file = std::filesystem::temp_directory_path() / ("users." + std::to_string(getpid()) + ".dat");
  struct Case {
    const char* text;
    panels::QuickSetAmounts amounts;
  } cases[] = {
      {"", {100, 200, 500, 1000, 10000, 30000}},
      {"[FIXDEPOSIT]\nFix0=1\nFix1=2\nFix2=3\nFix3=4\nFix4=5\n", {100, 200, 500, 1000, 10000, 30000}},
      {"[FIXDEPOSIT]\nFix0=1\nFix1=2\nFix2=3\nFix3=4\nFix4=5\nFix5=\n", {100, 200, 500, 1000, 10000, 30000}},
      {"[FIXDEPOSIT]\nFix0=50\nFix2=ab\nFix3=99999999999\nFix5=7x\n", {50, 0, 0, 0, 0, 7}},
      // Below nothing is no target: the row keeps its default.
      {"[FIXDEPOSIT]\nFix0=-2147483647\nFix1=-1\nFix2=0\nFix5=9\n", {100, 200, 0, 0, 0, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(file) << c.text;
    EXPECT_EQ(panels::LoadQuickSetAmounts(file.string()), c.amounts);
  }
  std::filesystem::remove(file);
}

class InputBarSilverTest : public SafeBoxFixture {
 protected:
  InputBarSilverTest() {
    bar = new CEngineActor;
    bar->SetZ(100);
    owner->AddObject(bar);
    silver = std::make_unique<InputBarSilver>(*bar, app);
  }
  // The requests sent, without the wait texts.
  std::vector<std::string> Requests() const {
    std::vector<std::string> sent;
    for (const std::string& c : app.calls) {
      if (c.rfind("wait ", 0) != 0 && c.rfind("done ", 0) != 0) sent.push_back(c);
    }
    return sent;
  }

  // A target above the carried silver of a protected box: the keypad's answer is given, the
  // carried silver is then `carriedAtAnswer`.
  void AnswerKeypadFor(int32_t target, int32_t carriedAtAnswer) {
    app.carried = 800;
    app.answers = {{1, "", 10, 0, 123456789}};
    silver->SetCarriedSilver(target);
    panels::NumKeyPadDlg* keypad = silver->GetKeyPad();
    ASSERT_NE(keypad, nullptr);
    for (int32_t key = 0; key < 8; ++key) keypad->PressDigit(key);
    keypad->Submit();
    app.carried = carriedAtAnswer;
    app.calls.clear();
    app.answers = {{1}};
  }

  CEngineActor* bar = nullptr;
  std::unique_ptr<InputBarSilver> silver;
};

TEST_F(InputBarSilverTest, TheCarriedSilverIsBroughtToTheTarget) {
  struct Case {
    const char* name;
    int32_t carried, target;
    std::vector<ScriptedAnswer> answers;
    std::vector<std::string> requests;
    std::vector<std::string> messages;
  } cases[] = {
      {"equal", 800, 800, {}, {}, {"当前银子等于设定值。"}},
      {"below: the difference is saved",
       800,
       300,
       {{1}},
       {"save 500"},
       {"设定成功。\r\n\r\n(已经存入保险箱 500 两，二人麻将当前有银子 300 两)"}},
      {"below, refused", 800, 300, {{0, "您的划帐数额超过现在拥有的金额。", 60005}}, {"save 500"},
       {"您的划帐数额超过现在拥有的金额。"}},
      {"above without password: taken at once",
       800,
       1000,
       {{0, "", panels::RSP_SAFE_BOX_NO_PASSWORD}, {1}},
       {"password query", "take 200 answer 0"},
       {"设定成功。\r\n\r\n(已经从保险箱中取出 200 两，二人麻将当前有银子 1000 两)"}},
      {"above, the query fails: its text and no take",
       800,
       1000,
       {{0, "网络连接中断。", 0}},
       {"password query"},
       {"网络连接中断。"}},
      {"below nothing: refused, nothing asked", 800, -2147483647, {}, {}, {}},
      {"below nothing from the most carried", 2147483647, -1, {}, {}, {}},
      {"above with password: the keypad", 800, 1000, {{1, "", 10, 0, 4321}}, {"password query"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.calls.clear();
    app.messages.clear();
    app.carried = c.carried;
    app.answers = c.answers;
    silver->ShowKeyPad(false, 0, 0);
    silver->SetCarriedSilver(c.target);
    EXPECT_EQ(Requests(), c.requests);
    EXPECT_EQ(app.messages, c.messages);
  }
  ASSERT_NE(silver->GetKeyPad(), nullptr);
  EXPECT_TRUE(silver->GetKeyPad()->IsShown());
  EXPECT_EQ(silver->GetKeyPad()->GetReceiver(), panels::KEYPAD_RECEIVER_INPUT_BAR);
}

TEST_F(InputBarSilverTest, TheKeypadsAnswerTakesThePendingTargetOnce) {
  // The silver carried when the answer comes counts, not the one at the query.
  AnswerKeypadFor(1000, 850);
  silver->OnKeyPadAnswer();
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0].rfind("take 150 answer ", 0), 0u) << Requests()[0];
  // The target was cleared by its take: a second answer sends nothing.
  app.calls.clear();
  silver->OnKeyPadAnswer();
  EXPECT_TRUE(Requests().empty());
}

TEST_F(InputBarSilverTest, NoTakeWhenTheCarriedSilverReachedTheTargetMeanwhile) {
  AnswerKeypadFor(1000, 1000);
  silver->OnKeyPadAnswer();
  EXPECT_TRUE(Requests().empty());
}

TEST_F(InputBarSilverTest, AKeypadShownForTheTakeDialogStaysWithIt) {
  silver->ShowKeyPad(true, 11, panels::KEYPAD_RECEIVER_TAKE_DIALOG);
  silver->ShowKeyPad(true, 22, panels::KEYPAD_RECEIVER_INPUT_BAR);
  EXPECT_EQ(silver->GetKeyPad()->GetReceiver(), panels::KEYPAD_RECEIVER_TAKE_DIALOG);
  EXPECT_EQ(silver->TakeKeyPadAnswer(), 0);
  // No top-up waits: an answer does nothing.
  silver->OnKeyPadAnswer();
  EXPECT_TRUE(Requests().empty());
}

TEST_F(InputBarSilverTest, TheQuickSetDialogWritesAllSixAmounts) {
  AddFlat("InputBoxBkg", 120, 24, 0xFFF0F0F0, 1);
  const auto file = std::filesystem::temp_directory_path() / ("quickset." + std::to_string(getpid()) + ".dat");
  app.userPath = file.string();
  auto* dialog = MakeAtDepth<panels::SetDepositDlg>(100, app);
  dialog->Create();
  dialog->SetAmounts({1, 2, 3, 4, 5, 6});
  dialog->Show();
  // Cancelled edits write nothing.
  dialog->GetBox(0)->ClearText();
  EngineEvent cancel{dialog->GetId(), panels::CMD_QUICKSET_CANCEL, 0, 0};
  dialog->HandleEvent(&cancel);
  EXPECT_FALSE(dialog->IsShown());
  EXPECT_FALSE(std::filesystem::exists(file));

  dialog->SetAmounts({1, 2, 3, 4, 5, 6});
  dialog->Show();
  dialog->GetBox(0)->ClearText();
  dialog->GetBox(0)->AppendText("12ab");
  dialog->GetBox(1)->ClearText();
  EngineEvent save{dialog->GetId(), panels::CMD_QUICKSET_SAVE, 0, 0};
  dialog->HandleEvent(&save);
  EXPECT_FALSE(dialog->IsShown());
  EXPECT_EQ(panels::LoadQuickSetAmounts(file.string()), (panels::QuickSetAmounts{12, 0, 3, 4, 5, 6}));
  std::filesystem::remove(file);
}

// Opened from the menu the dialog writes every box and leaves the focus in
// the last one, whose amount the editing keys then change (the boxes took
// the focus in turn: their posted focus losses must not take it away).
TEST_F(InputBarSilverTest, TheQuickSetDialogsLastAmountIsEditedWithTheKeys) {
  AddFlat("InputBoxBkg", 120, 24, 0xFFF0F0F0, 1);
  const auto file = std::filesystem::temp_directory_path() / ("quickkeys." + std::to_string(getpid()) + ".dat");
  app.userPath = file.string();
  silver->SetAmounts({1, 2, 3, 4, 5, 6000});
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    silver->OpenSetDepositDlg();
    Tick();
    for (const uint32_t key : {0x08u, 0x08u}) {
      input->OnKeyDown(key, 1, 0);
      input->OnKeyUp(key, 1, 0);
      Tick();
    }
    input->OnKeyDown('5', 1, 0);
    input->OnChar('5', 1, 0);
    input->OnKeyUp('5', 1, 0);
    Tick();
    EngineEvent save{silver->GetSetDepositDlg()->GetId(), panels::CMD_QUICKSET_SAVE, 0, 0};
    silver->GetSetDepositDlg()->HandleEvent(&save);
    EXPECT_EQ(panels::LoadQuickSetAmounts(file.string()), (panels::QuickSetAmounts{1, 2, 3, 4, 5, 605}));
  }
  std::filesystem::remove(file);
}

// A caret shows in the box that has the focus and nowhere else: one among the
// quick-set dialog's six boxes (the last, which the opening leaves focused),
// none in a dialog that was closed.
TEST_F(InputBarSilverTest, ACaretShowsOnlyInTheFocusedBoxOfAShownDialog) {
  AddFlat("InputBoxBkg", 120, 24, 0xFFF0F0F0, 1);
  app.userPath = (std::filesystem::temp_directory_path() / ("quickcaret." + std::to_string(getpid()) + ".dat")).string();
  const auto caretShown = [](const panels::CInputBox* box) {
    const CEngineSprite* caret = box->GetEdit()->GetCaret();
    return caret != nullptr && caret->IsShown() != 0;
  };
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    silver->OpenSetDepositDlg();
    const panels::SetDepositDlg* dialog = silver->GetSetDepositDlg();
    // As soon as it opens (a frame may be drawn before the focus losses are
    // handed out) and after.
    for (int frame = 0; frame < 2; ++frame) {
      std::vector<size_t> withCaret;
      for (size_t row = 0; row < panels::QUICK_SET_ROWS; ++row) {
        if (caretShown(dialog->GetBox(row))) withCaret.push_back(row);
      }
      EXPECT_EQ(withCaret, std::vector<size_t>{panels::QUICK_SET_ROWS - 1}) << "frame " << frame;
      Tick();
    }
    silver->ShowKeyPad(true, 7, panels::KEYPAD_RECEIVER_INPUT_BAR);
    Tick();
    const panels::NumKeyPadDlg* keypad = silver->GetKeyPad();
    EngineEvent closeKeypad{keypad->GetId(), panels::CMD_KEYPAD_CLOSE, 0, 0};
    silver->GetKeyPad()->HandleEvent(&closeKeypad);
    Tick();
    EXPECT_FALSE(caretShown(keypad->GetDisplay()));
    EngineEvent cancel{dialog->GetId(), panels::CMD_QUICKSET_CANCEL, 0, 0};
    silver->GetSetDepositDlg()->HandleEvent(&cancel);
    Tick();
    for (size_t row = 0; row < panels::QUICK_SET_ROWS; ++row) EXPECT_FALSE(caretShown(dialog->GetBox(row))) << row;
  }
}

// The keypad opens from the deposit menu while the quick-set dialog may be
// open (it is not modal): the keypad then lies above it, every key reached by
// a click at its middle.
TEST_F(InputBarSilverTest, TheKeypadOpensAboveTheQuickSetDialog) {
  app.userPath = (std::filesystem::temp_directory_path() / ("quickpad." + std::to_string(getpid()) + ".dat")).string();
  silver->OpenSetDepositDlg();
  silver->ShowKeyPad(true, 7, panels::KEYPAD_RECEIVER_INPUT_BAR);
  Tick();
  const panels::NumKeyPadDlg* keypad = silver->GetKeyPad();
  std::vector<const CImageButton*> buttons{keypad->GetCloseButton()};
  for (size_t key = 0; key < panels::KEYPAD_KEYS; ++key) buttons.push_back(keypad->GetKey(key));
  for (const CImageButton* button : buttons) {
    ASSERT_NE(button, nullptr);
    const auto x = int32_t((button->GetLeft() + button->GetRight()) / 2), y = int32_t((button->GetTop() + button->GetBottom()) / 2);
    const CEngineObject* hit = objects->HitTest(x, y);
    while (hit != nullptr && hit != button) hit = hit->GetParent();
    EXPECT_EQ(hit, button) << "at " << x << "," << y;
  }
}

}  // namespace
}  // namespace panels_test
