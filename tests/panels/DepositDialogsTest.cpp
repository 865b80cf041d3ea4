// The safe box's save and take dialogs with an application that answers the
// requests by script: messages, the safe box window told to refresh and
// close, the remembered amounts in the program ini, and the protection
// password's road through the keypad.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "panels/safebox/CComboBox.h"
#include "panels/safebox/CDepositAmountList.h"
#include "panels/safebox/DepositDialogs.h"
#include "panels/safebox/NumKeyPadDlg.h"
#include "panels/chat/SetDepositDlg.h"
#include "engine/core/EngineLog.h"
#include "platform/ProgramFolder.h"
#include "tests/panels/SafeBoxFixture.h"

namespace panels_test {
namespace {

using panels::CDepositAmountList;
using panels::ReadAmount;
using panels::SaveDepositDlg;
using panels::TakeDepositDlg;

// An amount is the leading whole number of the text, so "12ab" gives 12. Text without leading
// digits and numbers past the int32 range both give 0: 2147483647 still reads as itself,
// 2147483648 does not.
TEST(DepositAmountsTest, AmountsAreReadBoundedAndWithoutOverflow) {
  struct Case {
    const char* text;
    int32_t amount;
  } amounts[] = {{"12ab", 12}, {"", 0}, {"ab", 0}, {"-5", -5}, {"0", 0}, {"2147483647", 2147483647},
                 {"2147483648", 0}, {"99999999999999999999", 0}, {"+8", 8}};
  for (const Case& c : amounts) EXPECT_EQ(ReadAmount(c.text), c.amount) << c.text;

  struct Load {
    std::string text;
    std::vector<int32_t> loaded;
  } loads[] = {
      {"100||ab|500|", {100, 500}},
      {"7", {7}},
      {"99999999999|3|", {3}},
      {"-5|5|-2147483647|", {5}},  // what no move allows is not remembered
      // 100 fields at most, of the first 1023 characters.
      {[] {
         // 150 fields of "1|" are only 300 characters, well below the character limit, so it is
         // the field limit alone that leaves 100 ones here.
         std::string many;
         for (int i = 1; i <= 150; ++i) many += "1|";
         return many;
       }(),
       std::vector<int32_t>(100, 1)},
      {std::string(1022, '0') + "5|6|", {5}},  // the cut falls after the 5
  };
  for (const Load& l : loads) {
    CDepositAmountList list;
    list.Load(l.text);
    EXPECT_EQ(list.Amounts(), l.loaded) << l.text.substr(0, 40);
  }

  // Remember answers whether the list changed. A known amount returns false and keeps its place,
  // while a new one goes to the end and, with six already held, pushes out the first: 7 drops 1.
  CDepositAmountList list;
  list.Load("1|2|3|4|5|6|");
  EXPECT_FALSE(list.Remember(4));
  EXPECT_EQ(list.Format(), "1|2|3|4|5|6|");
  EXPECT_TRUE(list.Remember(7));
  EXPECT_EQ(list.Format(), "2|3|4|5|6|7|");
}

class DepositDialogsTest : public SafeBoxFixture {
 protected:
  DepositDialogsTest() {
    AddFlat("btnQuickChat", 20, 20, 0xFF3060A0, 4);
    // The process id keeps test processes running side by side off each other's file. Tests within
    // one process share the name, so the destructor must remove it or remembered amounts would
    // leak into the next test.
    ini = std::filesystem::temp_directory_path() / ("deposit." + std::to_string(getpid()) + ".ini");
    app.iniPath = ini.string();
    safeBox = Receiver("SafeBoxDlg");
  }
  ~DepositDialogsTest() override { std::filesystem::remove(ini); }

  // An empty iniText leaves the file absent, the state of a first start.
  template <typename T>
  T* Dialog(const std::string& iniText = "") {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // dialog exists and can read it.
    if (!iniText.empty()) std::ofstream(ini) << iniText;
    auto* dialog = MakeAtDepth<T>(100, app);
    dialog->Create("二人麻将");
    dialog->SetPosition(400, 300);
    dialog->Show();
    return dialog;
  }
  // Clearing comes first because AppendText adds to what the box holds, such as an amount the
  // dialog itself put there.
  static void Type(panels::CDepositDialog* dialog, const char* amount) {
    dialog->GetAmountBox()->ClearText();
    dialog->GetAmountBox()->AppendText(amount);
  }
  // Calls the handler directly instead of queueing, so everything the event causes has happened
  // when this returns.
  static void Send(CEngineObject* target, uint32_t eventId) {
    EngineEvent ev{target->GetId(), eventId, 0, 0};
    target->HandleEvent(&ev);
  }
  // The OK of the last message, as the message box sends it.
  void ConfirmLastMessage() {
    ASSERT_FALSE(app.okEvents.empty());
    // A copy, not a reference: handling this OK can show another message, and that adds to
    // okEvents while the event is still in use.
    EngineEvent ok = app.okEvents.back();
    ASSERT_NE(ok.targetId, 0u);
    objects->FindObject(ok.targetId)->HandleEvent(&ok);
  }
  std::string IniText() const {
    std::ifstream in(ini);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // GetText hands over a new[] array that the caller must free; the string is built from it before
  // the pointer releases it.
  std::string AmountText(panels::CDepositDialog* dialog) const {
    std::unique_ptr<char[]> text(dialog->GetAmountBox()->GetText());
    return text.get();
  }

  std::filesystem::path ini;
  Owner* safeBox = nullptr;
};

TEST_F(DepositDialogsTest, ASaveIsConfirmedSentRememberedAndClosesTheSafeBox) {
  // The empty field and "ab" are skipped on loading, so only 100 and 500 are offered, and the
  // later write no longer contains them.
  SaveDepositDlg* save = Dialog<SaveDepositDlg>("[DEPOSIT]\nSave=100||ab|500|\n");
  EXPECT_EQ(std::vector<std::string>(save->GetAmountBox()->GetItems().begin(), save->GetAmountBox()->GetItems().end()),
            (std::vector<std::string>{"100", "500"}));
  Type(save, "700");
  Send(save, panels::CMD_SAVE_CONFIRM);
  EXPECT_EQ(app.messages, std::vector<std::string>{"确定要从【二人麻将】划出【700两】银子到保险箱?"});
  EXPECT_EQ(app.styles, std::vector<uint32_t>{panels::SAFE_BOX_QUESTION_STYLE});
  // Up to here the dialog has only asked: it hides behind the question, and no request goes out
  // until the OK is handled.
  EXPECT_FALSE(save->IsShown());
  EXPECT_TRUE(app.calls.empty());

  ConfirmLastMessage();
  EXPECT_EQ(app.calls, (std::vector<std::string>{"wait 正在存银子，请您稍候......", "save 700",
                                                 "done 正在存银子，请您稍候......"}));
  // The refresh is sent as soon as the save succeeds; the close waits for the OK of the success
  // message.
  EXPECT_EQ(safeBox->Ids(), std::vector<uint32_t>{panels::CMD_SAFEBOX_REFRESH});
  EXPECT_EQ(app.messages.back(), "银子已经存入保险箱！");
  EXPECT_NE(IniText().find("Save=100|500|700|"), std::string::npos) << IniText();

  ConfirmLastMessage();
  EXPECT_EQ(safeBox->Ids(), (std::vector<uint32_t>{panels::CMD_SAFEBOX_REFRESH, panels::CMD_SAFEBOX_CLOSE}));
}

TEST_F(DepositDialogsTest, RefusedSavesKeepTheRememberedAmounts) {
  SaveDepositDlg* save = Dialog<SaveDepositDlg>("[DEPOSIT]\nSave=1|2|3|4|5|6|\n");
  for (const char* typed : {"0", "-5", "", "ab"}) {
    SCOPED_TRACE(typed);
    // Messages are cleared on each pass so that the comparison proves exactly one prompt for this
    // input.
    app.messages.clear();
    save->Show();
    Type(save, typed);
    Send(save, panels::CMD_SAVE_CONFIRM);
    EXPECT_EQ(app.messages, std::vector<std::string>{"请输入银子数额。"});
    EXPECT_TRUE(save->IsShown());
  }
  // 60092: the amount the server allows is offered instead of the one typed.
  app.answers = {{0, "只允许你转出300两", 60092, 300}};
  Type(save, "900");
  Send(save, panels::CMD_SAVE_CONFIRM);
  ConfirmLastMessage();
  EXPECT_EQ(app.messages.back(), "只允许你转出300两");
  EXPECT_EQ(AmountText(save), "300");
  // A refused save moves no silver, so the safe box gets no refresh, and 900 is not remembered.
  EXPECT_TRUE(safeBox->got.empty());
  EXPECT_NE(IniText().find("Save=1|2|3|4|5|6|"), std::string::npos);

  // A known amount writes nothing; a new seventh drops the oldest.
  Type(save, "4");
  Send(save, panels::CMD_SAVE_CONFIRM);
  ConfirmLastMessage();
  EXPECT_NE(IniText().find("Save=1|2|3|4|5|6|"), std::string::npos);
  Type(save, "7");
  Send(save, panels::CMD_SAVE_CONFIRM);
  ConfirmLastMessage();
  EXPECT_NE(IniText().find("Save=2|3|4|5|6|7|"), std::string::npos) << IniText();
}

TEST_F(DepositDialogsTest, ATakeWithoutPasswordGoesAtOnce) {
  TakeDepositDlg* take = Dialog<TakeDepositDlg>();
  // The answers are used in order: the first meets the password query, the second the take. The
  // query's result is 0, yet its no-password code lets the take go on.
  app.answers = {{0, "", panels::RSP_SAFE_BOX_NO_PASSWORD}, {1, "银子已经成功划入您指定的游戏。"}};
  Type(take, "12ab");
  Send(take, panels::CMD_TAKE_CONFIRM);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"wait 正在查询保护密码，请稍等......", "password query",
                                                 "done 正在查询保护密码，请稍等......", "wait 正在取银子，请您稍等......",
                                                 "take 12 answer 0", "done 正在取银子，请您稍等......"}));
  // The dialog shows its own text with the game's name in place of the one the server sent.
  EXPECT_EQ(app.messages, std::vector<std::string>{"银子已经成功划入 二人麻将"});
  EXPECT_FALSE(take->IsShown());
  EXPECT_EQ(safeBox->Ids(), std::vector<uint32_t>{panels::CMD_SAFEBOX_REFRESH});
  EXPECT_NE(IniText().find("Take=12|"), std::string::npos);
}

TEST_F(DepositDialogsTest, ATakeWithPasswordWaitsForTheKeypadsAnswer) {
  TakeDepositDlg* take = Dialog<TakeDepositDlg>();
  // A failed query shows its text and leaves the dialog open.
  app.answers = {{0, "操作失败！", 1}};
  Type(take, "700");
  Send(take, panels::CMD_TAKE_CONFIRM);
  EXPECT_EQ(app.messages, std::vector<std::string>{"操作失败！"});
  EXPECT_TRUE(take->IsShown());

  app.calls.clear();
  // The first answer reports a protection password and carries 4321, which is passed to the
  // keypad; the second is held for the take that follows the keypad.
  app.answers = {{1, "", 10, 0, 4321}, {0, "保护密码计算结果错误。"}};
  Send(take, panels::CMD_TAKE_CONFIRM);
  EXPECT_EQ(app.calls[1], "password query");
  EXPECT_EQ(app.calls.back(), "keypad 4321 for 0");
  EXPECT_FALSE(take->IsShown());
  // The event carries no answer, its parameters being 0, so the dialog fetches 999 from the
  // application.
  app.keyPadAnswer = 999;
  Send(take, panels::CMD_KEYPAD_TAKE_ANSWER);
  EXPECT_EQ(app.calls.back(), "done 正在取银子，请您稍等......");
  // The 700 typed before the keypad opened is still the amount taken, though the dialog has been
  // hidden since.
  EXPECT_EQ(app.calls[app.calls.size() - 2], "take 700 answer 999");
  EXPECT_EQ(app.messages.back(), "保护密码计算结果错误。");
  EXPECT_TRUE(safeBox->got.empty());
  // An answer nobody here asked for sends nothing.
  const size_t calls = app.calls.size();
  // The first answer used up the waiting take, so repeating the event cannot move the silver
  // twice.
  Send(take, panels::CMD_KEYPAD_TAKE_ANSWER);
  EXPECT_EQ(app.calls.size(), calls);
}

// Files that cannot be written (their folder is gone) are named in the run
// log; the money already moved and the dialogs close as after a write.
TEST_F(DepositDialogsTest, AFailedWriteIsLoggedAndTheDialogStillCloses) {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/deposit-log-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = std::string(pattern) + "/";
  // Set before StartRunLog, so that the log lands in this folder, where it is read back below.
  platform::SetProgramFolder(folder);
  StartRunLog();
  const std::string missing = folder + "gone/";
  app.iniPath = missing + "qomi.ini";
  app.userPath = missing + "777.dat";

  SaveDepositDlg* save = Dialog<SaveDepositDlg>();
  Type(save, "700");
  Send(save, panels::CMD_SAVE_CONFIRM);
  ConfirmLastMessage();
  EXPECT_EQ(app.messages.back(), "银子已经存入保险箱！");

  auto* quickSet = MakeAtDepth<panels::SetDepositDlg>(100, app);
  quickSet->Create();
  quickSet->SetAmounts({1, 2, 3, 4, 5, 6});
  quickSet->Show();
  Send(quickSet, panels::CMD_QUICKSET_SAVE);
  EXPECT_FALSE(quickSet->IsShown());

  std::ifstream in(folder + kRunLogName, std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(log.find("could not be written to " + app.iniPath), std::string::npos) << log;
  EXPECT_NE(log.find("could not write " + app.userPath), std::string::npos) << log;
  // The program folder is shared by the whole process, so it is reset before the directory goes,
  // or later tests would still point at it.
  platform::SetProgramFolder("");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace panels_test
