// The box's operations: appending, removing, hiding, clearing, links and events.

#include "engine/controls/CRichTextBox.h"

#include <cstring>

#include "engine/controls/CHyperlink.h"
#include "engine/controls/CInlineElement.h"
#include "engine/controls/CScrollBar.h"
#include "engine/core/EngineLog.h"
#include "engine/core/InputState.h"
#include "engine/core/MemoryPool.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/BrowserLauncher.h"

namespace {
constexpr size_t kRunsPerChunk = 1024;
// ClearText stores this as the last redraw's offset, because 0 would be a real offset.
constexpr int32_t kNoRedrawYet = 0xF000000;
}  // namespace

// Runs come from a pool of fixed-size blocks, so they go back through FreeRun or all at once in
// ClearText, never through delete.
CRichTextBox::CRichTextBox() : pool_(std::make_unique<MemoryPool>(sizeof(TextRun), kRunsPerChunk)) {
  format_.faceName[0] = '\0';
}

// Defined here because destroying pool_ needs the complete MemoryPool type, which the header only
// declares.
CRichTextBox::~CRichTextBox() = default;

// Answers 1 for most events it acts on, but 0 for scroll changes and link openings even after
// acting on them.
int32_t CRichTextBox::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_CORE_NOTIFY:
    // param1 hands over a heap block: the box frees it, so the sender must not touch it again.
    case CMD_APPEND_OWNED:
      AppendOwnedText(reinterpret_cast<char*>(ev->param1));
      return 1;
    case CMD_REDRAW:
      // A redraw since the request (the owner's, at once) has drawn what it asked for.
      if (redrawPending_) Redraw(true);
      return 1;
    case EVENT_WHEEL_UP:
    case EVENT_SCROLL_LINE_UP:
    case EVENT_SCROLL_LINE_LEFT:  // single-line boxes scroll by a view width either way
      ScrollLineUp();
      return 1;
    case EVENT_WHEEL_DOWN:
    case EVENT_SCROLL_LINE_DOWN:
    case EVENT_SCROLL_LINE_RIGHT:
      ScrollLineDown();
      return 1;
    case EVENT_MOUSE_MOVE:
    case EVENT_MOUSE_DOWN:
    case EVENT_MOUSE_UP:
    case EVENT_MOUSE_DRAG:
    case EVENT_DBLCLICK: {
      const auto* state = reinterpret_cast<const InputState*>(ev->param2);
      if (state == nullptr) return 1;
      if (ev->eventId == EVENT_MOUSE_MOVE) OnMouseMove(state->x, state->y);
      if (ev->eventId == EVENT_MOUSE_DOWN) OnMouseDown(state->x, state->y);
      if (ev->eventId == EVENT_MOUSE_UP) OnMouseUp(state->x, state->y);
      if (ev->eventId == EVENT_MOUSE_DRAG && (flags_ & RTB_FLAG_SELECTABLE)) OnMouseDrag(state->x, state->y);
      if (ev->eventId == EVENT_DBLCLICK) OnDoubleClick(state->x, state->y);
      return 1;
    }
    case EVENT_KEY_DOWN:
      if (const auto* state = reinterpret_cast<const InputState*>(ev->param2)) OnKeyDown(state->keyDown, state->state);
      return 1;
    case EVENT_FOCUS_LOST:
      OnFocusOut();
      return 1;
    case CMD_COPY:
      CopySelection();
      return 1;
    case CMD_POINT:
      if (const auto* point = reinterpret_cast<const int32_t*>(ev->param2)) OnPointCommand(point[0], point[1]);
      return 1;
    case EVENT_SCROLL_CHANGED:
      if (const auto* state = reinterpret_cast<const ScrollState*>(ev->param1)) {
        // The horizontal bar's position is the offset itself; the vertical one's counts from the top offset.
        ScrollTo((IsSingleLine() ? 0 : topOffset_) + static_cast<int32_t>(state->position));
      }
      return 0;
    case CMD_CLEAR:
      ClearText();
      return 1;
    // param2 is the sender's object id, or 0 when there is no sender to look up; param1 is the
    // address text itself.
    case CMD_OPEN_URL:
      // The text belongs to the sender: read it only while the sender lives.
      if (ev->param2 == 0 || FindObject(static_cast<uint32_t>(ev->param2)) != nullptr) {
        OpenUrl(reinterpret_cast<const char*>(ev->param1));
      }
      return 0;
    default:
      return CEngineObject::HandleEvent(ev);
  }
}

// A lower limit takes effect at once on the text already held, not only at the next append.
void CRichTextBox::SetMaxLines(int32_t lines) {
  maxLines_ = lines;
  TrimToMaxLines();
}

void CRichTextBox::SetLinkStyle(bool on) {
  if (on) {
    flags_ |= RTB_FLAG_LINKS;
  } else {
    flags_ &= ~RTB_FLAG_LINKS;
  }
}


// The block must come from new char[], since it is released with delete[].
void CRichTextBox::AppendOwnedText(char* text) {
  // The block is ours whatever happens to it.
  std::unique_ptr<char[]> owned(text);
  if (owned != nullptr) AppendText(owned.get());
}

// A null caretRun_ means the end of the text. With a caret, a selection is replaced by the new
// text, and without a selection the text goes in at the caret. A box without a caret keeps its
// selection and appends at the end.
void CRichTextBox::PrepareAppend() {
  if (selStart_ != nullptr || !(flags_ & RTB_FLAG_CARET)) {
    if (selStart_ != nullptr && (flags_ & RTB_FLAG_CARET)) {
      RemoveRuns(selStart_, selEnd_);
      ClearSelection();
    } else {
      caretRun_ = nullptr;
    }
  }
}

void CRichTextBox::AppendText(const char* markup) {
  // Empty text returns before PrepareAppend, so it does not delete a selection.
  if (markup == nullptr || markup[0] == '\0') return;
  PrepareAppend();
  ParseMarkup(markup);
  FitToContent();
  RequestRedraw();
}

void CRichTextBox::AppendPlainText(const char* text) {
  if (text == nullptr || text[0] == '\0') return;
  PrepareAppend();
  appendFirst_ = appendLast_ = nullptr;
  appendCount_ = 0;
  // MakeCharRun answers how many bytes it used, so a multi-byte character is stepped over whole.
  // Carriage returns make no run: "a", CR, LF, "b" gives three runs.
  for (size_t i = 0; text[i] != '\0';) i += text[i] == '\r' ? 1 : static_cast<size_t>(MakeCharRun(text + i));
  FinishAppend();
  FitToContent();
  RequestRedraw();
}

void CRichTextBox::AppendObject(CInlineElement* object) {
  if (object == nullptr) return;
  // An object larger than the view is asked to fit before its run is made, so that the run is
  // built from the object after fitting.
  if (object->GetWidthInt() > viewWidth_ || object->GetHeightInt() > viewHeight_) {
    EngineEvent fit{0, EVENT_FIT_VIEW, static_cast<uintptr_t>(viewWidth_), static_cast<uintptr_t>(viewHeight_)};
    object->HandleEvent(&fit);
  }
  if (selStart_ != nullptr) {
    if (flags_ & RTB_FLAG_CARET) {
      RemoveRuns(selStart_, selEnd_);
      ClearSelection();
    } else {
      caretRun_ = nullptr;
    }
  }
  appendFirst_ = appendLast_ = nullptr;
  appendCount_ = 0;
  AppendRun(MakeObjectRun(object));
  FinishAppend();
  FitToContent();
  RequestRedraw();
}

// Removes from `from` up to but not including `to`; a null `to` means the end of the text, and
// equal ends mean one run.
void CRichTextBox::RemoveRuns(TextRun* from, TextRun* to) {
  if (from == nullptr) return;
  if (to == from) to = from->next;
  // A `to` that does not follow `from` (a reversed range) would free the
  // rest of the text and link a kept run after the end: remove nothing.
  const TextRun* r = from;
  while (r != nullptr && r != to) r = r->next;
  if (r != to) return;
  // The text before the range is cut off first, then the range is freed, then the rest is joined
  // on again. For runs A B C D, removing B up to D gives before = A and rest = D.
  TextRun* before = DetachRuns(from);
  TextRun* rest = FreeRuns(from, to);
  ReattachRuns(rest);
  // Set last, because freeing the caret's run clears caretRun_. The caret lands on the run that
  // followed the range, or on null when the range reached the end.
  caretRun_ = before != nullptr ? before->next : firstRun_;
}

void CRichTextBox::RemoveRun(int32_t index) {
  if (TextRun* run = RunAtIndex(index)) RemoveRuns(run, run->next);
}

void CRichTextBox::RemoveObject(uint32_t objectId, bool destroy) {
  TextRun* run = firstRun_;
  while (run != nullptr && !(run->IsObject() && run->objectId == objectId)) run = run->next;
  if (run == nullptr) return;
  if (!destroy) {
    // FreeRun destroys whatever object the run still names, so the id and the link entry are
    // cleared before the removal. The object then outlives its run.
    run->objectId = 0;
    linkMap_.erase(run);
  }
  RemoveRuns(run, run->next);
}

void CRichTextBox::HideRun(int32_t index) {
  TextRun* run = RunAtIndex(index);
  if (run == nullptr) return;
  // Only the flag changes here: the run keeps its place in the list, and no new layout or redraw
  // is requested for the text.
  run->flags |= RUN_FLAG_HIDDEN;
  if (run->IsObject()) {
    // The object is looked up by id and may be gone already; the cast of a null result is null
    // again.
    if (auto* object = dynamic_cast<CInlineElement*>(FindObject(run->objectId))) object->HideAndRedraw();
  }
}

void CRichTextBox::ShowRun(int32_t index) {
  if (TextRun* run = RunAtIndex(index)) run->flags &= ~RUN_FLAG_HIDDEN;
}

void CRichTextBox::ShowAllRuns() {
  for (TextRun* r = firstRun_; r != nullptr; r = r->next) r->flags &= ~RUN_FLAG_HIDDEN;
}

// Freed runs go back to the pool and their memory can be handed out again, so a pointer kept here
// would later name a different run.
void CRichTextBox::ForgetRun(const TextRun* run) {
  if (run == caretRun_) caretRun_ = nullptr;
  if (run == searchStart_) searchStart_ = nullptr;
  if (run == selStart_ || run == selEnd_) ClearSelection();
}

void CRichTextBox::FreeRun(TextRun* run) {
  if (run == nullptr) return;
  if (run->IsObject() && run->objectId != 0) {
    if (CEngineObject* object = FindObject(run->objectId)) DestroyObject(object, true);
  }
  // Only the run marked as the start of a link leads to its link object, so freeing a later run of
  // the link leaves that object alive. The lookup must come before the linkMap_ entry is erased.
  if ((run->flags & RUN_FLAG_LINK) && (run->flags & RUN_FLAG_LINK_START)) {
    if (CEngineObject* link = GetLinkObject(run)) DestroyObject(link, true);
  }
  linkMap_.erase(run);
  ForgetRun(run);
  pool_->Free(run);
}

// Destroys the objects but leaves the runs in the list with their old ids; ClearText drops those
// runs right afterwards.
void CRichTextBox::DestroyEmbeddedObjects() {
  for (TextRun* r = firstRun_; r != nullptr; r = r->next) {
    if (r->IsObject() && r->objectId != 0) {
      if (CEngineObject* object = FindObject(r->objectId)) DestroyObject(object, true);
    }
  }
  for (const auto& [run, id] : linkMap_) {
    if (CEngineObject* link = FindObject(id)) DestroyObject(link, true);
  }
  linkMap_.clear();
}

// The order matters: the embedded objects are found by walking the runs, so they go before
// firstRun_ is cleared, and the pool is reset only when no member points at a run any more.
void CRichTextBox::ClearText() {
  ReleasePlacedObjects();
  ClearSelection();
  DestroyEmbeddedObjects();
  layoutPoint_ = {};
  topOffset_ = scrollX_ = scrollY_ = contentHeight_ = contentWidth_ = openLineHeight_ = lineCount_ = runCount_ = 0;
  lastRedrawOffset_ = kNoRedrawYet;
  caretRun_ = firstRun_ = lastRun_ = searchStart_ = nullptr;
  hoveredLinkId_ = 0;
  // Keeps the first two entries of the face table and lets later fonts overwrite the others, which
  // no remaining run can use.
  faceCount_ = 2;
  if (textSurface_ != nullptr) {
    textSurface_->Clear();
    textSurface_->Invalidate();
  }
  pool_->Reset();
  UpdateScrollBar();
  if (caret_ != nullptr && caret_->IsShown()) PlaceCaret(nullptr);
}

void CRichTextBox::OpenUrl(const char* url) {
  if (url == nullptr) return;
  if (platform::OpenWebAddress(url)) return;
  // The address came from outside: log it without its control characters.
  std::string shown(url, strnlen(url, 200));
  for (char& c : shown) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
    // control characters, turning non-English text into question marks.
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  // The address is passed as an argument, so percent signs in it are not read as format codes.
  WriteRunLog("link not opened (only http and https addresses are): %s", shown.c_str());
}

std::string CRichTextBox::TextOfRuns(const TextRun* from, const TextRun* to) const {
  std::string text;
  for (const TextRun* r = from; r != nullptr && r != to; r = r->next) {
    if (!r->IsObject()) {
      // The length is bounded by the array, because a character may fill it without a terminating
      // zero.
      text.append(r->text, strnlen(r->text, sizeof(r->text)));
    } else if (auto* object = dynamic_cast<CInlineElement*>(FindObject(r->objectId))) {
      text += object->GetText();
    }
  }
  return text;
}
