#pragma once
// The input bar's silver half: brings the carried silver to a chosen amount
// (saving the excess, or taking the shortfall from the safe box with the
// protection password when the player has one), owns the password keypad it
// lends to the take dialog, and opens the safe box window. The bar hands it
// the keypad's answers; only an answer to a top-up it is waiting for sends a
// take.

#include <array>
#include <cstdint>
#include <string>

class CEngineActor;
class CEngineObject;

namespace panels {

class NumKeyPadDlg;
class SafeBoxApp;
class SafeBoxDlg;
class SetDepositDlg;

constexpr size_t QUICK_SET_ROWS = 6;
using QuickSetAmounts = std::array<int32_t, QUICK_SET_ROWS>;

// The six amounts of section FIXDEPOSIT (Fix0-Fix5) of the per-user file;
// the defaults when Fix5 is empty or missing.
QuickSetAmounts LoadQuickSetAmounts(const std::string& userFile);

class InputBarSilver {
 public:
  // The bar registers the keypad and the safe box window it makes.
  InputBarSilver(CEngineActor& bar, SafeBoxApp& app) : bar_(bar), app_(app) {}

  void SetCarriedSilver(int32_t target);
  // Takes the shortfall up to the amount (0: the last chosen row's).
  void TakeToAmount(int32_t amount, int32_t answer);
  // The bar's handler of the keypad's answer.
  void OnKeyPadAnswer();
  void ShowKeyPad(bool show, int32_t factor, int32_t receiver);
  // The keypad's answer, read once; 0 without a keypad.
  int32_t TakeKeyPadAnswer();
  void OpenSafeBox();
  // The quick-set dialog with the six amounts.
  void OpenSetDepositDlg();
  // The shown safe box window (with its shown move dialogs) and quick-set
  // dialog centred on the screen again.
  void RecentreDialogs();

  void SetAmounts(const QuickSetAmounts& amounts) { amounts_ = amounts; }
  const QuickSetAmounts& GetAmounts() const { return amounts_; }
  void SetLastChosenRow(size_t row) { lastRow_ = row < QUICK_SET_ROWS ? row : 0; }
  NumKeyPadDlg* GetKeyPad() const { return keypad_; }
  SafeBoxDlg* GetSafeBox() const { return safeBox_; }
  SetDepositDlg* GetSetDepositDlg() const { return setDepositDlg_; }

 private:
  void ShowMessage(const std::string& text);
  void RefreshSafeBox();
  void CentreOnScreen(CEngineObject& dialog) const;

  CEngineActor& bar_;
  SafeBoxApp& app_;
  QuickSetAmounts amounts_{};
  size_t lastRow_ = 0;
  // The target a top-up waits for the keypad with; 0 when none waits.
  int32_t pendingTarget_ = 0;
  NumKeyPadDlg* keypad_ = nullptr;
  SafeBoxDlg* safeBox_ = nullptr;
  SetDepositDlg* setDepositDlg_ = nullptr;
};

}  // namespace panels
