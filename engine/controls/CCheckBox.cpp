/*
 * Keeps a check box's state and image frame in step and posts the caller's record when a press or
 * SetState sets the state.
 */
#include "engine/controls/CCheckBox.h"

#include "engine/scene/CEngineImage.h"

int32_t CCheckBox::Create(const ImagePlacement* placement, int32_t state) {
  image_ = CreateImage(placement);
  if (image_ == nullptr) return state_;
  image_->SetTopmost();
  image_->SetInputEnabled(true);
  image_->Invalidate();
  SetBody(image_, CHILD_LINK_FOLLOW_ALL);
  image_->BindEventTo(EVENT_MOUSE_DOWN, GetId(), EVENT_MOUSE_DOWN, 0, 0);
  state_ = state;
  // The frame comes from the low 16 bits only, while `state_` keeps the whole value.
  image_->SelectFrame(static_cast<uint32_t>(state) & 0xFFFF);
  return state_;
}

void CCheckBox::ShowFrame(uint32_t frame) {
  if (image_ == nullptr) return;
  image_->SelectFrame(frame);
  image_->Invalidate();
}

void CCheckBox::PostRecord(EngineEvent& record) {
  if (record.targetId != 0 && record.eventId != 0) PostEvent(&record);
}

// Any nonzero state shows frame 1 but is stored as given: 5 looks checked, and Toggle then leaves
// it alone.
void CCheckBox::SetState(int32_t state) {
  state_ = state;
  ShowFrame(state != 0 ? 1 : 0);
  PostRecord(state != 0 ? checked_ : unchecked_);
}

void CCheckBox::Toggle() {
  if (state_ == 1) {
    ShowFrame(0);
    state_ = 0;
    PostRecord(unchecked_);
  } else if (state_ == 0) {
    ShowFrame(1);
    state_ = 1;
    PostRecord(checked_);
  }
}

int32_t CCheckBox::HandleEvent(EngineEvent* ev) {
  if (ev->eventId != EVENT_MOUSE_DOWN) return CEngineObject::HandleEvent(ev);
  Toggle();
  return 1;
}
