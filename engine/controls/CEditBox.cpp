/*
 * Makes a rich text box into a keyboard input field. A key press goes to HandleEditKey first and
 * on to the base box's OnKeyDown if not taken, while a character event appends its text. Both
 * append methods go through AppendWithinLimit, which holds the text to `maxLength_`. FireChange
 * reports the text: it copies it, records it when history is on, and sends the copy to the submit
 * target. A hint is kept as ordinary text, marked by `hintShown_`, until a key, a press or the
 * focus drops it.
 */
#include "engine/controls/CEditBox.h"

#include <cstring>
#include <memory>

#include "engine/core/InputState.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/WinMessages.h"

namespace {
constexpr uint32_t kEditFlags = 0x24006;  // follow the end, selectable, caret, immediate redraws
constexpr int32_t kEditWord = 512;
constexpr const char* kObjectText = "[控件]";
constexpr uint32_t kVkBack = 8, kVkTab = 9, kVkReturn = 13, kVkEscape = 27, kVkLeft = 37, kVkUp = 38, kVkRight = 39,
                   kVkDown = 40, kVkDelete = 46, kKeyV = 86;
}  // namespace

void CEditBox::Create(int32_t width, int32_t height, uint32_t flags) {
  CRichTextBox::Create(width, height, flags | kEditFlags, kEditWord);
  // The font follows the box height: a height of 20 gives size 18.
  SetFontSize(height - 2);
  SetFocusable(true);
  BindEventTo(EVENT_CHAR, GetId(), EVENT_CHAR, 0, 0);
  RequestRedraw();
}

int32_t CEditBox::HandleEvent(EngineEvent* ev) {
  // What `param2` holds depends on the event, so the pointer is used only after the event id has
  // shown a key or a character.
  const auto* state = reinterpret_cast<const InputState*>(ev->param2);
  if (ev->eventId == EVENT_KEY_DOWN) {
    if (state != nullptr) OnKey(state);
    return 1;
  }
  if (ev->eventId == EVENT_CHAR) {
    if (state != nullptr) OnChar(state);
    return 1;
  }
  return CRichTextBox::HandleEvent(ev);
}

void CEditBox::SetSubmitEvent(uint32_t targetId, uint32_t eventId, bool hideAfterSubmit) {
  submitTarget_ = targetId;
  submitEvent_ = eventId;
  hideAfterSubmit_ = hideAfterSubmit;
}

void CEditBox::DropHint() {
  if (!hintShown_) return;
  ClearText();
  hintShown_ = false;
}

void CEditBox::OnChar(const InputState* state) {
  // The low byte comes first. A single-byte character such as 0x41 leaves the second byte zero,
  // which ends the string after "A".
  const char text[3] = {static_cast<char>(state->character & 0xFF), static_cast<char>((state->character >> 8) & 0xFF),
                        '\0'};
  if (text[0] == '\0') return;
  // Typed characters are text, never markup.
  AppendPlainText(text);
  if (GetBoxFlags() & RTB_FLAG_CHANGE_EVENTS) FireChange();
}

void CEditBox::OnKey(const InputState* state) {
  // Dropped before the key acts, so that editing keys never work on the hint's text.
  DropHint();
  if (HandleEditKey(state->keyDown, state->state) == 0) OnKeyDown(state->keyDown, state->state);
}

// Answers 1 when the key was used up here and 0 when OnKey should hand it to OnKeyDown.
int32_t CEditBox::HandleEditKey(uint32_t key, uint32_t keyState) {
  const bool changes = GetBoxFlags() & RTB_FLAG_CHANGE_EVENTS;
  switch (key) {
    case kVkBack:
      Backspace();
      if (changes) FireChange();
      return 1;
    case kVkTab:
      FocusNext();
      return 1;
    case kVkReturn:
      OnEnter();
      return 1;
    case kVkEscape:
      ReleaseFocus();
      return 1;
    case kVkLeft:
      CaretLeft();
      return 1;
    case kVkRight:
      CaretRight();
      return 1;
    case kVkUp:
    case kVkDown:
      // Up and Down walk the history only in a single-line box that has entries; otherwise they
      // move the caret. RecallHistory divides by the number of entries, so it must not run on an
      // empty list.
      if ((GetBoxFlags() & RTB_FLAG_SINGLE_LINE) && (GetBoxFlags() & RTB_FLAG_HISTORY) && !history_.empty()) {
        RecallHistory(key == kVkUp ? -1 : 1);
      } else if (key == kVkUp) {
        CaretUp();
      } else {
        CaretDown();
      }
      return 1;
    case kVkDelete:
      DeleteForward();
      if (changes) FireChange();
      return 1;
    case kKeyV:
      // A plain V is not an editing key; its letter arrives as a character event.
      if (!(keyState & INPUT_STATE_CONTROL)) return 0;
      Paste();
      return 1;
    default:
      return 0;
  }
}

void CEditBox::RecallHistory(int32_t step) {
  const auto n = static_cast<int32_t>(history_.size());
  ClearText();
  // Wraps at both ends. The remainder keeps its sign in C++, hence the added `n`: with 3 entries,
  // index 0 and step -1 give -1, then 2, the last entry.
  historyIndex_ = ((historyIndex_ + step) % n + n) % n;
  AppendText(history_[static_cast<size_t>(historyIndex_)].c_str());
  SelectAll();
}

void CEditBox::Paste() {
  PasteClipboard();
  if (GetBoxFlags() & RTB_FLAG_CHANGE_EVENTS) FireChange();
}

// Enter submits in a single-line box whose target and event ids are both nonzero; otherwise it
// adds a line break. The text is sent before the box is hidden.
void CEditBox::OnEnter() {
  if ((GetBoxFlags() & RTB_FLAG_SINGLE_LINE) && submitTarget_ != 0 && submitEvent_ != 0) {
    FireChange();
    if (hideAfterSubmit_) {
      Hide();
      Invalidate();
    }
    return;
  }
  AppendPlainText("\n");
}

// Sends the text's address as the first parameter and this box as the second. A receiver that
// takes the block must free it with `delete[]`, as GetText allocates an array.
void CEditBox::FireChange() {
  std::unique_ptr<char[]> text(GetText());
  if (GetBoxFlags() & RTB_FLAG_HISTORY) {
    history_.emplace_back(text.get());
    historyIndex_ = static_cast<int32_t>(history_.size()) - 1;
  }
  EngineEvent ev{submitTarget_, submitEvent_, reinterpret_cast<uintptr_t>(text.get()), reinterpret_cast<uintptr_t>(this)};
  // A delivered block belongs to its receiver; one nobody received is freed here.
  if (SendEvent(&ev) != 0 || FindObject(submitTarget_) != nullptr) text.release();
}

void CEditBox::AddToHistory(const char* text) {
  if (!(GetBoxFlags() & RTB_FLAG_HISTORY) || text == nullptr) return;
  history_.emplace_back(text);
  historyIndex_ = static_cast<int32_t>(history_.size()) - 1;
}

void CEditBox::FocusNext() {
  if (next_ != nullptr) next_->TakeFocus();
}

void CEditBox::ReleaseFocus() { SetFocus(0); }

// Joins the runs in order: two bytes for a double-byte run, one for a single-byte run, and the
// placeholder for any other run.
std::string CEditBox::TextOf() const {
  std::string text;
  for (const TextRun* r = GetFirstRun(); r != nullptr; r = r->next) {
    if (r->flags & RUN_FLAG_DOUBLE_BYTE) {
      text.append(r->text, 2);
    } else if (r->flags & RUN_FLAG_SINGLE_BYTE) {
      text += r->text[0];
    } else {
      text += kObjectText;
    }
  }
  return text;
}

// The caller owns the returned array and frees it with `delete[]`; the extra byte holds the
// terminating zero.
char* CEditBox::GetText() const {
  const std::string text = TextOf();
  auto* block = new char[text.size() + 1];
  std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

int32_t CEditBox::GetTextLength() const {
  int32_t length = 0;
  for (const TextRun* r = GetFirstRun(); r != nullptr; r = r->next) {
    // Counted in bytes, not characters. The 6 is the placeholder's size with two bytes for each
    // Chinese character: 1 + 2 + 2 + 1.
    length += (r->flags & RUN_FLAG_DOUBLE_BYTE) ? 2 : (r->flags & RUN_FLAG_SINGLE_BYTE) ? 1 : 6;
  }
  return length;
}

void CEditBox::SetPasswordMode(bool on) {
  if (on) {
    flags_ |= RTB_FLAG_PASSWORD;
  } else {
    flags_ &= ~RTB_FLAG_PASSWORD;
  }
}

void CEditBox::TakeFocus() {
  BringToFront();
  FocusWithCaret();
  DropHint();
}

void CEditBox::EnableInput() {
  flags_ |= RTB_FLAG_SELECTABLE;
  for (uint32_t e : {EVENT_CHAR, EVENT_KEY_DOWN}) {
    // Unbound first, so that repeated calls, or the character binding made by Create, do not leave
    // an event bound twice.
    UnbindEvent(e);
    BindEventTo(e, GetId(), e, 0, 0);
  }
}

void CEditBox::DisableInput() {
  flags_ &= ~RTB_FLAG_SELECTABLE;
  UnbindEvent(EVENT_CHAR);
  UnbindEvent(EVENT_KEY_DOWN);
}

void CEditBox::SetHintText(const char* text, uint32_t colour) {
  ClearText();
  // The colour is put back after the hint is added, so text typed later does not take the hint's
  // colour.
  const uint32_t saved = GetTextSurface()->GetTextColour();
  SetTextColour(colour);
  AppendText(text);
  hintShown_ = true;
  SetTextColour(saved);
}

// A limit of 0 or less means no limit. A box already full calls OnLengthLimit and adds nothing.
// Otherwise the text is added whole and runs are taken off the end until it fits: with limit 5 and
// length 4, a double-byte character makes 6, so its run is removed and the length is 4 again.
template <typename Append>
void CEditBox::AppendWithinLimit(Append append) {
  if (maxLength_ > 0 && GetTextLength() >= maxLength_) {
    OnLengthLimit();
    return;
  }
  append();
  if (maxLength_ <= 0) return;
  bool removed = false;
  while (GetTextLength() > maxLength_ && GetFirstRun() != nullptr) {
    RemoveRunAndNext(LastRun());
    removed = true;
  }
  if (removed) RequestRedraw();
}

void CEditBox::AppendText(const char* text) {
  AppendWithinLimit([&] { CRichTextBox::AppendText(text); });
}

void CEditBox::AppendPlainText(const char* text) {
  AppendWithinLimit([&] { CRichTextBox::AppendPlainText(text); });
}

void CEditBox::OnMouseDown(int32_t x, int32_t y) {
  CRichTextBox::OnMouseDown(x, y);
  DropHint();
}
