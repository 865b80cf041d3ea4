#pragma once
// The family's slider (the table's volume sliders): a track with a thumb the
// player drags or steps by 20, a fill bar rising from the track's bottom to
// the thumb, and a small value label riding beside the thumb.

#include <cstdint>

#include "table/boards/TablePanels.h"

namespace panels {

using table::CMD_SLIDER_THUMB_DRAG;
using table::CMD_SLIDER_THUMB_ENTER;
using table::CMD_SLIDER_THUMB_LEAVE;
using table::CMD_SLIDER_THUMB_PRESS;
using table::CMD_SLIDER_THUMB_RELEASE;
using table::CMD_SLIDER_TRACK_PRESS;
// A press on the track beside the thumb moves the value this far.
constexpr int32_t SLIDER_TRACK_STEP = 20;
constexpr const char* SLIDER_FILL_IMAGE = "slider_fill";

class CMahjongSlider : public table::CSlider {
 public:
  // The value is stored as given.
  void Create(const char* trackImage, const char* thumbImage, int32_t vertical, const EngineEvent* change,
              int32_t value, int32_t enabled) override;
  void Draw() override;
  int32_t HandleEvent(EngineEvent* ev) override;

  CEngineSprite* GetTrack() const { return m_pTrack; }
  CEngineSprite* GetThumb() const { return m_pThumb; }
  CEngineSprite* GetFill() const { return m_pFill; }
  CEngineSprite* GetLabel() const { return m_pLabel; }

 private:
  void DrawThumb();
  void PlaceThumbAndFill();
  void DragTo(int32_t x, int32_t y);
  void StepToward(int32_t x, int32_t y);
  // Clamps to 0-100; a change is drawn and notified.
  void ChangeTo(int64_t value);

  ImagePlacement m_FillImage{};
  CEngineSprite* m_pFill = nullptr;
};

}  // namespace panels
