/*
 * Answers the mouse for one link: a click posts the URL to the owner, and hovering fades in an
 * image prepared by Create. ownerId_ serves both, as the target of the event and as the box the
 * image is centred on.
 */
#include "engine/controls/CHyperlink.h"

#include "engine/controls/CInlineElement.h"
#include "engine/controls/CRichTextBox.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/controls/ControlCursor.h"
#include "engine/scene/CEngineImage.h"

CHyperlink::~CHyperlink() {
  if (image_ != nullptr && IsRegistered()) DestroyObject(image_, true);
}

void CHyperlink::Create(const char* url, const char* imageName, uint32_t ownerId) {
  url_ = url != nullptr ? url : "";
  ownerId_ = ownerId;
  if (imageName == nullptr || imageName[0] == '\0') return;
  ImagePlacement placement;
  GetImage(&placement, imageName, 0);
  image_ = CreateImage(&placement);
  // Kept hidden from the start, so hovering only has to place and show it.
  if (image_ != nullptr) image_->Hide();
}

void CHyperlink::FireClick(int32_t, int32_t) {
  if (url_.empty()) return;
  // param1 points into url_ without a copy: the receiver must not free it, and the link has to
  // outlive the event's handling.
  EngineEvent open{ownerId_, CMD_OPEN_URL, reinterpret_cast<uintptr_t>(url_.c_str()), GetId()};
  PostEvent(&open);
}

void CHyperlink::ShowImage(int32_t, int32_t) {
  if (image_ == nullptr) return;
  CEngineObject* box = FindObject(ownerId_);
  // Without its box the image has nowhere to go.
  if (box == nullptr) return;
  CEngineObject* surface = box;
  // Centred on the text, not on the background, which a scroll bar widens.
  if (auto* rich = dynamic_cast<CRichTextBox*>(box)) surface = rich->GetTextSurface();
  image_->SetZ(GetZAbove() + 1.0);
  image_->SetAlpha(0);
  image_->Show();
  image_->SetPosition(surface->GetX(), surface->GetY());
  image_->Invalidate();
  // Stops a fade left from an earlier hover, so that two do not change the alpha at once.
  CancelObjectTasks(image_->GetId());
  StartFade(image_, 0.1, 1.0, 0, nullptr);
}

void CHyperlink::HideImage(int32_t, int32_t) {
  if (image_ == nullptr) return;
  image_->Hide();
  image_->Invalidate();
}

void CHyperlink::ShowHandCursor(int32_t, int32_t) { ShowControlCursor(this, true); }
