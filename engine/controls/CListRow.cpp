/*
 * Shows one list row as an image with a caption over it and, while selected, a detail block below.
 * A press is reported to the owner, and SetSelected changes the lasting state; hover and click
 * only change the frame. SetIndex picks the resting frame from selected_ and index_, so the other
 * methods go through it to restore the look. The row and its open detail are measured and placed
 * as one unit.
 */
#include "engine/controls/CListRow.h"

#include <cstring>

#include "engine/core/GameCore.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"

namespace {
// Frames 0 and 1 are the alternating resting looks chosen in SetIndex. The numbering differs from
// the button frames of CInlineElement, where 3 is the disabled look.
constexpr uint32_t kRowFrameHover = 3, kRowFrameSelected = 4;
constexpr uint32_t kDetailLinks = 0x11C0A3;
}  // namespace

void CListRow::Create(uint32_t ownerId, const ImagePlacement* placement, int32_t width, int32_t height) {
  ownerId_ = ownerId;
  image_ = CreateImage(placement);
  // Without an image the row gets no body, caption or event bindings, which is why later methods
  // check image_ and caption_.
  if (image_ == nullptr) return;
  image_->Resize(width, height);
  SetBody(image_, CHILD_LINK_FOLLOW_ALL);
  caption_ = CreateSprite(width, height, 0xFF00FF);
  if (caption_ != nullptr) {
    caption_->SetZ(image_->GetZAbove());
    image_->AddChild(caption_, CHILD_LINK_FOLLOW_ALL);
  }
  BindEventTo(EVENT_MOUSE_ENTER, GetId(), EVENT_MOUSE_ENTER, 0, 0);
  BindEventTo(EVENT_MOUSE_LEAVE, GetId(), EVENT_MOUSE_LEAVE, 0, 0);
  // param1 is the row's own address, so it is good only while the row lives.
  BindEventTo(EVENT_MOUSE_DOWN, ownerId, CMD_ROW_CLICKED, reinterpret_cast<uintptr_t>(this), 0);
}

// Keeps its own copy of the bytes. The old copy is released first, so data must not point into it;
// null or size 0 leaves the row without data.
void CListRow::SetData(const void* data, size_t size) {
  data_.reset();
  dataSize_ = 0;
  if (data == nullptr || size == 0) return;
  data_ = std::make_unique<uint8_t[]>(size);
  std::memcpy(data_.get(), data, size);
  dataSize_ = size;
}

void CListRow::ShowFrame(uint32_t frame) {
  if (image_ == nullptr) return;
  image_->SelectFrame(frame);
  image_->Invalidate();
}

void CListRow::SetIndex(int32_t index) {
  index_ = index;
  // Adding 2 keeps the remainder from going negative: index 4 gives frame 0, and -3 gives (-1 + 2)
  // % 2 = 1.
  ShowFrame(selected_ ? kRowFrameSelected : static_cast<uint32_t>(index % 2 + 2) % 2);
}

void CListRow::ShowHover() {
  if (!selected_) ShowFrame(kRowFrameHover);
}

void CListRow::ShowNormal() {
  if (!selected_) SetIndex(index_);
}

void CListRow::ShowSelected() { ShowFrame(kRowFrameSelected); }

void CListRow::SetCaption(const char* text, uint32_t colour, int32_t fontSize) {
  if (caption_ == nullptr || text == nullptr) return;
  if (fontSize == 0) fontSize = GetCoreInt(CORE_INT_ROW_TEXT_SIZE);
  // 0xFF00FF is the caption's colour key, so here it means keeping the current text colour.
  if (colour != 0xFF00FF) caption_->SetTextColour(colour, 1.0);
  caption_->SetFont(fontSize, 400, "宋体");
  caption_->Clear();
  caption_->DrawTextCentred(static_cast<int32_t>(caption_->GetWidth() / 2), static_cast<int32_t>(caption_->GetHeight() / 2),
                            text);
}

void CListRow::SetSelected(bool selected) {
  // Set first, because SetIndex and GetHeightInt read it.
  selected_ = selected;
  if (!selected) {
    if (detail_ != nullptr) {
      detail_->Hide();
      detail_->Invalidate();
    }
    SetIndex(index_);
    return;
  }
  if (data_ == nullptr) return;
  // The detail is made at the first selection that has data, then hidden and shown again rather
  // than rebuilt.
  if (detail_ == nullptr && image_ != nullptr) {
    detail_ = CreateDetail();
    if (detail_ != nullptr) image_->AddChild(detail_, kDetailLinks);
  }
  SetIndex(index_);
  OnRowRefresh();
  if (detail_ != nullptr) {
    detail_->Show();
    detail_->Invalidate();
  }
}

int32_t CListRow::GetHeightInt() const {
  double height = GetHeight();
  if (selected_ && detail_ != nullptr) height += detail_->GetHeight();
  return static_cast<int32_t>(height);
}

void CListRow::ShowAndRedraw(uint32_t time) {
  CInlineElement::ShowAndRedraw(time);
  if (selected_ && detail_ != nullptr) {
    detail_->Show();
    detail_->Invalidate();
  }
}

void CListRow::FitToView(int32_t width, int32_t) {
  if (image_ == nullptr) return;
  // Only the width follows the view; the row keeps its height.
  const double height = image_->GetHeight();
  image_->Resize(width, height);
  if (caption_ != nullptr) {
    caption_->ResizeCanvas(width, static_cast<int32_t>(height));
    caption_->Resize(width, height);
  }
  SetIndex(index_);
  OnRowRefresh();
}

// y is the centre of row and detail together. At y 100, a row 30 high and a detail of 90 total
// 120: the row's centre goes to 100 - 60 + 15 = 55 and the detail's to 100 + 60 - 45 = 115, so
// they meet at 70. The detail is placed last, so its position holds whatever moving the row did to
// it.
void CListRow::SetPosition(double x, double y) {
  if (!selected_ || detail_ == nullptr) {
    CInlineElement::SetPosition(x, y);
    return;
  }
  const double rowHeight = GetHeight(), detailHeight = detail_->GetHeight();
  const auto total = static_cast<int32_t>(rowHeight + detailHeight);
  CInlineElement::SetPosition(x, y - total / 2 + rowHeight / 2);
  Invalidate();
  detail_->SetZ(GetZAbove());
  detail_->SetPosition(x, y + total / 2 - detailHeight / 2);
  detail_->Invalidate();
}

int32_t CListRow::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_MOUSE_ENTER:
      ShowHover();
      return 1;
    case EVENT_MOUSE_LEAVE:
      ShowNormal();
      return 1;
    // Handled here so that the base class does not post a link request for a row.
    case EVENT_CLICK:
      ShowSelected();
      return 1;
    default:
      return CInlineElement::HandleEvent(ev);
  }
}
