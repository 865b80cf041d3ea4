/*
 * Draws antialiased shapes, gradients, grain and text into a pixel buffer in memory and encodes
 * the result as PPS, BMP or PNG. Pixels are four bytes in the order B, G, R, A with alpha not
 * multiplied into the colour, and frames lie one after another in the same buffer. Curved and
 * slanted shapes are given as signed distance functions, which become coverage at each pixel
 * centre and then pass through Blend. FillRect, Grain, the flips, ClipRoundRect and Place write
 * the bytes directly instead. Each call takes effect at once, so call order is paint order: grain
 * and clipping affect only what is already drawn. The encoders leave the canvas unchanged.
 */
#include "tools/skingen/SkinCanvas.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/ImageRecord.h"
#include "engine/media/PpsCodec.h"
#include "engine/media/TextRenderer.h"
#include "platform/LittleEndian.h"

namespace {

// Rounds half up; negative values become 0.
uint8_t ClampByte(double v) { return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

// Turns a signed distance in pixels into an edge one pixel wide: -0.5 or less is full coverage, 0
// is half, 0.5 or more is none.
double Coverage(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

// Signed distance from a point to a rounded rectangle (negative inside).
double RoundRectDistance(double px, double py, double x0, double y0, double x1, double y1, double radius) {
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // Half extents of the inner rectangle left after taking the radius off each side. Distance to it
  // minus the radius rounds the corners: for a 0..10 square with radius 2, point (10,5) gives 2 -
  // 2 = 0, on the edge, while the corner (10,10) gives 2.83 - 2 = 0.83, outside.
  const double hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  const double qx = std::abs(px - cx) - hx, qy = std::abs(py - cy) - hy;
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  // The min term matters only inside the inner rectangle, where outside is 0; it keeps the
  // distance growing more negative towards the middle, which the border shape relies on.
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double SegmentDistance(double px, double py, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  // This is the squared length, which is what the projection below divides by. A segment of zero
  // length takes t = 0 and becomes the distance to a point.
  const double length = dx * dx + dy * dy;
  // Clamping t to the segment's ends makes points beyond them measure to the end point, so thick
  // lines get round ends.
  const double t = length > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / length, 0.0, 1.0) : 0.0;
  return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

uint32_t NextRandom(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  // The low bits of such a generator repeat after short periods, so they are dropped; 24 bits
  // remain. The multiplication wraps by design.
  return state >> 8;
}

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBe32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because the checksum covers the type and data but not the
  // length.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBe32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

Rgba ParseRgba(std::string_view hex, Rgba fallback) {
  if (hex.size() != 6 && hex.size() != 8) return fallback;
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
  // Parsing stops at the first character that is not a hex digit, so the end must be checked too:
  // "12G456" would otherwise pass as 0x12.
  if (ec != std::errc() || end != hex.data() + hex.size()) return fallback;
  // Six digits mean an opaque colour: FF8000 becomes FF8000FF, so both forms unpack alike.
  if (hex.size() == 6) value = value << 8 | 0xFF;
  return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value)};
}

// Moves a colour towards white for a positive amount and towards black for a negative one, keeping
// alpha. A channel of 100 becomes 178 at 0.5 and 50 at -0.5.
Rgba Shade(Rgba c, double amount) {
  const double target = amount > 0 ? 255.0 : 0.0;
  const double t = std::abs(amount);
  return {ClampByte(c.r + (target - c.r) * t), ClampByte(c.g + (target - c.g) * t), ClampByte(c.b + (target - c.b) * t),
          c.a};
}

// Interpolates all four channels, alpha included. A t outside 0..1 extrapolates and is then
// clamped per channel.
Rgba Mix(Rgba a, Rgba b, double t) {
  return {ClampByte(a.r + (b.r - a.r) * t), ClampByte(a.g + (b.g - a.g) * t), ClampByte(a.b + (b.b - a.b) * t),
          ClampByte(a.a + (b.a - a.a) * t)};
}

Rgba WithAlpha(Rgba c, uint8_t alpha) {
  c.a = alpha;
  return c;
}

// All bytes start at zero, so a new canvas is fully transparent and Blend's first write to a pixel
// takes the source colour unmixed.
SkinCanvas::SkinCanvas(int width, int height, int frames)
    : width_(width),
      height_(height),
      frames_(frames),
      pixels_(static_cast<size_t>(width) * height * frames * 4, 0),
      delays_(static_cast<size_t>(frames), 0) {}

// Replaces pixels, alpha included, so a transparent colour erases. The right and bottom edges are
// exclusive, and parts outside the canvas are cut off.
void SkinCanvas::FillRect(int x0, int y0, int x1, int y1, Rgba colour) {
  for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x) {
      uint8_t* p = At(x, y);
      p[0] = colour.b;
      p[1] = colour.g;
      p[2] = colour.r;
      p[3] = colour.a;
    }
  }
}

// Composites one colour over a pixel, with coverage scaling its alpha. Points outside the canvas
// are ignored, so callers such as Stamp and Text need not clip.
void SkinCanvas::Blend(int x, int y, Rgba colour, double coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const double sa = colour.a / 255.0 * coverage;
  if (sa <= 0) return;
  uint8_t* p = At(x, y);
  // Over nothing, or fully covering: the source alone.
  if (p[3] == 0 || sa >= 1) {
    p[0] = colour.b;
    p[1] = colour.g;
    p[2] = colour.r;
    p[3] = ClampByte(sa * 255);
    return;
  }
  const double da = p[3] / 255.0;
  // Combined alpha of source over destination. The channels are weighted by their alphas and
  // divided by this to get back to plain colour; it cannot be zero because sa is positive here.
  // White at sa 0.5 over opaque black gives oa 1 and channel 128.
  const double oa = sa + da * (1 - sa);
  const auto channel = [&](uint8_t source, uint8_t destination) {
    return ClampByte((source * sa + destination * da * (1 - sa)) / oa);
  };
  p[0] = channel(colour.b, p[0]);
  p[1] = channel(colour.g, p[1]);
  p[2] = channel(colour.r, p[2]);
  p[3] = ClampByte(oa * 255);
}

void SkinCanvas::Gradient(int x0, int y0, int x1, int y1, Rgba from, Rgba to, bool horizontal) {
  // One less than the size, so the last pixel reaches the end colour exactly: five pixels get t =
  // 0, 0.25, 0.5, 0.75, 1. The minimum of 1 avoids dividing by zero for a single pixel.
  const int span = std::max(1, horizontal ? x1 - x0 - 1 : y1 - y0 - 1);
  for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x) {
      // Measured from the unclipped corner, so cutting the rectangle at the canvas edge does not
      // shift the gradient.
      const double t = static_cast<double>(horizontal ? x - x0 : y - y0) / span;
      Blend(x, y, Mix(from, to, t), 1.0);
    }
  }
}

// Paints whatever distance describes, negative meaning inside. The box only limits which pixels
// are tested, so it must enclose the shape; it is widened by a pixel because coverage reaches half
// a pixel past the edge.
template <typename Distance>
void SkinCanvas::FillShape(double x0, double y0, double x1, double y1, Distance distance, Rgba colour) {
  const int left = std::max(0, static_cast<int>(std::floor(x0)) - 1);
  const int top = std::max(0, static_cast<int>(std::floor(y0)) - 1);
  const int right = std::min(width_, static_cast<int>(std::ceil(x1)) + 1);
  const int bottom = std::min(height_, static_cast<int>(std::ceil(y1)) + 1);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const double coverage = Coverage(distance(x + 0.5, y + 0.5));
      if (coverage > 0) Blend(x, y, colour, coverage);
    }
  }
}

void SkinCanvas::RoundRect(double x0, double y0, double x1, double y1, double radius, Rgba colour) {
  FillShape(x0, y0, x1, y1, [&](double px, double py) { return RoundRectDistance(px, py, x0, y0, x1, y1, radius); },
            colour);
}

// Has its own loop because the colour changes per row. Rows are sampled at their centres, so for
// y0 = 0 and y1 = 4 t runs 0.125, 0.375, 0.625, 0.875 and the pure end colours are not reached.
void SkinCanvas::RoundRectGradient(double x0, double y0, double x1, double y1, double radius, Rgba top, Rgba bottom) {
  const double span = std::max(1.0, y1 - y0);
  for (int y = std::max(0, static_cast<int>(y0)); y < std::min(height_, static_cast<int>(std::ceil(y1))); ++y) {
    const Rgba colour = Mix(top, bottom, (y + 0.5 - y0) / span);
    for (int x = std::max(0, static_cast<int>(x0)); x < std::min(width_, static_cast<int>(std::ceil(x1))); ++x) {
      const double coverage = Coverage(RoundRectDistance(x + 0.5, y + 0.5, x0, y0, x1, y1, radius));
      if (coverage > 0) Blend(x, y, colour, coverage);
    }
  }
}

void SkinCanvas::RoundRectBorder(double x0, double y0, double x1, double y1, double radius, double width, Rgba colour) {
  FillShape(x0, y0, x1, y1,
            [&](double px, double py) {
              const double d = RoundRectDistance(px, py, x0, y0, x1, y1, radius);
              // Intersects the inside of the outer edge with the outside of the same shape shrunk
              // by width, so the border lies wholly within the rectangle. With width 2, d = -1
              // gives -1 (painted) and d = -3 gives 1 (left alone).
              return std::max(d, -d - width);
            },
            colour);
}

void SkinCanvas::Disc(double cx, double cy, double radius, Rgba colour) {
  FillShape(cx - radius, cy - radius, cx + radius, cy + radius,
            [&](double px, double py) { return std::hypot(px - cx, py - cy) - radius; }, colour);
}

void SkinCanvas::Ring(double cx, double cy, double radius, double width, Rgba colour) {
  // The radius is the outer edge: radius 10 and width 2 measure from a centre line at 9 and paint
  // the band from 8 to 10.
  FillShape(cx - radius, cy - radius, cx + radius, cy + radius,
            [&](double px, double py) { return std::abs(std::hypot(px - cx, py - cy) - (radius - width / 2)) - width / 2; },
            colour);
}

void SkinCanvas::Line(double x0, double y0, double x1, double y1, double width, Rgba colour) {
  FillShape(std::min(x0, x1) - width, std::min(y0, y1) - width, std::max(x0, x1) + width, std::max(y0, y1) + width,
            [&](double px, double py) { return SegmentDistance(px, py, x0, y0, x1, y1) - width / 2; }, colour);
}

// Takes x, y pairs in either winding order; fewer than three points draw nothing.
void SkinCanvas::Polygon(const std::vector<double>& points, Rgba colour) {
  const size_t n = points.size() / 2;
  if (n < 3) return;
  double x0 = points[0], y0 = points[1], x1 = x0, y1 = y0;
  for (size_t i = 1; i < n; ++i) {
    x0 = std::min(x0, points[2 * i]);
    x1 = std::max(x1, points[2 * i]);
    y0 = std::min(y0, points[2 * i + 1]);
    y1 = std::max(y1, points[2 * i + 1]);
  }
  // Convex polygon: inside every edge; the distance is the largest edge distance.
  double winding = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    // Sums to twice the signed area. Its sign tells the winding direction, which the distance
    // below uses to make the inside negative either way.
    winding += points[2 * i] * points[2 * j + 1] - points[2 * j] * points[2 * i + 1];
  }
  const double sign = winding >= 0 ? 1.0 : -1.0;
  FillShape(x0, y0, x1, y1,
            [&](double px, double py) {
              double distance = -1e9;
              for (size_t i = 0; i < n; ++i) {
                const size_t j = (i + 1) % n;
                const double ex = points[2 * j] - points[2 * i], ey = points[2 * j + 1] - points[2 * i + 1];
                const double length = std::hypot(ex, ey);
                // Repeated points make an edge without direction; skipping it avoids dividing by
                // zero.
                if (length == 0) continue;
                // Signed distance to the edge's infinite line, from the cross product. For the
                // square (0,0), (4,0), (4,4), (0,4), point (2,1) is 1 from the first edge, giving
                // -1 after the sign.
                const double across = (ex * (py - points[2 * i + 1]) - ey * (px - points[2 * i])) / length;
                distance = std::max(distance, -sign * across);
              }
              return distance;
            },
            colour);
}

// Adds repeatable noise: the same seed, area and amplitude give the same pattern. The amplitude
// must not be negative.
void SkinCanvas::Grain(int x0, int y0, int x1, int y1, int amplitude, uint32_t seed) {
  uint32_t state = seed * 2654435761u + 1;
  for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x) {
      // Amplitude 3 takes the remainder by 7, so delta runs from -3 to 3. It is drawn before the
      // transparency test so that clear pixels still use up a number and the pattern elsewhere
      // does not depend on them.
      const int delta = static_cast<int>(NextRandom(state) % (2 * amplitude + 1)) - amplitude;
      uint8_t* p = At(x, y);
      if (p[3] == 0) continue;
      // One delta for all three colour channels changes brightness rather than tint; alpha stays.
      for (int c = 0; c < 3; ++c) p[c] = ClampByte(p[c] + delta);
    }
  }
}

void SkinCanvas::FlipHorizontal() {
  for (int y = 0; y < height_; ++y) {
    // Stops at half the width, since going further would swap pixels back; the middle column of an
    // odd width stays put.
    for (int x = 0; x < width_ / 2; ++x) std::swap_ranges(At(x, y), At(x, y) + 4, At(width_ - 1 - x, y));
  }
}

void SkinCanvas::FlipVertical() {
  for (int y = 0; y < height_ / 2; ++y) std::swap_ranges(At(0, y), At(0, y) + width_ * 4, At(0, height_ - 1 - y));
}

// Scales alpha over the whole canvas, so everything outside the rectangle becomes transparent.
// Repeating the same clip thins the edge again: half coverage twice leaves a quarter.
void SkinCanvas::ClipRoundRect(double x0, double y0, double x1, double y1, double radius) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const double coverage = Coverage(RoundRectDistance(x + 0.5, y + 0.5, x0, y0, x1, y1, radius));
      uint8_t* p = At(x, y);
      p[3] = ClampByte(p[3] * coverage);
    }
  }
}

// Blends the layer's first frame with x, y as the top left of the turned picture. Turns are
// clockwise, and odd ones swap the sides: a 3x2 layer covers 2x3 pixels.
void SkinCanvas::Stamp(const SkinCanvas& layer, int x, int y, int quarterTurns) {
  const int w = layer.width_, h = layer.height_;
  for (int sy = 0; sy < h; ++sy) {
    for (int sx = 0; sx < w; ++sx) {
      const uint8_t* p = layer.At(sx, sy, 0);
      if (p[3] == 0) continue;
      int dx = sx, dy = sy;
      // The mask wraps any count into 0..3, so -1 acts as three turns. For one turn the source's
      // top left goes to column h - 1, the top right.
      switch (quarterTurns & 3) {
        case 1: dx = h - 1 - sy; dy = sx; break;
        case 2: dx = w - 1 - sx; dy = h - 1 - sy; break;
        case 3: dx = sy; dy = w - 1 - sx; break;
        default: break;
      }
      Blend(x + dx, y + dy, {p[2], p[1], p[0], p[3]}, 1.0);
    }
  }
}

// Copies raw pixels frame by frame, transparent ones included, and takes over the layer's delays.
// Nothing is clipped: the layer must fit at x, y and have as many frames as this canvas.
void SkinCanvas::Place(const SkinCanvas& layer, int x, int y) {
  for (int f = 0; f < frames_; ++f) {
    for (int sy = 0; sy < layer.height_; ++sy) {
      const uint8_t* from = layer.At(0, sy, f);
      std::copy(from, from + static_cast<size_t>(layer.width_) * 4,
                &pixels_[((static_cast<size_t>(f) * height_ + y + sy) * width_ + x) * 4]);
    }
  }
  delays_ = layer.delays_;
}

int SkinCanvas::TextWidth(std::string_view gbk, int size) {
  int width = 0;
  for (size_t i = 0; i < gbk.size(); ++i) {
    // A byte from 0x81 up starts a two-byte character, one full size wide; other bytes take half,
    // rounded up. At size 15 these are 15 and 8. A lead byte at the very end has no partner and
    // counts as a half.
    if (static_cast<uint8_t>(gbk[i]) >= 0x81 && i + 1 < gbk.size()) {
      width += size;
      ++i;
    } else {
      width += (size + 1) / 2;
    }
  }
  return width;
}

void SkinCanvas::Text(TextRenderer& renderer, int x, int y, std::string_view gbk, const TextLook& look,
                      TextAlign align) {
  const int width = TextWidth(gbk, look.size);
  if (align == TextAlign::Centre) x -= width / 2;
  if (align == TextAlign::Right) x -= width;
  // The glyphs' coverage, drawn alone into a clear layer, then blended in.
  const int layerWidth = width + 4, layerHeight = look.size + 6;
  std::vector<uint32_t> layer(static_cast<size_t>(layerWidth) * layerHeight, 0);
  TextStyle style{};
  SetStyleFace(style, "宋体");
  style.size = look.size;
  style.weight = look.weight;
  style.colour = 0xFFFFFF;
  style.opacity = 255;
  renderer.ApplyStyle(style);
  renderer.DrawRichText(layer.data(), layerWidth, layerHeight, 1, 1, gbk);
  // Only the layer's top byte, its alpha, is used, so one rendering serves shadow, outline and
  // face in different colours. A colour with alpha 0 switches its pass off.
  const auto stamp = [&](int dx, int dy, Rgba colour) {
    if (colour.a == 0) return;
    for (int ly = 0; ly < layerHeight; ++ly) {
      for (int lx = 0; lx < layerWidth; ++lx) {
        const uint32_t alpha = layer[static_cast<size_t>(ly) * layerWidth + lx] >> 24;
        if (alpha != 0) Blend(x + lx - 1 + dx, y + ly - 1 + dy, colour, alpha / 255.0);
      }
    }
  };
  // Shadow first, then outline, then face, since each pass covers the one before. The outline is
  // eight copies shifted by one pixel; where they overlap, a translucent outline colour builds up
  // and looks denser than its alpha.
  stamp(1, 1, look.shadow);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx != 0 || dy != 0) stamp(dx, dy, look.outline);
    }
  }
  stamp(0, 0, look.colour);
}

std::vector<uint8_t> SkinCanvas::EncodePps() const {
  // The record gets pointers to these copies rather than to the canvas's own data, so they must
  // live until the encoder returns.
  std::vector<uint8_t> pixels(pixels_);
  std::vector<uint32_t> delays(delays_);
  ImageRecord record;
  // The record holds sizes and frame count in 16 bits, so each must stay within 65535.
  record.width = static_cast<uint16_t>(width_);
  record.height = static_cast<uint16_t>(height_);
  record.pixels = pixels.data();
  record.pixelBytes = static_cast<uint32_t>(pixels.size());
  record.colourKey = IMAGE_DEFAULT_COLOUR_KEY;
  record.frameCount = static_cast<uint16_t>(frames_);
  // The flag tells the reader the frames carry their delays: without it a strip loses its timing and
  // a one-pass animation never ends.
  record.flags = IMAGE_FLAG_ALPHA | (frames_ > 1 ? IMAGE_FLAG_OWNS_DELAYS : 0);
  record.delays = delays.data();
  // Either cap size being set stores both, so the other may be written as 0.
  if (capWidth_ != 0 || capHeight_ != 0) {
    record.flags |= PPS_FLAG_CAP_SIZES;
    record.capWidth = static_cast<int16_t>(capWidth_);
    record.capHeight = static_cast<int16_t>(capHeight_);
  }
  return ::EncodePps(&record, nullptr, PPS_MODE_ZLIB);
}

// Lays the frames side by side in one 24-bit picture. The format used here has no alpha, so pixels
// are flattened onto the background.
std::vector<uint8_t> SkinCanvas::EncodeBmp(Rgba background) const {
  const int stripWidth = width_ * frames_;
  // BMP rows are padded to a multiple of four bytes: 5 pixels are 15 bytes and take 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(stripWidth) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height_);
  std::vector<uint8_t> out{'B', 'M'};
  // The pixel data starts after 54 bytes of headers, 14 for the file and 40 for the picture.
  platform::AppendLe32(out, 54 + imageBytes);
  platform::AppendLe32(out, 0);
  platform::AppendLe32(out, 54);
  platform::AppendLe32(out, 40);
  platform::AppendLe32(out, static_cast<uint32_t>(stripWidth));
  platform::AppendLe32(out, static_cast<uint32_t>(height_));  // bottom-up rows
  platform::AppendLe16(out, 1);
  platform::AppendLe16(out, 24);
  platform::AppendLe32(out, 0);
  platform::AppendLe32(out, imageBytes);
  platform::AppendLe32(out, 2835);
  platform::AppendLe32(out, 2835);
  platform::AppendLe32(out, 0);
  platform::AppendLe32(out, 0);
  for (int y = height_ - 1; y >= 0; --y) {
    const size_t rowStart = out.size();
    for (int x = 0; x < stripWidth; ++x) {
      // Splits the strip column into frame and column: with width 10, x = 23 is column 3 of frame
      // 2.
      const uint8_t* p = At(x % width_, y, x / width_);
      const double a = p[3] / 255.0;
      out.push_back(ClampByte(p[0] * a + background.b * (1 - a)));
      out.push_back(ClampByte(p[1] * a + background.g * (1 - a)));
      out.push_back(ClampByte(p[2] * a + background.r * (1 - a)));
    }
    // Adds the padding bytes counted in rowBytes; without them later rows would start at the wrong
    // offset.
    out.resize(rowStart + rowBytes, 0);
  }
  return out;
}

// Writes the first frame only. Alpha is stored as it is, since PNG also keeps it separate from the
// colour.
std::vector<uint8_t> SkinCanvas::EncodePng() const {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height_) * (width_ * 4 + 1));
  for (int y = 0; y < height_; ++y) {
    // PNG expects a filter byte ahead of each row, hence the extra byte per row in the reserve
    // above.
    raw.push_back(0);  // no filter
    for (int x = 0; x < width_; ++x) {
      const uint8_t* p = At(x, y, 0);
      raw.insert(raw.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  // The worst-case size for the buffer; compress2 then replaces packedSize with the bytes really
  // used, and the buffer is cut to that before it becomes a chunk.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);

  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBe32(header, static_cast<uint32_t>(width_));
  PutBe32(header, static_cast<uint32_t>(height_));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  // PNG requires the header chunk first and the end chunk last.
  PngChunk(out, "IHDR", header);
  PngChunk(out, "IDAT", packed);
  PngChunk(out, "IEND", {});
  return out;
}
