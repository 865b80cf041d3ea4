#pragma once
// The game's own message box: the skinned message box whose second button
// is "系统信息框_充值". That button (and, in a recharge-only box, the OK button
// too) sends the caller's recharge record and then cancels the box; a
// recharge-only box has no close button.

#include <cstdint>

#include "panels/dialogs/CSkinMessageBox.h"

namespace panels {

constexpr uint32_t EVENT_BOX_RECHARGE = 80001208;
constexpr const char* kBoxRechargeImage = "系统信息框_充值";

class CDuoMessageBox : public CSkinMessageBox {
 public:
  int32_t HandleEvent(EngineEvent* ev) override;
  // Before Build: the record the recharge buttons send.
  void SetRechargeEvent(const EngineEvent& record) { recharge_ = record; }

  CImageButton* CreateOkButton(const char* image) override;
  CImageButton* CreateCancelButton(const char* image) override;
  void CreateCloseButton() override;

 private:
  bool IsRechargeOnly() const;

  EngineEvent recharge_;
};

}  // namespace panels
