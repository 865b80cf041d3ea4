#include "engine/core/RotatedGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double Radians(double degrees) { return degrees * ENGINE_PI / 180.0; }

}  // namespace

int32_t TruncateToInt(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lowest = std::numeric_limits<int32_t>::min();
  constexpr double highest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(v, lowest, highest));
}

int32_t RoundToInt(double v) { return TruncateToInt(v > 0 ? v + 0.5 : v - 0.5); }

bool PointInRect(const EngineRect& r, int32_t x, int32_t y) {
  return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

EngineRect* GetBoundingRect(EngineRect* out, const ObjectGeometry* g) {
  if (g->angle == 0) {
    const int32_t w = TruncateToInt(g->width);
    const int32_t h = TruncateToInt(g->height);
    out->left = TruncateToInt(static_cast<double>(PixelOf(g->x)) - (int64_t{w} + 1) / 2);
    out->top = TruncateToInt(static_cast<double>(PixelOf(g->y)) - (int64_t{h} + 1) / 2);
    out->right = TruncateToInt(out->left + g->width);
    out->bottom = TruncateToInt(out->top + g->height);
    return out;
  }
  // Turned, the blitter covers the square of whole pixels round PixelOf the
  // centre that reaches the truncated radius either way; a picture turned
  // by less than a degree and drawn upright has its top-left corner there,
  // and its whole width or height may reach past the square.
  const int32_t reach = TruncateToInt(
      (g->width <= 0 || g->height <= 0)
          ? 0.0
          : std::sqrt((g->width / 2) * (g->width / 2) + (g->height / 2) * (g->height / 2)));
  const int64_t left = int64_t{PixelOf(g->x)} - reach, top = int64_t{PixelOf(g->y)} - reach;
  const int64_t side = 2 * int64_t{reach};
  const int64_t across = reach > 0 ? std::max<int64_t>(side, TruncateToInt(g->width)) : 0;
  const int64_t down = reach > 0 ? std::max<int64_t>(side, TruncateToInt(g->height)) : 0;
  *out = MakeRect(TruncateToInt(static_cast<double>(left)), TruncateToInt(static_cast<double>(top)),
                  TruncateToInt(static_cast<double>(left + across)), TruncateToInt(static_cast<double>(top + down)));
  return out;
}

bool GeometryEquals(const ObjectGeometry* a, const ObjectGeometry* b) {
  return a->x == b->x && a->y == b->y && a->angle == b->angle && a->width == b->width &&
         a->height == b->height;
}

EnginePoint RotatePoint(int32_t x, int32_t y, int32_t cx, int32_t cy, double degrees, bool forward) {
  if (degrees == 0) return {x, y};
  const double dx = static_cast<double>(x) - cx;
  const double dy = static_cast<double>(cy) - y;
  const double c = std::cos(Radians(degrees));
  const double s = std::sin(Radians(degrees));
  const double rx = forward ? dx * c - dy * s : dx * c + dy * s;
  const double ry = forward ? dx * s + dy * c : dy * c - dx * s;
  return {TruncateToInt(static_cast<double>(RoundToInt(rx)) + cx),
          TruncateToInt(cy - static_cast<double>(RoundToInt(ry)))};
}

double Cross2D(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
}

double Dot2D(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cx - ax) + (by - ay) * (cy - ay);
}

bool GeometryMayMeet(const ObjectGeometry& g, const EngineRect& r) {
  const double w = std::fabs(g.width), h = std::fabs(g.height);
  const double reach = (g.angle == 0 ? std::max(w, h) / 2 : (w + h) / 2) + 2;
  return g.x + reach >= r.left && g.x - reach <= r.right && g.y + reach >= r.top && g.y - reach <= r.bottom;
}

// The bounding rectangle is the square of pixels the blitter covers at any
// angle, so a rectangle that misses it misses every pixel drawn; a test of
// the square turned with the object missed pixels at the picture's corners,
// which reach past the square's inscribed circle by less than a pixel.
bool GeometryIntersectsRect(const EngineRect* r, const ObjectGeometry* g) {
  EngineRect box;
  GetBoundingRect(&box, g);
  return IntersectRects(box, *r, &box);
}
