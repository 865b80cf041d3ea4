/*
 * Builds a slider from three nested sprites and turns pointer input on them into a value. The
 * thumb and track send their input to the slider's own id, and HandleEvent answers it by changing
 * the hover tint, the label or the value. Player moves run through ValueAt and MoveTo, which
 * clamps, redraws and then notifies, while SetValue redraws without notifying. CreateParts has to
 * succeed before anything can be drawn, and the drawing and input entry points do nothing while a
 * part is absent.
 */
#include "table/boards/CSlider.h"

#include <algorithm>
#include <string>

#include "engine/core/InputState.h"
#include "engine/scene/CEngineSprite.h"

namespace table {

namespace {
constexpr int32_t LABEL_WIDTH = 25, LABEL_HEIGHT = 20;
constexpr uint32_t LABEL_BACKGROUND = 0xF7F2F1, LABEL_TEXT = 0x575757;
// Tints in the engine's colour order, red in the low byte: the hovered thumb turns red.
constexpr uint32_t DISABLED_TINT = 0x000000, HOVER_TINT = 0x0000FF;
constexpr double TINT_AMOUNT = 0.2;
constexpr double THUMB_Z = 0.1, LABEL_Z = 0.2;

void DrawWhole(CEngineSprite& sprite, const ImagePlacement& image) {
  // Starting from a cleared sprite keeps tints from piling up over repeated redraws.
  sprite.Clear();
  if (image.image != nullptr) sprite.DrawImage(&image, 0, 0, image.width, image.height, 0.0, 1.0);
}
}  // namespace

bool CSlider::CreateParts(const char* trackImage, const char* thumbImage) {
  GetImage(&m_TrackImage, trackImage, 0);
  GetImage(&m_ThumbImage, thumbImage, 0);
  // A picture without a size still gets a sprite of at least 1 by 1.
  m_pTrack = CreateSprite(std::max(m_TrackImage.width, 1), std::max(m_TrackImage.height, 1), SPRITE_DEFAULT_COLOUR_KEY);
  m_pThumb = CreateSprite(std::max(m_ThumbImage.width, 1), std::max(m_ThumbImage.height, 1), SPRITE_DEFAULT_COLOUR_KEY);
  m_pLabel = CreateSprite(LABEL_WIDTH, LABEL_HEIGHT, SPRITE_DEFAULT_COLOUR_KEY);
  // Leaves before any input is bound, so a slider that failed to build gets no part events.
  if (m_pTrack == nullptr || m_pThumb == nullptr || m_pLabel == nullptr) return false;

  m_pThumb->SetInputEnabled(true);
  m_pTrack->SetInputEnabled(true);
  // The bindings hold this id, so it must already be the slider's final one.
  const uint32_t id = GetId();
  m_pThumb->BindEventTo(EVENT_MOUSE_ENTER, id, CMD_SLIDER_THUMB_ENTER, 0, 0);
  m_pThumb->BindEventTo(EVENT_MOUSE_LEAVE, id, CMD_SLIDER_THUMB_LEAVE, 0, 0);
  m_pThumb->BindEventTo(EVENT_MOUSE_DOWN, id, CMD_SLIDER_THUMB_PRESS, 0, 0);
  m_pThumb->BindEventTo(EVENT_CLICK, id, CMD_SLIDER_THUMB_RELEASE, 0, 0);
  m_pThumb->BindEventTo(EVENT_MOUSE_DRAG, id, CMD_SLIDER_THUMB_DRAG, 0, 0);
  m_pTrack->BindEventTo(EVENT_MOUSE_DOWN, id, CMD_SLIDER_TRACK_PRESS, 0, 0);
  SetBody(m_pTrack, CHILD_LINK_FOLLOW_ALL);

  m_pLabel->SetBackgroundColour(LABEL_BACKGROUND);
  m_pLabel->SetFont(12, 400, "宋体");
  m_pLabel->SetTextColour(LABEL_TEXT, 1.0);
  // Both depths are counted from the track, 0.1 for the thumb and 0.2 for the label, which keeps
  // their order whatever the track's own depth is.
  m_pLabel->SetZ(m_pTrack->GetZ() + LABEL_Z);
  m_pLabel->Hide();
  m_pThumb->SetZ(m_pTrack->GetZ() + THUMB_Z);
  // The label hangs on the thumb and the thumb on the track, so PlaceThumb moves the label along
  // without placing it.
  m_pThumb->AddChild(m_pLabel, CHILD_LINK_FOLLOW_ALL);
  m_pTrack->AddChild(m_pThumb, CHILD_LINK_FOLLOW_ALL);
  return true;
}

void CSlider::KeepSettings(int32_t vertical, const EngineEvent* change, int32_t value, int32_t enabled) {
  // A null record leaves the stored one as it was. The value is stored without a range check, so
  // callers pass 0 to 100.
  if (change != nullptr) m_ChangeEvent = *change;
  m_bVertical = vertical;
  m_bEnabled = enabled;
  m_nValue = value;
}

void CSlider::Create(const char* trackImage, const char* thumbImage, int32_t vertical, const EngineEvent* change,
                     int32_t value, int32_t enabled) {
  if (!CreateParts(trackImage, thumbImage)) return;
  KeepSettings(vertical, change, value, enabled);
  Draw();
}

void CSlider::Draw() {
  if (m_pTrack == nullptr || m_pThumb == nullptr || m_pLabel == nullptr) return;
  DrawWhole(*m_pTrack, m_TrackImage);
  if (!IsEnabled()) m_pTrack->Tint(DISABLED_TINT, TINT_AMOUNT);
  m_pTrack->Invalidate();
  DrawThumb();
  PlaceThumb();
  if (!IsEnabled()) {
    // Disabling takes the label away; otherwise a redraw only refreshes a label already on show
    // and never brings one up.
    m_pLabel->Hide();
  } else if (m_pLabel->IsShown() != 0) {
    DrawLabel();
  }
}

void CSlider::DrawThumb() {
  DrawWhole(*m_pThumb, m_ThumbImage);
  if (!IsEnabled()) {
    m_pThumb->Tint(DISABLED_TINT, TINT_AMOUNT);
  } else if (m_bHovered != 0) {
    m_pThumb->Tint(HOVER_TINT, TINT_AMOUNT);
  }
  m_pThumb->Invalidate();
}

// With a track image 200 long, value 25 puts the thumb 50 from the left edge, or 50 above the
// bottom when vertical.
void CSlider::PlaceThumb() {
  const double f = GetValueFraction();
  if (m_bVertical != 0) {
    m_pThumb->SetPosition(GetX(), GetBottom() - f * m_TrackImage.height);
  } else {
    m_pThumb->SetPosition(GetLeft() + f * m_TrackImage.width, GetY());
  }
  m_pThumb->Invalidate();
}

void CSlider::DrawLabel() {
  m_pLabel->Clear();
  m_pLabel->DrawRect(1, 1, 23, 18, false, 0);
  m_pLabel->DrawTextCentred(12, 10, std::to_string(m_nValue).c_str());
  m_pLabel->Invalidate();
}

void CSlider::ShowLabel(bool shown) {
  if (!shown) {
    m_pLabel->Hide();
    return;
  }
  m_pLabel->Show();
  DrawLabel();
}

// The inverse of PlaceThumb, measured on the block's size and cut to a whole number: 61 pixels
// along a width of 200 gives 30. A pointer beyond the end can give 125, which MoveTo clamps to
// 100.
int64_t CSlider::ValueAt(int32_t x, int32_t y) const {
  if (m_bVertical != 0) {
    const auto height = static_cast<int32_t>(GetHeight());
    return height < 1 ? m_nValue : static_cast<int64_t>((GetBottom() - y) * 100 / height);
  }
  const auto width = static_cast<int32_t>(GetWidth());
  return width < 1 ? m_nValue : static_cast<int64_t>((x - GetLeft()) * 100 / width);
}

void CSlider::MoveTo(int64_t value) {
  const auto clamped = static_cast<int32_t>(std::clamp<int64_t>(value, MIN_VALUE, MAX_VALUE));
  // Dragging within one value, or further past an end already reached, neither redraws nor
  // notifies.
  if (clamped == m_nValue) return;
  m_nValue = clamped;
  // Drawn before notifying, so the slider already shows the new value when the receiver runs.
  Draw();
  NotifyChange();
}

void CSlider::SetValue(int32_t value) {
  if (value < MIN_VALUE || value > MAX_VALUE) return;
  m_nValue = value;
  Draw();
}

void CSlider::NotifyChange() {
  // A zero target means no receiver was set. The event is sent from a copy, leaving the stored
  // record unchanged for the next change.
  if (m_ChangeEvent.targetId == 0) return;
  // The receiver reads the value during the call.
  EngineEvent ev = m_ChangeEvent;
  ev.param1 = reinterpret_cast<uintptr_t>(&m_nValue);
  SendEvent(&ev);
}

int32_t CSlider::HandleEvent(EngineEvent* ev) {
  // This range test needs the six part ids to stay consecutive, with the thumb's enter first and
  // the track's press last.
  if (ev->eventId < CMD_SLIDER_THUMB_ENTER || ev->eventId > CMD_SLIDER_TRACK_PRESS) return CEngineBlock::HandleEvent(ev);
  // The parts report only to a slider that made them; a disabled one ignores them.
  if (!IsEnabled() || m_pThumb == nullptr || m_pLabel == nullptr) return 1;
  const auto* state = reinterpret_cast<const InputState*>(ev->param2);
  switch (ev->eventId) {
    case CMD_SLIDER_THUMB_ENTER:
    case CMD_SLIDER_THUMB_LEAVE:
      m_bHovered = ev->eventId == CMD_SLIDER_THUMB_ENTER ? 1 : 0;
      DrawThumb();
      ShowLabel(m_bHovered != 0);
      return 1;
    case CMD_SLIDER_THUMB_PRESS:
      ShowLabel(true);
      return 1;
    case CMD_SLIDER_THUMB_RELEASE:
      // The label goes even if the pointer is still on the thumb; the hover tint stays until the
      // leave event.
      ShowLabel(false);
      return 1;
    default:  // a drag of the thumb or a press on the track
      // Without an input state there is no position, so the event is consumed and the value kept.
      if (state != nullptr) MoveTo(ValueAt(state->x, state->y));
      return 1;
  }
}

}  // namespace table
