#pragma once
// The two questions layout tests ask of rectangles on the screen (any record
// with left, top, right and bottom): whether two of them share pixels, and
// whether one lies within another.

namespace testsupport {

template <class Box>
bool Meet(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

template <class Box>
bool Inside(const Box& inner, const Box& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

}  // namespace testsupport
