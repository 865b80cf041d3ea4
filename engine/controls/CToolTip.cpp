/*
 * Shows a small text box beside another object while the mouse is over it. AttachTo sizes the box
 * and binds the target's enter and leave events to the tip's id, so HandleEvent later shows or
 * hides it. The text waits in attached_ until the posted draw event or the first show, whichever
 * comes first, and drawing clears it.
 */
#include "engine/controls/CToolTip.h"

#include <algorithm>
#include <cstring>

#include "engine/scene/CEngineSprite.h"

void CToolTip::OnCreate() {
  // The size is provisional; LayoutText fits the surface to its text.
  surface_ = CreateSprite(10, 10, 0xFFFFFF);
  if (surface_ == nullptr) return;
  surface_->SetTopmost();
  surface_->SetFont(TOOLTIP_FONT_SIZE, 400, "宋体");
  surface_->SetTextColour(0, 1.0);
  surface_->Invalidate();
  SetBody(surface_, CHILD_LINK_FOLLOW_ALL);
}

// With null text only the mouse events are bound, and the current drawing stays.
void CToolTip::AttachTo(CEngineObject* target, const char* text, int32_t maxWidth) {
  if (target == nullptr) return;
  if (surface_ != nullptr && text != nullptr) {
    attached_ = AttachedText{LayoutText(text, maxWidth), text};
    EngineEvent draw{GetId(), EVENT_TOOLTIP_DRAW_TEXT, 0, 0};
    PostEvent(&draw);
  }
  // The target travels by id, not by address: it may be gone by the time
  // the posted event arrives.
  const EngineEvent show{GetId(), EVENT_SHOW_OBJECT, target->GetId(), 0};
  const EngineEvent hide{GetId(), EVENT_HIDE_OBJECT, 0, 0};
  target->BindEvent(EVENT_MOUSE_ENTER, &show);
  target->BindEvent(EVENT_MOUSE_LEAVE, &hide);
}

void CToolTip::SetText(const char* text, int32_t maxWidth) {
  if (surface_ == nullptr || text == nullptr) return;
  DrawText(LayoutText(text, maxWidth), text);
}

// Needs a surface: SetText checks for one, and attached_ is filled only when one exists. Clearing
// attached_ also stops an older waiting text from overwriting a newer SetText.
void CToolTip::DrawText(int32_t margin, const char* text) {
  attached_.reset();
  ClearBackground();
  surface_->DrawText(margin, margin, text);
  surface_->Invalidate();
}

void CToolTip::DrawAttachedText() {
  // Works on a copy, because DrawText resets attached_ while still using the string's pointer.
  if (const std::optional<AttachedText> attached = attached_) DrawText(attached->margin, attached->text.c_str());
}

int32_t CToolTip::LayoutText(const char* text, int32_t maxWidth) {
  if (surface_ == nullptr || text == nullptr) return TOOLTIP_MARGIN;
  TextStyle style;
  surface_->GetTextFormat(&style);
  // Guesses half the font size per byte, in 64 bits so long text cannot overflow: 10 bytes at size
  // 12 give 60. A smaller maxWidth wins, and the margins are added on top of it.
  const uint64_t estimate = static_cast<uint64_t>(std::strlen(text)) * static_cast<uint32_t>(style.size) / 2;
  int32_t width = estimate < static_cast<uint64_t>(std::max(maxWidth, 0)) ? static_cast<int32_t>(estimate) : maxWidth;
  int32_t height = surface_->MeasureTextHeight(text, width);
  width += 2 * TOOLTIP_MARGIN;
  height += 2 * TOOLTIP_MARGIN;
  surface_->ResizeCanvas(width, height);
  surface_->Resize(width, height);
  surface_->SetTextMargins(TOOLTIP_MARGIN, TOOLTIP_MARGIN);
  return TOOLTIP_MARGIN;
}

void CToolTip::ClearBackground() {
  if (surface_ == nullptr) return;
  surface_->Clear();
  surface_->DrawBorder(TOOLTIP_BORDER_COLOUR, 1);
}

void CToolTip::PlaceNear(const CEngineObject* target) {
  if (target == nullptr) return;
  const double hw = GetWidth() / 2;
  const double hh = GetHeight() / 2;
  const double screenWidth = GetScreenWidth();
  // Positions are centres, so the tip's left edge starts at the target's centre and its bottom
  // rests on the target's top. A 100 by 20 tip for a target at x 300, top 200 is centred on 350,
  // 190.
  auto x = static_cast<int32_t>(target->GetX() + hw);
  auto y = static_cast<int32_t>(target->GetTop() - hh);
  if (x + hw > screenWidth) x = static_cast<int32_t>(screenWidth - hw);
  // Checked after the right edge, so a tip wider than the screen keeps its beginning visible.
  if (x - hw < 0) x = static_cast<int32_t>(hw);
  if (y - hh < 0) y = static_cast<int32_t>(hh);
  BringToFront();
  SetPosition(x, y);
  Invalidate();
}

void CToolTip::ShowTip(double fadeStep, bool hideAfter) {
  // Drops earlier fades and queued hides, which would otherwise act on the newly shown tip.
  CancelObjectTasks(GetId());
  // Only a hidden tip restarts from transparent; one already on screen fades on from its current
  // alpha.
  if (!IsShown()) {
    SetAlpha(0.0);
    Show();
  }
  BeginTaskGroup();
  StartFade(this, fadeStep, 1.0, 0, nullptr);
  if (hideAfter) {
    // The hide goes into a group of its own so that it follows the fade.
    NextTaskGroup();
    QueueShowHide(this, false, nullptr);
  }
  EndTaskGroup();
}

void CToolTip::HideTip() {
  CancelObjectTasks(GetId());
  Hide();
  Invalidate();
}

int32_t CToolTip::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_TOOLTIP_DRAW_TEXT:
      DrawAttachedText();
      return 1;
    case EVENT_SHOW_OBJECT:
      if (const CEngineObject* target = FindObject(static_cast<uint32_t>(ev->param1))) {
        // Covers a show that arrives before the posted draw; if the text is already drawn, this
        // does nothing.
        DrawAttachedText();
        PlaceNear(target);
        ShowTip(0.2, false);
      }
      return 1;
    case EVENT_HIDE_OBJECT:
      HideTip();
      return 1;
    default:
      return CEngineObject::HandleEvent(ev);
  }
}
