// Runs, the face table, the line layout, list surgery and hit tests.

#include <algorithm>
#include <cstring>

#include "engine/controls/CHyperlink.h"
#include "engine/controls/CRichTextBox.h"
#include "engine/core/MemoryPool.h"

namespace {
uint16_t ClampSize(int32_t v) { return static_cast<uint16_t>(std::clamp(v, 0, 65535)); }
}  // namespace

// Appends one character as a run and returns the bytes it used, 1 or 2. Reading text[1] relies on
// the terminator.
int32_t CRichTextBox::MakeCharRun(const char* text) {
  auto* run = static_cast<TextRun*>(pool_->Alloc(sizeof(TextRun)));
  // Without memory the character is dropped, but its first byte still counts as used so callers
  // keep moving.
  if (run == nullptr) return 1;
  std::memset(run, 0, sizeof(TextRun));
  const auto lead = static_cast<unsigned char>(text[0]);
  // A lead byte directly before the end has no trail byte: it stands alone.
  const bool doubleByte = lead >= 0x81 && text[1] != '\0';
  const int32_t size = format_.fontSize;
  if (doubleByte) {
    run->text[0] = text[0];
    run->text[1] = text[1];
    // Double-byte characters are square and single-byte ones half as wide: size 16 gives 16 by 16
    // and 8 by 16.
    run->width = ClampSize(size);
    run->height = ClampSize(size);
    run->flags = RUN_FLAG_DOUBLE_BYTE | format_.style;
    run->advance = 2 * charSpacing_;
  } else {
    run->text[0] = text[0];
    run->width = ClampSize(size / 2);
    run->height = ClampSize(size);
    run->flags = RUN_FLAG_SINGLE_BYTE | format_.style;
    // The break is a run of its own with a width; LayoutRuns closes the line after it.
    if (lead == '\n') run->flags |= RUN_FLAG_LINE_BREAK;
    run->advance = charSpacing_;
  }
  run->colour = format_.colour;
  run->face = FindFace(format_.faceName);
  AppendRun(run);
  return doubleByte ? 2 : 1;
}

// Returns a pointer into faces_, which runs keep without copying the name.
const char* CRichTextBox::FindFace(const char* name) {
  for (int32_t i = 0; i < faceCount_; ++i) {
    if (std::strcmp(faces_[i], name) == 0) return faces_[i];
  }
  // With every entry counted there is no scratch entry left, and the run gets no face.
  if (faceCount_ >= FACE_TABLE_SIZE) return nullptr;
  // Faces outside the table share the scratch entry after the counted ones.
  char* scratch = faces_[faceCount_];
  std::strncpy(scratch, name, FACE_NAME_SIZE - 1);
  scratch[FACE_NAME_SIZE - 1] = '\0';
  return scratch;
}

// Returns the number of faces; a full table returns it unchanged.
int32_t CRichTextBox::AddFontFace(const char* name) {
  if (faceCount_ >= FACE_TABLE_SIZE) return faceCount_;
  std::strncpy(faces_[faceCount_], name, FACE_NAME_SIZE - 1);
  faces_[faceCount_][FACE_NAME_SIZE - 1] = '\0';
  return ++faceCount_;
}

// A spacing factor of 0 or more is a share of the line height, a negative one a fixed number of
// pixels. Top 40 and height 20 give 65 with 0.25 and 63 with -3.
int32_t CRichTextBox::NextLineTop(int32_t top, int32_t height) const {
  const double next = spacingFactor_ >= 0 ? top + height + height * spacingFactor_ : top + height - spacingFactor_;
  return static_cast<int32_t>(next);
}

// The same rule for the gap alone: a height of 20 gives 5 with 0.25 and 3 with -3.
int32_t CRichTextBox::LineGap(int32_t lineHeight) const {
  return static_cast<int32_t>(spacingFactor_ < 0 ? -spacingFactor_ : lineHeight * spacingFactor_);
}

// Places the runs from first up to, but not including, end, and returns the x after them. The end
// must be a shown run or null: the walk steps over hidden runs and would miss one.
int32_t CRichTextBox::PlaceLine(TextRun* first, TextRun* end, int32_t left, int32_t top, int32_t height) {
  for (TextRun* r = first; r != nullptr && r != end; r = NextShownRun(r)) {
    r->x = left;
    left += r->width + r->advance;
    r->y = top + height - r->height;
    r->lineTop = top;
    contentWidth_ = std::max(contentWidth_, r->Right());
  }
  return left;
}

// Lays out runs from a given point and returns where the next run would go. Runs are first
// measured and then placed when their line closes, since only then is the line height known. The
// last line stays open: its height is kept in openLineHeight_ so that a later call can go on with
// it.
LayoutPoint CRichTextBox::LayoutRuns(int32_t startX, int32_t startTop, TextRun* start, int32_t count) {
  TextRun* r = (start != nullptr && start->IsHidden()) ? NextShownRun(start) : start;
  if (IsSingleLine()) {
    openLineHeight_ = viewHeight_;
    int32_t x = startX;
    for (; r != nullptr; r = NextShownRun(r)) {
      r->x = x;
      x += r->width + r->advance;
      // The bottom sits one pixel above that of the view: a view of 20 and a run of 16 give y = 3.
      // A run taller than the view starts at 0.
      r->y = std::max(0, startTop + viewHeight_ - r->height - 1);
      r->lineTop = startTop;
      contentWidth_ = std::max(contentWidth_, x);
    }
    return {x, startTop};
  }
  const int32_t openHeightAtStart = openLineHeight_;
  int32_t x = startX, left = startX, top = startTop, height = openLineHeight_;
  TextRun* firstUnplaced = r;
  bool lineBreak = false;
  // A line begun by an earlier call that grows taller is aligned again from its start.
  auto realign = [&]() {
    // A left other than 0 means the line began in an earlier call; it is reset to 0 on every new
    // line.
    if (left != 0 && height > openHeightAtStart) {
      if (TextRun* lineStart = RunAtPoint(0, top)) firstUnplaced = lineStart;
      // One above the line top, so CopyRunFromCache treats none of the moved runs as already
      // drawn.
      RedrawFrom(0, top - 1);
      left = 0;
    }
  };
  for (int32_t handled = 0; handled < count && r != nullptr; ++handled) {
    // No measured run is waiting here: the look-ahead below closes a line before a run that would
    // not fit. This covers an open line left full by an earlier call and runs wider than the view.
    if (!Fits(x, r)) {
      ++lineCount_;
      left = x = 0;
      top = NextLineTop(top, height);
      height = 0;
      if (!Fits(0, r)) {
        // Wider than the view: a line of its own.
        r->x = 0;
        r->y = r->lineTop = top;
        contentWidth_ = std::max(contentWidth_, r->Right());
        top += r->height;
        r = firstUnplaced = NextShownRun(r);
        continue;
      }
    }
    x += r->width + r->advance;
    height = std::max<int32_t>(height, r->height);
    lineBreak = lineBreak || (r->flags & RUN_FLAG_LINE_BREAK) != 0;
    TextRun* next = NextShownRun(r);
    // Looks one run ahead, so the line is closed while its height still covers only its own runs.
    if (lineBreak || (next != nullptr && !Fits(x, next))) {
      realign();
      PlaceLine(firstUnplaced, next, left, top, height);
      ++lineCount_;
      top = NextLineTop(top, height);
      x = left = height = 0;
      lineBreak = false;
      firstUnplaced = next;
    }
    r = next;
  }
  realign();
  // Places the runs of the unfinished line. If the last line was just closed and nothing follows,
  // x is already the start of the next one.
  const int32_t end = firstUnplaced != nullptr ? PlaceLine(firstUnplaced, r, left, top, height) : x;
  openLineHeight_ = height;
  return {end, top};
}

// Cuts the list in front of run and returns the last run kept, or null if none is. The cut runs
// stay linked to each other and are not freed; the caller holds their head. Line count and content
// size are left for RecountRuns.
TextRun* CRichTextBox::DetachRuns(TextRun* run) {
  if (firstRun_ == nullptr || run == nullptr) return nullptr;
  // Whatever is laid out again from here was drawn somewhere else.
  RedrawFrom(run->x - 1, run->lineTop);
  for (TextRun* r = run; r != nullptr; r = r->next) --runCount_;
  if (run == firstRun_) {
    layoutPoint_ = {0, topOffset_};
    openLineHeight_ = 0;
    firstRun_ = lastRun_ = nullptr;
    return nullptr;
  }
  TextRun* before = PrevRun(run);
  if (before == nullptr) return nullptr;
  layoutPoint_ = {run->x, run->lineTop};
  // Runs are aligned at the bottom, so any of them gives the line height: line top 40, y 48 and
  // height 12 make 20.
  openLineHeight_ = before->y - before->lineTop + before->height;
  lastRun_ = before;
  before->next = nullptr;
  return before;
}

// Marks only move towards the start of the text, so several changes before a redraw keep the
// earliest.
void CRichTextBox::RedrawFrom(int32_t x, int32_t lineTop) {
  redrawFrom_.x = std::min(redrawFrom_.x, x);
  redrawFrom_.lineTop = std::min(redrawFrom_.lineTop, lineTop);
}

TextRun* CRichTextBox::FreeRuns(TextRun* from, TextRun* to) {
  while (from != nullptr && from != to) {
    // Read first, as the run is gone after FreeRun.
    TextRun* next = from->next;
    FreeRun(from);
    from = next;
  }
  return to;
}

// Adds a chain at the end and lays it out from layoutPoint_, where DetachRuns left off. The totals
// are then recounted, since DetachRuns adjusts only runCount_.
void CRichTextBox::ReattachRuns(TextRun* chain) {
  if (chain == nullptr) return;
  int32_t count = 1;
  TextRun* end = chain;
  for (; end->next != nullptr; end = end->next) ++count;
  if (lastRun_ != nullptr) {
    lastRun_->next = chain;
  } else {
    firstRun_ = chain;
  }
  lastRun_ = end;
  layoutPoint_ = LayoutRuns(layoutPoint_.x, layoutPoint_.lineTop, chain, count);
  runCount_ += count;
  RecountRuns();
}

void CRichTextBox::RelayoutAll() {
  // Kept in a local, because DetachRuns clears firstRun_ when the whole list is cut.
  TextRun* first = firstRun_;
  if (first == nullptr) return;
  DetachRuns(first);
  ReattachRuns(first);
}

// Drops the oldest line without a new layout: the other runs keep their coordinates and topOffset_
// moves down instead. With a first line from 0 to 20 and a content height of 100, the height
// becomes 80 and the top 20. scrollY_ is raised so the view does not start above it.
void CRichTextBox::RemoveFirstLine() {
  if (lineCount_ < 2 || firstRun_ == nullptr) return;
  const int32_t bottom = firstRun_->Bottom();
  const int32_t top = firstRun_->lineTop;
  // Runs of zero height can share a bottom with the next line: the line top
  // keeps the walk on the first line.
  while (firstRun_ != nullptr && firstRun_->Bottom() == bottom && firstRun_->lineTop == top) {
    TextRun* next = firstRun_->next;
    FreeRun(firstRun_);
    firstRun_ = next;
    --runCount_;
  }
  if (firstRun_ == nullptr) lastRun_ = nullptr;
  contentHeight_ -= bottom - topOffset_;
  topOffset_ = bottom;
  scrollY_ = std::max(scrollY_, bottom);
  --lineCount_;
}

// The gap under a line belongs to it, so a point between two lines still hits the upper one. A
// line from 40 to 60 with a gap of 5 takes 40 to 64.
bool CRichTextBox::VerticallyOn(const TextRun* r, int32_t py) const {
  const int32_t lineHeight = r->y + r->height - r->lineTop;
  return r->lineTop <= py && py < r->y + r->height + LineGap(lineHeight);
}

TextRun* CRichTextBox::RunAtPoint(int32_t px, int32_t py) const {
  for (TextRun* r = firstRun_; r != nullptr; r = r->next) {
    if (!r->IsHidden() && r->x <= px && px < r->Right() && VerticallyOn(r, py)) return r;
  }
  return nullptr;
}

// Returns the run the caret goes in front of, or null for the end of the text. The left half of a
// run gives the run, the right half the next one: with x 10 and width 16, 17 gives the run and 18
// its follower.
TextRun* CRichTextBox::InsertionPointAt(int32_t px, int32_t py) const {
  for (TextRun* r = firstRun_; r != nullptr; r = r->next) {
    if (r->IsHidden()) continue;
    const int32_t middle = r->x + r->width / 2;
    const bool on = VerticallyOn(r, py);
    if (on && r->x <= px && px < middle) return r;
    if (on && middle <= px && px < r->Right()) return r->next;
    // Beside the text of a line that ends in a break, the caret goes before the break and so stays
    // on that line.
    if (!IsSingleLine() && (r->flags & RUN_FLAG_LINE_BREAK) && py < r->Bottom()) return r;
  }
  return nullptr;
}

// Like InsertionPointAt, but the result ends a selection and is not part of it.
TextRun* CRichTextBox::SelectionEndAt(int32_t px, int32_t py) const {
  for (TextRun* r = firstRun_; r != nullptr; r = r->next) {
    if (r->IsHidden()) continue;
    const int32_t middle = r->x + r->width / 2;
    const bool on = VerticallyOn(r, py);
    if (on && r->x <= px && px < middle) return r;
    if (on && middle <= px && px < r->Right()) return r->next;
    // Beyond the end of a line this gives the first run of the next one, so the selection takes in
    // the whole line with its break.
    if (r->next != nullptr && r->next->lineTop > py) return r->next;
  }
  return nullptr;
}

TextRun* CRichTextBox::FirstRunAtY(int32_t y) const {
  for (TextRun* r = firstRun_; r != nullptr; r = r->next) {
    if (!r->IsHidden() && y < r->Bottom()) return r;
  }
  return nullptr;
}

TextRun* CRichTextBox::LineEndRun(TextRun* run) const {
  if (run == nullptr) return nullptr;
  while (run->next != nullptr && run->next->lineTop == run->lineTop) run = run->next;
  return run;
}

// The index counts hidden runs too.
TextRun* CRichTextBox::RunAtIndex(int32_t index) const {
  if (index < 0 || index >= runCount_) return nullptr;
  TextRun* r = firstRun_;
  for (int32_t i = 0; i < index && r != nullptr; ++i) r = r->next;
  return r;
}

TextRun* CRichTextBox::LastRun() const {
  TextRun* r = firstRun_;
  while (r != nullptr && r->next != nullptr) r = r->next;
  return r;
}

// Null stands for the end of the text and gives the last run. The first run gives itself, and a
// run not in the list gives null.
TextRun* CRichTextBox::PrevRun(TextRun* run) const {
  if (run == nullptr) return LastRun();
  if (run == firstRun_) return firstRun_;
  for (TextRun* r = firstRun_; r != nullptr; r = r->next) {
    if (r->next == run) return r;
  }
  return nullptr;
}

// Keyed by the address of the first run, so the entry has a meaning only while that run lives.
void CRichTextBox::AddLink(TextRun* first, uint32_t objectId) { linkMap_[first] = objectId; }

CEngineObject* CRichTextBox::GetLinkObject(TextRun* first) const {
  const auto it = linkMap_.find(first);
  return it != linkMap_.end() ? FindObject(it->second) : nullptr;
}

// Expects a run that is part of a link. The last start flag seen and the first end flag at or
// after the run mark its bounds, and the start run leads to the object.
CHyperlink* CRichTextBox::FindLinkOfRun(TextRun* run) const {
  TextRun* start = nullptr;
  bool passed = false;
  for (TextRun* r = firstRun_; r != nullptr; r = r->next) {
    if (r->flags & RUN_FLAG_LINK_START) start = r;
    passed = passed || r == run;
    if (passed && (r->flags & RUN_FLAG_LINK_END)) {
      // Null as well when the object no longer exists, since the cast passes a null on.
      return start != nullptr ? dynamic_cast<CHyperlink*>(GetLinkObject(start)) : nullptr;
    }
  }
  return nullptr;
}
