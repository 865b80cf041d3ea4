/*
 * Turns the pointer and key events of one image into frames, sounds and a click event. HandleEvent
 * offers each event to HandlePointerEvent first, together with the image's hit test, and deals
 * with Enter and with enabling or disabling itself. flags_ holds state the handlers share: whether
 * the click goes out in OnMouseDown or in OnClick, and whether the button is latched, which makes
 * it ignore hovering.
 */
#include "engine/controls/CImageButton.h"

#include "engine/controls/ButtonBody.h"
#include "engine/controls/ControlCursor.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"

void CImageButton::Create(const ImagePlacement* placement, const EngineEvent* click, uint32_t flags,
                          uint32_t imageObjectFlags) {
  image_ = CreateImage(placement);
  if (image_ == nullptr) return;
  image_->SelectFrame(BUTTON_FRAME_NORMAL);
  image_->SetTopmost();
  image_->AddFlags(imageObjectFlags);
  SetBody(image_, CHILD_LINK_FOLLOW_ALL);
  PassPointerEvents(*image_, GetId());
  if (flags & IMAGE_BUTTON_ENTER_KEY) {
    SetFocusable(true);
    BindEventTo(EVENT_KEY_DOWN, GetId(), EVENT_KEY_DOWN, 0, 0);
  }
  flags_ |= flags;
  // Copied, so the caller's event may go away. Without one, SendClick relies on an event id of 0
  // to send nothing.
  if (click != nullptr) click_ = *click;
}

void CImageButton::SetImage(const ImagePlacement* placement, bool resize) {
  if (image_ != nullptr) image_->SetImage(placement, resize);
}

CEngineSprite* CImageButton::GetCaption() {
  // Made on first use at the image's current size; before Create has made an image there is
  // nothing to put it on, so the result is null.
  if (caption_ != nullptr || image_ == nullptr) return caption_;
  caption_ = CreateSprite(static_cast<int32_t>(image_->GetWidth()), static_cast<int32_t>(image_->GetHeight()),
                          SPRITE_DEFAULT_COLOUR_KEY);
  if (caption_ == nullptr) return nullptr;
  caption_->SetTopmost();
  caption_->SetPosition(image_->GetX(), image_->GetY());
  caption_->SetZ(image_->GetZ() + 0.01);
  image_->AddChild(caption_, CHILD_LINK_FOLLOW_ALL);
  return caption_;
}

void CImageButton::SetSound(int32_t index, const char* name) {
  if (index < 0 || index >= BUTTON_SOUND_COUNT) return;
  sounds_[index] = name != nullptr ? name : "";
}

void CImageButton::PlayButtonSound(int32_t index) {
  // The index is not checked here as it is in SetSound, so callers must pass a valid BUTTON_SOUND_
  // value. An empty name means silence.
  if (!sounds_[index].empty()) PlaySound(sounds_[index].c_str(), 1, nullptr);
}

void CImageButton::SendClick() {
  if (click_.eventId != 0) SendEvent(&click_);
}

void CImageButton::OnMouseEnter() {
  // A latched button keeps its pressed frame while the mouse passes over it.
  if (!IsInputEnabled() || IsLatched()) return;
  SetFrame(BUTTON_FRAME_HOVER);
  PlayButtonSound(BUTTON_SOUND_ENTER);
  if (handCursor_) ShowHandCursor();
}

void CImageButton::OnMouseLeave() {
  if (!IsInputEnabled() || IsLatched()) return;
  SetFrame(BUTTON_FRAME_NORMAL);
  PlayButtonSound(BUTTON_SOUND_LEAVE);
  if (handCursor_) ShowArrowCursor();
}

void CImageButton::OnMouseDown() {
  if (!IsInputEnabled()) return;
  SetFrame(BUTTON_FRAME_PRESSED);
  PlayButtonSound(BUTTON_SOUND_PRESS);
  if (flags_ & IMAGE_BUTTON_CLICK_ON_PRESS) SendClick();
}

void CImageButton::OnClick() {
  // The look comes first: a handler that latches the button keeps frame 2.
  SetFrame(BUTTON_FRAME_HOVER);
  // A button that clicks on press has sent its event in OnMouseDown; this test prevents a second
  // one for the same mouse click.
  if (!(flags_ & IMAGE_BUTTON_CLICK_ON_PRESS)) SendClick();
}

bool CImageButton::HitTestImage(int32_t x, int32_t y) { return image_ != nullptr && image_->HitTest(x, y); }

bool CImageButton::PointerOnImage() {
  InputState state;
  GetInputState(&state);
  return HitTestImage(state.x, state.y);
}

void CImageButton::SetFrame(uint16_t frame) {
  if (image_ == nullptr) return;
  image_->SelectFrame(frame);
  image_->Invalidate();
}

int32_t CImageButton::GetFrame() const { return image_ != nullptr ? image_->GetFrame() : 0; }

void CImageButton::SetCaptionText(const char* text, uint32_t colour, int32_t size) {
  CEngineSprite* surface = GetCaption();
  if (surface == nullptr) return;
  surface->SetTextColour(colour, 1.0);
  surface->SetFont(size, 400, "宋体");
  surface->DrawTextCentred(static_cast<int32_t>(surface->GetWidth() / 2),
                           static_cast<int32_t>(surface->GetHeight() / 2), text);
  surface->Invalidate();
}

void CImageButton::SetLatched(bool on) {
  if (on) {
    flags_ |= IMAGE_BUTTON_LATCHED;
    SetFrame(BUTTON_FRAME_PRESSED);
    return;
  }
  flags_ &= ~IMAGE_BUTTON_LATCHED;
  // The mouse may have come or gone while the latch held back hover changes, so the frame is
  // chosen from where the pointer is now.
  SetFrame(PointerOnImage() ? BUTTON_FRAME_HOVER : BUTTON_FRAME_NORMAL);
}

void CImageButton::ShowHandCursor() { ShowControlCursor(this, true); }
void CImageButton::ShowArrowCursor() { ShowControlCursor(this, false); }

int32_t CImageButton::HandleEvent(EngineEvent* ev) {
  if (HandlePointerEvent(*this, *ev, [this](int32_t x, int32_t y) { return HitTestImage(x, y); })) return 0;
  // Only the key case reads this pointer, because param2 need not be an input state for other
  // events.
  const auto* state = reinterpret_cast<const InputState*>(ev->param2);
  switch (ev->eventId) {
    case EVENT_KEY_DOWN:
      if (state != nullptr && state->keyDown == VK_ENTER && IsInputEnabled()) OnClick();
      return 0;
    case EVENT_BLOCK_ENABLED: {
      if (image_ == nullptr) return 0;
      InputState now;
      GetInputState(&now);
      // A button enabled under a resting mouse gets its hover frame at once, without waiting for
      // the mouse to enter again.
      image_->SelectFrame(now.hovered == image_->GetId() ? BUTTON_FRAME_HOVER : BUTTON_FRAME_NORMAL);
      image_->SetInputEnabled(true);
      image_->Invalidate();
      return 0;
    }
    case EVENT_BLOCK_DISABLED:
      if (image_ == nullptr) return 0;
      image_->SetInputEnabled(false);
      // The hover handlers return early while input is disabled, so this frame stays until
      // EVENT_BLOCK_ENABLED picks a new one.
      SetFrame(BUTTON_FRAME_DISABLED);
      return 0;
    default:
      return CEngineObject::HandleEvent(ev);
  }
}
