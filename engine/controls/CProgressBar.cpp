/*
 * Keeps one number, value_, and redraws the filled bar, and the thumb at its end, from it whenever
 * it changes. Direct setting, timed steps and pointer input all end in DrawBar, which also holds
 * the value between 0 and 1. Create comes first, then SetThumbImage, which also stores who is
 * notified, and only then EnableDrag. A timed run is a chain of delayed events the bar sends
 * itself, each carrying a sequence number that tells current steps from stale ones.
 */
#include "engine/controls/CProgressBar.h"

#include <algorithm>
#include <cmath>

#include "engine/controls/CScrollBar.h"
#include "engine/core/GameCore.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"

void CProgressBar::Create(ImagePlacement background, ImagePlacement bar, double value) {
  body_ = CreateImage(&background);
  if (body_ == nullptr) return;
  SetBody(body_, CHILD_LINK_FOLLOW_ALL);
  bar_ = bar;
  barSurface_ = CreateSprite(bar.width, bar.height, SPRITE_DEFAULT_COLOUR_KEY);
  if (barSurface_ == nullptr) return;
  barSurface_->SetPosition(body_->GetX(), body_->GetY());
  barSurface_->SetZ(body_->GetZAbove());
  body_->AddChild(barSurface_, CHILD_LINK_FOLLOW_ALL);
  SetValue(value);
}

void CProgressBar::SetThumbImage(ImagePlacement thumb, uint32_t notifyTarget) {
  if (body_ == nullptr || barSurface_ == nullptr) return;
  if (thumb_ == nullptr) {
    thumb_ = CreateImage(&thumb);
    if (thumb_ == nullptr) return;
  } else {
    thumb_->SetImage(&thumb, true);
  }
  thumb_->SetZ(barSurface_->GetZ() + 0.01);
  // A hidden bar gets no animation here; Show starts it later.
  if (IsShown()) {
    thumb_->Show();
    StartFrameAnimation(thumb_, FRAME_ANIM_LOOP, -1, 0, 0, nullptr);
  }
  thumb_->Invalidate();
  body_->AddChild(thumb_, CHILD_LINK_FOLLOW_ALL);
  notifyTarget_ = notifyTarget;
  DrawBar();
}

void CProgressBar::SetValue(double value) {
  if (dragging_ != 0) return;
  // Only the upper bound is applied here; DrawBar raises a negative value to 0.
  value_ = std::min(value, 1.0);
  DrawBar();
  done_ = EngineEvent{};
}

void CProgressBar::DrawBar() {
  value_ = std::clamp(value_, 0.0, 1.0);
  if (barSurface_ == nullptr) return;
  barSurface_->Clear();
  // The width is cut to whole pixels: a 200 wide bar at 0.333 fills 66. The narrowed placement is
  // a copy, so bar_ keeps the full width for the next draw.
  const auto w = static_cast<int32_t>(bar_.width * value_);
  if (w > 0) {
    ImagePlacement filled = bar_;
    filled.width = w;
    barSurface_->DrawImage(&filled, 0, 0, w, 0, 0.0, 1.0);
  }
  barSurface_->Invalidate();
  if (thumb_ != nullptr) {
    thumb_->SetPosition(barSurface_->GetLeft() + w, barSurface_->GetY());
    thumb_->Invalidate();
  }
}

void CProgressBar::StartTimedRun(double target, double step, uint32_t ms, const EngineEvent* done) {
  done_ = done != nullptr ? *done : EngineEvent{};
  // The direction comes from comparing value_ with the target, so the sign of the step is dropped.
  // A step of 0 would never reach the target and becomes 0.01.
  step_ = std::fabs(step);
  if (step_ == 0) step_ = 0.01;
  target_ = target;
  interval_ = ms;
  runSequence_ += 100;  // steps of an earlier run become stale
  StartRunStep();
}

void CProgressBar::StartRunStep() {
  const EngineEvent step{GetId(), PROGRESS_EVENT_RUN_STEP, static_cast<uint32_t>(runSequence_), 0};
  StartTimeLimit(interval_, &step);
}

// Callers check barSurface_ first. With the left edge at 100 and a width of 200, a pointer at 150
// gives 0.25; points outside the bar count as its nearest edge.
void CProgressBar::SetFromPointer(double x) {
  const double left = barSurface_->GetLeft();
  const double width = barSurface_->GetWidth();
  x = std::clamp(x, left, barSurface_->GetRight());
  value_ = width > 0 ? (x - left) / width : 0.0;
  DrawBar();
}

void CProgressBar::NotifyValue() {
  // The event carries the address of value_, not a copy of the number.
  EngineEvent ev{notifyTarget_, EVENT_SLIDER_MOVED, reinterpret_cast<uintptr_t>(&value_), 0};
  SendEvent(&ev);
}

int32_t CProgressBar::HandleEvent(EngineEvent* ev) {
  const auto* state = reinterpret_cast<const InputState*>(ev->param2);
  switch (ev->eventId) {
    case PROGRESS_EVENT_RUN_STEP:
      // A step still waiting from a replaced run carries an older number and is dropped, so two
      // runs never move the bar at once.
      if (ev->param1 != static_cast<uint32_t>(runSequence_)) return 1;
      // Closer than one step, the value lands exactly on the target instead of swinging past it:
      // 0.95 heading for 1 in steps of 0.1 becomes 1.
      if (std::fabs(value_ - target_) < step_) {
        value_ = target_;
        DrawBar();
        // The record is copied and cleared before it is sent, so a receiver that starts a new run
        // from it does not have its own record wiped afterwards.
        EngineEvent done = done_;
        done_ = EngineEvent{};
        SendEvent(&done);
        return 1;
      }
      value_ = value_ >= target_ ? value_ - step_ : value_ + step_;
      DrawBar();
      ++runSequence_;
      StartRunStep();
      return 1;
    case PROGRESS_EVENT_THUMB_DRAG: {
      if (state == nullptr || thumb_ == nullptr || barSurface_ == nullptr) return 1;
      // While this is set SetValue does nothing, so the owner's updates cannot pull the thumb from
      // under the pointer; the thumb's click event clears it.
      dragging_ = 1;
      const double left = barSurface_->GetLeft();
      const double x = std::clamp(thumb_->GetX() + state->dx, left, barSurface_->GetRight());
      SetFromPointer(x);
      // The position is the distance from the bar's left edge, not a fraction: 60 of 200 where
      // value_ is 0.3. It is a local, so its address is good only until this case ends.
      ScrollState position{x - left, 0.0, barSurface_->GetWidth()};
      EngineEvent changed{notifyTarget_, EVENT_SCROLL_CHANGED, reinterpret_cast<uintptr_t>(&position), 0};
      SendEvent(&changed);
      return 1;
    }
    case PROGRESS_EVENT_THUMB_CLICK:
      dragging_ = 0;
      NotifyValue();
      return 1;
    case PROGRESS_EVENT_PRESS:
      if (state == nullptr || barSurface_ == nullptr) return 1;
      SetFromPointer(state->x);
      NotifyValue();
      return 1;
    default:
      CEngineObject::HandleEvent(ev);
      return 1;
  }
}

void CProgressBar::EnableDrag(bool on) {
  // Checking the thumb is enough: SetThumbImage makes one only when the body and the bar surface
  // exist.
  if (thumb_ == nullptr) return;
  if (!on) {
    thumb_->UnbindEvent(EVENT_MOUSE_DRAG);
    thumb_->UnbindEvent(EVENT_CLICK);
    barSurface_->UnbindEvent(EVENT_MOUSE_DOWN);
    body_->UnbindEvent(EVENT_MOUSE_DOWN);
    return;
  }
  const uint32_t id = GetId();
  thumb_->BindEventTo(EVENT_MOUSE_DRAG, id, PROGRESS_EVENT_THUMB_DRAG, 0, 0);
  thumb_->BindEventTo(EVENT_CLICK, id, PROGRESS_EVENT_THUMB_CLICK, 0, 0);
  barSurface_->BindEventTo(EVENT_MOUSE_DOWN, id, PROGRESS_EVENT_PRESS, 0, 0);
  body_->BindEventTo(EVENT_MOUSE_DOWN, id, PROGRESS_EVENT_PRESS, 0, 0);
}

void CProgressBar::CreateLabel() {
  if (barSurface_ == nullptr || label_ != nullptr) return;
  label_ = CreateSprite(barSurface_->GetCanvasWidth(), barSurface_->GetCanvasHeight(), SPRITE_DEFAULT_COLOUR_KEY);
  if (label_ == nullptr) return;
  label_->Resize(barSurface_->GetWidth(), barSurface_->GetHeight());
  label_->SetZ(barSurface_->GetZAbove());
  label_->SetPosition(GetX(), GetY());
  // The text takes at most two thirds of the bar's height: a bar 15 high gives 10 even when the
  // core text size is 12.
  const int32_t size = std::min(GetCoreInt(CORE_INT_TEXT_SIZE), static_cast<int32_t>(barSurface_->GetHeight() * 2 / 3));
  label_->SetFont(size, 400, "宋体");
  if (barSurface_->IsShown()) label_->Show();
  barSurface_->AddChild(label_, CHILD_LINK_FOLLOW_ALL);
}

CEngineSprite* CProgressBar::GetLabel() {
  CreateLabel();
  return label_;
}

void CProgressBar::SetLabel(const char* text, uint32_t colour, int32_t size) {
  CEngineSprite* label = GetLabel();
  if (label == nullptr || text == nullptr) return;
  TextStyle style;
  label->GetTextFormat(&style);
  // The label's own size is read before the drawing and put back after it, so a size passed in
  // does not carry over to later texts.
  const int32_t ownSize = style.size;
  if (size != 0) label->SetFont(size, 400, "宋体");
  label->SetTextColour(colour, 1.0);
  label->Clear();
  label->DrawTextCentred(static_cast<int32_t>(label->GetWidth() / 2), static_cast<int32_t>(label->GetHeight() / 2),
                         text);
  label->SetFont(ownSize, 400, "宋体");
  label->Invalidate();
}

void CProgressBar::Show() {
  CEngineObject::Show();
  if (thumb_ != nullptr) StartFrameAnimation(thumb_, FRAME_ANIM_LOOP, -1, 0, 0, nullptr);
}

void CProgressBar::Hide() {
  CEngineObject::Hide();
  // Stops the looping thumb animation while the bar is hidden; Show starts it again.
  if (thumb_ != nullptr) CancelObjectTasks(thumb_->GetId());
}
