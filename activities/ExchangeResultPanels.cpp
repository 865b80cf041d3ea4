/*
 * Builds the panels that answer an exchange and handles their buttons. The base class makes the
 * background with its three buttons; the failure panel adds a text sprite on top, so the base
 * OnCreate has to run first. Continue finds the prize panel by name in the scene, and each button
 * ends in hiding the answer.
 */
#include "activities/ExchangeResultPanels.h"

#include "activities/ActivityButtons.h"
#include "activities/CTicketDealingPanel.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/DialogKeys.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "panels/dialogs/SkinPieces.h"

namespace activities {

namespace {
constexpr int32_t BUTTON_ROW = 320;
constexpr int32_t REASON_WIDTH = 232, REASON_HEIGHT = 120, REASON_LEFT = 227, REASON_TOP = 230;
constexpr uint32_t REASON_KEY = 0xFF00FF;
constexpr uint32_t REASON_COLOUR = 0x0000FF;
}  // namespace

void CExchangeResultPanel::OnCreate() {
  background_ = MakeActivityBody(*this, backgroundImage_);
  if (background_ == nullptr) return;
  const double left = background_->GetLeft(), top = background_->GetTop(), z = background_->GetZAbove();
  const auto width = int32_t(background_->GetWidth());
  const int32_t w = panels::SkinImage(*this, "Act_btnContinue").width;
  const int32_t w2 = panels::SkinImage(*this, "Act_btnOK").width;
  // Three button widths across: the two buttons one width apart, centred.
  const int32_t gap = (width - 3 * w) / 2;
  if (CImageButton* next =
          MakeActivityButton(*this, *background_, "Act_btnContinue", {GetId(), EVENT_TICKET_CHOICE, 0, 0}, z, false)) {
    next->SetPosition(left + gap + w / 2, top + BUTTON_ROW);
  }
  CImageButton* ok = MakeActivityButton(*this, *background_, "Act_btnOK", {GetId(), EVENT_TICKET_CLOSE, 0, 0}, z, false);
  if (ok != nullptr) ok->SetPosition(left + gap + 2 * w2 + w2 / 2, top + BUTTON_ROW);
  CImageButton* close =
      MakeActivityButton(*this, *background_, PANEL_CLOSE_IMAGE, {GetId(), EVENT_TICKET_CLOSE, 0, 0}, z, false);
  if (close != nullptr) close->SetPosition(background_->GetRight() - close->GetWidth() / 2, top + close->GetHeight() / 2);
  DialogKeys::AnswerWith(*background_, ok, close);
  // The same depth as the prize panel, whose place this one takes.
  background_->SetZ(CTicketDealingPanel::DEPTH);
  Invalidate();
}

int32_t CExchangeResultPanel::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_TICKET_CHOICE:
      if (CTicketDealingPanel* panel = FindTicketPanel(*this)) {
        // Show rereads the owner's data, so the panel returns with the current ticket count and
        // prizes. Without a prize panel the answer is just hidden.
        panel->Show();
        panel->Invalidate();
      }
      ShowOrHide(this, false);
      return 1;
    case EVENT_TICKET_CLOSE:
      ShowOrHide(this, false);
      return 1;
    default:
      return CEngineBlock::HandleEvent(ev);
  }
}

void CExchangeFailurePanel::OnCreate() {
  CExchangeResultPanel::OnCreate();
  CEngineImage* background = GetBackground();
  if (background == nullptr) return;
  reason_ = CreateSprite(REASON_WIDTH, REASON_HEIGHT, REASON_KEY);
  if (reason_ == nullptr) return;
  reason_->SetFont(15, 400, "宋体");
  reason_->SetTextColour(REASON_COLOUR, 1.0);
  reason_->SetTextSpacing(0, 8);
  reason_->SetZ(background->GetZAbove());
  reason_->SetPosition(background->GetLeft() + REASON_LEFT + REASON_WIDTH / 2,
                       background->GetTop() + REASON_TOP + REASON_HEIGHT / 2);
  background->AddChild(reason_, CHILD_LINK_FOLLOW_ALL);
  SetReason("系统内奖品不足");
}

void CExchangeFailurePanel::SetReason(const std::string& reason) {
  // Kept even when the sprite is missing, and without the prefix that is drawn before it.
  reasonText_ = reason;
  if (reason_ == nullptr) return;
  reason_->Clear();
  reason_->DrawText(0, 0, ("原因：" + reason).c_str());
  reason_->Invalidate();
}

}  // namespace activities
