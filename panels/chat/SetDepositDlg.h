#pragma once
// The quick-set dialog ("SetDepositDlg"): the six amounts of the input bar's
// deposit menu in six boxes; "确定" writes them to the per-user file
// (section FIXDEPOSIT, keys Fix0-Fix5), where the bar reads them again.

#include <array>
#include <cstdint>

#include "engine/controls/CFramedPanel.h"
#include "panels/chat/InputBarSilver.h"

namespace panels {

class CInputBox;
class SafeBoxApp;

constexpr uint32_t CMD_QUICKSET_SAVE = 80000019;
constexpr uint32_t CMD_QUICKSET_CANCEL = 80000020;

class SetDepositDlg : public CFramedPanel {
 public:
  explicit SetDepositDlg(SafeBoxApp& app) : app_(app) {}

  int32_t HandleEvent(EngineEvent* ev) override;
  void DrawTitle() override;
  // Register the dialog (AddObject) first.
  virtual void Create();
  // Every box written afresh, the last one keeping the focus.
  void SetAmounts(const QuickSetAmounts& amounts);
  // The boxes' amounts stored and written; the dialog hides.
  virtual void SaveAmounts();

  const QuickSetAmounts& GetAmounts() const { return amounts_; }
  CInputBox* GetBox(size_t row) const { return row < boxes_.size() ? boxes_[row] : nullptr; }

 private:
  void DrawHint(CEngineSprite& surface);
  void BuildAmountRows(CEngineSprite& surface);

  SafeBoxApp& app_;
  QuickSetAmounts amounts_{};
  std::array<CInputBox*, QUICK_SET_ROWS> boxes_{};
};

}  // namespace panels
