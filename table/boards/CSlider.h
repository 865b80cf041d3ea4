#pragma once
// A slider holding a whole value from 0 to 100: a track image with a thumb the
// player drags or places by a press on the track, and a small value label on
// the thumb while the pointer is over it. The family's slider draws and
// handles input its own way and shares the parts built here.

#include <cstdint>

#include "engine/core/EngineEvent.h"
#include "engine/core/ImagePlacement.h"
#include "engine/scene/CEngineBlock.h"

class CEngineSprite;

namespace table {

// The slider's own events: what its thumb and track report to it.
constexpr uint32_t CMD_SLIDER_THUMB_ENTER = 80000002;
constexpr uint32_t CMD_SLIDER_THUMB_LEAVE = 80000003;
constexpr uint32_t CMD_SLIDER_THUMB_PRESS = 80000004;
constexpr uint32_t CMD_SLIDER_THUMB_RELEASE = 80000005;
constexpr uint32_t CMD_SLIDER_THUMB_DRAG = 80000006;
constexpr uint32_t CMD_SLIDER_TRACK_PRESS = 80000007;

class CSlider : public CEngineBlock {
 public:
  static constexpr int32_t MIN_VALUE = 0;
  static constexpr int32_t MAX_VALUE = 100;

  // Register the slider (AddObject) first. `change` (may be null) is sent at
  // once on every change the player makes, param1 pointing to the value.
  // `vertical` 1: the value grows upward, else to the right.
  virtual void Create(const char* trackImage, const char* thumbImage, int32_t vertical, const EngineEvent* change,
                      int32_t value, int32_t enabled);
  virtual void Draw();
  // A value from 0 to 100 is stored and drawn; any other is ignored. Never notifies.
  virtual void SetValue(int32_t value);
  // Sends the change record when it has a target.
  virtual void NotifyChange();
  int32_t HandleEvent(EngineEvent* ev) override;

  int32_t GetValue() const { return m_nValue; }
  double GetValueFraction() const { return m_nValue * 0.01; }
  bool IsEnabled() const { return m_bEnabled != 0; }

 protected:
  // The track (the body), the thumb on it and the label on the thumb, of
  // their images' sizes, with the thumb's and the track's input bound to the
  // slider's own events; the label starts hidden. False when a sprite could
  // not be made.
  bool CreateParts(const char* trackImage, const char* thumbImage);
  void KeepSettings(int32_t vertical, const EngineEvent* change, int32_t value, int32_t enabled);
  // The thumb at the value's place along the track: from the bottom up, or
  // from the left.
  void PlaceThumb();
  // The label's outline and the value.
  void DrawLabel();
  // The value at a pointer position along the track, not yet clamped; the
  // value as it is when the track has no length.
  int64_t ValueAt(int32_t x, int32_t y) const;

  CEngineSprite* m_pTrack = nullptr;
  CEngineSprite* m_pThumb = nullptr;
  int32_t m_bHovered = 0;
  int32_t m_bEnabled = 1;
  int32_t m_nValue = 0;
  ImagePlacement m_TrackImage{};
  ImagePlacement m_ThumbImage{};
  EngineEvent m_ChangeEvent{};
  CEngineSprite* m_pLabel = nullptr;
  int32_t m_bVertical = 1;

 private:
  void DrawThumb();
  void ShowLabel(bool shown);
  // Clamps to 0-100; a change is drawn and notified.
  void MoveTo(int64_t value);
};

}  // namespace table
