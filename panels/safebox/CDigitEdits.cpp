/*
 * Narrows the general edits to digits at different points. CDigitKeyEdit filters by key and, after
 * a digit key, a backspace or a paste, passes its text to the owner's function through
 * NotifyChange; CDigitTextEdit filters whole texts before the base sees them. CDigitInputBox puts
 * the first kind on its own skin and redraws it in Relayout whenever the skin or the width
 * changes.
 */
#include "panels/safebox/CDigitEdits.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/core/InputState.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/dialogs/SkinPieces.h"

namespace panels {

namespace {
constexpr int32_t kSkinnedFontSize = 35;
}  // namespace

// ---- CDigitKeyEdit

void CDigitKeyEdit::NotifyChange() {
  if (change_ == nullptr) return;
  // GetText hands over a new block, freed when this returns, so the owner's function must copy
  // what it wants to keep.
  std::unique_ptr<char[]> text(GetText());
  change_(text.get(), owner_);
}

void CDigitKeyEdit::OnChar(const InputState* state) {
  if (!IsDigitKey(state->keyDown)) return;
  AppendTypedCharacter(state);
  NotifyChange();
}

void CDigitKeyEdit::Backspace() {
  CInputEdit::Backspace();
  NotifyChange();
}

void CDigitKeyEdit::Paste() {
  CInputEdit::Paste();
  NotifyChange();
}

// ---- CDigitInputBox

void CDigitInputBox::OnCreate() {
  // Unlike the base's OnCreate, this neither focuses the edit nor fills the inside.
  const ImagePlacement image = CreateFrame(skin_.c_str());
  digitEdit_ = new CDigitKeyEdit;
  AttachEdit(digitEdit_, image.width, image.height);
}

void CDigitInputBox::Relayout() {
  if (background_ == nullptr) return;
  ImagePlacement image;
  GetImage(&image, skin_.c_str(), 0);
  if (boxWidth_ == 0) boxWidth_ = image.width;
  const int32_t w = boxWidth_, ih = image.height;
  GetBody()->Resize(w, ih);
  background_->ResizeCanvasCleared(std::max(w, 1), std::max(ih, 1));
  background_->Resize(w, ih);
  DrawStretchedRow(*background_, image, w);
  CentreParts(w, ih, w - INPUT_EDIT_INSET, ih - INPUT_EDIT_INSET);
}

void CDigitInputBox::SetSkin(const char* name) {
  ImagePlacement image;
  if (name == nullptr || GetImage(&image, name, 0)->image == nullptr) return;
  // Lays the box out once with the old skin; the Relayout at the end, after skin_ has changed,
  // draws the new one.
  SetBoxWidth(image.width);
  skin_ = name;
  if (edit_ != nullptr) edit_->SetFontSize(kSkinnedFontSize);
  Relayout();
}

// ---- CDigitTextEdit

bool CDigitTextEdit::Refuses(const char* text) const {
  // Null is refused whatever the flag says. With the flag set a single other character refuses the
  // whole text: "12a" adds nothing, not "12".
  if (text == nullptr) return true;
  if (!digitsOnly_) return false;
  const size_t n = std::strlen(text);
  return std::any_of(text, text + n, [](char c) { return c < '0' || c > '9'; });
}

void CDigitTextEdit::AppendText(const char* text) {
  if (!Refuses(text)) CEditBox::AppendText(text);
}

void CDigitTextEdit::AppendPlainText(const char* text) {
  if (!Refuses(text)) CEditBox::AppendPlainText(text);
}

}  // namespace panels
