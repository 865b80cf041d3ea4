/*
 * Adds a text input to the skinned message box and sends what was typed with the OK record.
 * ShowPrompt fixes the number of input lines, SizeTextArea reserves their height below the
 * message, and DrawMessageText creates the input box once the message is drawn. OnOk then copies
 * the text into an event block for the receiver.
 */
#include "panels/dialogs/CForceQuitReasonDlg.h"

#include <algorithm>
#include <cstring>

#include "engine/controls/CEditBox.h"
#include "engine/scene/CEngineSprite.h"

namespace panels {

namespace {

constexpr uint32_t kInputBackground = 0xEAF2F2;
constexpr uint32_t kInputBorder = 0x5A5151;
constexpr int32_t kInputPadding = 6;

}  // namespace

void CForceQuitReasonDlg::ShowPrompt(const char* message, const EngineEvent* ok, const EngineEvent* cancel,
                                     int32_t lines) {
  inputLines_ = std::max(lines, 1);
  Build(message, ok, cancel, 0, kForcedQuitBoxStyle, nullptr, nullptr, nullptr);
}

void CForceQuitReasonDlg::SetMaxLength(int32_t bytes) {
  // Has an effect only once the input box exists, so call it after ShowPrompt.
  if (input_ != nullptr) input_->SetMaxLength(bytes);
}

int32_t CForceQuitReasonDlg::SizeTextArea(CEngineSprite* textSprite, const char* text, int32_t fontSize) {
  const int32_t width = GetLineChars() * fontSize;
  const int32_t message = std::max(textSprite->MeasureTextHeight(text, width), GetMinLines() * fontSize);
  // A message 40 high with three input lines at font size 12 gives 40 + 36 + 6 = 82.
  SetTextSize(width, message + inputLines_ * fontSize + kInputPadding);
  return 1;
}

void CForceQuitReasonDlg::DrawMessageText(CEngineSprite* textSprite, const char* text) {
  textSprite->Clear();
  textSprite->DrawText(0, 0, text);
  textSprite->Invalidate();
  CreateInputBox(textSprite);
}

void CForceQuitReasonDlg::CreateInputBox(CEngineSprite* textSprite) {
  const int32_t f = GetFontSize();
  auto* input = new CEditBox;
  AddObject(input);
  if (!input->IsRegistered()) {
    // An unregistered box has no owner, so it is freed here. input_ stays null, and OnOk then
    // sends an empty text.
    delete input;
    return;
  }
  input_ = input;
  const int32_t width = textWidth_ + kInputPadding, height = inputLines_ * f + kInputPadding;
  input_->Create(width, height, 0);
  input_->ResizeView(textWidth_, inputLines_ * f);
  input_->SetBackgroundColour(kInputBackground);
  input_->SetFontSize(f);
  input_->SetTextColour(0);
  if (CEngineSprite* back = input_->GetBackground()) {
    back->DrawBorder(kInputBorder, 1);
    back->Invalidate();
  }
  // The position is the box's centre, so half its height is taken off to rest it on the bottom of
  // the text area: 82 - 21 = 61 below the top in the same example.
  input_->SetPosition(textSprite->GetX(), TextTop() + textHeight_ - height / 2.0);
  input_->SetZ(textSprite->GetZ());
  if (IsShown()) input_->Show();
  input_->Invalidate();
  AddChild(input_, CHILD_LINK_FOLLOW_ALL);
}

void CForceQuitReasonDlg::OnOk() {
  EngineEvent record = ok_;
  // The text block is handed over only to a receiver that exists to free it.
  if (IsAnswered() || FindObject(record.targetId) == nullptr || record.eventId == 0) {
    Answer(record);
    return;
  }
  char* typed = input_ != nullptr ? input_->GetText() : nullptr;
  const size_t length = typed != nullptr ? std::strlen(typed) : 0;
  // One byte more than the text, so even an empty answer asks for a block.
  record.param1 = NewEventBlock(static_cast<uint32_t>(length + 1));
  if (length > 0) std::memcpy(reinterpret_cast<char*>(record.param1), typed, length);
  delete[] typed;
  Answer(record);
}

}  // namespace panels
