#include "engine/core/RotatedGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct PointF {
  double x;
  double y;
};

double Radians(double degrees) { return degrees * ENGINE_PI / 180.0; }

int Sign(double v) {
  if (std::fabs(v) < 1e-7) return 0;
  return v > 0 ? 1 : -1;
}

// Whether segments a-b and c-d meet, crossing or touching.
bool SegmentsMeet(PointF a, PointF b, PointF c, PointF d) {
  const int s1 = Sign(Cross2D(a.x, a.y, b.x, b.y, c.x, c.y));
  const int s2 = Sign(Cross2D(a.x, a.y, b.x, b.y, d.x, d.y));
  const int s3 = Sign(Cross2D(c.x, c.y, d.x, d.y, a.x, a.y));
  const int s4 = Sign(Cross2D(c.x, c.y, d.x, d.y, b.x, b.y));
  if (s1 * s2 == -1 && s3 * s4 == -1) return true;
  return (s1 == 0 && Sign(Dot2D(c.x, c.y, a.x, a.y, b.x, b.y)) <= 0) ||
         (s2 == 0 && Sign(Dot2D(d.x, d.y, a.x, a.y, b.x, b.y)) <= 0) ||
         (s3 == 0 && Sign(Dot2D(a.x, a.y, c.x, c.y, d.x, d.y)) <= 0) ||
         (s4 == 0 && Sign(Dot2D(b.x, b.y, c.x, c.y, d.x, d.y)) <= 0);
}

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
  const double r = (g->width <= 0 || g->height <= 0)
                       ? 0.0
                       : std::sqrt((g->width / 2) * (g->width / 2) + (g->height / 2) * (g->height / 2));
  *out = MakeRect(TruncateToInt(g->x - r), TruncateToInt(g->y - r), TruncateToInt(r + g->x),
                  TruncateToInt(r + g->y));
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

bool GeometryIntersectsRect(const EngineRect* r, const ObjectGeometry* g) {
  EngineRect box;
  GetBoundingRect(&box, g);
  if (g->angle == 0) return IntersectRects(box, *r, &box);

  const int32_t cx = TruncateToInt(g->x);
  const int32_t cy = TruncateToInt(g->y);
  const EnginePoint boxCorners[4] = {
      {box.left, box.top}, {box.left, box.bottom}, {box.right, box.bottom}, {box.right, box.top}};
  PointF turned[4];
  for (int i = 0; i < 4; ++i) {
    const EnginePoint p = RotatePoint(boxCorners[i].x, boxCorners[i].y, cx, cy, g->angle, true);
    turned[i] = {static_cast<double>(p.x), static_cast<double>(p.y)};
  }
  const PointF rect[4] = {{double(r->left), double(r->top)},
                          {double(r->left), double(r->bottom)},
                          {double(r->right), double(r->bottom)},
                          {double(r->right), double(r->top)}};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (SegmentsMeet(turned[i], turned[(i + 1) % 4], rect[j], rect[(j + 1) % 4])) return true;
    }
  }
  if (PointInRect(*r, cx, cy)) return true;
  const int32_t mx = static_cast<int32_t>((int64_t{r->left} + r->right + 1) / 2);
  const int32_t my = static_cast<int32_t>((int64_t{r->top} + r->bottom + 1) / 2);
  const EnginePoint back = RotatePoint(mx, my, cx, cy, g->angle, false);
  return PointInRect(box, back.x, back.y);
}
