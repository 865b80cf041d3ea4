/*
 * Builds a menu as one bordered surface with its rows as child objects, kept in a singly linked
 * chain from first_ in display order. Create must run before rows are added, because each row
 * takes its size and font from the values stored there. Appending only links a row; Relayout then
 * sizes the surface from the number of rows and places them top to bottom.
 */
#include "engine/controls/CPopupMenu.h"

#include <cstring>

#include "engine/controls/DialogKeys.h"
#include "engine/scene/CEngineSprite.h"

void CPopupMenuItem::DrawState(int32_t state) {
  CEngineSprite* s = GetTextSurface();
  if (s == nullptr) return;
  const std::string caption = GetCaption();
  const auto cx = static_cast<int32_t>(s->GetWidth() / 2);
  const auto cy = static_cast<int32_t>(s->GetHeight() / 2);
  switch (state) {
    case CAPTION_LOOK_NORMAL:
      s->Clear();
      s->SetAlpha(1.0);
      s->SetFont(GetFontSize(), 400, "宋体");
      s->DrawTextCentred(cx, cy, caption.c_str());
      break;
    case CAPTION_LOOK_HOVER:
      s->SetFont(GetFontSize(), 700, "宋体");
      s->Clear();
      s->SetAlpha(1.0);
      s->DrawTextCentred(cx, cy, caption.c_str());
      s->Tint(0xFF0000, 0.2);
      s->DrawBorder(0xBB5B6C, 1);
      break;
    // The pressed look inverts the pixels already there instead of drawing the caption, so it
    // builds on the look drawn before it; a second inversion would undo the first.
    case CAPTION_LOOK_PRESSED:
      s->SetAlpha(1.0);
      s->InvertRect(0, 0, s->GetCanvasWidth(), s->GetCanvasHeight());
      break;
    case CAPTION_LOOK_DISABLED:
      s->Clear();
      s->SetFont(GetFontSize(), 400, "宋体");
      s->SetAlpha(0.3);
      s->DrawTextCentred(cx, cy, caption.c_str());
      break;
    default:
      break;
  }
  s->Invalidate();
}

void CPopupMenu::Create(int32_t rowWidth, int32_t rowHeight, int32_t fontSize, uint32_t background) {
  rowWidth_ = rowWidth;
  rowHeight_ = rowHeight;
  fontSize_ = fontSize;
  surface_ = CreateSprite(rowWidth, rowHeight, background);
  SetBody(surface_, CHILD_LINK_FOLLOW_ALL);
  SetFocusable(true);
  // Losing the focus sends the menu its own hide event, and Escape works by giving up the focus,
  // so both ways of closing end in this one binding.
  BindEventTo(EVENT_FOCUS_LOST, GetId(), EVENT_HIDE_OBJECT, 0, 0);
  DialogKeys::AnswerEscapeByLosingFocus(*this);
  SetTopmost();
}

CPopupMenuItem* CPopupMenu::AddItem(const char* caption, const EngineEvent* click, uint32_t textColour) {
  CPopupMenuItem* row = AppendItem(caption, click, textColour);
  if (row != nullptr) Relayout();
  return row;
}

CPopupMenuItem* CPopupMenu::AppendItem(const char* caption, const EngineEvent* click, uint32_t textColour) {
  CPopupMenuItem* row = NewItem();
  AddObject(row);
  // A row that could not be registered has no other holder yet, so it is deleted here and the
  // chain stays untouched.
  if (!row->IsRegistered()) {
    delete row;
    return nullptr;
  }
  row->Create(caption, rowWidth_, rowHeight_, fontSize_, 0xFFFFFF, 0x000000, click);
  row->SetZ(GetZ() + 0.01);
  row->SetTextColour(textColour);
  AddChild(row, CHILD_LINK_INVALIDATE | CHILD_LINK_Z | CHILD_LINK_MOVE | CHILD_LINK_SHOW | CHILD_LINK_HIDE);
  // Walks the links rather than the rows, so an empty chain needs no special case: tail then still
  // points at first_.
  CPopupMenuItem** tail = &first_;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = row;
  return row;
}

void CPopupMenu::EnableItemByEvent(uint32_t targetId, uint32_t eventId, bool enable) {
  for (CPopupMenuItem* row = first_; row != nullptr; row = row->next) {
    const EngineEvent* binding = row->FindBinding(EVENT_CLICK);
    if (binding != nullptr && binding->targetId == targetId && binding->eventId == eventId) row->Enable(enable);
  }
}

void CPopupMenu::Relayout() {
  if (first_ == nullptr) {
    Hide();
    return;
  }
  int32_t n = 0;
  for (CPopupMenuItem* row = first_; row != nullptr; row = row->next) ++n;
  const int32_t w = rowWidth_ + 2 * POPUP_MENU_MARGIN;
  const int32_t h = rowHeight_ * n + 2 * POPUP_MENU_MARGIN;
  CEngineSprite* surface = surface_;
  if (surface == nullptr) return;
  surface->ResizeCanvasCleared(w, h);
  surface->Resize(w, h);
  surface->DrawBorder(0x000000, 1);
  // Rows are placed by their centres. With 80 by 20 rows the first centre is 42 right of the left
  // edge (40 + 2) and 12 below the top (10 + 2); the next ones are at 32 and 52.
  const auto x = static_cast<int32_t>(surface->GetLeft() + (rowWidth_ + 1) / 2 + POPUP_MENU_MARGIN);
  auto y = static_cast<int32_t>(surface->GetTop() + (rowHeight_ + 1) / 2 + POPUP_MENU_MARGIN);
  for (CPopupMenuItem* row = first_; row != nullptr; row = row->next) {
    row->SetPosition(x, y);
    row->Invalidate();
    y += rowHeight_;
  }
}

// A row that is not in the chain changes nothing. The removed row keeps its own next pointer, and
// the remaining rows keep their places until Relayout runs.
void CPopupMenu::UnlinkItem(const CPopupMenuItem* row) {
  for (CPopupMenuItem** link = &first_; *link != nullptr; link = &(*link)->next) {
    if (*link != row) continue;
    *link = row->next;
    return;
  }
}

// An index past the end runs off the chain and gives null; a negative one skips the loop and is
// caught in the return.
CPopupMenuItem* CPopupMenu::GetItem(int32_t index) const {
  CPopupMenuItem* row = first_;
  for (int32_t i = 0; row != nullptr && i < index; ++i) row = row->next;
  return index < 0 ? nullptr : row;
}

CPopupMenuItem* CPopupMenu::FindItem(const char* caption) const {
  if (caption == nullptr) return nullptr;
  for (CPopupMenuItem* row = first_; row != nullptr; row = row->next) {
    if (row->GetCaption() == caption) return row;
  }
  return nullptr;
}
