#pragma once
// Integer geometry of turned boxes: bounding rectangles, the moved test, the
// box-against-rectangle overlap of the render pass and point rotation.
// Angles are degrees with pi taken as 3.14159; a rotation is computed with
// the y axis turned upward, so positive angles turn counter-clockwise on the
// screen. truncate() goes toward zero; round() goes half away from zero.

#include <cstdint>

#include "engine/core/EngineRect.h"
#include "engine/core/ObjectGeometry.h"

constexpr double ENGINE_PI = 3.14159;

struct EnginePoint {
  int32_t x = 0;
  int32_t y = 0;

  friend bool operator==(const EnginePoint&, const EnginePoint&) = default;
};

// f64 to i32 toward zero, held to the i32 range.
int32_t TruncateToInt(double v);
// The pixel a position falls in, the one rule that the drawing, its clip
// and the rectangles of what changed all take: the position is truncated
// first, and whole-pixel offsets (half a size, the view's offset) are added
// after, so that no sum's rounding moves one of them and not another.
inline int32_t PixelOf(double position) { return TruncateToInt(position); }
int32_t RoundToInt(double v);
// left <= x < right and top <= y < bottom.
bool PointInRect(const EngineRect& r, int32_t x, int32_t y);

// The pixels an object may cover: unturned, the box the blitter fills
// round PixelOf its centre; turned, the square round its reach.
EngineRect* GetBoundingRect(EngineRect* out, const ObjectGeometry* g);
// x, y, angle, width and height exactly equal.
bool GeometryEquals(const ObjectGeometry* a, const ObjectGeometry* b);
bool GeometryIntersectsRect(const EngineRect* r, const ObjectGeometry* g);
// A quick test that lets most objects of a large scene skip the exact one:
// false only when the geometry's box (with a margin for rounding and any
// angle) lies wholly outside r.
bool GeometryMayMeet(const ObjectGeometry& g, const EngineRect& r);
// Turns (x, y) about (cx, cy): forward by degrees (counter-clockwise on the
// screen) or back.
EnginePoint RotatePoint(int32_t x, int32_t y, int32_t cx, int32_t cy, double degrees, bool forward);
double Cross2D(double ax, double ay, double bx, double by, double cx, double cy);
double Dot2D(double ax, double ay, double bx, double by, double cx, double cy);
