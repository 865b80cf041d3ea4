#pragma once
// A value between 0 and 1 shown as the filled part of a bar picture over a
// background picture, with an optional animated thumb at the end of the
// filled part and a centred label. The value is set directly, run toward a
// target in timed steps, or (with dragging on) chosen by the user: dragging
// the thumb reports the position continuously (EVENT_SCROLL_CHANGED),
// releasing it or pressing the bar reports the value (EVENT_SLIDER_MOVED).

#include <cstdint>

#include "engine/core/EngineEvent.h"
#include "engine/core/ImagePlacement.h"
#include "engine/scene/CEngineBlock.h"

class CEngineImage;
class CEngineSprite;

constexpr uint32_t PROGRESS_EVENT_THUMB_DRAG = 80000001;
constexpr uint32_t PROGRESS_EVENT_RUN_STEP = 80000002;
constexpr uint32_t PROGRESS_EVENT_THUMB_CLICK = 80000003;
constexpr uint32_t PROGRESS_EVENT_PRESS = 80000004;

constexpr uint32_t EVENT_SLIDER_MOVED = 19840374;

class CProgressBar : public CEngineBlock {
 public:
  void Show() override;
  void Hide() override;
  // Answers 1 for every event.
  int32_t HandleEvent(EngineEvent* ev) override;

  // Register the bar (AddObject) first.
  virtual void Create(ImagePlacement background, ImagePlacement bar, double value);
  virtual void SetThumbImage(ImagePlacement thumb, uint32_t notifyTarget);
  // Ignored while the thumb is dragged; above 1 becomes 1. Ends a timed run
  // silently (its done record is dropped).
  virtual void SetValue(double value);
  virtual void StartTimedRun(double target, double step, uint32_t ms, const EngineEvent* done);
  virtual void DrawBar();
  virtual CEngineSprite* GetLabel();
  // A size of 0 draws at the label's own size; a size given applies to this text only.
  virtual void SetLabel(const char* text, uint32_t colour, int32_t size);
  virtual void EnableDrag(bool on);
  virtual double GetValue() const { return value_; }
  virtual void CreateLabel();

  // Other names callers use.
  void SetBarImage(ImagePlacement thumb, uint32_t notifyTarget) { SetThumbImage(thumb, notifyTarget); }

  CEngineSprite* GetBarSurface() const { return barSurface_; }
  CEngineImage* GetThumb() const { return thumb_; }
  bool IsDragging() const { return dragging_ != 0; }

 private:
  void StartRunStep();
  void SetFromPointer(double x);
  void NotifyValue();

  ImagePlacement bar_;
  CEngineSprite* label_ = nullptr;
  CEngineSprite* barSurface_ = nullptr;
  CEngineImage* thumb_ = nullptr;
  EngineEvent done_;
  uint64_t runSequence_ = 0;
  uint32_t notifyTarget_ = 0;
  int32_t dragging_ = 0;
  double value_ = 0;
  double target_ = 0;
  double step_ = 0.01;
  uint32_t interval_ = 100;
  CEngineImage* body_ = nullptr;
};
