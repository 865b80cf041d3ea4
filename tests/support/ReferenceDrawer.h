#pragma once
// A plain painter of whole frames for tests: it takes what a scene shows
// (each picture's pixels, place, size, turn, fade, frame, colour key, clip,
// layer and depth) and draws the frame pixel by pixel from the drawing rules
// (objects bottom to top by layer, depth and id; a picture's box centred on
// the pixel its centre falls in; nearest scaling in 10-bit steps; turns
// over a square cornered round that pixel; blends as exact mixes of real
// numbers),
// with none of the engine's drawing code, rectangles of change or caches. A
// test compares the engine's frames with it.
//
// Where the engine rounds differently by design, the frame allows exactly
// that: a turned picture is sampled at positions whose cosine and sine are
// truncated to 10 bits, so a pixel whose exact position lies that close to a
// source pixel's edge may take the pixel on either side of the edge (or
// none, past the picture's edge), and such a pixel holds each value those
// samples give, carried on through the pictures drawn over it; and each
// blend's 8-bit arithmetic may leave a level a little off (ReferencePixel's
// slack, told at Mix).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace testsupport {

// A picture's pixels: 32-bit words 0xAARRGGBB, rows top-down, its frames
// stacked one under the other.
struct ReferencePicture {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int rows = 0;           // of all frames together
  bool ownAlpha = false;  // each pixel's alpha byte weighs it
  bool keyed = false;     // pixels of alpha 0 are left out
};

struct ReferenceItem {
  ReferencePicture picture;
  int sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;  // sourceY already at the frame
  double x = 0, y = 0, width = 0, height = 0, angle = 0, alpha = 1;
  uint32_t matte = 0xFF00FF;  // 0xFF00FF: onto the frame; else a colour (red low) with a threshold on top
  bool clipped = false;
  int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
  uint32_t layer = 0;  // draw order
  double z = 0;
  uint32_t id = 0;
};

// A frame pixel as the painter knows it: its channels (blue, green, red,
// alpha) as real numbers, and how far the engine's integer arithmetic may
// take each of them from these.
struct ReferencePixel {
  double level[4] = {};  // a plain array: test programs are built unoptimised
  double slack = 0;

  static ReferencePixel Of(uint32_t word) {
    ReferencePixel p;
    for (int c = 0; c < 4; ++c) p.level[c] = word >> (8 * c) & 0xFF;
    return p;
  }
  bool Allows(uint32_t word) const {
    // Exact pixels, most of a frame, compared at once.
    if (slack == 0 && level[0] == (word & 0xFF) && level[1] == (word >> 8 & 0xFF) && level[2] == (word >> 16 & 0xFF) &&
        level[3] == (word >> 24)) {
      return true;
    }
    for (int c = 0; c < 4; ++c) {
      if (std::fabs(static_cast<double>(word >> (8 * c) & 0xFF) - level[c]) > slack + 1e-6) return false;
    }
    return true;
  }
  bool operator==(const ReferencePixel& o) const {
    return std::equal(level, level + 4, o.level) && slack == o.slack;
  }
};

class ReferenceFrame {
 public:
  ReferenceFrame(int width, int height)
      : width_(width), height_(height), pixels_(size_t(width) * height), others_(pixels_.size(), 0) {}

  // Draws the items bottom to top, by layer, then depth, then id, on a
  // frame of transparent black.
  void DrawAll(std::vector<ReferenceItem> items) {
    std::fill(pixels_.begin(), pixels_.end(), ReferencePixel{});
    std::fill(others_.begin(), others_.end(), 0);
    alternatives_.resize(1);
    std::stable_sort(items.begin(), items.end(), [](const ReferenceItem& a, const ReferenceItem& b) {
      if (a.layer != b.layer) return a.layer < b.layer;
      if (a.z != b.z) return a.z < b.z;
      return a.id < b.id;
    });
    for (const ReferenceItem& item : items) Draw(item);
  }

  // How many of the given pixels no rounding allows.
  size_t Differing(std::span<const uint32_t> shown) const {
    if (shown.size() != pixels_.size()) return pixels_.size();
    size_t differing = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
      if (pixels_[i].Allows(shown[i])) continue;
      const std::vector<ReferencePixel> may = others_[i] == 0 ? std::vector{pixels_[i]} : alternatives_[others_[i]];
      differing += std::none_of(may.begin(), may.end(), [&](const ReferencePixel& p) { return p.Allows(shown[i]); });
    }
    return differing;
  }

 private:
  // Where a picture's pixel came from: its source column and row, or none.
  struct Sample {
    int x = -1, y = -1;
  };
  // How a picture is drawn: upright and copied whole (no own alpha, no key,
  // not faded), upright, or turned.
  enum class Way { Copied, Upright, Turned };

  // The mix of a source word over a pixel with a weight of 0..1, known to
  // within `unsure`. The engine mixes in 8-bit integers by design: every mix
  // may leave each level one off, plus what the weight's own rounding makes
  // of the two levels' difference, plus what was left of the slack under it.
  static ReferencePixel Mix(uint32_t over, const ReferencePixel& under, double weight, double unsure, double alpha) {
    ReferencePixel out;
    double apart = 0;
    for (int c = 0; c < 3; ++c) {
      const double level = over >> (8 * c) & 0xFF;
      out.level[c] = level * weight + under.level[c] * (1 - weight);
      apart = std::max(apart, std::fabs(level - under.level[c]));
    }
    out.level[3] = alpha;
    out.slack = 1 + apart * unsure + under.slack * (1 - weight);
    return out;
  }
  static ReferencePixel Matte(uint32_t matte) {
    return ReferencePixel::Of(0xFF000000u | (matte & 0xFF) << 16 | (matte & 0xFF00) | (matte >> 16 & 0xFF));
  }

  // One source pixel over one frame pixel, or the frame pixel as it was.
  static ReferencePixel Paint(const ReferenceItem& item, Way way, uint32_t source, const ReferencePixel& under) {
    // The fade is taken in whole 255ths, truncated: a fade a hair above 0
    // (as a fading task leaves it) weighs nothing.
    const double fade = std::trunc(std::clamp(item.alpha, 0.0, 1.0) * 255) / 255;
    const bool ontoFrame = item.matte == 0xFF00FF;
    const int threshold = static_cast<int>(item.matte >> 24);
    const int own = static_cast<int>(source >> 24);
    // A weight of whole 255ths is taken over 256 levels by design (under
    // 1/255 off); a picture's alpha times the fade is taken >> 8 besides
    // (under 3/255 off in all).
    constexpr double kWhole = 1.0 / 255, kFaded = 3.0 / 255;
    if (!item.picture.ownAlpha) {
      if (way == Way::Copied) return ReferencePixel::Of(source);
      if (item.alpha <= 0 || own == 0) return under;  // faded out, or a key pixel
      if (item.alpha >= 1) return ReferencePixel::Of(source);
      if (ontoFrame) return Mix(source, under, fade, kWhole, 255);
      return own > threshold ? Mix(source, Matte(item.matte), fade, kWhole, 255) : under;
    }
    // Upright at alpha 0 the picture is not drawn onto the frame; turned it
    // is, with weight 0.
    if (own == 0 || (way == Way::Upright && item.alpha == 0 && ontoFrame)) return under;
    const bool whole = item.alpha >= 1 || item.alpha < 0 || (way == Way::Upright && item.alpha == 0);
    const double weight = whole ? own / 255.0 : own / 255.0 * fade;
    const double unsure = whole ? kWhole : kFaded;
    if (!ontoFrame) return own > threshold ? Mix(source, Matte(item.matte), weight, unsure, 255) : under;
    if (under.level[3] == 0) {  // never mixed: a transparent pixel stays exactly so
      ReferencePixel copied = ReferencePixel::Of(source);
      copied.level[3] = weight * 255;
      copied.slack = 2;
      return copied;
    }
    return Mix(source, under, weight, unsure, std::max<double>(own, under.level[3]));
  }

  // The source word of a picture's pixel at (x, y) of its drawn size: the
  // nearest of its source rectangle, in 10-bit steps that end on its last
  // pixel.
  static uint32_t Source(const ReferenceItem& item, int drawnWidth, int drawnHeight, int x, int y) {
    auto along = [](int at, int drawn, int source) {
      const int step = (drawn < 2 || source < 2) ? 0 : ((source - 1) << 10) / (drawn - 1);
      return std::min((at * step + 512) >> 10, source - 1);
    };
    const int sx = item.sourceX + along(x, drawnWidth, item.sourceWidth);
    const int sy = item.sourceY + along(y, drawnHeight, item.sourceHeight);
    return item.picture.pixels[size_t(sy) * item.picture.width + sx];
  }

  bool Inside(const ReferenceItem& item, int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return !item.clipped ||
           (item.clipLeft <= x && x < item.clipRight && item.clipTop <= y && y < item.clipBottom);
  }

  // Paints one frame pixel with each of the samples the rounding allows.
  void PaintAt(const ReferenceItem& item, Way way, int x, int y, int drawnWidth, int drawnHeight,
               std::span<const Sample> samples) {
    const size_t at = size_t(y) * width_ + x;
    if (others_[at] == 0 && samples.size() == 1) {
      if (samples[0].x >= 0) {
        pixels_[at] = Paint(item, way, Source(item, drawnWidth, drawnHeight, samples[0].x, samples[0].y), pixels_[at]);
      }
      return;
    }
    const std::vector<ReferencePixel> before = others_[at] == 0 ? std::vector{pixels_[at]} : alternatives_[others_[at]];
    std::vector<ReferencePixel> after;
    for (const ReferencePixel& under : before) {
      for (const Sample& s : samples) {
        const ReferencePixel p =
            s.x < 0 ? under : Paint(item, way, Source(item, drawnWidth, drawnHeight, s.x, s.y), under);
        if (std::find(after.begin(), after.end(), p) == after.end()) after.push_back(p);
      }
    }
    pixels_[at] = after.front();
    if (after.size() == 1) {
      others_[at] = 0;
    } else if (others_[at] != 0) {
      alternatives_[others_[at]] = std::move(after);
    } else {
      others_[at] = alternatives_.size();
      alternatives_.push_back(std::move(after));
    }
  }

  void Draw(const ReferenceItem& item) {
    const int drawnWidth = static_cast<int>(item.width), drawnHeight = static_cast<int>(item.height);
    // The source rectangle is cut to the picture.
    const int sourceWidth = std::min(item.sourceWidth, item.picture.width - item.sourceX);
    const int sourceHeight = std::min(item.sourceHeight, item.picture.rows - item.sourceY);
    if (sourceWidth < 0 || sourceHeight < 0 || item.sourceX < 0 || item.sourceY < 0) return;
    const bool scaled = drawnWidth != item.sourceWidth || drawnHeight != item.sourceHeight;
    if (scaled && (drawnWidth <= 0 || drawnHeight <= 0 || sourceWidth == 0 || sourceHeight == 0)) return;
    ReferenceItem cut = item;
    cut.sourceWidth = sourceWidth;
    cut.sourceHeight = sourceHeight;
    const int width = scaled ? drawnWidth : sourceWidth, height = scaled ? drawnHeight : sourceHeight;

    const int centreX = static_cast<int>(item.x), centreY = static_cast<int>(item.y);  // truncated
    const int reach = item.width > 0 && item.height > 0
                          ? static_cast<int>(std::sqrt(item.width * item.width / 4 + item.height * item.height / 4))
                          : 0;
    // Turned by less than a degree, a picture without its own alpha stands
    // upright, its corner at the turned square's.
    const bool turned = item.picture.ownAlpha ? item.angle != 0 : std::trunc(item.angle) != 0;
    if (turned) return DrawTurned(cut, width, height, centreX - reach, centreY - reach);
    // A picture with its own alpha is not drawn upright from a cut
    // rectangle that is not scaled.
    if (item.picture.ownAlpha && (width != drawnWidth || height != drawnHeight)) return;
    const int left = item.angle == 0 ? centreX - (drawnWidth + 1) / 2 : centreX - reach;
    const int top = item.angle == 0 ? centreY - (drawnHeight + 1) / 2 : centreY - reach;
    const Way way = !item.picture.ownAlpha && !item.picture.keyed && item.alpha >= 1 ? Way::Copied : Way::Upright;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!Inside(item, left + x, top + y)) continue;
        const Sample only{x, y};
        PaintAt(cut, way, left + x, top + y, width, height, std::span(&only, 1));
      }
    }
  }

  // A turned picture covers a square from (left, top), the corner of the
  // object's square, as wide as twice the reach of the picture's own whole
  // size (which may fall a pixel short of the object's); each of its
  // pixels, counted from that square's centre, is turned back into the
  // picture (positive angles turn counter-clockwise on the screen, pi taken
  // as 3.14159).
  void DrawTurned(const ReferenceItem& item, int width, int height, int left, int top) {
    const double radians = item.angle * 3.14159 / 180;
    double cosine = std::cos(radians), sine = std::sin(radians);
    const bool exact = item.angle == 90 || item.angle == 180 || item.angle == 270;
    if (exact) {
      cosine = std::round(cosine);
      sine = std::round(sine);
    }
    const int own = static_cast<int>(std::sqrt(double(width) * width / 4 + double(height) * height / 4));
    const int side = 2 * own;
    for (int row = 0; row < side; ++row) {
      for (int column = 0; column < side; ++column) {
        if (!Inside(item, left + column, top + row)) continue;
        const int u = column - own, v = own - row;
        // The engine turns with a cosine and sine truncated to 10 bits
        // (exact at quarter turns) by design: the sums below may be off by
        // less than 1/1024 of |u| + |v|, and a pixel whose exact place lies
        // that close to the edge of a source pixel may take the source pixel
        // on either side of it, or none past the picture's edge.
        const double slack = exact ? 0 : (std::abs(u) + std::abs(v)) / 1024.0 + 1e-9;
        const double along = u * cosine + v * sine, down = v * cosine - u * sine;
        std::array<Sample, 4> samples;
        size_t count = 0;
        for (const double a : {along - slack, along + slack}) {
          for (const double d : {down - slack, down + slack}) {
            const int sx = (width + 1) / 2 + static_cast<int>(std::floor(a));
            const int sy = (height + 1) / 2 - static_cast<int>(std::floor(d));
            const Sample s = (sx < 0 || sy < 0 || sx >= width || sy >= height) ? Sample{} : Sample{sx, sy};
            if (std::none_of(samples.begin(), samples.begin() + count,
                             [&](const Sample& t) { return t.x == s.x && t.y == s.y; })) {
              samples[count++] = s;
            }
          }
        }
        PaintAt(item, Way::Turned, left + column, top + row, width, height, std::span(samples.data(), count));
      }
    }
  }

  int width_, height_;
  std::vector<ReferencePixel> pixels_;
  // Where a pixel may take more than one value, the index of all of them in
  // alternatives_ (whose first entry is unused); 0 elsewhere.
  std::vector<size_t> others_;
  std::vector<std::vector<ReferencePixel>> alternatives_{1};
};

}  // namespace testsupport
