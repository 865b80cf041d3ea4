/*
 * Builds one field out of an edit, a button and a popup list that is made when the first entry
 * arrives. The button's click comes back to this block as CMD_COMBO_DROP and shows or hides the
 * list; a row's click comes back as CMD_COMBO_CHOSEN with the address of its entry in items_,
 * which HandleEvent looks up before it replaces the edit's text. Relayout places the parts from
 * width_, and CreateDropList reads the same width, so the owner sets the width before it adds
 * entries.
 */
#include "panels/safebox/CComboBox.h"

#include <algorithm>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/safebox/CInputBox.h"
#include "panels/dialogs/SkinPieces.h"

namespace panels {

namespace {
constexpr int32_t kButtonRoom = 20, kEditShift = 3, kButtonShift = 1;
constexpr double kBackgroundZ = 0.1, kPartZ = 0.2, kDropListZ = 95000;
constexpr int32_t kRowHeight = 20, kRowTextSize = 12;
constexpr uint32_t kDropListBackground = 0x2E7412, kRowTextColour = 0xA40755;
constexpr uint32_t kButtonChildFlags = 4;
}  // namespace

// The id is read from the row while it still exists, so the destruction comes last. A text without
// a row only causes a new layout.
void CComboDropList::RemoveItem(const char* text) {
  if (CPopupMenuItem* row = FindItem(text)) {
    UnlinkItem(row);
    RemoveChild(row->GetId());
    DestroyObject(row, false);
  }
  Relayout();
}

void CComboBox::OnCreate() {
  const ImagePlacement buttonImage = SkinImage(*this, COMBO_BUTTON_IMAGE);
  const ImagePlacement image = SkinImage(*this, INPUT_BOX_SKIN);
  const int32_t w = std::max(image.width, 1), h = std::max(image.height, 1);
  background_ = CreateInputBoxFrame(*this, image, kBackgroundZ);
  CEngineObject* body = GetBody();
  edit_ = new CInputEdit;
  AddObject(edit_);
  edit_->Create(std::max(w - kButtonRoom, 1), std::max(h - INPUT_EDIT_INSET, 1), INPUT_EDIT_FLAGS);
  edit_->SetBackgroundColour(INPUT_EDIT_BACKGROUND);
  edit_->SetTextColour(0);
  edit_->SetZ(GetZ() + kPartZ);
  edit_->TakeFocus();
  body->AddChild(edit_, INPUT_BOX_CHILD_LINK);
  button_ = new CImageButton;
  AddObject(button_);
  // The click is addressed to this block's own id, which is how a press reaches ToggleDropList
  // through HandleEvent.
  const EngineEvent click{GetId(), CMD_COMBO_DROP, 0, 0};
  button_->Create(&buttonImage, &click, 0, kButtonChildFlags);
  button_->SetSound(BUTTON_SOUND_ENTER, "SndTouchButton");
  button_->SetSound(BUTTON_SOUND_PRESS, "SndHitButton");
  button_->SetClickOnPress();
  button_->SetZ(GetZ() + kPartZ);
  body->AddChild(button_, INPUT_BOX_CHILD_LINK);
  // Nothing to offer yet: the button says so instead of opening nothing.
  button_->Enable(dropList_ != nullptr);
  Relayout();
}

// Does nothing until OnCreate has made the background; a width set earlier stays in width_ and is
// used by the call at the end of OnCreate.
void CComboBox::Relayout() {
  if (background_ == nullptr) return;
  const ImagePlacement image = SkinImage(*this, INPUT_BOX_SKIN);
  const int32_t buttonWidth = SkinImage(*this, COMBO_BUTTON_IMAGE).width;
  // Zero means that no width was set: the skin's own width is taken and kept from then on.
  if (width_ == 0) width_ = image.width;
  const int32_t w = width_, ih = image.height;
  GetBody()->Resize(w, ih);
  GetBody()->Invalidate();
  background_->ResizeCanvasCleared(std::max(w, 1), std::max(ih, 1));
  background_->Resize(w, ih);
  DrawStretchedRow(*background_, image, w);
  background_->SetPosition(GetLeft() + w / 2, GetTop() + ih / 2);
  background_->Show();
  background_->Invalidate();
  const int32_t editWidth = std::max(w - buttonWidth, 1), editHeight = static_cast<int32_t>(edit_->GetHeight());
  edit_->Resize(editWidth, editHeight);
  edit_->ResizeView(editWidth, std::max(editHeight, 1));
  // Positions are centres. The edit is narrower than the box by the button's width, so its centre
  // moves left by half of that, then 3 to the right: in a box 100 wide with a button 20 wide the
  // edit is 80 wide and centred 43 from the left edge.
  edit_->SetPosition(background_->GetX() - button_->GetWidth() * 0.5 + kEditShift, GetTop() + ih / 2);
  edit_->Show();
  edit_->Invalidate();
  // Placed after the edit because it takes the edit's Y as its own.
  button_->SetPosition(background_->GetRight() - button_->GetWidth() * 0.5 + kButtonShift, edit_->GetY());
  button_->Show();
  button_->Invalidate();
}

void CComboBox::SetComboWidth(int32_t width) {
  width_ = width;
  Relayout();
}

void CComboBox::AppendText(const char* text) {
  if (edit_ == nullptr) return;
  edit_->AppendText(text);
  edit_->TakeFocus();
}

void CComboBox::ClearText() {
  if (edit_ != nullptr) edit_->ClearText();
}

// The list gets its width here once; a later SetComboWidth lays out the edit and the button but
// leaves the list as it is.
void CComboBox::CreateDropList() {
  dropList_ = new CComboDropList;
  AddObject(dropList_);
  dropList_->Create(width_ - 2, kRowHeight, kRowTextSize, kDropListBackground);
  dropList_->RaiseToDialogLayer();
  dropList_->SetFocusable(true);
  dropList_->SetZ(kDropListZ);
}

void CComboBox::AddItem(const char* text) {
  if (text == nullptr) return;
  if (dropList_ == nullptr) {
    CreateDropList();
    if (button_ != nullptr) button_->Enable(true);
  }
  // The row is found by the entry's text, so it has to go before the entry is popped. With six
  // entries held, adding one more removes the oldest first.
  while (items_.size() >= COMBO_MAX_ITEMS) {
    dropList_->RemoveItem(items_.front().c_str());
    items_.pop_front();
  }
  items_.emplace_back(text);
  // The click must point at the stored copy, not at the caller's text, which may be gone by the
  // time of the click. A deque keeps its other elements in place when one is added at the back or
  // popped at the front; a vector could move them and leave the rows with stale addresses.
  const EngineEvent click{GetId(), CMD_COMBO_CHOSEN, reinterpret_cast<uintptr_t>(items_.back().c_str()),
                          dropList_->GetId()};
  dropList_->AddItem(items_.back().c_str(), &click, kRowTextColour);
}

void CComboBox::ToggleDropList() {
  if (dropList_ == nullptr) return;
  if (dropList_->IsShown()) {
    dropList_->Hide();
    dropList_->Invalidate();
    return;
  }
  SetFocus(dropList_->GetId());
  // Aligns the list's right edge with the button's and hangs it directly below: with the button's
  // right edge at 300 and a list 98 wide, the centre is at 251 and the list spans 202 to 300.
  dropList_->SetPosition(button_->GetRight() - dropList_->GetWidth() * 0.5,
                         button_->GetBottom() + dropList_->GetHeight() * 0.5);
  dropList_->Show();
  dropList_->Invalidate();
}

int32_t CComboBox::HandleEvent(EngineEvent* ev) {
  if (ev->eventId == CMD_COMBO_DROP) {
    ToggleDropList();
  } else if (ev->eventId == CMD_COMBO_CHOSEN && dropList_ != nullptr) {
    // Only a text of our own rows is read through the event's pointer.
    const auto chosen = std::find_if(items_.begin(), items_.end(), [ev](const std::string& item) {
      // Addresses are compared, not contents, so param1 is never dereferenced and an address that
      // matches no entry goes on to the base.
      return reinterpret_cast<uintptr_t>(item.c_str()) == ev->param1;
    });
    if (chosen == items_.end()) return CEngineBlock::HandleEvent(ev);
    // AppendText adds to what is there, so the old text is cleared first; it also gives the focus
    // back to the edit.
    ClearText();
    AppendText(chosen->c_str());
    dropList_->Hide();
    dropList_->Invalidate();
  }
  return CEngineBlock::HandleEvent(ev);
}

void CComboBox::TakeFocus() {
  if (edit_ != nullptr) edit_->TakeFocus();
}

char* CComboBox::GetText() const { return edit_ != nullptr ? edit_->GetText() : nullptr; }

void CComboBox::SetMaxLength(int32_t bytes) {
  if (edit_ != nullptr) edit_->SetMaxLength(bytes);
}

}  // namespace panels
