// The view: surfaces, view size and the placing of embedded objects.

#include <algorithm>

#include "engine/controls/CInlineElement.h"
#include "engine/controls/CRichTextBox.h"
#include "engine/core/GameCore.h"
#include "engine/scene/CEngineSprite.h"

void CRichTextBox::Create(int32_t width, int32_t height, uint32_t flags, int32_t word) {
  Resize(width, height);
  background_ = CreateSprite(width, height, 0xFFFFFF);
  textSurface_ = CreateSprite(width, height, 0xFF00FF);
  if (background_ == nullptr || textSurface_ == nullptr) return;
  textSurface_->SetZ(background_->GetZ() + 0.01);
  SetBody(background_, CHILD_LINK_FOLLOW_ALL);
  background_->AddChild(textSurface_, CHILD_LINK_FOLLOW_BASIC);
  word_ = word;
  flags_ = flags;
  SetFocusable(true);
  textSurface_->BindEventTo(EVENT_MOUSE_MOVE, GetId(), EVENT_MOUSE_MOVE, 0, 0);
  for (uint32_t e : {EVENT_FOCUS_LOST, EVENT_WHEEL_UP, EVENT_WHEEL_DOWN}) BindEventTo(e, GetId(), e, 0, 0);
  ResizeView(width, height);
  AddFontFace("宋体");
  AddFontFace("黑体");
  AddFontFace("幼圆");
  SetFontSize(GetCoreInt(CORE_INT_TEXT_SIZE));
  ClearText();
}

double CRichTextBox::GetTopZ() const { return textSurface_ != nullptr ? textSurface_->GetZ() + 0.01 : GetZ(); }

EngineRect CRichTextBox::GetViewRect() const {
  if (textSurface_ == nullptr) return {};
  const double x = textSurface_->GetX(), y = textSurface_->GetY();
  const auto halfW = static_cast<uint32_t>(viewWidth_ + 1) / 2, halfH = static_cast<uint32_t>(viewHeight_ + 1) / 2;
  return MakeRect(static_cast<int32_t>(x - halfW), static_cast<int32_t>(y - halfH), static_cast<int32_t>(x + halfW),
                  static_cast<int32_t>(y + halfH));
}

void CRichTextBox::ResizeView(int32_t width, int32_t height) {
  if (textSurface_ == nullptr || width <= 0 || height <= 0) return;
  viewWidth_ = width;
  viewHeight_ = height;
  textSurface_->SetPosition(GetX() + textOffsetX_, GetY() + textOffsetY_);
  textSurface_->ResizeCanvas(width, height);
  textSurface_->Resize(width, height);
  textSurface_->Clear();
  if (firstRun_ == nullptr) {
    contentWidth_ = contentHeight_ = 0;
    scrollY_ = topOffset_;
    return;
  }
  TextRun* top = FirstRunAtY(scrollY_);
  layoutPoint_ = {0, topOffset_};
  openLineHeight_ = 0;
  lineCount_ = 0;
  layoutPoint_ = LayoutRuns(layoutPoint_.x, layoutPoint_.lineTop, firstRun_, runCount_);
  // The run that was at the top stays there; an offset below the content starts over at the top.
  scrollY_ = top != nullptr ? top->y : topOffset_;
  if (lastRun_ != nullptr) {
    contentHeight_ = lastRun_->Bottom() - topOffset_;
    contentWidth_ = IsSingleLine() ? std::max(contentWidth_, lastRun_->x + lastRun_->width) : viewWidth_;
  }
  TrimToMaxLines();
  FitToContent();
}

void CRichTextBox::ReleasePlacedObjects() {
  if (textSurface_ == nullptr) return;
  textSurface_->Clear();
  for (uint32_t id : placedObjects_) {
    if (auto* object = dynamic_cast<CInlineElement*>(FindObject(id))) {
      object->HideAndRedraw();
      textSurface_->RemoveChild(id);
    }
  }
  placedObjects_.clear();
  textSurface_->Invalidate();
}
