#include "engine/media/GdiPaintModule.h"

#include <algorithm>
#include <utility>

#include "engine/core/EngineLog.h"
#include "engine/core/GameCore.h"
#include "engine/core/RotatedGeometry.h"
#include "engine/media/BlitImage.h"
#include "platform/DisplayBackend.h"
#include "platform/WindowApi.h"

namespace {

platform::HWND HostWindow(const GameCore* core) {
  return static_cast<platform::HWND>(core != nullptr ? core->GetWindow() : nullptr);
}

int64_t Area(const EngineRect& r) { return static_cast<int64_t>(RectWidth(r)) * RectHeight(r); }

platform::RECT ToRect(const EngineRect& r) { return platform::RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

GdiPaintModule::GdiPaintModule() = default;

GdiPaintModule::~GdiPaintModule() = default;

int GdiPaintModule::Init() {
  const int result = PaintModule::Init();
  if (result != 0) WriteRunLog("GDI PaintModule Load!");
  if (GetCore() != nullptr) GetCore()->SetCoreInt(CORE_INT_GDI_PAINT, 1);
  return result;
}

void GdiPaintModule::Release() {
  FreeBuffers();
  PaintModule::Release();
}

void GdiPaintModule::FreeBuffers() {
  backgroundBuffer_ = {};
  presentBuffer_ = {};
  pending_.clear();
}

int GdiPaintModule::OnMessage(uint32_t msg, uintptr_t p1, uintptr_t p2) {
  if (msg == PAINT_MSG_PRESENT) {
    Present(reinterpret_cast<void*>(p1));
    return 0;
  }
  return PaintModule::OnMessage(msg, p1, p2);
}

void GdiPaintModule::Resize(int32_t width, int32_t height) {
  if (width == width_ && height == height_) return;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  FreeBuffers();
  const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  backgroundBuffer_ = FrameBuffer(pixels);
  presentBuffer_ = FrameBuffer(pixels);
}

BlitSurface GdiPaintModule::Surface(FrameBuffer& buffer) {
  return BlitSurface{buffer.data(), width_, height_, bitsPerPixel_ / 8, 0xFF00FF};
}

EngineRect GdiPaintModule::ClampToBuffers(EngineRect r) const {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, width_);
  r.bottom = std::min(r.bottom, height_);
  r.left = std::min(r.left, r.right);
  r.top = std::min(r.top, r.bottom);
  return r;
}

void GdiPaintModule::CopyRect(EngineRect* r, const uint32_t* source, uint32_t* destination) const {
  *r = ClampToBuffers(*r);
  const size_t count = static_cast<size_t>(r->right - r->left);
  if (r->left == 0 && r->right == width_) {
    // Whole rows lie back to back: one copy (a whole frame is the usual case).
    const size_t offset = static_cast<size_t>(r->top) * width_;
    std::copy_n(source + offset, count * static_cast<size_t>(r->bottom - r->top), destination + offset);
    return;
  }
  for (int32_t y = r->top; y < r->bottom; ++y) {
    const size_t offset = static_cast<size_t>(y) * width_ + r->left;
    std::copy_n(source + offset, count, destination + offset);
  }
}

void GdiPaintModule::DrawFrame(RenderFrame* frame) {
  if (frame == nullptr) return;
  // Items arrive in window coordinates: centring the view on the buffer puts
  // them there whatever the viewport centre is.
  viewCentreX_ = width_ / 2;
  viewCentreY_ = height_ / 2;
  // The frame is drawn straight into the shown buffer: the window reads it
  // only when presenting, after the whole frame is drawn, and only the
  // rectangles change. Each area of them is set back to the background and
  // its items drawn within it, so the cost follows what changed, however far
  // apart the changes lie.
  EngineRect* rects = frame->rects;
  const int32_t count = frame->rectCount;
  for (int32_t i = 0; i < count; ++i) rects[i] = ClampToBuffers(rects[i]);
  SplitFrameAreas(rects, count);
  if (!presentBuffer_.empty()) {
    for (const EngineRect& area : frameAreas_) DrawArea(frame->firstItem, area);
  }
  frameClip_.reset();
  UploadFrame(rects, count);
  if (platform::HWND window = HostWindow(GetCore())) {
    for (int32_t i = 0; i < count; ++i) {
      const platform::RECT r = ToRect(rects[i]);
      platform::InvalidateRect(window, &r, platform::FALSE);
    }
  }
  FreeRenderFrame(frame);
}

void GdiPaintModule::DrawArea(DrawItem* items, const EngineRect& area) {
  PlanArea(items, area);
  // The backdrop where no large opaque picture will be drawn over it: rows
  // copied whole run at the memory's speed, and a small hole in them saves
  // less than the extra copies cost.
  parts_.assign(1, area);
  for (const EngineRect& cover : covers_) {
    if (Area(cover) < kMinBackdropCover) continue;
    Subtract(cover, parts_);
    if (parts_.size() > kMaxBackdropParts) {
      parts_.assign(1, area);
      break;
    }
  }
  for (EngineRect part : parts_) CopyRect(&part, backgroundBuffer_.data(), presentBuffer_.data());
  for (const Layer& layer : layers_) {
    if (layer.partCount == 0) {
      frameClip_ = area;
      DrawView(layer.item, layer.item->graphic);
      continue;
    }
    for (uint32_t i = 0; i < layer.partCount; ++i) {
      frameClip_ = layerParts_[layer.firstPart + i];
      DrawView(layer.item, layer.item->graphic);
    }
  }
}

void GdiPaintModule::PlanArea(DrawItem* items, const EngineRect& area) {
  layers_.clear();
  covers_.clear();
  layerParts_.clear();
  for (DrawItem* item = items; item != nullptr; item = item->next) {
    if (GeometryMayMeet(item->geometry, area)) layers_.push_back(Layer{item});
  }
  if (!skipHidden_) return;
  // From the top down: each large picture is left out where the opaque
  // boxes of those above it hide it, when that saves more than the calls of
  // drawing it in parts cost; a picture wholly hidden is not drawn at all.
  // Small pictures are left alone: looking costs more than it could save.
  for (size_t i = layers_.size(); i-- > 0;) {
    Layer& layer = layers_[i];
    const ObjectGeometry& g = layer.item->geometry;
    if (g.width * g.height < kMinCover) continue;
    EngineRect box, cover;
    if (!Place(layer.item, area, &box, &cover)) continue;
    if (Area(box) >= kMinCutBox && HiddenPart(box) >= kMinHiddenPixels) CutLayer(layer, box);
    if (Area(cover) >= kMinCover) covers_.push_back(cover);
  }
  std::erase_if(layers_, [](const Layer& layer) { return layer.item == nullptr; });
}

int64_t GdiPaintModule::HiddenPart(const EngineRect& box) const {
  // The covers' overlaps added up: more than the hidden pixels where covers
  // overlap each other, which only lets a few more pictures be cut.
  int64_t hidden = 0;
  for (const EngineRect& above : covers_) {
    EngineRect overlap;
    if (IntersectRects(above, box, &overlap)) hidden += Area(overlap);
  }
  return hidden;
}

void GdiPaintModule::CutLayer(Layer& layer, const EngineRect& box) {
  parts_.assign(1, box);
  for (const EngineRect& above : covers_) {
    Subtract(above, parts_);
    if (parts_.size() > kMaxLayerParts) return;
  }
  int64_t shown = 0;
  for (const EngineRect& part : parts_) shown += Area(part);
  const int64_t hidden = Area(box) - shown;
  if (!parts_.empty() && hidden < kMinHiddenPixels * static_cast<int64_t>(parts_.size())) return;
  layer.firstPart = static_cast<uint32_t>(layerParts_.size());
  layer.partCount = static_cast<uint32_t>(parts_.size());
  layerParts_.insert(layerParts_.end(), parts_.begin(), parts_.end());
  if (parts_.empty()) layer.item = nullptr;
}

void GdiPaintModule::Subtract(const EngineRect& cover, std::vector<EngineRect>& parts) {
  uncovered_.clear();
  for (const EngineRect& part : parts) AddUncovered(part, cover, uncovered_);
  std::swap(parts, uncovered_);
}

bool GdiPaintModule::Place(DrawItem* item, const EngineRect& area, EngineRect* box, EngineRect* cover) {
  *cover = {};
  FrameView* view = item->graphic;
  // Only what DrawView will draw, whose box is known: a turned picture's is
  // left to the blitter.
  if (view == nullptr || (!view->IsImageCurrent() && RefreshViewImage(view) == 0) || view->ReservedNull() != nullptr ||
      view->GetImage() == nullptr || item->geometry.angle != 0) {
    return false;
  }
  BlitParams params = MakeBlitParams(item->geometry);
  const EngineRect drawn = DestBounds(&params);
  *box = drawn;
  if (params.flags & BLIT_FLAG_CLIP) {
    if (!IntersectRects(*box, params.clip, box)) return false;
  }
  if (!IntersectRects(*box, area, box)) return false;
  ImagePlacement placement;
  view->GetPlacement(&placement);
  const bool copiesOpaque = item->geometry.alpha >= 1 && placement.colourKeyWord == BLIT_NO_MATTE &&
                            (params.flags & (BLIT_FLAG_ON_OPAQUE | BLIT_FLAG_INVERT)) == 0 &&
                            params.width == placement.width && params.height == placement.height &&
                            placement.sourceX >= 0 && placement.sourceY >= 0;
  if (!copiesOpaque) return true;
  const ImageRecord& image = *placement.image;
  EngineRect opaque = opaqueBoxes_.Of(image, placement.frame);
  const EngineRect shown =
      MakeRect(placement.sourceX, placement.sourceY, placement.sourceX + placement.width, placement.sourceY + placement.height);
  if (!IntersectRects(opaque, shown, &opaque)) return true;
  const int32_t dx = drawn.left - placement.sourceX, dy = drawn.top - placement.sourceY;
  const EngineRect onScreen = MakeRect(opaque.left + dx, opaque.top + dy, opaque.right + dx, opaque.bottom + dy);
  IntersectRects(onScreen, *box, cover);
  return true;
}

void GdiPaintModule::SplitFrameAreas(const EngineRect* rects, int32_t count) {
  // Each pixel lies in one area only: an item drawn twice over the same
  // pixels would blend twice. Nor does an area reach past the rectangles:
  // pixels there are finished, and the frame holds no items for them.
  frameAreas_.clear();
  for (int32_t i = 0; i < count; ++i) {
    const EngineRect& r = rects[i];
    if (r.left >= r.right || r.top >= r.bottom) continue;
    uncovered_.assign(1, r);
    const size_t before = frameAreas_.size();
    for (size_t j = 0; j < before && !uncovered_.empty(); ++j) {
      parts_.clear();
      for (const EngineRect& part : uncovered_) AddUncovered(part, frameAreas_[j], parts_);
      std::swap(uncovered_, parts_);
    }
    frameAreas_.insert(frameAreas_.end(), uncovered_.begin(), uncovered_.end());
  }
}

void GdiPaintModule::DrawView(DrawItem* item, FrameView* view) {
  if (view == nullptr) return;
  if (!view->IsImageCurrent() && RefreshViewImage(view) == 0) return;
  if (view->ReservedNull() != nullptr) return;
  DrawTransformed(item, view);
}

void GdiPaintModule::DrawTransformed(DrawItem* item, FrameView* view) {
  if (view->GetImage() == nullptr) return;
  ImagePlacement placement;
  view->GetPlacement(&placement);
  BlitSurface surface = Surface(presentBuffer_);
  BlitParams params = MakeBlitParams(item->geometry);
  if (frameClip_) {
    EngineRect clip = *frameClip_;
    if (params.flags & BLIT_FLAG_CLIP) {
      if (!IntersectRects(clip, params.clip, &clip)) return;
    }
    params.clip = clip;
    params.flags |= BLIT_FLAG_CLIP;
  }
  if (const ImageRecord* scaled = scaledPictures_.Find(placement, params)) {
    BlitImage(&surface, &params, *scaled, 0, 0, scaled->width, scaled->height, item->geometry.alpha,
              placement.colourKeyWord);
    return;
  }
  BlitPlacement(&surface, &params, placement, item->geometry.alpha);
}

void GdiPaintModule::DrawImage(const ImagePlacement* placement, int32_t x, int32_t y, int32_t width, int32_t height,
                               double angle) {
  if (placement == nullptr || placement->image == nullptr || backgroundBuffer_.empty()) return;
  BlitSurface surface = Surface(backgroundBuffer_);
  BlitParams params;
  params.angle = angle;
  params.centreX = x + width / 2;
  params.centreY = y + height / 2;
  params.width = width;
  params.height = height;
  BlitPlacement(&surface, &params, *placement, 1.0);
}

void GdiPaintModule::Clear(uint32_t colour) {
  const uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
  std::fill(backgroundBuffer_.begin(), backgroundBuffer_.end(), 0xFF000000u | red << 16 | green << 8 | blue);
}

BlitSurface* GdiPaintModule::GetSurface(BlitSurface* out) {
  *out = BlitSurface{backgroundBuffer_.data(), width_, height_, bitsPerPixel_, 0xFF00FF};
  return out;
}

void GdiPaintModule::UploadFrame(const EngineRect* rects, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const EngineRect& r = rects[i];
    if (r.left < r.right && r.top < r.bottom) pending_.push_back(r);
  }
  if (pending_.size() <= kMaxPendingRects) return;
  EngineRect all = pending_.front();
  for (const EngineRect& r : pending_) all = UnionRects(all, r);
  pending_.assign(1, all);
}

void GdiPaintModule::Present(void*) {
  platform::HWND window = HostWindow(GetCore());
  // Presented with nothing waiting too: WM_PAINT then comes from an expose,
  // and the display sends the whole picture again.
  if (window == nullptr || presentBuffer_.empty()) return;
  presentRects_.clear();
  for (const EngineRect& r : pending_) presentRects_.push_back(ToRect(r));
  const platform::SurfaceView view{presentBuffer_.data(), width_, height_, width_};
  if (platform::PresentSurface(window, view, presentRects_)) pending_.clear();
}
