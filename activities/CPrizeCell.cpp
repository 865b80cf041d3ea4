/*
 * Builds one prize's picture, label and exchange button, and passes a click on that button to the
 * prize panel. OnCreate makes the picture the body, hangs the other two below it and ends in
 * SetRecord, which fills them from the record given at construction. Later records come in through
 * SetRecord too, so text and button state follow the same path each time.
 */
#include "activities/CPrizeCell.h"

#include <string>

#include "activities/ActivityButtons.h"
#include "activities/CTicketDealingPanel.h"
#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/dialogs/SkinPieces.h"

namespace activities {

namespace {
constexpr uint32_t LABEL_KEY = 0xFF00FF;
constexpr uint32_t LABEL_COLOUR = 0x666666;
constexpr int32_t LABEL_EXTRA_WIDTH = 24;
constexpr const char* DEAL_IMAGE = "btnDeal";
}  // namespace

void CPrizeCell::OnCreate() {
  const std::string name = "bitPrizePic" + std::to_string(index_);
  const ImagePlacement image = panels::SkinImage(*this, name.c_str());
  CEngineImage* picture = CreateImage(&image);
  // Without a picture the label and button stay null and the size stays 0 by 0; SetRecord and
  // DrawLabel allow for that.
  if (picture == nullptr) return;
  SetBody(picture, CHILD_LINK_FOLLOW_ALL);
  const int32_t dealHeight = panels::SkinImage(*this, DEAL_IMAGE).height;
  label_ = CreateSprite(int32_t(picture->GetWidth()) + LABEL_EXTRA_WIDTH, dealHeight, LABEL_KEY);
  if (label_ != nullptr) {
    label_->SetFont(12, 400, "宋体");
    label_->SetTextColour(LABEL_COLOUR, 1.0);
    label_->SetZ(picture->GetZAbove());
    label_->SetPosition(picture->GetX() + 15, picture->GetBottom() + dealHeight / 2 + 2);
    picture->AddChild(label_, CHILD_LINK_FOLLOW_ALL);
  }
  deal_ = MakeActivityButton(*this, *picture, DEAL_IMAGE, {GetId(), EVENT_TICKET_CHOICE, 0, 0}, picture->GetZAbove(),
                             false);
  if (deal_ != nullptr) deal_->SetPosition(picture->GetX(), picture->GetBottom() + deal_->GetHeight() / 2 + 2);
  // The size leaves out the label's extra width and the 2-pixel gaps: a 100 by 80 picture with a
  // 30-high button gives 100 by 110.
  width_ = int32_t(picture->GetWidth());
  height_ = int32_t(picture->GetHeight()) + dealHeight;
  SetRecord(record_);
}

void CPrizeCell::SetRecord(const PrizeRecord& record) {
  record_ = record;
  DrawLabel();
  if (deal_ != nullptr) deal_->Enable(record_.remaining > 0);
}

void CPrizeCell::DrawLabel() {
  if (label_ == nullptr) return;
  // The canvas is reused, so the old text goes before the new is drawn.
  label_->Clear();
  label_->DrawTextCentred(label_->GetCanvasWidth() / 2, label_->GetCanvasHeight() / 2, record_.text.c_str());
  label_->Invalidate();
}

int32_t CPrizeCell::HandleEvent(EngineEvent* ev) {
  if (ev->eventId != EVENT_TICKET_CHOICE) return CEngineBlock::HandleEvent(ev);
  if (CTicketDealingPanel* panel = FindTicketPanel(*this)) panel->OnDealClicked(index_);
  return 1;
}

}  // namespace activities
