/*
 * Builds the bar from two sprites, a body and an arrow whose mouse events are bound to the bar's
 * id. OnCreate makes both, and Layout later fits the body to the bar and redraws. A press runs
 * Toggle, which flips the fold state, tells the frame how wide the panel now shows and has the
 * frame lay itself out again.
 */
#include "shell/frame/SplitterBar.h"

#include "engine/scene/CEngineSprite.h"
#include "shell/frame/GameFrame.h"
#include "shell/frame/GameFrameSkinNames.h"

namespace shell {

namespace {

constexpr int32_t INITIAL_BODY_HEIGHT = 10;
// Layout adds this to the bar's own Z, so the arrow keeps its place relative to the bar at
// whatever level the bar is put.
constexpr double ARROW_Z_ABOVE_BAR = 0.001;

}  // namespace

void SplitterBar::OnCreate() {
  SetName(SPLITTER_BAR_NAME);
  ImagePlacement arrowImage;
  // Fetched here only for its size; the drawing is done in Draw and ShowArrowFrame.
  GetImage(&arrowImage, SKIN_ARROW_RIGHT, 0);
  const int32_t arrowWidth = arrowImage.width > 0 ? arrowImage.width : FALLBACK_ARROW_WIDTH;
  const int32_t arrowHeight = arrowImage.height > 0 ? arrowImage.height : FALLBACK_ARROW_HEIGHT;
  body_ = CreateSprite(arrowWidth, INITIAL_BODY_HEIGHT, SPRITE_DEFAULT_COLOUR_KEY);
  if (body_ != nullptr) {
    SetBody(body_, CHILD_LINK_FOLLOW_ALL);
    body_->Show();
    body_->Invalidate();
  }
  arrow_ = CreateSprite(arrowWidth, arrowHeight, SPRITE_DEFAULT_COLOUR_KEY);
  if (arrow_ != nullptr) {
    arrow_->BindEventTo(EVENT_MOUSE_DOWN, GetId(), EVENT_ARROW_PRESS, 0, 0);
    arrow_->BindEventTo(EVENT_MOUSE_ENTER, GetId(), EVENT_ARROW_ENTER, 0, 0);
    arrow_->BindEventTo(EVENT_MOUSE_LEAVE, GetId(), EVENT_ARROW_LEAVE, 0, 0);
    arrow_->Show();
    arrow_->Invalidate();
  }
}

void SplitterBar::Layout() {
  const auto w = static_cast<int32_t>(GetWidth());
  const auto h = static_cast<int32_t>(GetHeight());
  if (body_ != nullptr) {
    body_->ResizeCanvas(w, h);
    body_->Resize(w, h);
    body_->SetPosition(GetX(), GetY());
    body_->Invalidate();
  }
  if (arrow_ != nullptr) {
    arrow_->SetZ(GetZ() + ARROW_Z_ABOVE_BAR);
    arrow_->SetPosition(GetX(), GetY());
    arrow_->Invalidate();
  }
  Draw();
}

void SplitterBar::Draw() {
  ImagePlacement image;
  if (body_ != nullptr) {
    body_->Clear();
    body_->DrawImage(GetImage(&image, SKIN_SPLITTER_BACK, 0), 0, 0, 0, 0, 0.0, 1.0);
    body_->Invalidate();
  }
  if (arrow_ != nullptr) {
    arrow_->Clear();
    arrow_->DrawImage(GetImage(&image, ArrowImage(), 0), 0, 0, 0, 0, 0.0, 1.0);
    arrow_->Invalidate();
  }
}

const char* SplitterBar::ArrowImage() const { return foldState_ == 0 ? SKIN_ARROW_RIGHT : SKIN_ARROW_LEFT; }

// Needs a non-null arrow_, which HandleEvent checks on each path that leads here. Frame 1 shows
// while the mouse is on the arrow, frame 0 otherwise.
void SplitterBar::ShowArrowFrame(int32_t frame) {
  ImagePlacement image;
  arrow_->Clear();
  arrow_->DrawImage(GetImage(&image, ArrowImage(), frame), 0, 0, 0, 0, 0.0, 1.0);
  arrow_->Invalidate();
}

void SplitterBar::Toggle() {
  PlaySound(SKIN_SOUND_HIT_BUTTON, 1, nullptr);
  if (foldState_ == 0) {
    foldState_ = 1;
    frame_.SetShownPanelWidth(0);
  } else {
    foldState_ = 0;
    // The frame keeps the full panel width apart from the shown one, so folding to 0 loses nothing
    // and no width is saved here.
    frame_.SetShownPanelWidth(frame_.GetSidePanelWidth());
  }
  frame_.Layout();
  // Must follow the flip, since ArrowImage picks the direction from foldState_.
  ShowArrowFrame(0);
}

int32_t SplitterBar::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_ARROW_ENTER:
      if (arrow_ != nullptr) {
        ShowArrowFrame(1);
        PlaySound(SKIN_SOUND_TOUCH_BUTTON, 1, nullptr);
      }
      return 1;
    case EVENT_ARROW_LEAVE:
      if (arrow_ != nullptr) ShowArrowFrame(0);
      return 1;
    case EVENT_ARROW_PRESS:
      if (arrow_ != nullptr) Toggle();
      return 1;
    default:
      return CEngineBlock::HandleEvent(ev);
  }
}

}  // namespace shell
