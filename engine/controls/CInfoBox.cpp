/*
 * Builds a message box and runs it until it closes itself. Create makes the surface, the buttons
 * and the countdown; the buttons send their clicks to the box, which posts the record the caller
 * supplied. Button presses and an expired countdown meet in Finish, which posts one record and
 * calls Close, and closing_ then shuts out later presses and ticks.
 */
#include "engine/controls/CInfoBox.h"

#include <algorithm>
#include <string>

#include "engine/core/GameCore.h"
#include "engine/scene/CEngineSprite.h"

void CInfoBox::Install() {
  SetInfoBoxFactory([]() -> CInfoBoxBase* { return new CInfoBox; });
}

// Needs textSurface_, whose position the button starts from. The click is addressed to the box
// rather than the caller, so that HandleEvent can both post the record and close. Answers null
// when the button cannot be registered.
CCaptionButton* CInfoBox::MakeButton(const char* caption, uint32_t eventId, uint32_t background) {
  auto* button = new CCaptionButton;
  AddObject(button);
  if (!button->IsRegistered()) {
    delete button;
    return nullptr;
  }
  const EngineEvent click{GetId(), eventId, 0, 0};
  button->Create(caption, 80, 30, 18, background, 0, &click);
  button->SetPosition(textSurface_->GetX(), textSurface_->GetY());
  button->SetZ(GetZ() + 0.001);
  AddChild(button, CHILD_LINK_FOLLOW_NO_SCALE);
  return button;
}

CEngineSprite* CInfoBox::Create(int32_t width, int32_t height, const EngineEvent* ok, const EngineEvent* cancel,
                                int32_t seconds) {
  const auto colour = static_cast<uint32_t>(GetCoreInt(CORE_INT_INFOBOX_BUTTON_BACK));
  textSurface_ = CreateSprite(width, height, SPRITE_DEFAULT_COLOUR_KEY);
  if (textSurface_ == nullptr) return nullptr;
  SetBody(textSurface_, CHILD_LINK_FOLLOW_ALL);
  if (ok != nullptr) {
    ok_ = MakeButton("确定", EVENT_INFOBOX_OK, colour);
    okRecord_ = *ok;
  }
  if (cancel != nullptr) {
    cancel_ = MakeButton("取消", EVENT_INFOBOX_CANCEL, colour);
    cancelRecord_ = *cancel;
  }
  textSurface_->BindEventTo(EVENT_MOUSE_DRAG, GetId(), EVENT_DRAG_MOVE, 0, 0);
  textSurface_->SetInputEnabled(true);
  if (seconds > 0) {
    seconds_ = std::min(seconds, INFOBOX_MAX_SECONDS);
    countdown_ = CreateSprite(40, 20, SPRITE_DEFAULT_COLOUR_KEY);
    if (countdown_ != nullptr) {
      countdown_->SetZ(GetZ() + 0.002);
      countdown_->Show();
      countdown_->Invalidate();
      if (ok_ != nullptr) {
        const auto okWidth = static_cast<int32_t>(ok_->GetWidth());
        // Half of each width plus 5 leaves a gap of 5 beside the OK button: widths of 80 and 40
        // put the centres 40 + 5 + 20 = 65 apart.
        countdown_->SetPosition(ok_->GetX() + okWidth / 2 + 5 + countdown_->GetWidth() / 2, ok_->GetY());
      }
      // Linked to the box only: a second parent would take it from the first.
      AddChild(countdown_, CHILD_LINK_FOLLOW_NO_SCALE);
      DrawCountdown();
    }
    // The time runs even if the countdown surface could not be made; DrawCountdown then does
    // nothing.
    StartTick();
  }
  SetTopmost();
  BringToFront();
  Invalidate();
  return textSurface_;
}

void CInfoBox::StartTick() {
  const EngineEvent tick{GetId(), EVENT_INFOBOX_TICK, 0, 0};
  tick_ = StartTimer(1000, &tick);
}

void CInfoBox::DrawCountdown() {
  if (countdown_ == nullptr) return;
  countdown_->SetFont(20, 400, "宋体");
  countdown_->SetTextColour(0xFFFFFF, 1.0);
  countdown_->Clear();
  countdown_->DrawText(0, 0, std::to_string(seconds_).c_str());
  countdown_->Invalidate();
}

void CInfoBox::Close() {
  if (closing_) return;
  closing_ = true;
  if (tick_ != 0) CancelTask(tick_);
  // Comes before StartFade, so that the fade is not among the tasks cancelled.
  CancelObjectTasks(GetId());
  BeginTaskGroup();
  StartFade(this, -0.1, 0.0, 0, nullptr);
  NextTaskGroup();
  QueueDestroy(this, nullptr);
  EndTaskGroup();
}

void CInfoBox::Finish(EngineEvent& record) {
  if (closing_) return;
  PostEvent(&record);
  Close();
}

int32_t CInfoBox::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_INFOBOX_OK:
      Finish(okRecord_);
      return 0;
    case EVENT_INFOBOX_CANCEL:
      Finish(cancelRecord_);
      return 0;
    case EVENT_MOUSE_DRAG:
      if (const auto* state = reinterpret_cast<const InputState*>(ev->param2)) {
        Move(state->dx, state->dy);
        Invalidate();
      }
      return 0;
    case EVENT_INFOBOX_TICK:
      // A late tick must not arm another timer while the box fades.
      if (closing_) return 0;
      // Zero stays up for one tick before the box ends: from 3, the ticks show 2, 1 and 0, and the
      // fourth finishes.
      if (seconds_ == 0) {
        Finish(cancelRecord_);
        return 1;
      }
      --seconds_;
      DrawCountdown();
      StartTick();
      return 0;
    default:
      return CEngineObject::HandleEvent(ev);
  }
}
