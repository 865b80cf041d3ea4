#pragma once
// The scroll bar: a track surface (the body), a thumb surface sliding on it
// with an optional grip pattern, and up to two end buttons. It keeps the
// position, the page (visible length) and the total (content length) and
// places the thumb from them. Dragging the thumb or pressing the track
// recomputes the position and sends EVENT_SCROLL_CHANGED to the owner; the
// end buttons send the line events. The bar scrolls nothing itself: the
// owner moves its view and calls Layout back.
//
// When the total is not larger than the page everything is visible: the
// thumb fills the track and neither drag nor press scrolls.

#include <cstdint>

#include "engine/core/EngineEvent.h"
#include "engine/core/ImagePlacement.h"
#include "engine/scene/CEngineBlock.h"

class CEngineImage;
class CEngineSprite;
class CImageButton;

constexpr int32_t SCROLL_BAR_HORIZONTAL = 0;
constexpr int32_t SCROLL_BAR_VERTICAL = 1;

constexpr uint32_t EVENT_SCROLL_CHANGED = 19840362;
constexpr uint32_t EVENT_SCROLL_LINE_RIGHT = 19840363;
constexpr uint32_t EVENT_SCROLL_LINE_LEFT = 19840364;
constexpr uint32_t EVENT_SCROLL_LINE_UP = 19840365;
constexpr uint32_t EVENT_SCROLL_LINE_DOWN = 19840366;

constexpr uint32_t SCROLL_CMD_THUMB_ENTER = 80000002;
constexpr uint32_t SCROLL_CMD_THUMB_LEAVE = 80000003;
constexpr uint32_t SCROLL_CMD_THUMB_PRESS = 80000004;
constexpr uint32_t SCROLL_CMD_THUMB_RELEASE = 80000005;
constexpr uint32_t SCROLL_CMD_THUMB_DRAG = 80000006;
constexpr uint32_t SCROLL_CMD_TRACK_PRESS = 80000007;

constexpr uint32_t SCROLL_TRACK_COLOUR = 0x808040;
constexpr uint32_t SCROLL_THUMB_COLOUR = 0x808080;

// Handed to the owner in param1 of EVENT_SCROLL_CHANGED, valid during the call.
struct ScrollState {
  double position = 0;
  double page = 0;
  double total = 0;
};

class CScrollBar : public CEngineBlock {
 public:
  void Resize(double width, double height) override;
  int32_t HandleEvent(EngineEvent* ev) override;

  // Register the bar (AddObject) first.
  virtual void Create(uint32_t ownerId, int32_t width, int32_t height, int32_t orientation, uint32_t reserved);
  virtual void SetThumbPattern(const ImagePlacement* placement);
  // Up and down only on a vertical bar, left and right only on a horizontal one.
  virtual void CreateUpButton(const ImagePlacement* placement);
  virtual void CreateDownButton(const ImagePlacement* placement);
  virtual void CreateLeftButton(const ImagePlacement* placement);
  virtual void CreateRightButton(const ImagePlacement* placement);
  virtual void SetTrackImage(const ImagePlacement* placement);
  virtual void SetThumbImage(const ImagePlacement* placement);
  virtual int32_t GetBarLength() const;
  virtual int32_t GetThumbLength() const;
  // Kept when above 0; the bar does not use it.
  virtual void SetLineStep(double step);
  virtual void Layout(double position, double page, double total, double lineStep);
  virtual void FireChanged();
  virtual void DrawParts();
  virtual void SetMinThumbLength(double length) { minThumb_ = length; }

  // Other names callers use.
  void SetScrollPos(double step) { SetLineStep(step); }
  void SetRange(double length) { SetMinThumbLength(length); }

  int32_t GetOrientation() const { return orientation_; }
  uint32_t GetOwnerId() const { return owner_; }
  double GetPosition() const { return position_; }
  double GetPage() const { return page_; }
  double GetTotal() const { return total_; }
  double GetLineStep() const { return lineStep_; }
  CEngineSprite* GetThumb() const { return thumb_; }
  CEngineSprite* GetTrack() const { return track_; }
  CImageButton* GetStartButton() const { return startButton_; }
  CImageButton* GetEndButton() const { return endButton_; }

 private:
  bool IsVertical() const { return orientation_ == SCROLL_BAR_VERTICAL; }
  double TrackStart() const;
  double TrackLength() const;
  double Along(const CEngineObject* o) const;       // centre along the axis
  double LengthOf(const CEngineObject* o) const;    // length along the axis
  void PlaceAt(CEngineObject* o, double along) const;  // centre along; across: the track's centre
  bool Scrolls() const { return total_ > page_; }
  void MakeEndButton(const ImagePlacement* placement, uint32_t eventId, CImageButton** slot);
  void SetThumbState(int32_t state);
  void DragStep(const InputState& state);
  void Jump(const InputState& state);

  CEngineSprite* thumb_ = nullptr;
  int32_t orientation_ = SCROLL_BAR_VERTICAL;
  uint32_t reserved_ = 0;
  uint32_t owner_ = 0;
  double position_ = 0;
  double page_ = 0;
  double total_ = 0;
  double minThumb_ = 15.0;
  double lineStep_ = 0;
  CImageButton* startButton_ = nullptr;
  CImageButton* endButton_ = nullptr;
  ImagePlacement thumbImage_;
  ImagePlacement trackImage_;
  CEngineSprite* track_ = nullptr;
  CEngineImage* pattern_ = nullptr;
};
