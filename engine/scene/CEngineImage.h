#pragma once
// The engine object that shows one image: a CEngineObject whose graphic is
// a FrameView. Frame changes do not redraw; the caller invalidates.

#include <cstdint>

#include "engine/scene/CEngineObject.h"
#include "engine/core/FrameView.h"

class CEngineImage : public CEngineObject {
 public:
  uint32_t GetType() const override { return OBJECT_TYPE_IMAGE; }
  FrameView* GetGraphic() override { return &view_; }

  // Shows the placement; with resize the object takes its size (so children
  // linked with CHILD_LINK_SCALE follow). Invalidates.
  virtual void SetImage(const ImagePlacement* p, bool resize);
  virtual void SetColourKeyWord(uint32_t key) { view_.SetColourKeyWord(key); }

  uint32_t GetFrameCount() const { return view_.GetFrameCount(); }
  int32_t GetFrame() const { return view_.GetFrame(); }
  uint32_t GetTotalDuration() const { return view_.GetTotalDuration(); }
  // Frame indexes are taken as 16 bits, so they are never negative.
  uint32_t GetFrameDelay(uint32_t f) const { return view_.GetFrameDelay(static_cast<int32_t>(f % 65536)); }
  // Time from the start of frame from to the start of frame to, going
  // forward and wrapping once.
  uint32_t GetDurationBetween(int32_t from, int32_t to) const;
  uint32_t SelectFrame(uint32_t f) { return view_.SelectFrame(static_cast<int32_t>(f % 65536)); }
  void FrameAtTime(uint32_t t, int32_t start) { view_.FrameAtTime(t, start); }
  uint32_t NextFrameTime(uint32_t t, int32_t start) const { return view_.NextFrameTime(t, start); }
  uint32_t NextFrame() { return view_.NextFrame(); }

 private:
  FrameView view_;
};
