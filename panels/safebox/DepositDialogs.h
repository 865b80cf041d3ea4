#pragma once
// The two small dialogs of the safe box window: "SaveDepositDlg" moves silver
// from the game into the safe box (after a confirmation), "TakeDepositDlg"
// from the safe box into the game (after the protection password when the
// player has one). Both offer the amounts used last in a combo box and keep
// them in the program ini (section DEPOSIT, keys Save and Take). A confirmed
// move tells "SafeBoxDlg" to refresh; the result message's OK closes it.

#include <cstdint>
#include <string>

#include "engine/controls/CFramedPanel.h"
#include "panels/safebox/CDepositAmountList.h"

namespace panels {

class CComboBox;
class SafeBoxApp;

constexpr uint32_t CMD_SAFEBOX_CLOSE = 80000004;
constexpr uint32_t CMD_SAFEBOX_REFRESH = 80000005;
constexpr uint32_t CMD_DEPOSIT_RESULT_READ = 80000006;
constexpr uint32_t CMD_SAVE_CONFIRM = 80000007;
constexpr uint32_t CMD_SAVE_CANCEL = 80000008;
constexpr uint32_t CMD_SAVE_SEND = 80000009;
constexpr uint32_t CMD_TAKE_CONFIRM = 80000010;
constexpr uint32_t CMD_TAKE_CANCEL = 80000011;
constexpr uint32_t RSP_SAFE_BOX_GIFT_LIMIT = 60092;
constexpr uint32_t RSP_SAFE_BOX_NO_PASSWORD = 60000;
constexpr const char* DEPOSIT_SECTION = "DEPOSIT";

// What the two dialogs share: frame, texts, amount box, buttons, the
// remembered amounts and the messages after a move.
class CDepositDialog : public CFramedPanel {
 public:
  int32_t HandleEvent(EngineEvent* ev) override;
  void DrawTitle() override;
  // Register the dialog (AddObject) first.
  virtual void Create(const std::string& gameName);

  void SetGameName(const std::string& name) { gameName_ = name; }
  // The amount box takes the input focus.
  void FocusAmount();
  CComboBox* GetAmountBox() const { return amountBox_; }
  const CDepositAmountList& GetRemembered() const { return remembered_; }

 protected:
  struct Looks {
    const char* name;
    const char* title;
    const char* iniKey;
    uint32_t okEvent;
    uint32_t cancelEvent;
  };
  CDepositDialog(SafeBoxApp& app, const Looks& looks) : app_(app), looks_(looks) {}

  virtual void DrawTexts(CEngineSprite& surface) = 0;
  // The amount box's centre on the content surface.
  virtual void PlaceAmountBox(CComboBox& box, const CEngineSprite& surface) = 0;
  // The amount typed; 0 (after telling the player) when it is not a positive number.
  int32_t ReadTypedAmount();
  void RememberAmount(int32_t amount);
  // The event handed to "SafeBoxDlg" directly.
  void TellSafeBox(uint32_t eventId);
  void ShowMessage(const std::string& text);
  // A move's result: its OK (or countdown) closes the safe box window.
  void ShowResult(const std::string& text);

  SafeBoxApp& app_;
  std::string gameName_;
  int32_t amount_ = 0;
  CComboBox* amountBox_ = nullptr;

 private:
  void BuildDialogContent();
  void BuildAmountBox(CEngineSprite& surface);
  void BuildButtons(CEngineSprite& surface);
  void LoadAmounts();

  Looks looks_;
  CDepositAmountList remembered_;
};

class SaveDepositDlg : public CDepositDialog {
 public:
  explicit SaveDepositDlg(SafeBoxApp& app);
  int32_t HandleEvent(EngineEvent* ev) override;
  virtual void ConfirmSave();
  virtual void SendSave();

 protected:
  void DrawTexts(CEngineSprite& surface) override;
  void PlaceAmountBox(CComboBox& box, const CEngineSprite& surface) override;
};

class TakeDepositDlg : public CDepositDialog {
 public:
  explicit TakeDepositDlg(SafeBoxApp& app);
  int32_t HandleEvent(EngineEvent* ev) override;
  virtual void QueryPassword();
  virtual void SendTake();
  void SetPasswordFactor(int32_t factor) { factor_ = factor; }

 protected:
  void DrawTexts(CEngineSprite& surface) override;
  void PlaceAmountBox(CComboBox& box, const CEngineSprite& surface) override;

 private:
  int32_t factor_ = 0;
  // A password query answered with a factor: the keypad's answer is awaited.
  bool awaitingAnswer_ = false;
};

}  // namespace panels
