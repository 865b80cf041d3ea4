#pragma once
// A paint module with the image store and decoding only; drawing is left
// out, for tests of what the abstract module does itself.

#include "engine/media/PaintModule.h"

class StoreOnlyPaintModule : public PaintModule {
 public:
  void Resize(int32_t w, int32_t h) override { width_ = w, height_ = h; }
  void DrawFrame(RenderFrame*) override {}
  void DrawView(DrawItem*, FrameView*) override {}
  void DrawImage(const ImagePlacement*, int32_t, int32_t, int32_t, int32_t, double) override {}
  void Clear(uint32_t) override {}
  BlitSurface* GetSurface(BlitSurface* out) override { return out; }
  void SetViewCentre(int32_t x, int32_t y) { viewCentreX_ = x, viewCentreY_ = y; }
};
