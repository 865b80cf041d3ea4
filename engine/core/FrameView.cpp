/*
 * Answers pixel, colour and timing questions about one frame of a shared image record and tracks
 * changes to the placement that picks it. Pixel reads ask the record for the frame first, then
 * check bounds, then decode one of two layouts. Changes are noted twice: in the view's own mark,
 * and for some operations in the record's dirty flag, which other views of the same record see
 * too. The animation methods share WrapFrame and the record's delay table.
 */
#include "engine/core/FrameView.h"

#include <algorithm>

namespace {

// Pixels are stored blue, green, red, while a COLORREF has red in its low byte: bytes 10 20 30
// (hex) give 0x102030.
uint32_t RgbAt(const uint8_t* p) { return p[2] | (p[1] << 8) | (static_cast<uint32_t>(p[0]) << 16); }

}  // namespace

bool FrameView::IsOpaqueAt(int32_t x, int32_t y) const {
  const ImageRecord* r = placement_.image;
  if (r == nullptr) return false;
  if (x < 0 || y < 0 || x >= placement_.width || y >= placement_.height) return false;
  r->WantFrame(placement_.frame);
  // The bounds test above is against the shown part; from here on the coordinates are those of the
  // whole frame.
  x += placement_.sourceX;
  y += placement_.sourceY;
  const int32_t f = placement_.frame;
  if (!r->HasPixel(x, y, f)) return false;
  const uint8_t* p = r->pixels + r->PixelOffset(x, y, f);
  // Records with several frames per row or without a palette hold four-byte pixels with alpha
  // last. The others hold a palette index first, followed by an alpha byte when IMAGE_FLAG_ALPHA
  // is set; the colour key is compared with the index.
  if (r->framesPerRow > 1 || r->palette == nullptr) return p[3] != 0;
  if (p[0] == r->colourKey) return false;
  return (r->flags & IMAGE_FLAG_ALPHA) ? p[1] != 0 : true;
}

bool FrameView::IsImageCurrent() const {
  return placement_.image != nullptr && placement_.image->id == placement_.imageId;
}

void FrameView::SetPlacement(const ImagePlacement* placement) {
  // Compared before the assignment, so setting an equal placement leaves the mark alone.
  if (!(*placement == placement_)) changedMark_ = true;
  placement_ = *placement;
}

void FrameView::MarkDirty() {
  if (placement_.image == nullptr) return;
  placement_.image->flags |= IMAGE_FLAG_DIRTY;
  // The stamp belongs to the record, so the change shows to everything that shares it, unlike a
  // frame change, which concerns this view alone.
  placement_.image->changeStamp = ImageRecord::NewChangeStamp();
  changedMark_ = true;
}

void FrameView::ClearDirty() {
  if (placement_.image != nullptr) placement_.image->flags &= ~IMAGE_FLAG_DIRTY;
}

uint32_t FrameView::GetColorKey() const {
  return placement_.image != nullptr ? placement_.image->colourKey : IMAGE_DEFAULT_COLOUR_KEY;
}

ImagePlacement* FrameView::GetPlacement(ImagePlacement* out) const {
  *out = placement_;
  return out;
}

// Needs a record with at least one frame. Adding n before the second modulo brings negative frames
// into range: with 4 frames, -1 becomes 3 and 9 becomes 1. The 64-bit argument lets callers add to
// a frame number without overflow.
int32_t FrameView::WrapFrame(int64_t f) const {
  const int64_t n = placement_.image->frameCount;
  return static_cast<int32_t>(((f % n) + n) % n);
}

uint32_t FrameView::GetFrameDelay(int32_t f) const {
  const ImageRecord* r = placement_.image;
  if (r == nullptr || r->delays == nullptr || r->frameCount == 0) return 0;
  return r->delays[WrapFrame(f)];
}

uint32_t FrameView::GetTotalDuration() const {
  const ImageRecord* r = placement_.image;
  if (r == nullptr || r->delays == nullptr) return 0;
  uint32_t total = 0;
  for (uint32_t i = 0; i < r->frameCount; ++i) total += r->delays[i];
  return total;
}

int32_t FrameView::GetCapWidth() const {
  return placement_.image != nullptr ? placement_.image->capWidth : 0;
}

int32_t FrameView::GetCapHeight() const {
  return placement_.image != nullptr ? placement_.image->capHeight : 0;
}

uint32_t FrameView::ColorAt(int32_t x, int32_t y) const {
  const ImageRecord* r = placement_.image;
  if (r == nullptr || !r->WantFrame(placement_.frame) || !r->HasPixel(x, y, placement_.frame)) return 0;
  const uint8_t* p = r->pixels + r->PixelOffset(x, y, placement_.frame);
  if (r->framesPerRow > 1 || r->palette == nullptr) return RgbAt(p);
  const size_t entry = static_cast<size_t>(p[0]) * 3;
  // An index beyond the palette's count or its actual bytes answers 0 instead of reading past the
  // table.
  if (p[0] >= r->paletteCount || entry + 3 > r->PaletteBytes()) return 0;
  const uint8_t* rgb = r->palette + entry;
  return rgb[0] | (rgb[1] << 8) | (static_cast<uint32_t>(rgb[2]) << 16);
}

uint32_t FrameView::AlphaAt(int32_t x, int32_t y) const {
  const ImageRecord* r = placement_.image;
  if (r == nullptr || !r->WantFrame(placement_.frame) || !r->HasPixel(x, y, placement_.frame)) return 0;
  const uint8_t* p = r->pixels + r->PixelOffset(x, y, placement_.frame);
  if (r->framesPerRow > 1 || r->palette == nullptr) return p[3];
  if (r->flags & IMAGE_FLAG_ALPHA) return p[1];
  // Without an alpha byte a pixel is either fully transparent, when it has the key index, or fully
  // opaque.
  return p[0] == r->colourKey ? 0 : 0xFF;
}

uint32_t FrameView::GetFrameCount() const {
  return placement_.image != nullptr ? placement_.image->frameCount : 0;
}

NameKey* FrameView::GetImageKey(NameKey* out) const {
  *out = placement_.key;
  return out;
}

void FrameView::SetSize(int32_t w, int32_t h) {
  if (w != placement_.width || h != placement_.height) changedMark_ = true;
  placement_.width = w;
  placement_.height = h;
}

bool FrameView::IsAnimated() const { return placement_.image != nullptr && placement_.image->frameCount > 1; }

uint32_t FrameView::SelectFrame(int32_t f) {
  if (!IsAnimated()) return 0;
  const int32_t frame = WrapFrame(f);
  // Only the flag: the pixels stay as they were, and what compares pictures
  // compares their frames too, so other views of the record are unchanged.
  if (frame != placement_.frame && placement_.image != nullptr) placement_.image->flags |= IMAGE_FLAG_DIRTY;
  if (frame != placement_.frame) changedMark_ = true;
  placement_.frame = frame;
  return GetFrameDelay(frame);
}

uint32_t FrameView::NextFrameTime(uint32_t t, int32_t start) const {
  const uint32_t total = GetTotalDuration();
  if (!IsAnimated() || placement_.image->delays == nullptr || total == 0) return UINT32_MAX;
  const uint32_t within = t % total;
  uint32_t elapsed = 0;
  for (uint32_t k = 0; k < placement_.image->frameCount; ++k) {
    elapsed += placement_.image->delays[WrapFrame(static_cast<int64_t>(start) + k)];
    // The start of the current round plus the end of the current frame. With delays 100, 50, 100,
    // start 0 and t 330, within is 80 and the answer 330 - 80 + 100 = 350. The cap keeps a late
    // time distinct from UINT32_MAX, which means never.
    if (within < elapsed) return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{t} - within + elapsed, UINT32_MAX - 1));
  }
  return UINT32_MAX;
}

uint32_t FrameView::NextFrame() {
  if (!IsAnimated()) return 0;
  const int32_t frame = WrapFrame(static_cast<int64_t>(placement_.frame) + 1);
  if (frame != placement_.frame) changedMark_ = true;
  placement_.frame = frame;
  return GetFrameDelay(placement_.frame);
}

void FrameView::FrameAtTime(uint32_t t, int32_t start) {
  if (!IsAnimated() || placement_.image->delays == nullptr) return;
  const uint32_t total = GetTotalDuration();
  // When all delays are 0 the modulo is skipped and no frame below can match, so the current frame
  // stays.
  if (total != 0) t %= total;
  uint32_t elapsed = 0;
  for (uint32_t k = 0; k < placement_.image->frameCount; ++k) {
    const int32_t g = WrapFrame(static_cast<int64_t>(start) + k);
    elapsed += placement_.image->delays[g];
    if (t < elapsed) {
      // Goes through SelectFrame so that the record's dirty flag is set, which NextFrame does not
      // do.
      if (g != placement_.frame) SelectFrame(g);
      return;
    }
  }
}
