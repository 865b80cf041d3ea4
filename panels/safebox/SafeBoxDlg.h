#pragma once
// The safe box window ("SafeBoxDlg"): the balance the server reported, an
// advert that opens the pay page, and the buttons that open the take and
// save dialogs (disabled in rooms where silver cannot move). It lives from
// its first opening to the end of the scene; closing only hides it.

#include <cstdint>

#include "engine/controls/CFramedPanel.h"

class CEngineSprite;
class CImageButton;

namespace panels {

class SafeBoxApp;
class SaveDepositDlg;
class TakeDepositDlg;

constexpr uint32_t CMD_SAFEBOX_OPEN_TAKE = 80000002;
constexpr uint32_t CMD_SAFEBOX_OPEN_SAVE = 80000003;

class SafeBoxDlg : public CFramedPanel {
 public:
  explicit SafeBoxDlg(SafeBoxApp& app) : app_(app) {}

  int32_t HandleEvent(EngineEvent* ev) override;
  void DrawTitle() override;
  // Register the window (AddObject) first.
  virtual void Create(int32_t balance, int32_t factor);
  // The content again: the balance and the texts round it.
  virtual void DrawBalance();
  virtual void OpenSaveDlg();
  virtual void OpenTakeDlg();

  // A negative balance is ignored.
  void SetBalance(int32_t balance);
  int32_t GetBalance() const { return balance_; }
  void SetPasswordFactor(int32_t factor) { factor_ = factor; }
  // Asks the server again; redraws when the balance changed.
  void RefreshBalance();
  // The shown move dialogs centred on the screen again.
  void RecentreChildren();

  CImageButton* GetTakeButton() const { return takeButton_; }
  CImageButton* GetSaveButton() const { return saveButton_; }
  CEngineSprite* GetAdvert() const { return advert_; }
  SaveDepositDlg* GetSaveDlg() const { return saveDlg_; }
  TakeDepositDlg* GetTakeDlg() const { return takeDlg_; }

 private:
  void BuildContent();
  void BuildButtons();
  // The advert and the help text, made once and redrawn after.
  void MakeContentParts(CEngineSprite& surface);
  void Centre(CEngineObject& object) const;

  SafeBoxApp& app_;
  int32_t balance_ = 0;
  int32_t factor_ = 0;
  SaveDepositDlg* saveDlg_ = nullptr;
  TakeDepositDlg* takeDlg_ = nullptr;
  CEngineSprite* advert_ = nullptr;
  CEngineSprite* help_ = nullptr;
  CImageButton* takeButton_ = nullptr;
  CImageButton* saveButton_ = nullptr;
};

}  // namespace panels
