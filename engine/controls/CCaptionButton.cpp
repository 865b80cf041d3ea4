/*
 * Paints a text button's face on a sprite and turns the pointer events passed on by that sprite
 * into redraws and one click event. HandleEvent offers an event to the pointer handlers first,
 * then deals with enabling and disabling, and leaves the rest to the base class. Looks are
 * repainted whole by DrawState from the stored caption, font size and border colour, so a setter
 * stores its value and redraws.
 */
#include "engine/controls/CCaptionButton.h"

#include "engine/controls/ButtonBody.h"
#include "engine/controls/ControlCursor.h"
#include "engine/scene/CEngineSprite.h"

namespace {

// The border colour of the hover and pressed looks.
uint32_t Inverted(uint32_t colour) { return ~colour & 0xFFFFFF; }

}  // namespace

// A null `caption` becomes an empty one, and a null `click` keeps the event set earlier through
// SetClickEvent. When no sprite can be made the result is null, though the caption, colours and
// font size are already stored.
CEngineSprite* CCaptionButton::Create(const char* caption, int32_t width, int32_t height, int32_t fontSize,
                                      uint32_t background, uint32_t border, const EngineEvent* click) {
  background_ = background;
  border_ = border;
  caption_ = caption != nullptr ? caption : "";
  fontSize_ = fontSize;
  surface_ = CreateSprite(width, height, background);
  if (surface_ == nullptr) return nullptr;
  surface_->DrawBorder(border, 1);
  surface_->SetTopmost();
  surface_->SetInputEnabled(true);
  surface_->Invalidate();
  SetBody(surface_, CHILD_LINK_FOLLOW_ALL);
  PassPointerEvents(*surface_, GetId());
  if (click != nullptr) click_ = *click;
  DrawState(CAPTION_LOOK_NORMAL);
  return surface_;
}

void CCaptionButton::OnMouseEnter() {
  // A disabled button ignores the pointer, so its disabled look is not painted over.
  if (!IsInputEnabled()) return;
  DrawState(CAPTION_LOOK_HOVER);
  if (handCursor_) ShowHandCursor();
}

void CCaptionButton::OnMouseLeave() {
  if (!IsInputEnabled()) return;
  DrawState(CAPTION_LOOK_NORMAL);
  if (handCursor_) ShowArrowCursor();
}

void CCaptionButton::OnMouseDown() {
  if (IsInputEnabled()) DrawState(CAPTION_LOOK_PRESSED);
}

void CCaptionButton::OnClick() {
  DrawState(CAPTION_LOOK_HOVER);
  if (click_.eventId != 0) SendEvent(&click_);
}

void CCaptionButton::DrawState(int32_t state) {
  if (surface_ == nullptr) return;
  const char* text = caption_.c_str();
  switch (state) {
    case CAPTION_LOOK_NORMAL:
      surface_->Clear();
      surface_->DrawBorder(border_, 1);
      surface_->DrawTextAligned(text, fontSize_, 0, 0);
      break;
    case CAPTION_LOOK_HOVER:
      surface_->Clear();
      // The inverted border marks the look: 0x112233 becomes 0xEEDDCC.
      surface_->DrawBorder(Inverted(border_), 1);
      surface_->DrawTextAligned(text, fontSize_, 0, 0);
      break;
    case CAPTION_LOOK_PRESSED:
      surface_->Clear();
      surface_->DrawTextAligned(text, fontSize_, 0, 0);
      // Tinted before the border is drawn, so the border keeps its full colour; the disabled look
      // tints last and dims its border too.
      surface_->Tint(0x000000, 0.5);
      surface_->DrawBorder(Inverted(border_), 1);
      break;
    case CAPTION_LOOK_DISABLED:
      surface_->Clear();
      surface_->DrawTextAligned(text, fontSize_, 0, 0);
      surface_->DrawBorder(border_, 1);
      surface_->Tint(0x000000, 0.2);
      break;
    default:
      break;
  }
  surface_->Invalidate();
}

bool CCaptionButton::HitTestText(int32_t x, int32_t y) { return surface_ != nullptr && surface_->HitTest(x, y); }

void CCaptionButton::SetTextColour(uint32_t colour) {
  if (surface_ == nullptr) return;
  surface_->SetTextColour(colour, 1.0);
  DrawState(CAPTION_LOOK_NORMAL);
}

void CCaptionButton::SetCaption(const char* text) {
  caption_ = text != nullptr ? text : "";
  DrawState(CAPTION_LOOK_NORMAL);
}

void CCaptionButton::ShowHandCursor() { ShowControlCursor(this, true); }
void CCaptionButton::ShowArrowCursor() { ShowControlCursor(this, false); }

int32_t CCaptionButton::HandleEvent(EngineEvent* ev) {
  if (HandlePointerEvent(*this, *ev, [this](int32_t x, int32_t y) { return HitTestText(x, y); })) return 0;
  switch (ev->eventId) {
    case EVENT_BLOCK_ENABLED: {
      if (surface_ == nullptr) return 0;
      InputState now;
      GetInputState(&now);
      // An enter event that came while the button was disabled drew nothing, so the look is chosen
      // by what the pointer is over now.
      DrawState(now.hovered == surface_->GetId() ? CAPTION_LOOK_HOVER : CAPTION_LOOK_NORMAL);
      surface_->SetInputEnabled(true);
      surface_->Invalidate();
      return 0;
    }
    case EVENT_BLOCK_DISABLED:
      if (surface_ == nullptr) return 0;
      surface_->SetInputEnabled(false);
      DrawState(CAPTION_LOOK_DISABLED);
      return 0;
    default:
      return CEngineObject::HandleEvent(ev);
  }
}
