#pragma once
// The drawing half of the paint module: two 32-bit frame buffers (the
// backdrop and the frame, drawn and shown), the
// software blitter for each frame's dirty rectangles, and presenting to the
// host window. Only the rectangles that changed travel to the window: they
// are collected until the window's paint request and then handed to the
// display, which updates just those parts of the window's picture.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/EngineRect.h"
#include "engine/core/HugePageAllocator.h"
#include "engine/core/RenderFrame.h"
#include "engine/media/OpaqueCovers.h"
#include "engine/media/PaintModule.h"
#include "engine/media/ScaledPictures.h"
#include "platform/WinTypes.h"

constexpr uint32_t MODULE_EVENT_UNSUPPORTED_DEPTH = 1006;
// Beyond this many rectangles waiting for the window, they are joined into
// their bounding rectangle.
constexpr size_t kMaxPendingRects = 64;

class GdiPaintModule : public PaintModule {
 public:
  GdiPaintModule();
  ~GdiPaintModule() override;

  // PaintModule's Init, the run-log line, and core value 18 set in any case.
  int Init() override;
  void Release() override;
  int OnMessage(uint32_t msg, uintptr_t p1, uintptr_t p2) override;

  void Resize(int32_t width, int32_t height) override;
  void DrawFrame(RenderFrame* frame) override;
  void DrawView(DrawItem* item, FrameView* view) override;
  void DrawImage(const ImagePlacement* placement, int32_t x, int32_t y, int32_t width, int32_t height,
                 double angle) override;
  void Clear(uint32_t colour) override;
  BlitSurface* GetSurface(BlitSurface* out) override;

  virtual void DrawTransformed(DrawItem* item, FrameView* view);
  // Hands the rectangles changed since the last present to the window.
  virtual void Present(void* dc);
  // Queues the frame's rectangles for the window.
  virtual void UploadFrame(const EngineRect* rects, int32_t count);

  // Clamps the rectangle in place to the buffers, then copies its pixels.
  void CopyRect(EngineRect* rect, const uint32_t* source, uint32_t* destination) const;

  std::span<const uint32_t> GetPresentBuffer() const { return presentBuffer_.Pixels(); }
  const std::vector<EngineRect>& GetPendingRects() const { return pending_; }
  // Whether what opaque pictures hide is left undrawn (the default); off,
  // every picture meeting an area is drawn whole in it.
  void SetSkipHidden(bool skip) { skipHidden_ = skip; }

 private:
  // A window-sized buffer of zero pixels. A window's buffers are written
  // whole before its first frame (the backdrop drawn, the frame copied from
  // it), so they are mapped in huge pages, present from the start: a page
  // fault every 4 KB was most of what a start spent on them.
  class FrameBuffer {
   public:
    FrameBuffer() = default;
    explicit FrameBuffer(size_t pixels)
        : pixels_(pixels ? static_cast<uint32_t*>(huge_pages::Map(pixels * sizeof(uint32_t))) : nullptr,
                  Unmap{pixels}),
          size_(pixels) {
      huge_pages::MakePresent(pixels_.get(), pixels * sizeof(uint32_t));
      // Mapped blocks come zeroed; those from the heap do not.
      if (pixels * sizeof(uint32_t) < huge_pages::kHugePageBytes) std::fill_n(pixels_.get(), pixels, 0u);
    }
    uint32_t* data() { return pixels_.get(); }
    const uint32_t* data() const { return pixels_.get(); }
    bool empty() const { return size_ == 0; }
    uint32_t* begin() { return data(); }
    uint32_t* end() { return data() + size_; }
    std::span<const uint32_t> Pixels() const { return {data(), size_}; }

   private:
    struct Unmap {
      size_t pixels;  // a default deleter (of no buffer) holds 0
      void operator()(uint32_t* p) const { huge_pages::Unmap(p, pixels * sizeof(uint32_t)); }
    };
    std::unique_ptr<uint32_t[], Unmap> pixels_;
    size_t size_ = 0;
  };

  BlitSurface Surface(FrameBuffer& buffer);
  void FreeBuffers();
  // The rectangle cut to the buffers.
  EngineRect ClampToBuffers(EngineRect r) const;
  // frameAreas_ becomes areas that cover the frame's rectangles and nothing
  // else, none overlapping another.
  void SplitFrameAreas(const EngineRect* rects, int32_t count);
  // An item drawn in one area: in whole there (partCount 0) or in the
  // partCount parts of layerParts_ from firstPart.
  struct Layer {
    DrawItem* item = nullptr;
    uint32_t firstPart = 0;
    uint32_t partCount = 0;
  };
  // One area of a frame: its backdrop and the items meeting it, each where
  // no opaque picture above hides it.
  void DrawArea(DrawItem* items, const EngineRect& area);
  // layers_ becomes the items meeting the area, bottom to top, each with the
  // parts it is drawn in, and covers_ the opaque boxes drawn there.
  void PlanArea(DrawItem* items, const EngineRect& area);
  // Where the item draws within the area (box), and the part of that it
  // writes with opaque pixels whatever lies under them (cover, maybe
  // empty); false when it draws nothing there or its box is not known.
  bool Place(DrawItem* item, const EngineRect& area, EngineRect* box, EngineRect* cover);
  // How many of the box's pixels the opaque boxes above may hide.
  int64_t HiddenPart(const EngineRect& box) const;
  // The layer drawn in the parts of its box no opaque box above hides, when
  // that saves enough; left whole otherwise.
  void CutLayer(Layer& layer, const EngineRect& box);
  // `parts` cut where `cover` lies over them.
  void Subtract(const EngineRect& cover, std::vector<EngineRect>& parts);

  // Beyond this many parts a picture is drawn whole; nor is it cut unless
  // each part saves this many hidden pixels, about what a call costs, and
  // only boxes of kMinCutBox pixels or more are cut. Opaque boxes smaller
  // than kMinCover are not looked at: a table's many small tiles would
  // cost more to look at than they hide.
  static constexpr size_t kMaxLayerParts = 4;
  static constexpr int64_t kMinHiddenPixels = 1024;
  static constexpr int64_t kMinCutBox = 4096;
  static constexpr int64_t kMinCover = 2048;
  // Opaque boxes smaller than this leave the backdrop under them copied,
  // and beyond kMaxBackdropParts parts it is copied whole.
  static constexpr int64_t kMinBackdropCover = 8192;
  static constexpr size_t kMaxBackdropParts = 64;

  FrameBuffer backgroundBuffer_;
  FrameBuffer presentBuffer_;  // drawn into and shown
  std::vector<EngineRect> pending_;
  std::vector<platform::RECT> presentRects_;  // kept so that presenting allocates nothing once grown
  std::vector<EngineRect> frameAreas_;  // the frame's rectangles, cut apart where they overlap
  std::vector<EngineRect> uncovered_;   // scratch of SplitFrameAreas, kept to allocate nothing
  std::vector<EngineRect> parts_;
  std::vector<Layer> layers_;            // scratch of DrawArea, kept to allocate nothing
  std::vector<EngineRect> layerParts_;
  std::vector<EngineRect> covers_;
  OpaqueBoxes opaqueBoxes_;
  bool skipHidden_ = true;
  std::optional<EngineRect> frameClip_;  // while a frame is drawn: the area being drawn
  ScaledPictures scaledPictures_;
};
