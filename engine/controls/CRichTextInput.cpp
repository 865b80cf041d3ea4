// Mouse, keys, selection, caret and clipboard of the rich text box.

#include <algorithm>

#include "engine/core/EngineText.h"
#include "engine/controls/CHyperlink.h"
#include "engine/controls/CInlineElement.h"
#include "engine/controls/CRichTextBox.h"
#include "engine/controls/ControlCursor.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/Clipboard.h"
#include "platform/TextInputArea.h"
#include "platform/WinMessages.h"

namespace {
constexpr uint32_t kSelectionColour = 0x7CA781;
constexpr uint32_t kCaretLinks = 0x1C0A3;
constexpr uint32_t kKeyA = 0x41, kKeyC = 0x43;
}  // namespace

// Turns a point in the box's coordinates into one in the text's own, the space that run positions
// use: with the surface at left 10 and scrollX_ at 30, an x of 25 becomes 45. Without a text
// surface the point is left as it came. It must be applied once per point, as a second pass would
// add the scroll again.
void CRichTextBox::ViewToContent(int32_t& x, int32_t& y) const {
  if (textSurface_ == nullptr) return;
  x = static_cast<int32_t>(x - textSurface_->GetLeft() + scrollX_);
  y = static_cast<int32_t>(y - textSurface_->GetTop() + scrollY_);
}

void CRichTextBox::ShowHandCursor() { ShowControlCursor(this, true); }
void CRichTextBox::ShowArrowCursor() { ShowControlCursor(this, false); }

void CRichTextBox::OnMouseMove(int32_t x, int32_t y) {
  ViewToContent(x, y);
  // The hovered link is kept as an id and looked up at each move; a null result simply means there
  // is no image to hide.
  auto* hovered = dynamic_cast<CHyperlink*>(FindObject(hoveredLinkId_));
  TextRun* r = RunAtPoint(x, y);
  if (r != nullptr && (r->flags & RUN_FLAG_LINK)) {
    CHyperlink* link = FindLinkOfRun(r);
    // A link run whose link can't be found changes nothing: the cursor, the shown image and the
    // remembered id stay as they were.
    if (link == nullptr) return;
    if (link != hovered) {
      if (hovered != nullptr) hovered->HideImage(x, y);
      link->ShowImage(x, y);
    }
    link->ShowHandCursor(x, y);
    hoveredLinkId_ = link->GetId();
    return;
  }
  ShowArrowCursor();
  if (hovered != nullptr) hovered->HideImage(x, y);
  hoveredLinkId_ = 0;
}

void CRichTextBox::OnMouseDown(int32_t x, int32_t y) {
  SetFocus(GetId());
  ViewToContent(x, y);
  TextRun* r = InsertionPointAt(x, y);
  // Links fire before the selectable test, so they work in a box whose text can't be selected.
  if (r != nullptr && (r->flags & RUN_FLAG_LINK)) {
    if (CHyperlink* link = FindLinkOfRun(r)) link->FireClick(x, y);
  }
  if (!(flags_ & RTB_FLAG_SELECTABLE)) return;
  if (selStart_ != nullptr) ClearSelection();
  PlaceCaret(r);
  // Has to follow ClearSelection, which resets dragging_. Both points start out equal and are kept
  // in content coordinates, so that the anchor stays on its text when the view scrolls during the
  // drag.
  dragging_ = true;
  anchorX_ = dragX_ = x;
  anchorY_ = dragY_ = y;
}

void CRichTextBox::OnMouseDrag(int32_t x, int32_t y) {
  if (!(flags_ & RTB_FLAG_SELECTABLE) || !dragging_) return;
  const EngineRect view = GetViewRect();
  // Above the view the pointer counts as the first pixel, below it as the last one, so a drag past
  // the edge takes in whole lines and lands on the rows that trigger scrolling below.
  if (y < view.top) {
    x = view.left;
    y = view.top;
  } else if (y >= view.bottom) {
    x = view.right - 1;
    y = view.bottom - 1;
  }
  x = std::clamp(x, view.left, std::max(view.left, view.right - 1));
  ViewToContent(x, y);
  if (y == scrollY_) {
    ScrollUp();
    // ScrollUp can change scrollY_, so y is pinned to the new top row; otherwise the selection
    // would end at the row that was on top before.
    y = scrollY_;
  } else if (y == scrollY_ + viewHeight_ - 1) {
    ScrollDown();
    y = scrollY_ + viewHeight_ - 1;
  }
  // Sideways scrolling goes by half the font size for each drag event and stops at the ends of the
  // content: with size 12 and scrollX_ at 4, a step left gives 0, not -2.
  const int32_t step = format_.fontSize / 2;
  if (x == scrollX_ && scrollX_ > 0) {
    scrollX_ = std::max(scrollX_ - step, 0);
    RequestRedraw();
  } else if (x == scrollX_ + viewWidth_ - 1 && scrollX_ + viewWidth_ < contentWidth_) {
    scrollX_ = std::min(scrollX_ + step, contentWidth_ - viewWidth_);
    RequestRedraw();
  }
  dragX_ = x;
  dragY_ = y;
  UpdateSelectionFromPoints();
}

void CRichTextBox::OnDoubleClick(int32_t x, int32_t y) {
  if (!(flags_ & RTB_FLAG_SELECTABLE)) return;
  // SelectWordAt converts its point itself, so it needs the coordinates as they were before
  // ViewToContent.
  const int32_t screenX = x, screenY = y;
  ViewToContent(x, y);
  if (dragging_) ClearSelection();
  TextRun* r = RunAtPoint(x, y);
  if (r == nullptr) return;
  // UpdateSelectionFromPoints does nothing unless a drag is on, so one is pretended here and ended
  // on the last line.
  dragging_ = true;
  if (r->flags & RUN_FLAG_DOUBLE_BYTE) {
    TextRun* a = InsertionPointAt(anchorX_, anchorY_);
    // If the anchor resolves to the clicked run itself, the end moves on to the next run, as equal
    // ends would select nothing. With no next run, the right edge of the last one serves as the
    // end.
    if (r == a) r = r->next;
    if (r != nullptr) {
      dragX_ = r->x;
      dragY_ = r->y;
    } else if (a != nullptr) {
      dragX_ = a->Right();
      dragY_ = a->y;
    }
    UpdateSelectionFromPoints();
  } else {
    SelectWordAt(screenX, screenY);
  }
  dragging_ = false;
}

// Handles keys only with Control held and no drag under way. Copying doesn't need the box to be
// selectable, selecting all does.
void CRichTextBox::OnKeyDown(uint32_t key, uint32_t keyState) {
  if (dragging_ || !(keyState & INPUT_STATE_CONTROL)) return;
  if (key == kKeyC) CopySelection();
  if (key == kKeyA && (flags_ & RTB_FLAG_SELECTABLE)) SelectAll();
}

void CRichTextBox::SetDraggable(bool) {
  if (textSurface_ != nullptr) textSurface_->BindEventTo(EVENT_MOUSE_DRAG, GetId(), EVENT_DRAG_MOVE, 0, 0);
}

void CRichTextBox::OnFocusOut() {
  caretRun_ = nullptr;
  // The caret goes before Hide runs, so Hide finds none showing and doesn't note it for Show to
  // bring back.
  HideCaret();
  if (flags_ & RTB_FLAG_HIDE_ON_BLUR) {
    Hide();
    Invalidate();
  }
}

void CRichTextBox::SetSelectable(bool on) {
  if (on) {
    // The text surface lies over the body and takes the hits: its presses
    // reach the box as the box's own.
    for (uint32_t e : {EVENT_MOUSE_DOWN, EVENT_MOUSE_UP, EVENT_MOUSE_DRAG, EVENT_DBLCLICK}) {
      BindEventTo(e, GetId(), e, 0, 0);
      if (textSurface_ != nullptr) textSurface_->BindEventTo(e, GetId(), e, 0, 0);
    }
    BindEventToSelf(EVENT_KEY_DOWN);
    flags_ |= RTB_FLAG_SELECTABLE;
  } else {
    for (uint32_t e : {EVENT_MOUSE_DOWN, EVENT_MOUSE_DRAG, EVENT_DBLCLICK, EVENT_KEY_DOWN}) {
      UnbindEvent(e);
      if (textSurface_ != nullptr) textSurface_->UnbindEvent(e);
    }
    flags_ &= ~RTB_FLAG_SELECTABLE;
  }
}

// Selects from the first run up to, but not including, the second; a null end means through the
// last run. A null start is ignored and leaves the old selection standing. The bounds are stored
// even without a selection sprite, so deleting still has a range to work on.
void CRichTextBox::SelectRange(TextRun* from, TextRun* to) {
  if (from == nullptr) return;
  HideCaret();
  selStart_ = from;
  selEnd_ = to;
  if (selection_ == nullptr) return;
  selection_->Show();
  selection_->Clear();
  selection_->Invalidate();
  selection_->SetTextColour(kSelectionColour, 1.0);
  for (TextRun* r = from; r != nullptr && r != to; r = r->next) {
    const int32_t gap = LineGap(r->Bottom() - r->lineTop);
    // The rectangles are computed with the current scroll, so they fit only until the view scrolls
    // again. They start at the top of the line, not of the run, which keeps runs of different
    // heights level.
    selection_->FillRect(r->x - scrollX_, r->lineTop - scrollY_, r->Right() - scrollX_, r->Bottom() + gap - scrollY_);
  }
}

// Also ends a drag in progress, so code that starts one must set dragging_ after this call. The
// anchor and drag points are left alone.
void CRichTextBox::ClearSelection() {
  if (selection_ != nullptr) {
    selection_->Hide();
    selection_->Clear();
    selection_->Invalidate();
  }
  selStart_ = selEnd_ = nullptr;
  dragging_ = false;
}

void CRichTextBox::UpdateSelectionFromPoints() {
  if (!dragging_) return;
  TextRun* a = InsertionPointAt(anchorX_, anchorY_);
  TextRun* b = SelectionEndAt(dragX_, dragY_);
  // Whichever end the walk meets first becomes the start, so dragging backwards works too. An end
  // past the text is null and never met: the other one is then found and the range runs to the
  // last run. If both are null, the selection stays as it is.
  for (TextRun* r = firstRun_; r != nullptr; r = r->next) {
    if (r == a) return SelectRange(a, b);
    if (r == b) return SelectRange(b, a);
  }
}

// Walks from the first run, remembering where the latest word began, and selects once a delimiter
// follows the target. For the runs a, b, space, c, a click on b selects a and b, while one on c
// reaches the end of the list and selects from c on. A click on the space itself takes the word
// before it.
void CRichTextBox::SelectWordAt(int32_t x, int32_t y) {
  ViewToContent(x, y);
  TextRun* target = RunAtPoint(x, y);
  if (target == nullptr) return;
  TextRun* wordStart = nullptr;
  bool passed = false;
  bool atWordStart = true;
  for (TextRun* r = firstRun_; r != nullptr; r = r->next) {
    const bool delimiter = (r->flags & RUN_FLAG_LINE_BREAK) || (!r->IsObject() && r->text[0] == ' ' && r->text[1] == '\0');
    passed = passed || r == target;
    if (delimiter) {
      // With no word before the delimiter both bounds are the same run, which gives an empty
      // selection.
      if (passed) return SelectRange(wordStart != nullptr ? wordStart : r, r);
      atWordStart = true;
      continue;
    }
    if (atWordStart) {
      wordStart = r;
      // The points are moved along with the word because CopySelection works from them, not from
      // the stored bounds.
      anchorX_ = r->x;
      anchorY_ = r->y;
      atWordStart = false;
    }
    dragX_ = r->Right();
    dragY_ = r->y;
  }
  SelectRange(wordStart, nullptr);
}

void CRichTextBox::SelectAll() {
  if (firstRun_ == nullptr) return;
  anchorX_ = firstRun_->x;
  anchorY_ = firstRun_->y;
  dragX_ = lastRun_->Right();
  dragY_ = lastRun_->y;
  SelectRange(firstRun_, nullptr);
}

// Works out the range again from the anchor and drag points, so whatever sets a selection must set
// those as well. Password boxes and unfinished drags copy nothing.
void CRichTextBox::CopySelection() {
  if ((flags_ & RTB_FLAG_PASSWORD) || dragging_) return;
  TextRun* a = InsertionPointAt(anchorX_, anchorY_);
  TextRun* b = SelectionEndAt(dragX_, dragY_);
  int32_t limit = dragY_;
  // Puts the ends in reading order, by y and then by x. A null start lies past the text and so
  // belongs at the end; if both are null, the swap leaves a null start and nothing is copied.
  if (a == nullptr || (b != nullptr && (b->y < a->y || (b->y == a->y && b->x < a->x)))) {
    std::swap(a, b);
    limit = anchorY_;
  }
  if (a == nullptr) return;
  std::string text;
  for (const TextRun* r = a; r != nullptr && r != b; r = r->next) {
    // With no end run the later point's y is the limit, so lines that start below it are left out.
    if (b == nullptr && r->lineTop > limit) break;
    text += TextOfRuns(r, r->next);
  }
  platform::SetClipboardText(text);
}

void CRichTextBox::PasteClipboard() {
  if (const std::optional<std::string> text = platform::GetClipboardText()) {
    // The text is cut at a character boundary to fit the room left; the copy into a string
    // provides the terminating zero and lives until the call is over.
    AppendPlainText(std::string(WholeCharactersWithin(*text, PasteRoom())).c_str());
  }
}

// Clamped before the cast, since a count 5 over the maximum would otherwise turn from -5 into a
// huge size.
size_t CRichTextBox::PasteRoom() const { return size_t(std::max(RTB_MAX_APPEND_RUNS - runCount_, 0)); }

void CRichTextBox::CreateCaret() {
  // Needs the selection sprite, which becomes the caret's parent, and makes the caret only once.
  // Its size here is provisional: PlaceCaret fits it to the line.
  if (caret_ != nullptr || selection_ == nullptr) return;
  caret_ = CreateSprite(1, 10, 0);
  if (caret_ == nullptr) return;
  caret_->SetZ(selection_->GetZ() + 0.01);
  caret_->SetClipRect(GetViewRect());
  selection_->AddChild(caret_, kCaretLinks);
}

// Puts the caret before the given run, or at the end of the text for null. The run is stored even
// when there is no caret yet, so a later FocusWithCaret or Show can place it.
void CRichTextBox::PlaceCaret(TextRun* run) {
  caretRun_ = run;
  if (caret_ == nullptr || textSurface_ == nullptr) return;
  const auto left = static_cast<int32_t>(textSurface_->GetLeft()), top = static_cast<int32_t>(textSurface_->GetTop());
  int32_t x = 0, y = 0, h = 0;
  if (run != nullptr) {
    x = left + run->x - scrollX_;
    y = top + run->lineTop - scrollY_;
    h = run->Bottom() - run->lineTop;
  } else if (lastRun_ == nullptr) {
    x = left + 1;
    y = top;
    // In an empty box there is no run to take a height from, so the view or the font size supplies
    // it.
    h = IsSingleLine() ? viewHeight_ : format_.fontSize;
  } else if (!IsSingleLine() && (lastRun_->flags & RUN_FLAG_LINE_BREAK)) {
    x = left + 1;
    // After a closing line break the caret stands on the line below it, which has no runs yet, and
    // borrows the height of the break's line.
    y = top + lastRun_->lineTop - scrollY_ + lastRun_->height;
    h = lastRun_->Bottom() - lastRun_->lineTop;
  } else {
    x = left + lastRun_->x + lastRun_->width - scrollX_;
    y = top + lastRun_->lineTop - scrollY_;
    h = lastRun_->Bottom() - lastRun_->lineTop;
  }
  h = std::max(h, 1);
  caret_->ResizeCanvas(1, h);
  caret_->Resize(1, h);
  caret_->Clear();
  caret_->Show();
  // The vertical position is the middle of the line, rounded down the screen: a height of 15 gives
  // y + 8.
  caret_->SetPosition(x + 1, y + h - h / 2);
  caret_->Invalidate();
  // The earlier pulse is cancelled first, or each move of the caret would add another one on top.
  CancelObjectTasks(caret_->GetId());
  StartAlphaPulse(caret_, 1.0, -1, 500, 1.0, 0.0, nullptr);
  platform::SetTextInputArea(static_cast<int32_t>(caret_->GetLeft()), static_cast<int32_t>(caret_->GetTop()), h);
}

void CRichTextBox::FocusWithCaret() {
  // SetFocus hands back the id that had the focus before, which is how another text box gets its
  // caret taken away.
  const uint32_t had = SetFocus(GetId());
  if (auto* previous = dynamic_cast<CRichTextBox*>(FindObject(had)); previous != nullptr && previous != this) {
    previous->HideCaret();
  }
  PlaceCaret(caretRun_);
}

void CRichTextBox::Show() {
  CEngineBlock::Show();
  // The caret comes back only if Hide took it and the box still has the focus. The note is dropped
  // either way, so it serves one Show.
  if (caretHiddenWithBox_ && (GetFlags() & OBJECT_FLAG_FOCUSED) != 0) PlaceCaret(caretRun_);
  caretHiddenWithBox_ = false;
}

void CRichTextBox::Hide() {
  // The caret hangs off the selection, which is hidden while nothing is
  // selected, so the hide does not reach it through its links.
  if (caret_ != nullptr && caret_->IsShown() != 0) caretHiddenWithBox_ = true;
  HideCaret();
  CEngineBlock::Hide();
}

void CRichTextBox::HideCaret() {
  if (caret_ == nullptr) return;
  CancelObjectTasks(caret_->GetId());
  caret_->Hide();
  caret_->Invalidate();
}

// The runs go first because ClearSelection wipes the bounds. Recounting and redrawing are left to
// the caller, as Backspace and DeleteForward do.
bool CRichTextBox::DeleteSelection() {
  if (selStart_ == nullptr) return false;
  RemoveRuns(selStart_, selEnd_);
  ClearSelection();
  PlaceCaret(caretRun_);
  return true;
}

// Returns true when there was a selection, which tells the arrow keys that the press is used up.
// The run is passed by value, so callers can hand in selStart_ or selEnd_ although ClearSelection
// nulls them.
bool CRichTextBox::CollapseSelectionTo(TextRun* run) {
  if (selStart_ == nullptr) return false;
  ClearSelection();
  PlaceCaret(run);
  return true;
}

void CRichTextBox::Backspace() {
  if (firstRun_ == nullptr) return;
  if (!DeleteSelection()) {
    if (caret_ == nullptr || !caret_->IsShown() || caretRun_ == firstRun_) return;
    TextRun* p = PrevRun(caretRun_);
    if (p == nullptr) return;
    // Scrolls back by the width of the removed run so the text before it moves into view, stopping
    // at 0.
    if (scrollX_ > 0) scrollX_ = std::max(scrollX_ - p->width, 0);
    RemoveRuns(p, p->next);
  }
  RecountRuns();
  RequestRedraw();
}

void CRichTextBox::DeleteForward() {
  if (firstRun_ == nullptr) return;
  if (!DeleteSelection()) {
    if (caret_ == nullptr || !caret_->IsShown() || caretRun_ == nullptr) return;
    RemoveRuns(caretRun_, caretRun_->next);
  }
  RecountRuns();
  RequestRedraw();
}

void CRichTextBox::CaretLeft() {
  if (dragging_ || CollapseSelectionTo(selStart_)) return;
  if (caret_ == nullptr || !caret_->IsShown() || caretRun_ == firstRun_) return;
  caretRun_ = PrevRun(caretRun_);
  if (caretRun_ == nullptr) return;
  if (caretRun_->x < scrollX_) {
    scrollX_ = caretRun_->x;
    RequestRedraw();
  } else if (caretRun_->y < scrollY_) {
    ScrollUp();
  } else {
    PlaceCaret(caretRun_);
  }
}

void CRichTextBox::CaretRight() {
  if (dragging_ || CollapseSelectionTo(selEnd_)) return;
  if (caret_ == nullptr || !caret_->IsShown() || caretRun_ == nullptr) return;
  caretRun_ = caretRun_->next;
  // Stepping past the last run leaves caretRun_ null, which stands for the end of the text.
  if (caretRun_ == nullptr) {
    ScrollToEnd();
    PlaceCaret(nullptr);
    return;
  }
  if (IsSingleLine()) {
    if (scrollX_ + viewWidth_ < caretRun_->x + 2 + caretRun_->width) {
      scrollX_ = caretRun_->x - 1 + caretRun_->width - viewWidth_;
      RequestRedraw();
    } else {
      PlaceCaret(caretRun_);
    }
  } else if (scrollY_ + viewHeight_ < caretRun_->Bottom()) {
    ScrollDown();
  } else {
    PlaceCaret(caretRun_);
  }
}

void CRichTextBox::CaretUp() {
  if (firstRun_ == nullptr || dragging_) return;
  if (selStart_ != nullptr) {
    TextRun* start = selStart_;
    ClearSelection();
    PlaceCaret(start);
  }
  if (caret_ == nullptr || !caret_->IsShown()) return;
  int32_t x = 0, y = 0;
  if (TextRun* c = caretRun_) {
    if (c->lineTop == topOffset_) return;
    // Up to the lowest pixel of the line above.
    const TextRun* here = FirstRunAtY(c->lineTop);
    y = c->lineTop;
    while (y > topOffset_ && FirstRunAtY(y) == here) --y;
    x = c->x;
  } else {
    // When the text ends in a line break the caret is drawn below it, so the break's own line is
    // already the line above and is searched from its left edge.
    x = (lastRun_->flags & RUN_FLAG_LINE_BREAK) ? 0 : lastRun_->x + lastRun_->width;
    y = lastRun_->lineTop;
  }
  TextRun* target = InsertionPointAt(x, y);
  if (target == nullptr) target = LineEndRun(FirstRunAtY(y));
  if (target == nullptr) return;
  if (target->lineTop < scrollY_) ScrollUp();
  // ScrollUp is tried once; if the target is still above the view, the caret isn't moved.
  if (target->lineTop >= scrollY_) PlaceCaret(target);
}

void CRichTextBox::CaretDown() {
  if (firstRun_ == nullptr || dragging_) return;
  if (selStart_ != nullptr) {
    TextRun* end = selEnd_;
    ClearSelection();
    PlaceCaret(end);
  }
  if (caret_ == nullptr || !caret_->IsShown() || caretRun_ == nullptr) return;
  const TextRun* c = caretRun_;
  const TextRun* next = c->next;
  while (next != nullptr && next->lineTop == c->lineTop) next = next->next;
  TextRun* target = nullptr;
  if (next != nullptr) {
    // The column is the current run's x, not a remembered one, so passing through a short line
    // shifts it. Where that line has no insertion point at this x, its end is used.
    target = InsertionPointAt(c->x, next->lineTop);
    if (target == nullptr) target = LineEndRun(FirstRunAtY(next->lineTop));
    if (target == nullptr) return;
  }
  // No further line means the end of the text: target stays null and PlaceCaret takes it as such.
  if (target == nullptr) {
    ScrollToEnd();
  } else if (scrollY_ + viewHeight_ <= target->Bottom()) {
    ScrollDown();
  }
  PlaceCaret(target);
}
