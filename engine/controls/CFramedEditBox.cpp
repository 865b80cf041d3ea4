/*
 * Recolours the text by saving it, clearing the box and writing it back. Gaining the focus goes
 * through SaveText and UseTextColour; losing it, Enter and moving on go through SaveText and
 * UseHintColour. savedText_ carries the text between the two steps, so what was typed since the
 * last save is lost if a recolour comes first. The mouse only swaps the frame colour.
 */
#include "engine/controls/CFramedEditBox.h"

#include <memory>

#include "engine/scene/CEngineSprite.h"

namespace {
constexpr uint32_t kNoFrame = 0xFF00FF;
constexpr uint32_t kFocusedText = 0x000000, kHintText = 0xC3C3C3;
}  // namespace

void CFramedEditBox::Create(int32_t width, int32_t height, bool multiLine) {
  // The text area is smaller than the field to leave room for the frame: 200 by 30 gives a text
  // area of 190 by 24, and ResizeBackground then sets the full size.
  CEditBox::Create(width - 10, height - 6, multiLine ? 0 : RTB_FLAG_SINGLE_LINE);
  SetTopmost();
  ResizeBackground(width, height);
  SetFrameColours(frameColour_, hoverFrameColour_, 0);
  if (CEngineSprite* text = GetTextSurface()) {
    for (uint32_t e : {EVENT_MOUSE_ENTER, EVENT_MOUSE_LEAVE, EVENT_BUTTON_RELEASED}) text->BindEventTo(e, GetId(), e, 0, 0);
  }
  BindEventTo(EVENT_FOCUS_GAINED, GetId(), EVENT_FOCUS_GAINED, 0, 0);
}

void CFramedEditBox::SetFrameColours(uint32_t frame, uint32_t hoverFrame, uint32_t caret) {
  frameColour_ = frame;
  hoverFrameColour_ = hoverFrame;
  SetBackgroundColour(backgroundColour_);
  SetTextColour(textColour_);
  SetCaretColour(caret);
  if (frame != kNoFrame) DrawFrame(frame);
}

void CFramedEditBox::DrawFrame(uint32_t colour) {
  if (CEngineSprite* background = GetBackground()) {
    background->DrawBorder(colour, 1);
    background->Invalidate();
  }
}

void CFramedEditBox::SetBackgroundImage(const char* name) {
  // Without frame colours, the mouse handlers draw no border over the image.
  frameColour_ = hoverFrameColour_ = kNoFrame;
  CEditBox::SetBackgroundImage(name);
}

void CFramedEditBox::SetHint(const char* text) {
  hint_ = text;
  ClearText();
  CEditBox::AppendText(text);
  SaveText();
  // Read back after display, so this is the hint without its markup, the form RewriteSavedText
  // compares with.
  hintText_ = savedText_;
}

void CFramedEditBox::SaveText() {
  std::unique_ptr<char[]> text(GetText());
  savedText_ = text.get();
}

void CFramedEditBox::RewriteSavedText() {
  ClearText();
  // Typed text is never markup; the untouched hint keeps the colours it names.
  if (!hint_.empty() && savedText_ == hintText_) {
    CEditBox::AppendText(hint_.c_str());
  } else {
    AppendPlainText(savedText_.c_str());
  }
}

void CFramedEditBox::UseTextColour() {
  flags_ |= RTB_FLAG_FOLLOW_END;
  SetTextColour(kFocusedText);
  RewriteSavedText();
}

void CFramedEditBox::UseHintColour() {
  flags_ &= ~RTB_FLAG_FOLLOW_END;
  SetTextColour(kHintText);
  RewriteSavedText();
}

int32_t CFramedEditBox::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_MOUSE_ENTER:
      if (hoverFrameColour_ != kNoFrame) DrawFrame(hoverFrameColour_);
      return 1;
    case EVENT_MOUSE_LEAVE:
      if (frameColour_ != kNoFrame) DrawFrame(frameColour_);
      return 1;
    case EVENT_FOCUS_GAINED:
      flags_ |= RTB_FLAG_FOLLOW_END;
      SaveText();
      UseTextColour();
      // Selected last, because UseTextColour clears and rewrites the text.
      SelectAll();
      return 1;
    default:
      return CEditBox::HandleEvent(ev);
  }
}

void CFramedEditBox::TakeFocus() {
  flags_ |= RTB_FLAG_FOLLOW_END;
  UseTextColour();
  CEditBox::TakeFocus();
}

void CFramedEditBox::OnFocusOut() {
  SaveText();
  CEditBox::OnFocusOut();
  UseHintColour();
}

void CFramedEditBox::OnEnter() {
  // Saved before the base handles Enter, so UseHintColour can write the submitted text back
  // whatever the base leaves in the box.
  SaveText();
  CEditBox::OnEnter();
  UseHintColour();
}

void CFramedEditBox::FocusNext() {
  SaveText();
  UseHintColour();
  CEditBox::FocusNext();
}
