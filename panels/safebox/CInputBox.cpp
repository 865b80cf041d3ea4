/*
 * Provides a digit edit and the framed box that holds it. A typed key passes through OnChar, which
 * checks the input flag and the key, then AppendTypedCharacter, which chooses between AppendText
 * and plain text. The box is built in order: CreateFrame makes the body and background, AttachEdit
 * links the edit to that body, and Relayout later resizes all of them from boxWidth_ and
 * boxHeight_. Calls that set a size before the box is created only store it.
 */
#include "panels/safebox/CInputBox.h"

#include <algorithm>
#include <string>

#include "engine/core/InputState.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/dialogs/SkinPieces.h"

namespace panels {

namespace {
constexpr uint32_t kDigitKeyFirst = 0x30, kDigitKeyLast = 0x39, kPadDigitFirst = 0x60, kPadDigitLast = 0x69;
constexpr int32_t kFrameWidth = 2;  // the frame the inner fill leaves
constexpr int32_t kLineHeight = 14;
constexpr double kBackgroundZ = 0.1, kEditZ = 0.2;
constexpr uint32_t kPixelHit = 0x4;
}  // namespace

// Takes the codes 0x30 to 0x39 of the main row and 0x60 to 0x69 of the number pad.
bool IsDigitKey(uint32_t virtualKey) {
  return (virtualKey >= kDigitKeyFirst && virtualKey <= kDigitKeyLast) ||
         (virtualKey >= kPadDigitFirst && virtualKey <= kPadDigitLast);
}

// ---- CInputEdit

int32_t CInputEdit::HandleEvent(EngineEvent* ev) {
  // A focus loss posted before the edit took the focus back (the dialogs
  // focus each of their boxes in turn) would hide the caret of the focused
  // edit and leave its text out of reach of the editing keys.
  if (ev != nullptr && ev->eventId == EVENT_FOCUS_LOST && (GetFlags() & OBJECT_FLAG_FOCUSED) != 0) return 1;
  return CEditBox::HandleEvent(ev);
}

void CInputEdit::AppendText(const char* text) {
  if (text == nullptr) return;
  if (inputFlags_ & INPUT_FLAG_BOLD) {
    // The markup goes round each appended piece: "12" becomes "<e=b>12<>".
    CEditBox::AppendText(("<e=b>" + std::string(text) + "<>").c_str());
  } else {
    CEditBox::AppendText(text);
  }
}

void CInputEdit::OnChar(const InputState* state) {
  if ((inputFlags_ & INPUT_FLAG_KEYBOARD) && IsDigitKey(state->keyDown)) AppendTypedCharacter(state);
}

void CInputEdit::AppendTypedCharacter(const InputState* state) {
  // A digit key with Shift held gives another character: the key decides, so
  // it is taken as typed (as plain text, never markup).
  const char text[2] = {static_cast<char>(state->character & 0xFF), '\0'};
  // A key that gave no character adds nothing.
  if (text[0] == '\0') return;
  if (text[0] >= '0' && text[0] <= '9') {
    // Digits go through AppendText so that they get the bold markup when the flag is set.
    AppendText(text);
  } else {
    AppendPlainText(text);
  }
}

void CInputEdit::OnKey(const InputState* state) {
  // Without the keyboard flag the editing keys are dropped as well, so the text changes only
  // through calls from the owner.
  if (inputFlags_ & INPUT_FLAG_KEYBOARD) CEditBox::OnKey(state);
}

void CInputEdit::TakeFocus() {
  FocusWithCaret();
  DropHint();
}

// ---- CInputBox

CEngineSprite* CreateInputBoxFrame(CEngineBlock& box, const ImagePlacement& image, double backgroundZ) {
  // A skin without a size still gets a canvas of one pixel by one.
  const int32_t w = std::max(image.width, 1), h = std::max(image.height, 1);
  CEngineSprite* body = box.CreateSprite(w, h, INPUT_NO_COLOUR);
  body->Show();
  box.SetBody(body, CHILD_LINK_FOLLOW_ALL);
  CEngineSprite* background = box.CreateSprite(w, h, INPUT_NO_COLOUR);
  background->DrawImage(&image, 0, 0, 0, 0, 0.0, 1.0);
  background->SetZ(box.GetZ() + backgroundZ);
  body->AddChild(background, INPUT_BOX_CHILD_LINK);
  return background;
}

ImagePlacement CInputBox::CreateFrame(const char* skin) {
  const ImagePlacement image = SkinImage(*this, skin);
  background_ = CreateInputBoxFrame(*this, image, kBackgroundZ);
  return image;
}

// Needs the body, so CreateFrame has to run first. An image of 100 by 24 gives an edit of 96 by
// 20.
void CInputBox::AttachEdit(CInputEdit* edit, int32_t width, int32_t height) {
  edit_ = edit;
  AddObject(edit_);
  edit_->Create(std::max(width - INPUT_EDIT_INSET, 1), std::max(height - INPUT_EDIT_INSET, 1), INPUT_EDIT_FLAGS);
  edit_->SetBackgroundColour(INPUT_EDIT_BACKGROUND);
  edit_->SetTextColour(0);
  edit_->SetZ(GetZ() + kEditZ);
  GetBody()->AddChild(edit_, INPUT_BOX_CHILD_LINK);
}

void CInputBox::OnCreate() {
  const ImagePlacement image = CreateFrame(INPUT_BOX_SKIN);
  AttachEdit(new CInputEdit, image.width, image.height);
  edit_->TakeFocus();
  FillInside();
}

void CInputBox::SetBoxSize(int32_t width, int32_t height) {
  // One negative value rejects both, so the box never keeps half of a new size.
  if (width < 0 || height < 0) return;
  boxWidth_ = width;
  boxHeight_ = height;
  Relayout();
}

void CInputBox::SetBoxWidth(int32_t width) {
  if (width < 0) return;
  boxWidth_ = width;
  Relayout();
}

void CInputBox::SetBoxHeight(int32_t height) {
  if (height < 0) return;
  boxHeight_ = height;
  Relayout();
}

// Order matters: the canvas is cleared as it is resized, then the nine pieces are drawn, and the
// inside is filled last, over the pieces. Before OnCreate there is no background and the call ends
// at once.
void CInputBox::Relayout() {
  if (background_ == nullptr) return;
  const ImagePlacement image = SkinImage(*this, INPUT_BOX_SKIN);
  // A size of 0 is replaced by the image's and stored, so later layouts keep that number.
  if (boxWidth_ == 0) boxWidth_ = image.width;
  if (boxHeight_ == 0) boxHeight_ = image.height;
  const int32_t w = boxWidth_, h = boxHeight_;
  CEngineObject* body = GetBody();
  body->Resize(w, h);
  if (auto* sprite = dynamic_cast<CEngineSprite*>(body)) sprite->Clear();
  body->Invalidate();
  background_->ResizeCanvasCleared(std::max(w, 1), std::max(h, 1));
  background_->Resize(w, h);
  DrawNinePieces(*background_, image, w, h);
  // An edit with this flag fills the height of the box less the inset; otherwise it is one line of
  // 14, centred in the box.
  const bool fullHeight = edit_ != nullptr && (edit_->GetFlags() & kPixelHit);
  CentreParts(w, h, w - INPUT_EDIT_INSET, fullHeight ? h - INPUT_EDIT_INSET : kLineHeight);
  FillInside();
}

void CInputBox::CentreParts(int32_t width, int32_t height, int32_t editWidth, int32_t editHeight) {
  background_->SetPosition(GetLeft() + width / 2, GetTop() + height / 2);
  background_->Show();
  background_->Invalidate();
  if (edit_ == nullptr) return;
  // A box smaller than the inset would give a size below 1: a width of 3 less 4 is -1, raised to
  // 1.
  editWidth = std::max(editWidth, 1);
  editHeight = std::max(editHeight, 1);
  edit_->Resize(editWidth, editHeight);
  edit_->ResizeView(editWidth, editHeight);
  edit_->SetPosition(background_->GetX(), background_->GetY());
  edit_->Show();
  edit_->Invalidate();
}

// Leaves a frame of 2 pixels on every side: on a canvas of 100 by 24 it fills x from 2 to 97 and y
// from 2 to 21. The background must exist, since its canvas size is read here.
void CInputBox::FillInside() {
  FillBackgroundRect(kFrameWidth, kFrameWidth, background_->GetCanvasWidth() - kFrameWidth,
                     background_->GetCanvasHeight() - kFrameWidth, INPUT_EDIT_BACKGROUND);
}

void CInputBox::FillBackgroundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
  if (background_ == nullptr || colour == INPUT_NO_COLOUR) return;
  // The right and bottom bounds are excluded, so a canvas of 4 pixels or less in either direction
  // gets no fill.
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) background_->SetPixel(x, y, colour);
  }
  background_->Invalidate();
}

void CInputBox::TakeFocus() {
  if (edit_ != nullptr) edit_->TakeFocus();
}

void CInputBox::ClearText() {
  if (edit_ != nullptr) edit_->ClearText();
}

void CInputBox::AppendText(const char* text) {
  // Without an edit the text is dropped, not kept for later.
  if (edit_ == nullptr) return;
  edit_->AppendText(text);
  edit_->TakeFocus();
}

char* CInputBox::GetText() const { return edit_ != nullptr ? edit_->GetText() : nullptr; }

void CInputBox::SetMaxLength(int32_t bytes) {
  if (edit_ != nullptr) edit_->SetMaxLength(bytes);
}

void CInputBox::SetInputFlags(uint32_t flags) {
  if (edit_ != nullptr) edit_->SetInputFlags(flags);
}

uint32_t CInputBox::GetInputFlags() const { return edit_ != nullptr ? edit_->GetInputFlags() : 0; }

}  // namespace panels
