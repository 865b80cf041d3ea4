/*
 * Gives a rich text element one image as its body and drives it as a picture, an animation or a
 * button. The three creators share MakeBody, but only CreateButton passes the body's pointer
 * events to the element, where HandleEvent turns them into frame changes and a click into a link
 * request to the owner.
 */
#include "engine/controls/CInlineElement.h"

#include "engine/controls/ButtonBody.h"
#include "engine/controls/ControlCursor.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/InputModule.h"

namespace {
// Frames of a button image.
constexpr uint32_t kFrameNormal = 0, kFrameHover = 1, kFramePressed = 2, kFrameDisabled = 3;
}  // namespace

// Width and height fall back separately: 50 and 0 on a 100 by 40 image give 50 by 40. On null the
// element has no body, yet the creators still set its text and answer its id.
CEngineImage* CInlineElement::MakeBody(const ImagePlacement& placement, int32_t width, int32_t height) {
  body_ = CEngineActor::CreateImage(&placement);
  if (body_ == nullptr) return nullptr;
  body_->Resize(width != 0 ? width : placement.width, height != 0 ? height : placement.height);
  body_->Invalidate();
  SetBody(body_, CHILD_LINK_FOLLOW_ALL);
  return body_;
}

uint32_t CInlineElement::CreateImage(ImagePlacement placement, int32_t width, int32_t height) {
  MakeBody(placement, width, height);
  text_ = "[图片]";
  return GetId();
}

uint32_t CInlineElement::CreateAnimation(const char* imageName, int32_t width, int32_t height) {
  ImagePlacement placement;
  GetImage(&placement, imageName, 0);
  if (CEngineImage* body = MakeBody(placement, width, height)) StartFrameAnimation(body, 0, -1, 0, 0, nullptr);
  text_ = "[动画]";
  return GetId();
}

uint32_t CInlineElement::CreateButton(const char* imageName, uint32_t ownerId, int32_t width, int32_t height) {
  ownerId_ = ownerId;
  ImagePlacement placement;
  GetImage(&placement, imageName, 0);
  if (CEngineImage* body = MakeBody(placement, width, height)) {
    PassPointerEvents(*body, GetId());
  }
  text_ = "[按钮]";
  return GetId();
}

int32_t CInlineElement::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_MOUSE_ENTER:
      ShowControlCursor(this, true);
      SelectBodyFrame(kFrameHover);
      return 0;
    case EVENT_MOUSE_LEAVE:
      ShowControlCursor(this, false);
      SelectBodyFrame(kFrameNormal);
      return 0;
    case EVENT_MOUSE_DOWN:
      SelectBodyFrame(kFramePressed);
      return 0;
    case EVENT_CLICK: {
      // The pointer is still over the button after a click, so it returns to the hover look, not
      // the normal one.
      SelectBodyFrame(kFrameHover);
      // param1 points into link_ itself, so link_ must stay unchanged until the owner has read the
      // event.
      EngineEvent open{ownerId_, CMD_OPEN_URL, reinterpret_cast<uintptr_t>(link_.c_str()), GetId()};
      PostEvent(&open);
      return 0;
    }
    case EVENT_BLOCK_ENABLED:
      SelectBodyFrame(kFrameHover);
      return 0;
    case EVENT_BLOCK_DISABLED:
      SelectBodyFrame(kFrameDisabled);
      return 0;
    case EVENT_FIT_VIEW:
      // Does nothing for a plain element; CListRow overrides FitToView to follow the new width.
      FitToView(static_cast<int32_t>(ev->param1), static_cast<int32_t>(ev->param2));
      return 0;
    default:
      return CEngineObject::HandleEvent(ev);
  }
}

void CInlineElement::ShowAndRedraw(uint32_t) {
  Show();
  Invalidate();
}

void CInlineElement::HideAndRedraw() {
  Hide();
  Invalidate();
}

void CInlineElement::SetClipRectAndRedraw(const EngineRect& rect) {
  SetClipRect(rect);
  Invalidate();
}

uint32_t CInlineElement::GetInnerId() const { return body_ != nullptr ? body_->GetId() : 0; }

// Does nothing without a body, so events may arrive before a creator has run or after one has
// failed.
void CInlineElement::SelectBodyFrame(uint32_t frame) {
  if (body_ == nullptr) return;
  body_->SelectFrame(frame);
  body_->Invalidate();
}
