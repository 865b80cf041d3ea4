/*
 * Routes the recharge buttons through one event, which the handler answers with a copy of the
 * stored record before cancelling. The style decides which buttons raise that event.
 */
#include "panels/dialogs/CDuoMessageBox.h"

#include "shell/frame/SkinDialogs.h"

namespace panels {

int32_t CDuoMessageBox::HandleEvent(EngineEvent* ev) {
  if (ev->eventId == EVENT_BOX_RECHARGE && !IsAnswered()) {
    EngineEvent record = recharge_;
    SendEvent(&record);
    OnCancel();
  }
  return CSkinMessageBox::HandleEvent(ev);
}

bool CDuoMessageBox::IsRechargeOnly() const {
  // Compared with the whole mask, so that a partial match of its bits does not count.
  return (GetStyle() & shell::BOX_STYLE_RECHARGE_ONLY) == shell::BOX_STYLE_RECHARGE_ONLY;
}

CImageButton* CDuoMessageBox::CreateOkButton(const char* image) {
  return MakeButton(image, kBoxOkImage, IsRechargeOnly() ? EVENT_BOX_RECHARGE : EVENT_MESSAGE_BOX_OK);
}

CImageButton* CDuoMessageBox::CreateCancelButton(const char* image) {
  return MakeButton(image, kBoxRechargeImage, EVENT_BOX_RECHARGE);
}

void CDuoMessageBox::CreateCloseButton() {
  if (!IsRechargeOnly()) CSkinMessageBox::CreateCloseButton();
}

}  // namespace panels
