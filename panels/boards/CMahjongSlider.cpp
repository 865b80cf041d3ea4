/*
 * Draws a slider from skin images and turns pointer events on its thumb and track into a new
 * value. HandleEvent hands a drag to DragTo and a track press to StepToward; both end in ChangeTo,
 * which clamps the value, redraws and then notifies. Draw repaints the track and thumb from their
 * images and has PlaceThumbAndFill fit the bar to the value. Create has to come first: while the
 * track, thumb, label or fill is missing, Draw does nothing.
 */
#include "panels/boards/CMahjongSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/InputState.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/dialogs/SkinPieces.h"

namespace panels {

namespace {
constexpr double LABEL_OFFSET_VERTICAL = 18, LABEL_OFFSET_HORIZONTAL = 20;
constexpr uint32_t HOVER_TINT = 0x9BE565;
constexpr double HOVER_AMOUNT = 0.3, DISABLED_AMOUNT = 0.2;
constexpr double FILL_Z = 0.05;

// Copies the image unscaled, its own size being both source and target. The sprite is cleared even
// when the skin lacks the image, so nothing of an earlier drawing stays.
void DrawWhole(CEngineSprite& sprite, const ImagePlacement& image) {
  sprite.Clear();
  if (image.image != nullptr) DrawImagePart(sprite, image, 0, 0, image.width, image.height, 0, 0, image.width, image.height);
}
}  // namespace

void CMahjongSlider::Create(const char* trackImage, const char* thumbImage, int32_t vertical,
                            const EngineEvent* change, int32_t value, int32_t enabled) {
  m_FillImage = SkinImage(*this, SLIDER_FILL_IMAGE);
  // A missing fill image still gets a sprite of at least 1 x 1.
  m_pFill = CreateSprite(std::max(m_FillImage.width, 1), std::max(m_FillImage.height, 1), SPRITE_DEFAULT_COLOUR_KEY);
  if (!CreateParts(trackImage, thumbImage) || m_pFill == nullptr) return;
  // The settings are kept before Draw, which reads the value and the enabled state.
  KeepSettings(vertical, change, value, enabled);
  m_pFill->SetZ(m_pTrack->GetZ() + FILL_Z);
  m_pTrack->AddChild(m_pFill, CHILD_LINK_FOLLOW_ALL);
  Draw();
}

void CMahjongSlider::Draw() {
  if (m_pTrack == nullptr || m_pThumb == nullptr || m_pLabel == nullptr || m_pFill == nullptr) return;
  DrawWhole(*m_pTrack, m_TrackImage);
  if (!IsEnabled()) m_pTrack->Tint(0x000000, DISABLED_AMOUNT);
  m_pTrack->Invalidate();
  DrawThumb();
  if (m_TrackImage.image != nullptr) PlaceThumbAndFill();
  // Every redraw leaves the label hidden until the pointer shows interest again.
  if (m_pLabel->IsShown() != 0 && IsEnabled()) DrawLabel();
  m_pLabel->Hide();
}

// Starts again from the plain image, so a change of hover or enabled state does not tint over the
// last tint. Disabled wins over hovered.
void CMahjongSlider::DrawThumb() {
  DrawWhole(*m_pThumb, m_ThumbImage);
  if (!IsEnabled()) {
    m_pThumb->Tint(0x000000, DISABLED_AMOUNT);
  } else if (m_bHovered != 0) {
    m_pThumb->Tint(HOVER_TINT, HOVER_AMOUNT);
  }
  m_pThumb->Invalidate();
}

void CMahjongSlider::PlaceThumbAndFill() {
  const double f = GetValueFraction();
  PlaceThumb();
  // The label keeps its place beside the thumb.
  if (m_bVertical != 0) {
    m_pLabel->SetPosition(m_pThumb->GetLeft() - LABEL_OFFSET_VERTICAL, m_pThumb->GetY());
  } else {
    m_pLabel->SetPosition(m_pThumb->GetX(), m_pThumb->GetLeft() - LABEL_OFFSET_HORIZONTAL);
  }
  // The bar rises from the track's bottom to the thumb: the fill image's bottom rows.
  const auto h = static_cast<int32_t>(f * m_TrackImage.height);
  const int32_t fillWidth = std::max(m_FillImage.width, 1);
  m_pFill->ResizeCanvasCleared(fillWidth, h);
  m_pFill->Resize(fillWidth, h);
  if (m_FillImage.image != nullptr) {
    DrawImagePart(*m_pFill, m_FillImage, 0, std::max(m_FillImage.height - h, 0), m_FillImage.width,
                  std::min(h, m_FillImage.height), 0, 0, m_FillImage.width, h);
  }
  // Positions are centres: with the bottom at 200 and h 30 the centre is 185, so the bar covers
  // 170 to 200.
  m_pFill->SetPosition(GetX(), GetBottom() - h / 2.0);
  m_pFill->Invalidate();
}

void CMahjongSlider::DragTo(int32_t x, int32_t y) {
  // A thumb off its track (the slider moved under it) takes no drag.
  if (m_bVertical != 0) {
    const double thumbY = m_pThumb->GetY();
    if (thumbY < GetTop() || thumbY > GetBottom()) return;
  } else {
    const double thumbX = m_pThumb->GetX();
    if (thumbX < GetLeft() || thumbX > GetRight()) return;
  }
  ChangeTo(ValueAt(x, y));
}

void CMahjongSlider::StepToward(int32_t x, int32_t y) {
  if (m_bVertical != 0) {
    if (y > m_pThumb->GetBottom()) ChangeTo(int64_t{m_nValue} - SLIDER_TRACK_STEP);
    if (y < m_pThumb->GetTop()) ChangeTo(int64_t{m_nValue} + SLIDER_TRACK_STEP);
  } else {
    if (x < m_pThumb->GetLeft()) ChangeTo(int64_t{m_nValue} - SLIDER_TRACK_STEP);
    if (x > m_pThumb->GetRight()) ChangeTo(int64_t{m_nValue} + SLIDER_TRACK_STEP);
  }
}

// Takes 64 bits because callers add a step to a stored value that was never range-checked; the sum
// cannot overflow before the clamp. A step up from 90 asks for 110 and stores 100.
void CMahjongSlider::ChangeTo(int64_t value) {
  const auto clamped = static_cast<int32_t>(std::clamp<int64_t>(value, MIN_VALUE, MAX_VALUE));
  // At an end of the range a further step changes nothing, so listeners hear nothing.
  if (clamped == m_nValue) return;
  // Stored before Draw, which places the thumb by it, and before the notification, so a listener
  // finds the new value already drawn.
  m_nValue = clamped;
  Draw();
  NotifyChange();
}

int32_t CMahjongSlider::HandleEvent(EngineEvent* ev) {
  // Read as an input state only by the drag and track press cases, which test it for null first.
  const auto* state = reinterpret_cast<const InputState*>(ev->param2);
  switch (ev->eventId) {
    case CMD_SLIDER_THUMB_ENTER:
      if (IsEnabled() && m_pThumb != nullptr) {
        m_bHovered = 1;
        DrawThumb();
        DrawLabel();
        m_pLabel->Hide();
      }
      return 1;
    case CMD_SLIDER_THUMB_LEAVE:
      if (IsEnabled() && m_pThumb != nullptr) {
        m_bHovered = 0;
        DrawThumb();
        m_pLabel->Hide();
      }
      return 1;
    case CMD_SLIDER_THUMB_PRESS:
    case CMD_SLIDER_THUMB_RELEASE:
      // A release hides the label even on a disabled slider.
      if (m_pLabel != nullptr && (IsEnabled() || ev->eventId == CMD_SLIDER_THUMB_RELEASE)) m_pLabel->Hide();
      return 1;
    case CMD_SLIDER_THUMB_DRAG:
      if (IsEnabled() && state != nullptr && m_pThumb != nullptr) DragTo(state->x, state->y);
      return 1;
    case CMD_SLIDER_TRACK_PRESS:
      if (IsEnabled() && state != nullptr && m_pThumb != nullptr) StepToward(state->x, state->y);
      return 1;
    default:
      return table::CSlider::HandleEvent(ev);
  }
}

}  // namespace panels
