/*
 * Gives a scene object a canvas of 32-bit pixels that code can draw on, tint, mask, key and
 * resize. Several sprites may hold one canvas: a drawing method first calls OwnPixels or
 * OwnPixelsWritingKeyed, which makes a private copy if the canvas is shared, then writes and marks
 * the view dirty. pixels_ and the view's image both point into canvas_, so whatever replaces the
 * canvas must update them too. canvasKeyed_ records that no pixel of the key colour still shows,
 * which lets later keying stay inside the changed rectangle. Some methods end with Invalidate;
 * after the others the caller must invalidate to get a redraw.
 */
#include "engine/scene/CEngineSprite.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/media/BlitImage.h"
#include "engine/media/BlitPixels.h"
#include "engine/media/BlitVariants.h"

namespace {

constexpr int32_t kMaxCanvasSide = UINT16_MAX;  // the record keeps 16-bit sizes

// Colours passed in hold red in the lowest byte, while canvas pixels hold blue there, so the two
// must not be mixed without conversion.
uint8_t RedOf(uint32_t colour) { return colour & 0xFF; }
uint8_t GreenOf(uint32_t colour) { return (colour >> 8) & 0xFF; }
uint8_t BlueOf(uint32_t colour) { return (colour >> 16) & 0xFF; }

// Zeroed unless the caller writes every pixel at once.
uint8_t* NewPixelBuffer(int32_t width, int32_t height, bool zeroed = true) {
  // Widened before multiplying: 65535 by 65535 does not fit in int32_t.
  const size_t count = static_cast<size_t>(width) * height;
  // An empty canvas has a null buffer, which the drawing methods treat as having nothing to draw
  // on.
  if (count == 0) return nullptr;
  return zeroed ? new uint8_t[count * 4]() : new uint8_t[count * 4];
}

// Deleter of the shared canvases, run when the last sprite holding one lets go of it.
void FreeRecord(ImageRecord* record) {
  ImageRecord::Free(record);
  delete record;
}

// (left, right) ordered and cut to [0, size - 1].
std::pair<int32_t, int32_t> ClampSpan(int32_t a, int32_t b, int32_t size) {
  // A span wholly outside comes back with first greater than second: with size 10, (-5, -2) gives
  // (0, -2) and (12, 15) gives (12, 9). Loops up to and including second then do nothing.
  return {std::max(std::min(a, b), 0), std::min(std::max(a, b), size - 1)};
}

}  // namespace

CEngineSprite::~CEngineSprite() = default;

// The record takes over the pixel buffer, which must hold width * height * 4 bytes, or be null for
// an empty canvas. Sizes must already fit in 16 bits.
std::shared_ptr<ImageRecord> CEngineSprite::NewCanvas(uint8_t* pixels, int32_t width, int32_t height) {
  std::shared_ptr<ImageRecord> canvas(new ImageRecord, FreeRecord);
  canvas->id = SPRITE_CANVAS_IMAGE_ID;
  canvas->width = static_cast<uint16_t>(width);
  canvas->height = static_cast<uint16_t>(height);
  canvas->pixels = pixels;
  canvas->pixelBytes = static_cast<uint32_t>(width) * height * 4;
  canvas->colourKey = SPRITE_DEFAULT_COLOUR_KEY;
  canvas->frameCount = 1;
  canvas->flags = IMAGE_FLAG_KEYED | IMAGE_FLAG_ALPHA;
  canvas->framesPerRow = 1;
  canvas->changeStamp = ImageRecord::NewChangeStamp();
  return canvas;
}

// Makes the canvas this sprite's own picture and gives the object the canvas's size, keeping the
// rest of its geometry. It also resets the text style, so a style set earlier is lost.
void CEngineSprite::ShowCanvas(std::shared_ptr<ImageRecord> canvas, uint32_t background, TextRenderer* renderer) {
  // Read before the pointer is moved from below.
  const int32_t width = canvas->width, height = canvas->height;
  background_ = background;
  renderer_ = renderer;
  // Text starts at half the canvas height: 12 for a canvas 24 high.
  textStyle_.size = textStyle_.fullAdvance = height / 2;
  textStyle_.weight = 400;
  textStyle_.colour = 0;
  textStyle_.wrap = 1;
  textStyle_.opacity = 255;
  canvas_ = std::move(canvas);
  pixels_ = reinterpret_cast<uint32_t*>(canvas_->pixels);
  // Nothing is known yet about the pixels; callers that know better set the mark afterwards.
  canvasKeyed_ = false;
  ImagePlacement placement;
  placement.imageId = SPRITE_CANVAS_IMAGE_ID;
  placement.image = canvas_.get();
  placement.width = width;
  placement.height = height;
  placement.colourKeyWord = SPRITE_DEFAULT_COLOUR_KEY;
  view_.SetPlacement(&placement);
  ObjectGeometry geometry;
  GetGeometry(&geometry);
  geometry.width = width;
  geometry.height = height;
  SetGeometry(&geometry);
}

// Negative sizes become 0 and give a canvas without pixels. ShowCanvas must come before Clear,
// which fills with the background and through the pixel pointer set there.
void CEngineSprite::CreateCanvas(int32_t width, int32_t height, uint32_t background, TextRenderer* renderer) {
  width = std::clamp(width, 0, kMaxCanvasSide);
  height = std::clamp(height, 0, kMaxCanvasSide);
  // Clear() below fills the whole canvas: a zeroed buffer would be written twice.
  ShowCanvas(NewCanvas(NewPixelBuffer(width, height, false), width, height), background, renderer);
  Clear();
  Invalidate();
}

// No pixels are copied here: both sprites hold the same canvas until one of them writes and gets
// its own copy in OwnPixels.
void CEngineSprite::ShareCanvas(const CEngineSprite& model) {
  if (&model == this || !model.canvas_) return;
  ShowCanvas(model.canvas_, model.background_, model.renderer_);
  // Set after ShowCanvas, which resets the mark.
  canvasKeyed_ = model.canvasKeyed_;
  Invalidate();
}

// Copy on write: call it before changing pixels or the record, and use pixels_ only afterwards,
// since the buffer may have moved. Answers null when there are no pixels. It drops the keyed mark,
// as the caller may write the key colour.
uint32_t* CEngineSprite::OwnPixels() {
  // A count above 1 means another sprite still shows this canvas and must not see the change.
  if (canvas_ && canvas_.use_count() > 1) {
    std::shared_ptr<ImageRecord> own(new ImageRecord, FreeRecord);
    ImageRecord::Copy(canvas_.get(), own.get(), true);
    canvas_ = std::move(own);
    pixels_ = reinterpret_cast<uint32_t*>(canvas_->pixels);
    view_.SetImage(canvas_.get());
  }
  if (pixels_ != nullptr) view_.MarkDirty();
  canvasKeyed_ = false;
  return pixels_;
}

// For writers that leave no showing pixel of the key colour, or that key the changed rectangle
// themselves afterwards. Using it for other writes would make later keying miss pixels outside its
// rectangle.
uint32_t* CEngineSprite::OwnPixelsWritingKeyed() {
  const bool keyed = canvasKeyed_;
  uint32_t* pixels = OwnPixels();
  canvasKeyed_ = keyed;
  return pixels;
}

// Swaps red and blue and adds full alpha, or alpha 0 for the key colour. Pure red 0x0000FF becomes
// 0xFFFF0000.
uint32_t CEngineSprite::ToCanvasColour(uint32_t colour, uint32_t key) const {
  const uint32_t alpha = colour == key ? 0 : 0xFFu << 24;
  return BlueOf(colour) | GreenOf(colour) << 8 | static_cast<uint32_t>(RedOf(colour)) << 16 | alpha;
}

bool CEngineSprite::Inside(int32_t x, int32_t y) const {
  return pixels_ && x >= 0 && y >= 0 && x < GetCanvasWidth() && y < GetCanvasHeight();
}

// Does no bounds check: callers clip first or ask Inside.
uint32_t& CEngineSprite::Pixel(int32_t x, int32_t y) const {
  return pixels_[static_cast<size_t>(y) * GetCanvasWidth() + x];
}

void CEngineSprite::Clear() {
  ClearRect(0, 0, GetCanvasWidth(), GetCanvasHeight());
  // The whole canvas now holds one value, which is 0 when the background is the key colour, so
  // nothing of that colour shows.
  if (pixels_ != nullptr) canvasKeyed_ = true;
}

// Right and bottom are exclusive, and the rectangle is cut to the canvas.
void CEngineSprite::ClearRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!OwnPixelsWritingKeyed()) return;
  // A background of the key colour clears to nothing at all.
  const uint32_t colour = background_ == GetColourKey() ? 0 : CanvasPixel(background_);
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, GetCanvasWidth()), bottom = std::min(bottom, GetCanvasHeight());
  // The left < right test keeps an empty span from forming pointers in the wrong order.
  for (int32_t y = top; y < bottom && left < right; ++y) std::fill(&Pixel(left, y), &Pixel(right - 1, y) + 1, colour);
  view_.MarkDirty();
}

// The rows must be packed, in canvas pixel format and already keyed, because the keyed mark is
// kept. A rectangle reaching outside the canvas is refused rather than clipped.
void CEngineSprite::PutKeyedPixels(const EngineRect& rect, const uint32_t* rows) {
  if (rect.left < 0 || rect.top < 0 || rect.right > GetCanvasWidth() || rect.bottom > GetCanvasHeight() ||
      !OwnPixelsWritingKeyed()) {
    return;
  }
  const size_t width = static_cast<size_t>(std::max(rect.right - rect.left, 0));
  for (int32_t y = rect.top; y < rect.bottom; ++y, rows += width) std::copy_n(rows, width, &Pixel(rect.left, y));
  view_.MarkDirty();
}

void CEngineSprite::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!OwnPixelsWritingKeyed()) return;
  const uint32_t colour = CanvasPixel(background_);
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, GetCanvasWidth()), bottom = std::min(bottom, GetCanvasHeight());
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) Pixel(x, y) = colour;
  }
  view_.MarkDirty();
}

void CEngineSprite::SetPixel(int32_t x, int32_t y, uint32_t colour) {
  // Inside is asked first, so a point off the canvas does not cause a shared canvas to be copied.
  if (Inside(x, y) && OwnPixelsWritingKeyed()) Pixel(x, y) = CanvasPixel(colour);
}

// Changes alpha alone, cut to 0..255: 0.5 gives 127. The keyed mark is dropped because raising
// alpha can make a pixel of the key colour show again.
void CEngineSprite::SetPixelAlpha(int32_t x, int32_t y, double alpha) {
  if (!Inside(x, y) || !OwnPixels()) return;
  const auto a = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(255 * alpha), 0, 255));
  Pixel(x, y) = (Pixel(x, y) & 0x00FFFFFFu) | a << 24;
}

void CEngineSprite::DrawBorder(uint32_t colour, int32_t thickness) {
  const int32_t w = GetCanvasWidth(), h = GetCanvasHeight();
  // Caps the work for huge values; lines that still fall outside are ignored by SetPixel.
  thickness = std::min(thickness, std::max(w, h));
  for (int32_t t = 0; t < thickness; ++t) {
    for (int32_t x = 0; x < w; ++x) {
      SetPixel(x, t, colour);
      SetPixel(x, h - 1 - t, colour);
    }
    for (int32_t y = 0; y < h; ++y) {
      SetPixel(t, y, colour);
      SetPixel(w - 1 - t, y, colour);
    }
  }
  view_.MarkDirty();
}

void CEngineSprite::DrawDottedBorder(uint32_t colour) {
  const int32_t w = GetCanvasWidth(), h = GetCanvasHeight();
  for (int32_t x = 0; x < w; x += 2) {
    SetPixel(x, 0, colour);
    SetPixel(x, h - 1, colour);
  }
  for (int32_t y = 0; y < h; y += 2) {
    SetPixel(0, y, colour);
    SetPixel(w - 1, y, colour);
  }
  view_.MarkDirty();
}

// Horizontal and vertical lines include both ends, unlike slanted ones. From (0, 0) to (4, 2) the
// slope is 0.5 and the points are (0, 0), (1, 0), (2, 1) and (3, 1).
void CEngineSprite::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const uint32_t colour = textStyle_.colour;
  if (x1 == x2) {
    for (int32_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y) SetPixel(x1, y, colour);
  } else if (y1 == y2) {
    for (int32_t x = std::min(x1, x2); x <= std::max(x1, x2); ++x) SetPixel(x, y1, colour);
  } else {
    // Along the longer axis from its smaller end; the far end point is not drawn.
    const bool alongX = std::abs(x2 - x1) > std::abs(y2 - y1);
    int32_t start = alongX ? x1 : y1, end = alongX ? x2 : y2;
    int32_t otherStart = alongX ? y1 : x1, otherEnd = alongX ? y2 : x2;
    if (start > end) std::swap(start, end), std::swap(otherStart, otherEnd);
    // At least 1, since both coordinates differ here, so the division below is sound.
    const int32_t n = end - start;
    const double slope = static_cast<double>(otherEnd - otherStart) / n;
    for (int32_t k = 0; k < n; ++k) {
      const auto other = static_cast<int32_t>(k * slope + otherStart);
      if (alongX) {
        SetPixel(start + k, other, colour);
      } else {
        SetPixel(other, start + k, colour);
      }
    }
    view_.MarkDirty();
  }
  Invalidate();
}

// Corners may come in either order and are inclusive, unlike those of FillRect. A rectangle one
// pixel wide or high draws nothing.
void CEngineSprite::DrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom, bool filled, uint32_t) {
  const auto [x0, x1] = ClampSpan(left, right, GetCanvasWidth());
  const auto [y0, y1] = ClampSpan(top, bottom, GetCanvasHeight());
  // A rectangle wholly outside the canvas draws nothing either.
  if (x0 >= x1 || y0 >= y1) return;
  const uint32_t colour = textStyle_.colour;
  if (filled) {
    for (int32_t y = y0; y <= y1; ++y) {
      for (int32_t x = x0; x <= x1; ++x) SetPixel(x, y, colour);
    }
  } else {
    for (int32_t x = x0; x <= x1; ++x) SetPixel(x, y0, colour), SetPixel(x, y1, colour);
    for (int32_t y = y0; y <= y1; ++y) SetPixel(x0, y, colour), SetPixel(x1, y, colour);
  }
  view_.MarkDirty();
  Invalidate();
}

void CEngineSprite::DrawDottedRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const auto [x0, x1] = ClampSpan(left, right, GetCanvasWidth());
  const auto [y0, y1] = ClampSpan(top, bottom, GetCanvasHeight());
  if (x0 >= x1 || y0 >= y1) return;
  const uint32_t colour = textStyle_.colour;
  // Dots start at the clipped edge, so cutting a rectangle at the canvas can shift its pattern.
  for (int32_t x = x0; x <= x1; x += 2) SetPixel(x, y0, colour), SetPixel(x, y1, colour);
  for (int32_t y = y0; y <= y1; y += 2) SetPixel(x0, y, colour), SetPixel(x1, y, colour);
  view_.MarkDirty();
  Invalidate();
}

void CEngineSprite::InvertRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!OwnPixelsWritingKeyed()) return;
  const auto [x0, x1] = ClampSpan(left, right, GetCanvasWidth());
  const auto [y0, y1] = ClampSpan(top, bottom, GetCanvasHeight());
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      uint32_t& p = Pixel(x, y);
      // Transparent pixels stay as they are; the others keep their alpha.
      if (p >> 24) p ^= 0x00FFFFFFu;
    }
  }
  view_.MarkDirty();
  // Inverting can produce the key colour, so the area is keyed again. The spans are inclusive and
  // EngineRect is exclusive, hence the + 1.
  ApplyColourKeyWithin(EngineRect{x0, y0, x1 + 1, y1 + 1});
}

void CEngineSprite::ApplyColourKey() {
  // Drops the keyed mark, so the whole canvas is examined.
  OwnPixels();
  ApplyColourKeyWithin(EngineRect{0, 0, GetCanvasWidth(), GetCanvasHeight()});
}

void CEngineSprite::ApplyColourKeyWithin(EngineRect changed) {
  if (pixels_) KeyPixelsWithin(changed);
  Invalidate();
}

// Clears the alpha of pixels whose colour equals the key, whatever their alpha was, and keeps
// their colour bits. It writes straight to pixels_, so the caller must already have made the
// canvas its own.
void CEngineSprite::KeyPixelsWithin(EngineRect changed) {
  const int32_t width = GetCanvasWidth(), height = GetCanvasHeight();
  // Outside the rectangle only a canvas keyed as a whole is known to hold no
  // pixel of the key colour that still shows.
  if (!canvasKeyed_) changed = EngineRect{0, 0, width, height};
  const int32_t left = std::max(changed.left, 0), right = std::min(changed.right, width);
  const int32_t top = std::max(changed.top, 0), bottom = std::min(changed.bottom, height);
  const uint32_t key = GetColourKey();
  const uint32_t keyColour = BlueOf(key) | GreenOf(key) << 8 | static_cast<uint32_t>(RedOf(key)) << 16;
  for (int32_t y = top; y < bottom; ++y) {
    uint32_t* row = pixels_ + static_cast<size_t>(y) * width;
    // Every pixel is written back, changed or not, so that the loop runs on
    // vector registers.
    for (int32_t x = left; x < right; ++x) {
      const uint32_t colour = row[x] & 0x00FFFFFFu;
      row[x] = colour == keyColour ? colour : row[x];
    }
  }
  canvasKeyed_ = true;
  view_.MarkDirty();
}

void CEngineSprite::SetColourKey(uint32_t key) {
  // Must precede the change of key, or sprites sharing the record would get the new key too.
  // Pixels made transparent under the old key stay transparent.
  OwnPixels();
  if (canvas_) canvas_->colourKey = key;
  ApplyColourKey();
}

void CEngineSprite::Tint(uint32_t colour, double amount) {
  if (!OwnPixels()) return;
  const auto a = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(255 * amount), 0, 255));
  // In canvas channel order, so that k[c] matches the byte at shift 8 * c.
  const uint32_t k[3] = {BlueOf(colour), GreenOf(colour), RedOf(colour)};
  const size_t count = static_cast<size_t>(GetCanvasWidth()) * GetCanvasHeight();
  for (size_t i = 0; i < count; ++i) {
    if (!(pixels_[i] >> 24)) continue;
    uint32_t out = pixels_[i] & 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
      const uint32_t channel = (pixels_[i] >> (8 * c)) & 0xFF;
      out |= MixLevel(k[c], channel, a) << (8 * c);
    }
    pixels_[i] = out;
  }
  view_.MarkDirty();
}

void CEngineSprite::Darken() {
  if (!OwnPixels()) return;
  const size_t count = static_cast<size_t>(GetCanvasWidth()) * GetCanvasHeight();
  for (size_t i = 0; i < count; ++i) {
    // Halves each colour channel; the mask removes the bit shifted in from the channel above.
    // 0xFF804020 becomes 0xFF402010.
    if (pixels_[i] >> 24) pixels_[i] = (pixels_[i] & 0xFF000000u) | ((pixels_[i] >> 1) & 0x007F7F7Fu);
  }
  view_.MarkDirty();
}

// Makes canvas pixels transparent where the mask's alpha is 0; any other mask alpha leaves them
// unchanged. The mask must have exactly the canvas's size, otherwise nothing happens.
void CEngineSprite::MaskWithImage(const ImagePlacement* mask) {
  if (!mask || !mask->image || !mask->image->WantFrame(mask->frame) || !OwnPixels()) return;
  const ImageRecord& m = *mask->image;
  const int32_t w = GetCanvasWidth(), h = GetCanvasHeight();
  if (m.width != w || m.height != h) return;
  const bool palette = m.palette != nullptr && m.framesPerRow <= 1;
  if (palette && !(m.flags & IMAGE_FLAG_ALPHA)) return;
  // The frame must lie in the mask's buffer.
  if (!m.HasPixel(w - 1, h - 1, mask->frame) || !m.HasPixel(0, 0, mask->frame)) return;
  // Palette pixels carry alpha in their second byte, the others in their fourth.
  const size_t alphaByte = palette ? 1 : 3;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t maskAlpha = m.pixels[m.PixelOffset(x, y, mask->frame) + alphaByte];
      uint32_t& p = Pixel(x, y);
      if (!(p >> 24) || !maskAlpha) p &= 0x00FFFFFFu;
    }
  }
  view_.MarkDirty();
}

// A width or height of 0 means the canvas's, and a negative one means the placement's own. x and y
// give the top left corner before turning.
void CEngineSprite::DrawImage(const ImagePlacement* p, int32_t x, int32_t y, int32_t w, int32_t h, double angle,
                              double alpha) {
  if (!p || !p->image || !OwnPixelsWritingKeyed()) return;
  if (w == 0) w = GetCanvasWidth();
  if (w < 0) w = p->width;
  if (h == 0) h = GetCanvasHeight();
  if (h < 0) h = p->height;

  // Built after the canvas became this sprite's own, since that may replace pixels_.
  BlitSurface surface{pixels_, GetCanvasWidth(), GetCanvasHeight(), 4, GetColourKey()};
  BlitParams params;
  params.angle = angle;
  params.centreX = x + (w + 1) / 2;
  params.centreY = y + (h + 1) / 2;
  params.width = w;
  params.height = h;
  params.radius = BoundingRadius(w, h);
  BlitPlacement(&surface, &params, *p, alpha);
  view_.MarkDirty();
  // Drawing may leave pixels of the key colour, so the touched area is keyed; the whole canvas is
  // when it was not marked keyed.
  ApplyColourKeyWithin(DestBounds(&params));
}

// Draws a strip of the source, scaled from length to size along the axis. The 0 passed for the
// other side stretches it across the canvas. The placement is a copy, so the caller's stays
// unchanged.
void CEngineSprite::DrawSlice(ImagePlacement p, bool vertical, int32_t from, int32_t length, int32_t at, int32_t size) {
  if (vertical) {
    p.sourceY = from;
    p.height = length;
    DrawImage(&p, 0, at, 0, size, 0, 1.0);
  } else {
    p.sourceX = from;
    p.width = length;
    DrawImage(&p, at, 0, size, 0, 0, 1.0);
  }
}

void CEngineSprite::DrawThreePartsFromOne(const ImagePlacement& p, bool vertical) {
  if (!p.image) return;
  // The caps are offsets from the middle of the image.
  const int32_t length = vertical ? p.height : p.width;
  const int32_t extent = static_cast<int32_t>(vertical ? GetHeight() : GetWidth());
  // With a width of 31 and capWidth -6, cap is -6 + 16 = 10 and middle is 11. On a sprite 100 wide
  // the caps keep their 10 pixels and the middle stretches to 80.
  const int32_t cap = (vertical ? p.image->capHeight : p.image->capWidth) + (length + 1) / 2;
  const int32_t middle = (vertical ? p.image->height : p.image->width) - 2 * cap;
  if (extent > 2 * cap) {
    DrawSlice(p, vertical, 0, cap, 0, cap);
    DrawSlice(p, vertical, cap, middle, cap, extent - 2 * cap);
    DrawSlice(p, vertical, length - cap, cap, extent - cap, cap);
  } else {
    const int32_t half = (extent + 1) / 2;
    DrawSlice(p, vertical, 0, half, 0, half);
    DrawSlice(p, vertical, length - (extent - half), extent - half, extent - half, extent - half);
  }
}

void CEngineSprite::DrawImageColumnFromOne(ImagePlacement p) { DrawThreePartsFromOne(p, true); }

void CEngineSprite::DrawImageRowFromOne(ImagePlacement p) { DrawThreePartsFromOne(p, false); }

// Null parts count as height 0 and are not drawn. On a sprite 100 high with ends of 20 and 30, the
// middle starts at 20 and is 50 high. If the ends leave no room, the middle is dropped and both
// ends are scaled to half the height.
void CEngineSprite::DrawImageColumn(const ImagePlacement* top, const ImagePlacement* middle,
                                    const ImagePlacement* bottom) {
  const auto height = static_cast<int32_t>(GetHeight());
  const int32_t ht = top ? top->height : 0;
  const int32_t hb = bottom ? bottom->height : 0;
  if (height > ht + hb) {
    DrawImage(top, 0, 0, 0, ht, 0, 1.0);
    DrawImage(middle, 0, ht, 0, height - ht - hb, 0, 1.0);
    DrawImage(bottom, 0, height - hb, 0, hb, 0, 1.0);
  } else {
    const int32_t half = height / 2;
    DrawImage(top, 0, 0, 0, half, 0, 1.0);
    DrawImage(bottom, 0, height - half, 0, half, 0, 1.0);
  }
}

void CEngineSprite::ResizeCanvas(int32_t width, int32_t height) { NewCanvasSize(width, height, true); }

// The clearing also happens when the size is unchanged or refused, and then wipes the present
// canvas.
void CEngineSprite::ResizeCanvasCleared(int32_t width, int32_t height) {
  NewCanvasSize(width, height, false);
  Clear();
}

// Replaces the canvas and the view's size; the object's own geometry is not set here. Sizes of 0
// or less, or a sprite without a canvas, change nothing.
void CEngineSprite::NewCanvasSize(int32_t width, int32_t height, bool scaleOldPixels) {
  if (width <= 0 || height <= 0 || !canvas_) return;
  width = std::min(width, kMaxCanvasSide);
  height = std::min(height, kMaxCanvasSide);
  // The same size keeps the same pixels: nothing to scale (tiles lay out
  // their shadows at every move).
  if (pixels_ && width == GetCanvasWidth() && height == GetCanvasHeight()) {
    Invalidate();
    return;
  }
  // Unscaled pixels are left unset: ResizeCanvasCleared writes them all.
  uint8_t* buffer = NewPixelBuffer(width, height, scaleOldPixels);
  // Must finish before canvas_ is replaced, which may free the old pixels.
  if (pixels_ && scaleOldPixels) {
    const std::vector<uint32_t> scaled = ScalePixels32(pixels_, GetCanvasWidth(), GetCanvasHeight(), 0, 0,
                                                       GetCanvasWidth(), GetCanvasHeight(), width, height);
    std::memcpy(buffer, scaled.data(), scaled.size() * 4);
  }
  // The sprites sharing the old canvas keep it.
  canvas_ = NewCanvas(buffer, width, height);
  pixels_ = reinterpret_cast<uint32_t*>(buffer);
  canvasKeyed_ = false;
  view_.SetImage(canvas_.get());
  view_.SetSize(width, height);
  view_.MarkDirty();
  Invalidate();
}

// Answers red in the lowest byte, without alpha: canvas pixel 0xFFFF0000 gives 0x0000FF. Points
// outside give 0, the same as black.
uint32_t CEngineSprite::GetPixelColour(int32_t x, int32_t y) const {
  if (!Inside(x, y)) return 0;
  const uint32_t p = Pixel(x, y);
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16;
}

// Points outside the canvas count as transparent.
uint8_t CEngineSprite::GetPixelAlpha(int32_t x, int32_t y) const { return Inside(x, y) ? Pixel(x, y) >> 24 : 0; }
