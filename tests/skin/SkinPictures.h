#pragma once
// The default skin's pictures as boxes on the screen, for the tests of where
// the table's layout rules put them. A picture counts by what it shows (its
// pixels that are not clear, over all its frames) or by its whole size.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "tests/skin/SkinFixture.h"
#include "tests/support/BoxChecks.h"

namespace skin_test {

// Edges in screen pixels; right and bottom lie just outside.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.left << ", " << b.top << ") - (" << b.right << ", " << b.bottom << ")";
}

using testsupport::Inside;
using testsupport::Meet;

// A box `by` pixels smaller on every side.
inline Box Inset(const Box& b, int by) { return {b.left + by, b.top + by, b.right - by, b.bottom - by}; }

// The skin's packages registered with a headless engine.
class SkinPictures : public ::testing::Test {
 protected:
  void SetUp() override { LoadSkinPackages(engine_); }

  const ImageRecord* Record(const char* name, int* w, int* h) {
    ImagePlacement placement;
    engine_.paint->GetImagePlacement(&placement, name, 0);
    EXPECT_NE(placement.image, nullptr) << name;
    *w = placement.width;
    *h = placement.height;
    return placement.image;
  }
  int Width(const char* name) {
    int w = 0, h = 0;
    Record(name, &w, &h);
    return w;
  }
  int Height(const char* name) {
    int w = 0, h = 0;
    Record(name, &w, &h);
    return h;
  }
  // The whole picture centred at (x, y).
  Box Whole(const char* name, int x, int y) {
    int w = 0, h = 0;
    Record(name, &w, &h);
    return {x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h};
  }
  // What the picture centred at (x, y) shows: the box round its pixels that
  // are not clear in any frame.
  Box Shown(const char* name, int x, int y) {
    int w = 0, h = 0;
    const ImageRecord* image = Record(name, &w, &h);
    Box shown{w, h, 0, 0};
    for (int f = 0; image != nullptr && f < image->frameCount; ++f) {
      for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
          if ((PixelOf(image, px, py, f) >> 24) == 0) continue;
          shown = {std::min(shown.left, px), std::min(shown.top, py), std::max(shown.right, px + 1),
                   std::max(shown.bottom, py + 1)};
        }
      }
    }
    EXPECT_LT(shown.left, shown.right) << name << " shows nothing";
    const int left = x - w / 2, top = y - h / 2;
    return {left + shown.left, top + shown.top, left + shown.right, top + shown.bottom};
  }

  HeadlessEngine engine_{kScreenWidth, kScreenHeight};
};

}  // namespace skin_test
