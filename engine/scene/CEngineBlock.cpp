/*
 * Forwards a control's calls to its body, the one child that SetBody links and body_ points at.
 * Setters other than SetFocusable, and new children, go to the body whenever there is one. A
 * geometry query asks LinkedBody first and goes to the body only when the link carries the flags
 * for that quantity; otherwise the block's own value answers. Calls written with CEngineObject::
 * act on the block itself, past these overrides, while base code that calls a virtual such as
 * AddFlags lands here and so reaches the body.
 */
#include "engine/scene/CEngineBlock.h"

// The link is read from the block's own list through the base class, because the override would
// look among the body's children first. Every bit in flags must be set: asking for SIZE and MOVE
// with only MOVE linked gives null.
CEngineObject* CEngineBlock::LinkedBody(uint32_t flags) const {
  if (body_ == nullptr) return nullptr;
  const uint32_t link = CEngineObject::GetChildLinkFlags(body_->GetId());
  return (link & flags) == flags ? body_ : nullptr;
}

void CEngineBlock::SetBody(CEngineObject* object, uint32_t linkFlags) {
  if (body_ != nullptr) {
    CEngineObject::RemoveChild(body_->GetId());
    // Cleared before the new link is made, so that a null object leaves a block that answers for
    // itself again.
    body_ = nullptr;
  }
  if (object == nullptr) return;
  CEngineObject::AddChild(object, linkFlags | CHILD_LINK_BINDINGS);
  // The base call puts the flag on the block; body_ is set only afterwards, and from then on plain
  // flag calls change the body's flags.
  CEngineObject::AddFlags(OBJECT_FLAG_PASS_THROUGH);
  body_ = object;
  Invalidate();
}

void CEngineBlock::Enable(bool enable) {
  SetInputEnabled(enable);
  Invalidate();
  // The event is handled by the block directly, before Enable returns, and does not pass through
  // the object module.
  EngineEvent ev{GetId(), enable ? EVENT_BLOCK_ENABLED : EVENT_BLOCK_DISABLED, 0, 0};
  HandleEvent(&ev);
}

// The const_cast lets a const block offer itself, so callers never get null.
CEngineObject* CEngineBlock::GetBody() const { return body_ != nullptr ? body_ : const_cast<CEngineBlock*>(this); }

// Setters and the child list: the body's when there is one.
void CEngineBlock::SetInputEnabled(bool on) { body_ ? body_->SetInputEnabled(on) : CEngineObject::SetInputEnabled(on); }
void CEngineBlock::SetDraggable(bool on) { body_ ? body_->SetDraggable(on) : CEngineObject::SetDraggable(on); }
void CEngineBlock::SetFocusable(bool on) {
  on ? CEngineObject::AddFlags(OBJECT_FLAG_FOCUSABLE) : CEngineObject::RemoveFlags(OBJECT_FLAG_FOCUSABLE);
}
void CEngineBlock::SetFlags(uint32_t f) { body_ ? body_->SetFlags(f) : CEngineObject::SetFlags(f); }
void CEngineBlock::AddFlags(uint32_t f) { body_ ? body_->AddFlags(f) : CEngineObject::AddFlags(f); }
void CEngineBlock::RemoveFlags(uint32_t f) { body_ ? body_->RemoveFlags(f) : CEngineObject::RemoveFlags(f); }
void CEngineBlock::SetDrawOrder(uint32_t n) { body_ ? body_->SetDrawOrder(n) : CEngineObject::SetDrawOrder(n); }
void CEngineBlock::SetTopmost() { body_ ? body_->SetTopmost() : CEngineObject::SetTopmost(); }

int32_t CEngineBlock::AddChild(CEngineObject* child, uint32_t linkFlags) {
  return body_ ? body_->AddChild(child, linkFlags) : CEngineObject::AddChild(child, linkFlags);
}

void CEngineBlock::SetChildLinkFlags(uint32_t id, uint32_t flags) {
  body_ ? body_->SetChildLinkFlags(id, flags) : CEngineObject::SetChildLinkFlags(id, flags);
}

// The body's own children are tried first, then the block's list. The id of the body itself is
// left alone, because unlinking it here would leave body_ pointing at an object that is no longer
// a child; SetBody is the way to take it out.
void CEngineBlock::RemoveChild(uint32_t id) {
  if (body_ != nullptr && body_->HasChild(id)) {
    body_->RemoveChild(id);
  } else if (body_ == nullptr || body_->GetId() != id) {
    CEngineObject::RemoveChild(id);
  }
}

void CEngineBlock::RemoveAllChildren() {
  body_ ? body_->RemoveAllChildren() : CEngineObject::RemoveAllChildren();
}

// The fallback to the block's own list also finds the link of the body itself.
uint32_t CEngineBlock::GetChildLinkFlags(uint32_t id) const {
  if (body_ != nullptr && body_->HasChild(id)) return body_->GetChildLinkFlags(id);
  return CEngineObject::GetChildLinkFlags(id);
}

// Queries answered by the body always.
bool CEngineBlock::IsInputEnabled() const { return body_ ? body_->IsInputEnabled() : CEngineObject::IsInputEnabled(); }
bool CEngineBlock::HasFocus() const { return body_ ? body_->HasFocus() : CEngineObject::HasFocus(); }
uint32_t CEngineBlock::GetFlags() const { return body_ ? body_->GetFlags() : CEngineObject::GetFlags(); }
uint32_t CEngineBlock::GetDrawOrder() const { return body_ ? body_->GetDrawOrder() : CEngineObject::GetDrawOrder(); }

// Queries answered by the body as far as its link follows the block.
int32_t CEngineBlock::IsShown() const {
  // Both bits are needed: a body that follows only showing or only hiding can differ from the
  // block, whose own state then answers.
  const CEngineObject* b = LinkedBody(CHILD_LINK_SHOW | CHILD_LINK_HIDE);
  return b ? b->IsShown() : CEngineObject::IsShown();
}
double CEngineBlock::GetX() const {
  // Each quantity is decided by its own bit. With a body linked by MOVE alone, GetX gives the
  // body's x while GetWidth still gives the block's width.
  const CEngineObject* b = LinkedBody(CHILD_LINK_MOVE);
  return b ? b->GetX() : CEngineObject::GetX();
}
double CEngineBlock::GetY() const {
  const CEngineObject* b = LinkedBody(CHILD_LINK_MOVE);
  return b ? b->GetY() : CEngineObject::GetY();
}
double CEngineBlock::GetZ() const {
  const CEngineObject* b = LinkedBody(CHILD_LINK_Z);
  return b ? b->GetZ() : CEngineObject::GetZ();
}
double CEngineBlock::GetZAbove() const {
  const CEngineObject* b = LinkedBody(CHILD_LINK_Z);
  return b ? b->GetZAbove() : CEngineObject::GetZAbove();
}
double CEngineBlock::GetWidth() const {
  const CEngineObject* b = LinkedBody(CHILD_LINK_SIZE);
  return b ? b->GetWidth() : CEngineObject::GetWidth();
}
double CEngineBlock::GetHeight() const {
  const CEngineObject* b = LinkedBody(CHILD_LINK_SIZE);
  return b ? b->GetHeight() : CEngineObject::GetHeight();
}
double CEngineBlock::GetAlpha() const {
  const CEngineObject* b = LinkedBody(CHILD_LINK_ALPHA);
  return b ? b->GetAlpha() : CEngineObject::GetAlpha();
}
double CEngineBlock::GetAngle() const {
  const CEngineObject* b = LinkedBody(CHILD_LINK_ROTATE);
  return b ? b->GetAngle() : CEngineObject::GetAngle();
}
EngineRect* CEngineBlock::GetClipRect(EngineRect* out) const {
  const CEngineObject* b = LinkedBody(CHILD_LINK_CLIP);
  return b ? b->GetClipRect(out) : CEngineObject::GetClipRect(out);
}
double CEngineBlock::GetLeft() const {
  // An edge depends on position and on extent, so two bits are asked for together.
  const CEngineObject* b = LinkedBody(CHILD_LINK_SCALE | CHILD_LINK_MOVE);
  return b ? b->GetLeft() : CEngineObject::GetLeft();
}
double CEngineBlock::GetTop() const {
  const CEngineObject* b = LinkedBody(CHILD_LINK_SCALE | CHILD_LINK_MOVE);
  return b ? b->GetTop() : CEngineObject::GetTop();
}
double CEngineBlock::GetRight() const {
  const CEngineObject* b = LinkedBody(CHILD_LINK_SIZE | CHILD_LINK_MOVE);
  return b ? b->GetRight() : CEngineObject::GetRight();
}
double CEngineBlock::GetBottom() const {
  const CEngineObject* b = LinkedBody(CHILD_LINK_SIZE | CHILD_LINK_MOVE);
  return b ? b->GetBottom() : CEngineObject::GetBottom();
}
bool CEngineBlock::HitTest(int32_t x, int32_t y) {
  CEngineObject* b = LinkedBody(CHILD_LINK_SIZE | CHILD_LINK_MOVE);
  return b ? b->HitTest(x, y) : CEngineObject::HitTest(x, y);
}
