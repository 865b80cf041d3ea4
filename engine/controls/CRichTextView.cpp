// The view: surfaces, view size and the placing of embedded objects.

#include <algorithm>

#include "engine/controls/CInlineElement.h"
#include "engine/controls/CScrollBar.h"
#include "engine/controls/CRichTextBox.h"
#include "engine/core/GameCore.h"
#include "engine/scene/CEngineSprite.h"

namespace {
// The horizontal bar's five skin names follow the vertical bar's.
constexpr uint32_t kHorizontalSkinFirst = CORE_TEXT_SCROLLBAR_FIRST + 5;
// The selection follows the text surface: moved, clipped, raised with it,
// and hidden and shown again with it when it was showing.
constexpr uint32_t kSelectionLinks = CHILD_LINK_MOVE | CHILD_LINK_Z | CHILD_LINK_CLIP | CHILD_LINK_SIZE |
                                     CHILD_LINK_INVALIDATE | CHILD_LINK_ROTATE | CHILD_LINK_FOLLOW_SHOW;
}  // namespace

// Builds the sprites from back to front, then applies the flags, sizes the view and sets up the
// fonts. If either sprite cannot be made, it stops before anything that relies on them.
void CRichTextBox::Create(int32_t width, int32_t height, uint32_t flags, int32_t word) {
  Resize(width, height);
  background_ = CreateSprite(width, height, 0xFFFFFF);
  textSurface_ = CreateSprite(width, height, 0xFF00FF);
  if (background_ == nullptr || textSurface_ == nullptr) return;
  // Depths build on each other: the text lies 0.01 above the background and the selection 0.01
  // above the text. DrawRun puts embedded objects 0.001 above the text, between the two.
  textSurface_->SetZ(background_->GetZ() + 0.01);
  SetBody(background_, CHILD_LINK_FOLLOW_ALL);
  background_->AddChild(textSurface_, CHILD_LINK_FOLLOW_BASIC);
  word_ = word;
  ApplyFlags(flags);
  ResizeView(width, height);
  AddFontFace("宋体");
  AddFontFace("黑体");
  AddFontFace("幼圆");
  SetFontSize(GetCoreInt(CORE_INT_TEXT_SIZE));
  ClearText();
}

// Can be called again with other flags: what is newly asked for is made, and bars or the extra
// object no longer wanted are destroyed. It needs textSurface_ to exist.
void CRichTextBox::ApplyFlags(uint32_t flags) {
  flags_ = flags;
  SetFocusable(true);
  // The text surface covers the box, so its mouse moves are passed on to the box.
  textSurface_->BindEventTo(EVENT_MOUSE_MOVE, GetId(), EVENT_MOUSE_MOVE, 0, 0);
  for (uint32_t e : {EVENT_FOCUS_LOST, EVENT_WHEEL_UP, EVENT_WHEEL_DOWN}) BindEventTo(e, GetId(), e, 0, 0);
  if ((flags & RTB_FLAG_SELECTABLE) && selection_ == nullptr) {
    SetSelectable(true);
    selection_ = CreateSprite(10, 10, 0xFF00FF);
    if (selection_ != nullptr) {
      selection_->SetZ(textSurface_->GetZ() + 0.01);
      selection_->SetTextColour(0x7CA781, 1.0);
      selection_->AddFlags(OBJECT_FLAG_INVERT);
      // The selection shows only while something is selected, and with the
      // text only if it showed when the text was hidden: shown empty, its
      // keyed pixels draw nothing, yet each frame over the box went through
      // the turned-picture loop for them.
      textSurface_->AddChild(selection_, kSelectionLinks);
      // The caret is made here only together with a new selection sprite, so RTB_FLAG_CARET
      // without RTB_FLAG_SELECTABLE has no effect at this point.
      if (flags & RTB_FLAG_CARET) CreateCaret();
    }
  }
  if (flags & RTB_FLAG_SCROLL_BAR) {
    CreateScrollBar();
    UpdateScrollBar();
  } else {
    for (CScrollBar** bar : {&vBar_, &hBar_}) {
      if (*bar != nullptr) DestroyObject(*bar, true);
      *bar = nullptr;
    }
    // Cleared with the pointers, so the outer size no longer includes a bar.
    vBarShown_ = hBarShown_ = false;
  }
  if (flags & RTB_FLAG_EXTRA) {
    CreateExtra();
  } else if (extra_ != nullptr) {
    DestroyObject(extra_, true);
    extra_ = nullptr;
  }
}

void CRichTextBox::SetTextOffset(int32_t x, int32_t y) {
  textOffsetX_ = x;
  textOffsetY_ = y;
  // ResizeView expects the size with the bar included, and takes the bar off again itself.
  ResizeView(OuterViewWidth(), OuterViewHeight());
}

// The view plus a shown bar. With a view of 184 and a bar of 16 this is 200; passing 184 to
// ResizeView instead would shrink the view to 168.
int32_t CRichTextBox::OuterViewWidth() const {
  return viewWidth_ + (vBarShown_ && vBar_ != nullptr ? static_cast<int32_t>(vBar_->GetWidth()) : 0);
}

int32_t CRichTextBox::OuterViewHeight() const {
  return viewHeight_ + (hBarShown_ && hBar_ != nullptr ? static_cast<int32_t>(hBar_->GetHeight()) : 0);
}

double CRichTextBox::GetTopZ() const { return textSurface_ != nullptr ? textSurface_->GetZ() + 0.01 : GetZ(); }

// Sprite positions are centres, so the rectangle reaches half the view to each side. Halves are
// rounded up: a view 101 wide gives 51 per side, which keeps the last column inside.
EngineRect CRichTextBox::GetViewRect() const {
  if (textSurface_ == nullptr) return {};
  const double x = textSurface_->GetX(), y = textSurface_->GetY();
  const auto halfW = static_cast<uint32_t>(viewWidth_ + 1) / 2, halfH = static_cast<uint32_t>(viewHeight_ + 1) / 2;
  return MakeRect(static_cast<int32_t>(x - halfW), static_cast<int32_t>(y - halfH), static_cast<int32_t>(x + halfW),
                  static_cast<int32_t>(y + halfH));
}

// Takes the outer size, gives a shown bar its share and resizes the surfaces. Then it lays out the
// whole text again and restores the scroll position. A size of 0 or less is ignored.
void CRichTextBox::ResizeView(int32_t width, int32_t height) {
  if (textSurface_ == nullptr || width <= 0 || height <= 0) return;
  if ((flags_ & RTB_FLAG_SCROLL_BAR) && vBar_ != nullptr && vBarShown_) {
    // The bar takes its width from the right of the view.
    const auto bar = static_cast<int32_t>(vBar_->GetWidth());
    viewWidth_ = width - bar;
    viewHeight_ = height;
    // Moving the centre by half the bar keeps the left edge in place. For width 200 and bar 16 the
    // view is 184 wide with its centre at -8, covering -100 to 84, and the bar is centred at 92,
    // covering 84 to 100.
    textSurface_->SetPosition(GetX() + textOffsetX_ - bar / 2.0, GetY() + textOffsetY_);
    vBar_->SetPosition(textSurface_->GetX() + static_cast<uint32_t>(viewWidth_) / 2 + bar / 2.0, textSurface_->GetY());
    vBar_->Resize(bar, height);
    vBar_->Invalidate();
  } else if ((flags_ & RTB_FLAG_SCROLL_BAR) && hBar_ != nullptr && hBarShown_) {
    // The bar takes its height from the bottom of the view.
    const auto bar = static_cast<int32_t>(hBar_->GetHeight());
    viewWidth_ = width;
    viewHeight_ = height - bar;
    textSurface_->SetPosition(GetX(), GetY() - bar / 2.0);
    hBar_->SetPosition(textSurface_->GetX(), textSurface_->GetY() + viewHeight_ / 2.0 + bar / 2.0);
    hBar_->Resize(width, bar);
    hBar_->Invalidate();
  } else {
    viewWidth_ = width;
    viewHeight_ = height;
    textSurface_->SetPosition(GetX() + textOffsetX_, GetY() + textOffsetY_);
  }
  if (viewWidth_ <= 0 || viewHeight_ <= 0) {
    // A bar thicker than the space leaves no view to draw into.
    viewWidth_ = std::max(viewWidth_, 1);
    viewHeight_ = std::max(viewHeight_, 1);
  }
  width = viewWidth_;
  height = viewHeight_;
  textSurface_->ResizeCanvasCleared(width, height);
  textSurface_->Resize(width, height);
  if (selection_ != nullptr) {
    selection_->SetPosition(textSurface_->GetX(), textSurface_->GetY());
    selection_->ResizeCanvasCleared(width, height);
    selection_->Resize(width, height);
  }
  // Must come before the layout, which reads the run sizes that this updates.
  RefitObjects();
  UpdateClip();
  if (firstRun_ == nullptr) {
    contentWidth_ = contentHeight_ = 0;
    scrollY_ = topOffset_;
    return;
  }
  // Looked up before the layout rewrites the coordinates that scrollY_ refers to.
  TextRun* top = FirstRunAtY(scrollY_);
  layoutPoint_ = {0, topOffset_};
  openLineHeight_ = 0;
  // LayoutRuns only adds to the count, so a full layout starts from 0.
  lineCount_ = 0;
  layoutPoint_ = LayoutRuns(layoutPoint_.x, layoutPoint_.lineTop, firstRun_, runCount_);
  // The run that was at the top stays there; an offset below the content starts over at the top.
  scrollY_ = top != nullptr ? top->y : topOffset_;
  if (lastRun_ != nullptr) {
    contentHeight_ = lastRun_->Bottom() - topOffset_;
    // Wrapped text counts as wide as the view; only a single line can be wider.
    contentWidth_ = IsSingleLine() ? std::max(contentWidth_, lastRun_->x + lastRun_->width) : viewWidth_;
  }
  TrimToMaxLines();
  FitToContent();
  // Nothing is reused, as the canvas was cleared above and may have a new width.
  Redraw(false);
}

// Clears the canvas and hides and unlinks the objects shown by the last redraw. DrawRun then
// brings back those still in view, so objects scrolled out stay hidden.
void CRichTextBox::ReleasePlacedObjects() {
  if (textSurface_ == nullptr) return;
  textSurface_->Clear();
  for (uint32_t id : placedObjects_) {
    if (auto* object = dynamic_cast<CInlineElement*>(FindObject(id))) {
      object->HideAndRedraw();
      textSurface_->RemoveChild(id);
    }
  }
  placedObjects_.clear();
  textSurface_->Invalidate();
}

// Merges several changes into one redraw: the first starts a short timer that sends CMD_REDRAW to
// the box, and later ones return early until Redraw clears the flag.
void CRichTextBox::RequestRedraw() {
  if (redrawPending_) return;
  if (flags_ & RTB_FLAG_IMMEDIATE) {
    Redraw(true);
    return;
  }
  redrawPending_ = true;
  const EngineEvent done{GetId(), CMD_REDRAW, 0, 0};
  StartTimer(5, &done);
}

// Draws the runs that lie in the view. With reuse, pixels of runs already drawn are moved from a
// copy of the old canvas, and only the others are rendered.
void CRichTextBox::Redraw(bool reuse) {
  redrawPending_ = false;
  if (textSurface_ == nullptr || textSurface_->GetPixels() == nullptr) return;
  if (flags_ & RTB_FLAG_CARET) reuse = false;
  redrawTime_ = GetTime();
  if (caret_ != nullptr && caret_->IsShown()) PlaceCaret(caretRun_);
  renderedRuns_ = copiedRuns_ = 0;
  const int32_t moved = scrollY_ - lastRedrawOffset_;
  // After a scroll by a full view or more nothing of the old picture is left: with a view of 100,
  // moves from -99 to 99 can reuse pixels.
  reuse = reuse && moved > -viewHeight_ && moved < viewHeight_;
  if (reuse) {
    const size_t count = static_cast<size_t>(viewWidth_) * viewHeight_;
    redrawCache_.resize(count);
    // Saved before ReleasePlacedObjects clears the canvas.
    std::copy(textSurface_->GetPixels(), textSurface_->GetPixels() + count, redrawCache_.begin());
  }
  ReleasePlacedObjects();
  TextRun* first = FirstDrawnRun(scrollY_);
  if (first == nullptr) return;
  // Ends up at the last run visited and becomes redrawFrom_, which tells the next redraw how far
  // the canvas was filled.
  LayoutPoint visited = redrawFrom_;
  for (TextRun* r = first; r != nullptr && r->y < scrollY_ + viewHeight_; r = r->next) {
    if (r->x + r->width >= scrollX_ && r->x < scrollX_ + viewWidth_) DrawRun(r, reuse);
    visited = {r->x, r->y};
  }
  // The last band of copied pixels is still waiting. It has to be written while lastRedrawOffset_
  // holds the old offset, since source rows are counted from it.
  FlushCopy();
  redrawFrom_ = visited;
  Invalidate();
  lastRedrawOffset_ = scrollY_;
  if (selStart_ != nullptr) SelectRange(selStart_, selEnd_);
  // May show or hide a bar, which resizes the view and draws again, so it comes after all drawing
  // state is stored.
  UpdateScrollBar();
}

// searchStart_ remembers the last run found above the view. While it is still above y, the runs
// before it need no second look; after scrolling up past it the search starts over. It must point
// to a run still in the list.
TextRun* CRichTextBox::FirstDrawnRun(int32_t y) {
  // A single line aligns runs of any height at the view's bottom: no order to rely on.
  const bool resume = searchStart_ != nullptr && !IsSingleLine() && searchStart_->Bottom() <= y;
  TextRun* r = resume ? searchStart_ : firstRun_;
  for (; r != nullptr; r = r->next) {
    if (r->IsHidden()) continue;
    if (y < r->Bottom()) return r;
    searchStart_ = r;
  }
  return nullptr;
}

// Returns true when the run needs no rendering. It must have been drawn before and lie wholly
// inside both the old and the new view; otherwise part of its pixels would be missing.
bool CRichTextBox::CopyRunFromCache(const TextRun* r) {
  const bool drawnBefore = r->x <= redrawFrom_.x && r->y <= redrawFrom_.lineTop;
  const bool wasInside = lastRedrawOffset_ <= r->y && r->Bottom() < lastRedrawOffset_ + viewHeight_;
  const bool isInside = scrollY_ <= r->y && r->Bottom() < scrollY_ + viewHeight_;
  if (!drawnBefore || !wasInside || !isInside) return false;
  // Columns outside the canvas (a run wider than the view) are not copied.
  const int32_t from = std::max(r->x, 0), to = std::min(r->x + static_cast<int32_t>(r->width), viewWidth_);
  if (from >= to) return true;
  PixelCopy& copy = pendingCopy_;
  // Neighbours of the same row and height are joined: a run from 0 to 8 followed by one from 8 to
  // 16 becomes a single band from 0 to 16.
  if (copy.y == r->y && copy.rows == r->height && copy.to == from) {
    copy.to = to;
    return true;
  }
  FlushCopy();
  copy = {r->y, r->height, from, to};
  return true;
}

// Writes the waiting band from the saved picture to the canvas. At y 120 with an old offset of 100
// and a new one of 110, row 20 of the cache goes to row 10.
void CRichTextBox::FlushCopy() {
  const PixelCopy& copy = pendingCopy_;
  uint32_t* pixels = textSurface_->GetPixels();
  for (int32_t i = 0; i < copy.rows; ++i) {
    const size_t source = static_cast<size_t>(copy.y - lastRedrawOffset_ + i) * viewWidth_;
    const size_t target = static_cast<size_t>(copy.y - scrollY_ + i) * viewWidth_;
    std::copy(redrawCache_.begin() + static_cast<ptrdiff_t>(source + copy.from),
              redrawCache_.begin() + static_cast<ptrdiff_t>(source + copy.to), pixels + target + copy.from);
  }
  pendingCopy_ = {};
}

// An object run moves its object to its place over the text surface; a character run is copied or
// rendered onto the canvas.
void CRichTextBox::DrawRun(TextRun* r, bool reuse) {
  if (r->IsHidden()) return;
  if (r->IsObject()) {
    auto* object = dynamic_cast<CInlineElement*>(FindObject(r->objectId));
    // The space of the run stays empty when its object no longer exists.
    if (object == nullptr) return;
    object->SetClipRectAndRedraw(GetViewRect());
    if (IsShown()) object->ShowAndRedraw(redrawTime_);
    object->SetZ(textSurface_->GetZ() + 0.001);
    const double left = textSurface_->GetLeft(), top = textSurface_->GetTop();
    // Objects are placed by their centre, hence half the size added to the left and top edges.
    object->SetPosition(static_cast<int32_t>(left + r->x - scrollX_ + (r->width + 1) / 2),
                        static_cast<int32_t>(top + r->y - scrollY_ + (r->height + 1) / 2));
    object->Invalidate();
    textSurface_->AddChild(object, CHILD_LINK_FOLLOW_BASIC);
    // Noted so that ReleasePlacedObjects can hide it at the next redraw.
    placedObjects_.push_back(object->GetId());
    return;
  }
  if (reuse && CopyRunFromCache(r)) {
    ++copiedRuns_;
    return;
  }
  // A rendered run blends over what lies under it: the copies before it land first.
  FlushCopy();
  textSurface_->SetItalic(r->flags & RUN_FLAG_ITALIC);
  // MakeCharRun stores the font size as the height of the run, so the height selects the font.
  textSurface_->SetFont(r->height, (r->flags & RUN_FLAG_BOLD) ? 700 : 400, r->face);
  textSurface_->SetUnderline(r->flags & RUN_FLAG_UNDERLINE);
  textSurface_->SetTextColour(r->colour, 1.0);
  char text[3] = {r->text[0], (r->flags & RUN_FLAG_DOUBLE_BYTE) ? r->text[1] : '\0', '\0'};
  // Only the local copy is masked. A double-byte character becomes two stars, which keeps its byte
  // count.
  if (flags_ & RTB_FLAG_PASSWORD) {
    text[0] = '*';
    if (text[1] != '\0') text[1] = '*';
  }
  textSurface_->DrawText(r->x - scrollX_, r->y - scrollY_, text);
  ++renderedRuns_;
}

void CRichTextBox::ScrollTo(int32_t offset) {
  if (IsSingleLine()) {
    scrollX_ = std::max(offset, 0);
    if (contentWidth_ < viewWidth_) {
      scrollX_ = 0;
    } else if (scrollX_ + viewWidth_ > contentWidth_) {
      scrollX_ = contentWidth_ - viewWidth_;
    }
  } else {
    scrollY_ = std::max(offset, topOffset_);
    if (contentHeight_ < viewHeight_) {
      scrollY_ = topOffset_;
    } else if (topOffset_ + contentHeight_ <= scrollY_ + viewHeight_) {
      scrollY_ = LastPageOffset();
    }
  }
  RequestRedraw();
}

// Steps by three times the line height at the top of the view, so 20 pixels per line move 60. A
// single line moves by a whole view width.
void CRichTextBox::ScrollUp() {
  if (IsSingleLine()) {
    if (scrollX_ > 0) ScrollTo(scrollX_ - viewWidth_);
    return;
  }
  if (scrollY_ <= topOffset_) return;
  if (const TextRun* r = FirstRunAtY(scrollY_)) ScrollTo(std::max(scrollY_ - 3 * (r->Bottom() - r->lineTop), topOffset_));
}

void CRichTextBox::ScrollDown() {
  if (IsSingleLine()) {
    if (viewWidth_ <= contentWidth_) ScrollTo(scrollX_ + viewWidth_);
    return;
  }
  if (viewHeight_ > contentHeight_) return;
  if (const TextRun* r = FirstRunAtY(scrollY_)) {
    // Held to the last page, so the view does not run past the content.
    ScrollTo(std::min(scrollY_ + 3 * (r->Bottom() - r->lineTop), LastPageOffset()));
  }
}

void CRichTextBox::ScrollToEnd() {
  if (IsSingleLine()) {
    if (contentWidth_ < viewWidth_) return;
    scrollX_ = contentWidth_ - viewWidth_;
  } else {
    if (contentHeight_ < viewHeight_) return;
    scrollY_ = LastPageOffset();
  }
  RequestRedraw();
}

void CRichTextBox::ScrollToTop() {
  if (scrollY_ == topOffset_) return;
  scrollY_ = topOffset_;
  RequestRedraw();
}

// Run after a new layout: either fits the height of the box to its text, or keeps the end or the
// caret in view.
void CRichTextBox::FitToContent() {
  if (flags_ & RTB_FLAG_AUTO_HEIGHT) {
    // ResizeView calls this method again; the test against viewHeight_ ends that once the view
    // matches the content.
    if (contentHeight_ < GetScreenHeight() - GetHeight() && contentHeight_ != viewHeight_ && contentHeight_ > 0) {
      // Taken before the resize. Positions are centres, so the new centre is this top plus half
      // the new height and the box changes only at its bottom.
      const auto top = static_cast<int32_t>(GetTop());
      ResizeView(OuterViewWidth(), contentHeight_);
      SetPosition(GetX(), top + GetHeight() / 2);
      Invalidate();
    }
    return;
  }
  if (!(flags_ & RTB_FLAG_FOLLOW_END)) return;
  if (!IsSingleLine()) {
    if (caretRun_ == nullptr) {
      ScrollToEnd();
    } else if (scrollY_ + viewHeight_ <= caretRun_->lineTop + caretRun_->height || caretRun_->lineTop < scrollY_) {
      ScrollTo(caretRun_->lineTop);
    }
    return;
  }
  const int32_t end = caretRun_ != nullptr ? caretRun_->x + caretRun_->width : contentWidth_;
  // Leaves 2 pixels beyond the caret or text: an end at 150 in a view of 100 scrolls to 52.
  if (end - scrollX_ >= viewWidth_) scrollX_ = end - viewWidth_ + 2;
}

void CRichTextBox::RedrawBackground() {
  if (background_ == nullptr) return;
  background_->Clear();
  if (flags_ & RTB_FLAG_BACK_IMAGE) {
    ImagePlacement placement;
    GetImage(&placement, backgroundImage_.c_str(), 0);
    background_->DrawImage(&placement, 0, 0, 0, 0, 0.0, 1.0);
  }
  background_->Invalidate();
}

void CRichTextBox::ResizeBackground(int32_t width, int32_t height) {
  if (background_ == nullptr) return;
  // Redrawn whole: it starts with a clear.
  background_->ResizeCanvasCleared(width, height);
  background_->Resize(width, height);
  RedrawBackground();
}

void CRichTextBox::SetBackgroundColour(uint32_t colour) {
  // Colour and image exclude each other. The flag is changed before RedrawBackground, which reads
  // it.
  flags_ = (flags_ & ~RTB_FLAG_BACK_IMAGE) | RTB_FLAG_BACK_COLOUR;
  if (background_ != nullptr) background_->SetBackgroundColour(colour);
  RedrawBackground();
}

void CRichTextBox::SetBackgroundImage(const char* name) {
  if (background_ != nullptr) background_->SetBackgroundColour(0xFF00FF);
  flags_ = (flags_ & ~RTB_FLAG_BACK_COLOUR) | RTB_FLAG_BACK_IMAGE;
  // A null name is stored as an empty string.
  backgroundImage_ = name != nullptr ? name : "";
  RedrawBackground();
}

void CRichTextBox::SetCaretColour(uint32_t colour) {
  if (caret_ == nullptr) return;
  caret_->SetBackgroundColour(colour);
  caret_->Clear();
}

// The bar becomes a child of the background, which must exist; CreateScrollBar checks that.
CScrollBar* CRichTextBox::MakeScrollBar(int32_t orientation, int32_t width, int32_t height) {
  auto* bar = new CScrollBar;
  AddObject(bar);
  bar->Create(GetId(), width, height, orientation, 0);
  background_->AddChild(bar, 0x190A3);
  return bar;
}

void CRichTextBox::SkinScrollBar(CScrollBar* bar, const ScrollBarSkin& skin) {
  bar->SetTrackImage(&skin[0]);
  bar->SetThumbImage(&skin[1]);
  bar->SetThumbPattern(&skin[2]);
  // Tells the bars apart by the member pointer, so vBar_ or hBar_ has to be set before this is
  // called.
  if (bar == vBar_) {
    bar->CreateUpButton(&skin[3]);
    bar->CreateDownButton(&skin[4]);
  } else {
    bar->CreateLeftButton(&skin[3]);
    bar->CreateRightButton(&skin[4]);
  }
  // Starts hidden, in step with the shown flags; UpdateBar shows it once the content outgrows the
  // view.
  bar->Hide();
}

// Makes one bar at most: horizontal for a single line, vertical otherwise. An existing one is
// kept.
void CRichTextBox::CreateScrollBar() {
  if (background_ == nullptr) return;
  // Five core texts name a bar's images: track, thumb, thumb pattern and the two end buttons.
  auto skinFrom = [this](uint32_t first) {
    ScrollBarSkin skin;
    for (uint32_t i = 0; i < skin.size(); ++i) GetImage(&skin[i], GetCoreText(first + i), 0);
    return skin;
  };
  if (IsSingleLine()) {
    if (hBar_ != nullptr) return;
    const ScrollBarSkin skin = skinFrom(kHorizontalSkinFirst);
    // The track image sets the thickness. The length of 100 lasts until ResizeView fits the shown
    // bar to the view.
    hBar_ = MakeScrollBar(SCROLL_BAR_HORIZONTAL, 100, skin[0].height);
    SkinScrollBar(hBar_, skin);
  } else if (vBar_ == nullptr) {
    const ScrollBarSkin skin = skinFrom(CORE_TEXT_SCROLLBAR_FIRST);
    vBar_ = MakeScrollBar(SCROLL_BAR_VERTICAL, skin[0].width, 100);
    SkinScrollBar(vBar_, skin);
  }
}

void CRichTextBox::UpdateScrollBar() {
  if (!(flags_ & RTB_FLAG_SCROLL_BAR)) return;
  if (vBar_ != nullptr) UpdateBar(true);
  if (hBar_ != nullptr) UpdateBar(false);
}

// Shows the bar when the content is larger than the view, hides it otherwise, and then passes it
// the current position and sizes.
void CRichTextBox::UpdateBar(bool vertical) {
  CScrollBar* bar = vertical ? vBar_ : hBar_;
  bool& shown = vertical ? vBarShown_ : hBarShown_;
  // References, not copies: ResizeView below changes these values, and the call to Layout needs
  // the new ones.
  const int32_t& page = vertical ? viewHeight_ : viewWidth_;
  const int32_t& total = vertical ? contentHeight_ : contentWidth_;
  const bool needed = static_cast<uint32_t>(total) > static_cast<uint32_t>(page);
  if (needed != shown) {
    // Measured before the change: a shown bar takes its room from the view, a hidden one gives it back.
    const int32_t width = OuterViewWidth(), height = OuterViewHeight();
    // Set before ResizeView, which reads it to divide the space and whose redraw comes back here;
    // with the flag already changed, that inner call does not switch the bar for the same result.
    shown = needed;
    if (needed) {
      bar->SetZ(background_->GetZ() + 0.2);
      bar->Show();
    } else {
      bar->Hide();
    }
    bar->Invalidate();
    ResizeView(width, height);
  }
  // Read after the resize, which can move the scroll position. The vertical position counts from
  // topOffset_, so trimmed lines leave no gap above.
  const int32_t position = vertical ? scrollY_ - topOffset_ : scrollX_;
  bar->Layout(position, needed ? page : total, total, GetLineStep());
}

// The font size set on the text surface, or that of the current format while there is no surface.
int32_t CRichTextBox::GetLineStep() const {
  TextStyle style{};
  return textSurface_ != nullptr ? textSurface_->GetTextFormat(&style)->size : format_.fontSize;
}

// Tells each embedded object the size of the view, lets it adapt, and copies its new size into the
// run. It does not lay out the text; ResizeView does that next.
void CRichTextBox::RefitObjects() {
  for (TextRun* r = firstRun_; r != nullptr; r = r->next) {
    if (!r->IsObject()) continue;
    auto* object = dynamic_cast<CInlineElement*>(FindObject(r->objectId));
    if (object == nullptr) continue;
    EngineEvent fit{object->GetId(), EVENT_FIT_VIEW, static_cast<uintptr_t>(viewWidth_), static_cast<uintptr_t>(viewHeight_)};
    object->HandleEvent(&fit);
    r->width = static_cast<uint16_t>(std::clamp(object->GetWidthInt(), 0, 65535));
    r->height = static_cast<uint16_t>(std::clamp(object->GetHeightInt(), 0, 65535));
  }
}

// The clip rectangle follows from the position of the text surface, so it has to be set again
// after each move or resize of the box.
void CRichTextBox::UpdateClip() {
  if (textSurface_ == nullptr) return;
  const EngineRect view = GetViewRect();
  textSurface_->SetClipRect(view);
  for (uint32_t id : placedObjects_) {
    if (auto* object = dynamic_cast<CInlineElement*>(FindObject(id))) object->SetClipRectAndRedraw(view);
  }
}

// The picture lasts until the next RedrawBackground, which clears the canvas first.
void CRichTextBox::DrawOnBackground(const FrameView* view, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (background_ == nullptr || view == nullptr) return;
  ImagePlacement placement;
  view->GetPlacement(&placement);
  background_->DrawImage(&placement, x, y, width, height, 0.0, 1.0);
  background_->Invalidate();
}

void CRichTextBox::Scale(double fx, double fy) {
  // Measured before the base class scales, so the factors are applied to the old size.
  const int32_t width = OuterViewWidth(), height = OuterViewHeight();
  CEngineBlock::Scale(fx, fy);
  ResizeView(static_cast<int32_t>(width * fx), static_cast<int32_t>(height * fy));
}

void CRichTextBox::SetPosition(double x, double y) {
  CEngineBlock::SetPosition(x, y);
  // Done after the move, since the clip is computed from the new position.
  UpdateClip();
}

void CRichTextBox::Move(double dx, double dy) {
  CEngineBlock::Move(dx, dy);
  UpdateClip();
}
