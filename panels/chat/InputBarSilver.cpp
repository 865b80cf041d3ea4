/*
 * Brings the carried silver to a chosen target and runs the keypad, safe box and quick-set dialogs
 * that go with it. SetCarriedSilver saves an excess at once; a shortfall goes to TakeToAmount,
 * either directly or after the keypad's answer arrives in OnKeyPadAnswer, with pendingTarget_
 * holding the target in between. The dialogs are built on first use, added to the bar before
 * Create, and afterwards only refilled and shown again. The requests made here switch a waiting
 * text on before the call and off after it.
 */
#include "panels/chat/InputBarSilver.h"

#include <cstdio>

#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineActor.h"
#include "panels/safebox/CDepositAmountList.h"
#include "panels/safebox/DepositDialogs.h"
#include "panels/safebox/NumKeyPadDlg.h"
#include "panels/safebox/SafeBoxApp.h"
#include "panels/safebox/SafeBoxDialogs.h"
#include "panels/safebox/SafeBoxDlg.h"
#include "panels/chat/SetDepositDlg.h"
#include "platform/IniFile.h"

namespace panels {

namespace {
constexpr QuickSetAmounts kDefaultAmounts{100, 200, 500, 1000, 10000, 30000};
constexpr size_t kAmountTextLimit = 31;
// The quick-set dialog lies above the keypad and the keypad above the safe box window, which is
// why ShowKeyPad has to raise the keypad when the quick-set dialog is open.
constexpr double kKeyPadDepth = 89980, kSafeBoxDepth = 89900, kSetDepositDepth = 89990;

// The format must take a number, a string and a number in that order. A very long title shortens
// the message to 511 bytes instead of overrunning the buffer.
std::string Done(const char* format, int32_t moved, const std::string& title, int32_t now) {
  char text[512];
  std::snprintf(text, sizeof text, format, moved, title.c_str(), now);
  return text;
}
}  // namespace

QuickSetAmounts LoadQuickSetAmounts(const std::string& userFile) {
  const platform::IniFile file(userFile);
  QuickSetAmounts amounts{};
  std::string last;
  for (size_t i = 0; i < QUICK_SET_ROWS; ++i) {
    const std::string text =
        file.GetString("FIXDEPOSIT", "Fix" + std::to_string(i), "").substr(0, kAmountTextLimit);
    // A carried silver below nothing is no target: the row keeps its default.
    const int32_t amount = ReadAmount(text);
    amounts[i] = amount >= 0 ? amount : kDefaultAmounts[i];
    last = text;
  }
  // After the loop, last holds the text of Fix5. When it is empty the whole set is dropped: a file
  // with only Fix0 = 300 still gives 100 for the first row.
  return last.empty() ? kDefaultAmounts : amounts;
}

void InputBarSilver::ShowMessage(const std::string& text) {
  app_.ShowMessageBox(text, nullptr, nullptr, SAFE_BOX_MESSAGE_STYLE);
}

void InputBarSilver::SetCarriedSilver(int32_t target) {
  // From a file or an event: below nothing is no target, and would take the
  // difference below out of range.
  if (target < 0) {
    WriteRunLog("quick-set: target %d refused", int(target));
    return;
  }
  const int32_t carried = app_.GetCarriedSilver();
  if (target == carried) {
    ShowMessage("当前银子等于设定值。");
    return;
  }
  if (target < carried) {
    // With 1500 carried and a target of 1000 this is 500. It is passed by address, so the success
    // message prints the value it holds after the request.
    int32_t amount = carried - target;
    const char* wait = "正在存银子，请您稍候......";
    app_.SetStatusText(wait, true);
    std::string text;
    uint32_t code = 0;
    const int saved = app_.RequestSafeBoxSave(text, &amount, &code);
    app_.SetStatusText(wait, false);
    ShowMessage(saved != 0 ? Done("设定成功。\r\n\r\n(已经存入保险箱 %d 两，%s当前有银子 %d 两)", amount,
                                  app_.GetWindowTitle(), target)
                           : text);
  } else {
    const char* wait = "正在查询保护密码，请稍等......";
    app_.SetStatusText(wait, true);
    std::string text;
    uint32_t record[6] = {}, code = 0;
    const int protectedBox = app_.RequestSafeBoxPasswordQuery(text, record, &code);
    app_.SetStatusText(wait, false);
    if (protectedBox != 0) {
      // The keypad answers later through an event that brings no amount, so the target is kept
      // here until OnKeyPadAnswer picks it up.
      pendingTarget_ = target;
      ShowKeyPad(true, static_cast<int32_t>(record[1]), KEYPAD_RECEIVER_INPUT_BAR);
    } else if (code == RSP_SAFE_BOX_NO_PASSWORD) {
      TakeToAmount(target, 0);
    } else {
      // A refused or lost query must not spend a password try toward the lock.
      ShowMessage(text);
    }
  }
  // On the password path nothing has been taken yet at this point, so OnKeyPadAnswer refreshes the
  // window once more after the take.
  RefreshSafeBox();
}

void InputBarSilver::TakeToAmount(int32_t amount, int32_t answer) {
  if (amount == 0) amount = amounts_[lastRow_];
  // Read afresh, because the carried silver may have changed while the keypad was open. If it has
  // reached the amount by then, nothing is requested. Otherwise only the difference is taken: an
  // amount of 1000 with 400 carried asks for 600.
  const int32_t carried = app_.GetCarriedSilver();
  if (amount <= carried) return;
  const auto shortfall = static_cast<int32_t>(static_cast<int64_t>(amount) - carried);
  const char* wait = "正在取银子，请您稍等......";
  app_.SetStatusText(wait, true);
  std::string text;
  const int taken = app_.RequestSafeBoxTake(text, shortfall, answer);
  app_.SetStatusText(wait, false);
  ShowMessage(taken != 0 ? Done("设定成功。\r\n\r\n(已经从保险箱中取出 %d 两，%s当前有银子 %d 两)", shortfall,
                                app_.GetWindowTitle(), amount)
                         : text);
}

void InputBarSilver::OnKeyPadAnswer() {
  // With no top-up waiting this returns before TakeAnswer, so the answer, which can be read only
  // once, stays in the keypad for its other reader.
  if (pendingTarget_ == 0 || keypad_ == nullptr) return;
  const int32_t target = pendingTarget_;
  // Cleared before the take, so that a repeated answer event cannot send a second one for the same
  // target.
  pendingTarget_ = 0;
  TakeToAmount(target, keypad_->TakeAnswer());
  RefreshSafeBox();
}

void InputBarSilver::ShowKeyPad(bool show, int32_t factor, int32_t receiver) {
  if (!show) {
    if (keypad_ != nullptr) {
      keypad_->Hide();
      keypad_->Invalidate();
    }
    return;
  }
  if (keypad_ == nullptr) {
    keypad_ = new NumKeyPadDlg(app_);
    bar_.AddObject(keypad_);
    keypad_->Create(factor);
    RaiseDialog(*keypad_, kKeyPadDepth);
    keypad_->SetDraggable(true);
  }
  if (keypad_->IsShown()) return;  // the caller that opened it keeps it
  // A keypad built earlier still has the factor, typed password and receiver of its last use, so
  // these are replaced before it is shown.
  keypad_->SetPasswordFactor(factor);
  keypad_->ClearPassword();
  keypad_->SetReceiver(receiver);
  CentreOnScreen(*keypad_);
  // The quick-set dialog is not modal: a menu amount can ask for the password
  // while it is open, and its place is the keypad's, whose keys must be reached.
  if (setDepositDlg_ != nullptr && setDepositDlg_->IsShown()) keypad_->BringToFront();
  keypad_->Show();
  keypad_->Invalidate();
}

int32_t InputBarSilver::TakeKeyPadAnswer() { return keypad_ != nullptr ? keypad_->TakeAnswer() : 0; }

void InputBarSilver::OpenSafeBox() {
  const char* wait = "正在打开保险箱，请稍等......";
  app_.SetStatusText(wait, true);
  std::string text;
  uint32_t record[8] = {};
  const int opened = app_.RequestSafeBoxQuery(text, record);
  app_.SetStatusText(wait, false);
  if (opened == 0) {
    ShowMessage("保险箱打开失败。");
    return;
  }
  const auto balance = static_cast<int32_t>(record[1]), factor = static_cast<int32_t>(record[2]);
  if (safeBox_ == nullptr) {
    safeBox_ = new SafeBoxDlg(app_);
    bar_.AddObject(safeBox_);
    safeBox_->Create(balance, factor);
    RaiseDialog(*safeBox_, kSafeBoxDepth);
    safeBox_->SetDraggable(true);
  } else if (safeBox_->GetBalance() != balance) {
    // A window made just now got its balance from Create. A reused one is redrawn only when the
    // balance differs, while the password factor is renewed below in both cases.
    safeBox_->SetBalance(balance);
    safeBox_->DrawBalance();
  }
  safeBox_->SetPasswordFactor(factor);
  CentreOnScreen(*safeBox_);
  safeBox_->Show();
  safeBox_->Invalidate();
  bar_.PlaySound("snd_msg", 0, nullptr);
}

void InputBarSilver::OpenSetDepositDlg() {
  if (setDepositDlg_ == nullptr) {
    setDepositDlg_ = new SetDepositDlg(app_);
    bar_.AddObject(setDepositDlg_);
    setDepositDlg_->Create();
    RaiseDialog(*setDepositDlg_, kSetDepositDepth);
    setDepositDlg_->SetDraggable(true);
  }
  // Done at each opening, so edits that were cancelled last time are overwritten with the amounts
  // the bar holds.
  setDepositDlg_->SetAmounts(amounts_);
  CentreOnScreen(*setDepositDlg_);
  setDepositDlg_->Show();
  setDepositDlg_->Invalidate();
}

void InputBarSilver::RecentreDialogs() {
  // Hidden dialogs can be skipped, since opening one centres it anyway.
  if (safeBox_ != nullptr && safeBox_->IsShown()) {
    CentreOnScreen(*safeBox_);
    safeBox_->RecentreChildren();
    safeBox_->Invalidate();
  }
  if (setDepositDlg_ != nullptr && setDepositDlg_->IsShown()) {
    CentreOnScreen(*setDepositDlg_);
    setDepositDlg_->Invalidate();
  }
}

void InputBarSilver::CentreOnScreen(CEngineObject& dialog) const {
  dialog.SetPosition(bar_.GetScreenWidth() / 2, bar_.GetScreenHeight() / 2);
}

void InputBarSilver::RefreshSafeBox() {
  if (safeBox_ != nullptr && safeBox_->IsShown()) safeBox_->RefreshBalance();
}

}  // namespace panels
