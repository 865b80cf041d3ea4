#pragma once
// The engine's rectangle: four signed 32-bit words, used as a Win32 RECT.

#include <algorithm>
#include <cstdint>

struct EngineRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  friend bool operator==(const EngineRect&, const EngineRect&) = default;
};

constexpr EngineRect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return EngineRect{left, top, right, bottom};
}

constexpr int32_t RectWidth(const EngineRect& r) { return r.right - r.left; }
constexpr int32_t RectHeight(const EngineRect& r) { return r.bottom - r.top; }

// The smallest rectangle holding both a and b.
constexpr EngineRect UnionRects(const EngineRect& a, const EngineRect& b) {
  return MakeRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom));
}

// Whether a and b share a pixel: IntersectRects without the overlap, for
// tests run over every object of a list.
constexpr bool RectsOverlap(const EngineRect& a, const EngineRect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// The overlap of a and b into out (which may be a or b); false, and out left
// as it was, when they share no pixel.
inline bool IntersectRects(const EngineRect& a, const EngineRect& b, EngineRect* out) {
  const EngineRect r = MakeRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                                std::min(a.bottom, b.bottom));
  if (r.left >= r.right || r.top >= r.bottom) return false;
  *out = r;
  return true;
}
