/*
 * Builds a scroll bar from two sprites and turns mouse input on them into a scroll position.
 * Create binds the sprites' mouse events to the bar's own id, so they come back through
 * HandleEvent as commands. DragStep and Jump convert the pointer into a position, pass it to
 * Layout and then call FireChanged. Layout alone stores position, page and total and derives the
 * thumb and button places from them; Resize and MakeEndButton rerun it with the stored values.
 * Create has to come first, since the other setup calls return early without the sprites.
 */
#include "engine/controls/CScrollBar.h"

#include <algorithm>
#include <cmath>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"

void CScrollBar::Create(uint32_t ownerId, int32_t width, int32_t height, int32_t orientation, uint32_t reserved) {
  owner_ = ownerId;
  orientation_ = orientation;
  reserved_ = reserved;
  thumb_ = CreateSprite(width, height, SPRITE_DEFAULT_COLOUR_KEY);
  track_ = CreateSprite(width, height, SPRITE_DEFAULT_COLOUR_KEY);
  // Without both sprites nothing is bound and the bar gets no body.
  if (thumb_ == nullptr || track_ == nullptr) return;
  thumb_->SetBackgroundColour(SCROLL_THUMB_COLOUR);
  const uint32_t id = GetId();
  thumb_->BindEventTo(EVENT_MOUSE_ENTER, id, SCROLL_CMD_THUMB_ENTER, 0, 0);
  thumb_->BindEventTo(EVENT_MOUSE_LEAVE, id, SCROLL_CMD_THUMB_LEAVE, 0, 0);
  thumb_->BindEventTo(EVENT_MOUSE_DOWN, id, SCROLL_CMD_THUMB_PRESS, 0, 0);
  thumb_->BindEventTo(EVENT_CLICK, id, SCROLL_CMD_THUMB_RELEASE, 0, 0);
  thumb_->BindEventTo(EVENT_MOUSE_DRAG, id, SCROLL_CMD_THUMB_DRAG, 0, 0);
  track_->SetBackgroundColour(SCROLL_TRACK_COLOUR);
  track_->BindEventTo(EVENT_MOUSE_DOWN, id, SCROLL_CMD_TRACK_PRESS, 0, 0);
  SetBody(track_, CHILD_LINK_FOLLOW_ALL);
  // The thumb has to lie above the track, or the track would cover it and take its mouse events.
  thumb_->SetZ(track_->GetZ() + 0.1);
  track_->AddChild(thumb_, CHILD_LINK_FOLLOW_NO_SCALE);
  DrawParts();
}

double CScrollBar::TrackStart() const { return IsVertical() ? GetTop() : GetLeft(); }
double CScrollBar::TrackLength() const { return IsVertical() ? GetHeight() : GetWidth(); }
double CScrollBar::Along(const CEngineObject* o) const { return IsVertical() ? o->GetY() : o->GetX(); }
double CScrollBar::LengthOf(const CEngineObject* o) const { return IsVertical() ? o->GetHeight() : o->GetWidth(); }

// Moves an object along the bar's axis only; the other coordinate is taken from the bar, which
// keeps thumb and buttons on its centre line.
void CScrollBar::PlaceAt(CEngineObject* o, double along) const {
  if (IsVertical()) {
    o->SetPosition(GetX(), along);
  } else {
    o->SetPosition(along, GetY());
  }
  o->Invalidate();
}

void CScrollBar::SetThumbPattern(const ImagePlacement* placement) {
  if (thumb_ == nullptr) return;
  // A second call swaps the image in the existing pattern, so one pattern object at most hangs on
  // the thumb.
  if (pattern_ != nullptr) {
    pattern_->SetImage(placement, true);
    return;
  }
  pattern_ = CreateImage(placement);
  if (pattern_ == nullptr) return;
  // The pattern starts on the thumb's centre, and the child links below carry it along when Layout
  // moves the thumb.
  pattern_->SetPosition(thumb_->GetX(), thumb_->GetY());
  pattern_->SetZ(thumb_->GetZ() + 0.5);
  if (thumb_->IsShown()) pattern_->Show();
  pattern_->Invalidate();
  thumb_->AddChild(pattern_, CHILD_LINK_ROTATE | CHILD_LINK_INVALIDATE | CHILD_LINK_SIZE | CHILD_LINK_Z |
                                 CHILD_LINK_MOVE | CHILD_LINK_SHOW | CHILD_LINK_HIDE);
}

void CScrollBar::MakeEndButton(const ImagePlacement* placement, uint32_t eventId, CImageButton** slot) {
  if (track_ == nullptr) return;
  auto* button = new CImageButton;
  AddObject(button);
  // A button the engine did not register has no other holder here, so it is deleted and the slot
  // keeps its old value.
  if (!button->IsRegistered()) {
    delete button;
    return;
  }
  *slot = button;
  // The click goes straight to the owner and does not pass through this bar's HandleEvent. The
  // owner id is read now, so it must already be set.
  const EngineEvent click{owner_, eventId, 0, 0};
  button->Create(placement, &click, 0, OBJECT_FLAG_PIXEL_HIT);
  button->SetZ(track_->GetZ() + 0.1);
  // A button added to a bar already on screen shows with it.
  if (track_->IsShown()) button->Show();
  track_->AddChild(button, CHILD_LINK_FOLLOW_NO_SCALE);
  // Rerunning Layout puts the new button at its end of the track. While the total is still 0
  // Layout returns early, and the button is placed by the first call with a real total.
  Layout(position_, page_, total_, -1.0);
}

// Up and left share the start slot, down and right the end slot, so Layout and the length sums
// need not know the direction.
void CScrollBar::CreateUpButton(const ImagePlacement* p) {
  if (orientation_ != SCROLL_BAR_HORIZONTAL) MakeEndButton(p, EVENT_SCROLL_LINE_UP, &startButton_);
}
void CScrollBar::CreateDownButton(const ImagePlacement* p) {
  if (orientation_ != SCROLL_BAR_HORIZONTAL) MakeEndButton(p, EVENT_SCROLL_LINE_DOWN, &endButton_);
}
void CScrollBar::CreateLeftButton(const ImagePlacement* p) {
  if (orientation_ != SCROLL_BAR_VERTICAL) MakeEndButton(p, EVENT_SCROLL_LINE_LEFT, &startButton_);
}
void CScrollBar::CreateRightButton(const ImagePlacement* p) {
  if (orientation_ != SCROLL_BAR_VERTICAL) MakeEndButton(p, EVENT_SCROLL_LINE_RIGHT, &endButton_);
}

void CScrollBar::SetTrackImage(const ImagePlacement* placement) {
  if (track_ == nullptr || placement == nullptr) return;
  // Replaces the flat colour with the key colour the sprite was created with, so the image is not
  // drawn over a coloured ground.
  track_->SetBackgroundColour(SPRITE_DEFAULT_COLOUR_KEY);
  trackImage_ = *placement;
  DrawParts();
}

void CScrollBar::SetThumbImage(const ImagePlacement* placement) {
  if (thumb_ == nullptr || placement == nullptr) return;
  // Only the width comes from the image; the height is kept, because on a vertical bar Layout sets
  // it from page and total.
  thumb_->ResizeCanvas(placement->width, thumb_->GetCanvasHeight());
  thumb_->Resize(placement->width, thumb_->GetHeight());
  thumb_->SetBackgroundColour(SPRITE_DEFAULT_COLOUR_KEY);
  thumbImage_ = *placement;
  DrawParts();
}

// Counts the end buttons too, as they sit outside the track. Resize does the reverse and subtracts
// them.
int32_t CScrollBar::GetBarLength() const {
  auto length = static_cast<int32_t>(TrackLength());
  for (const CImageButton* b : {startButton_, endButton_}) {
    if (b != nullptr) length = static_cast<int32_t>(length + LengthOf(b));
  }
  return length;
}

int32_t CScrollBar::GetThumbLength() const { return thumb_ != nullptr ? static_cast<int32_t>(LengthOf(thumb_)) : 0; }

void CScrollBar::SetLineStep(double step) {
  // Ignoring 0 and below lets internal callers pass -1.0 to Layout to keep the current step.
  if (step > 0) lineStep_ = step;
}

void CScrollBar::Layout(double position, double page, double total, double lineStep) {
  position_ = position;
  page_ = page;
  total_ = total;
  // The values are stored even when nothing can be placed yet, so a later Resize or new button can
  // use them. A zero total would also break the division below.
  if (total == 0.0 || thumb_ == nullptr) return;
  SetLineStep(lineStep);

  // Worked example: track start 100, length 200, page 50, total 200 give a thumb of 200 * 50 / 200
  // = 50. Position 75 of at most 150 puts its centre at 100 + 150 * 75 / 150 + 25 = 200. With page
  // 10 and total 1000 the thumb would be 2 long, so the default minimum raises it to 15.
  const double start = TrackStart();
  const double length = TrackLength();
  const double end = start + length;
  // Everything visible: the thumb covers the track instead of dividing by a
  // range that is empty or negative.
  const double thumbLength = Scrolls() ? std::max(length * page / total, minThumb_) : length;
  if (IsVertical()) {
    thumb_->ResizeCanvas(thumb_->GetCanvasWidth(), static_cast<int32_t>(thumbLength));
    thumb_->Resize(thumb_->GetWidth(), thumbLength);
  } else {
    thumb_->ResizeCanvas(static_cast<int32_t>(thumbLength), thumb_->GetCanvasHeight());
    thumb_->Resize(thumbLength, thumb_->GetHeight());
  }
  // Redrawn after the resize so that the border or image matches the new thumb length.
  DrawParts();

  // This start value serves the case where nothing scrolls: the thumb is as long as the track, so
  // its centre is the track's centre.
  double centre = end - thumbLength / 2;
  if (Scrolls()) {
    centre = start + (length - thumbLength) * position / (total - page) + thumbLength / 2;
    // Keeps the thumb one unit clear of the track's start. The end check comes second and wins
    // when both apply, as with a thumb as long as the track.
    if (centre - thumbLength / 2 < start + 1.0) centre = start + 1.0 + thumbLength / 2;
    if (centre + thumbLength / 2 > end) centre = end - thumbLength / 2;
  }
  PlaceAt(thumb_, centre);
  // The buttons lie just outside the track, each touching one end with its inner edge.
  if (startButton_ != nullptr) PlaceAt(startButton_, start - LengthOf(startButton_) / 2);
  if (endButton_ != nullptr) PlaceAt(endButton_, end + LengthOf(endButton_) / 2);
}

void CScrollBar::FireChanged() {
  // The state lives on the stack, so the event must be sent, not posted. Callers run Layout first,
  // which means the owner reads the new position.
  ScrollState state{position_, page_, total_};
  EngineEvent ev{owner_, EVENT_SCROLL_CHANGED, reinterpret_cast<uintptr_t>(&state), 0};
  SendEvent(&ev);
}

void CScrollBar::DrawParts() {
  const auto draw = [this](CEngineSprite* s, const ImagePlacement& image) {
    if (s == nullptr) return;
    s->Clear();
    if (image.image == nullptr) {
      s->DrawBorder(0x000000, 1);
    } else if (IsVertical()) {
      s->DrawImageColumnFromOne(image);
    } else {
      s->DrawImageRowFromOne(image);
    }
    s->Invalidate();
  };
  draw(track_, trackImage_);
  draw(thumb_, thumbImage_);
}

// The given size is for the whole bar: a height of 200 with two buttons 16 long leaves a track of
// 168. If the buttons use up all the length, the old size stays.
void CScrollBar::Resize(double width, double height) {
  if (track_ == nullptr) return;
  auto length = static_cast<int32_t>(IsVertical() ? height : width);
  for (const CImageButton* b : {startButton_, endButton_}) {
    if (b != nullptr) length = static_cast<int32_t>(length - LengthOf(b));
  }
  if (length <= 0) return;
  if (IsVertical()) {
    track_->ResizeCanvas(static_cast<int32_t>(width), length);
    track_->Resize(width, length);
  } else {
    track_->ResizeCanvas(length, static_cast<int32_t>(height));
    track_->Resize(length, height);
  }
  track_->Invalidate();
  Layout(position_, page_, total_, -1.0);
}

// The state picks the frame of the thumb image: 0 idle, 1 under the pointer, 2 pressed.
void CScrollBar::SetThumbState(int32_t state) {
  thumbImage_.frame = state;
  DrawParts();
}

// Inverts Layout's formula. With track start 100, length 200, thumb 50, page 50 and total 200, a
// thumb starting at 175 and moved by 10 gives (185 - 100) * 150 / 150 = 85.
void CScrollBar::DragStep(const InputState& state) {
  const double start = TrackStart();
  const double length = TrackLength();
  const double pointer = IsVertical() ? state.y : state.x;
  if (pointer < start || pointer > start + length) return;
  const double thumbLength = LengthOf(thumb_);
  // The minimum thumb length can reach or exceed a short track, which would make the divisor below
  // zero or negative. Scrolls() also keeps the upper clamp bound above 0.
  if (!Scrolls() || length <= thumbLength) return;
  const double thumbStart = Along(thumb_) - thumbLength / 2;
  const double delta = IsVertical() ? state.dy : state.dx;
  double position = ((thumbStart + delta) - start) * (total_ - page_) / (length - thumbLength);
  position = std::clamp(position, 0.0, total_ - page_);
  Layout(position, page_, total_, -1.0);
  FireChanged();
}

// Maps the pressed point onto the whole content and makes it the start of the page. With start
// 100, length 200, page 50 and total 200, a press at 200 gives position 100, and one at 290 gives
// 190, cut to the limit of 150.
void CScrollBar::Jump(const InputState& state) {
  const double length = TrackLength();
  if (!Scrolls() || length <= 0) return;
  const double pointer = IsVertical() ? state.y : state.x;
  double position = std::trunc((pointer - TrackStart()) * total_ / length);
  if (position < 0) position = 0;
  if (position > total_ - page_) position = std::trunc(total_ - page_);
  Layout(position, page_, total_, -1.0);
  FireChanged();
}

int32_t CScrollBar::HandleEvent(EngineEvent* ev) {
  const auto* state = reinterpret_cast<const InputState*>(ev->param2);
  switch (ev->eventId) {
    case SCROLL_CMD_THUMB_ENTER:
      SetThumbState(1);
      return 1;
    case SCROLL_CMD_THUMB_LEAVE:
      SetThumbState(0);
      return 1;
    case SCROLL_CMD_THUMB_PRESS:
      SetThumbState(2);
      return 1;
    case SCROLL_CMD_THUMB_RELEASE:
      // Goes back to the hover frame, not the idle one; the leave command resets it to 0.
      SetThumbState(1);
      return 1;
    case SCROLL_CMD_THUMB_DRAG:
      if (state != nullptr) DragStep(*state);
      return 1;
    case SCROLL_CMD_TRACK_PRESS:
      if (state != nullptr) Jump(*state);
      return 1;
    default:
      return CEngineObject::HandleEvent(ev);
  }
}
