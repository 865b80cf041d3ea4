// The blitter's fast paths (vector row kernels, turned loops that compute
// each row's run of source pixels) against the plain per-pixel statement of
// the same rules, bit for bit, on random images, angles and clips.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/media/BlitImage.h"
#include "engine/media/BlitPixels.h"
#include "engine/media/BlitRows.h"
#include "engine/media/BlitVariants.h"

namespace {

// Random pixels whose alpha is often 0 or 255, as in real sprites.
std::vector<uint32_t> RandomPixels(std::mt19937& random, size_t count) {
  std::vector<uint32_t> pixels(count);
  for (uint32_t& p : pixels) {
    const uint32_t pick = random() % 4;
    const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : random() & 0xFF;
    p = alpha << 24 | (random() & 0xFFFFFF);
  }
  return pixels;
}

TEST(BlitFastPathTest, RowKernelsMatchThePixelRules) {
  std::mt19937 random(1);
  const RowKernelLevel best = GetRowKernelLevel();
  for (int round = 0; round < 600; ++round) {
    UseRowKernelLevel(static_cast<RowKernelLevel>(round % 3));
    const auto count = static_cast<int32_t>(random() % 70);
    const std::vector<uint32_t> source = RandomPixels(random, count);
    const std::vector<uint32_t> start = RandomPixels(random, count);
    std::vector<uint32_t> blended = start, expectedBlend = start, copied = start, expectedCopy = start;
    BlendRowFullAlpha(blended.data(), source.data(), count);
    CopyRowWhereOpaque(copied.data(), source.data(), count);
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t s = source[i], a = s >> 24;
      if (a == 0) continue;
      expectedBlend[i] = OverPixel(s, expectedBlend[i], a);
      expectedCopy[i] = s;
    }
    ASSERT_EQ(blended, expectedBlend) << round;
    ASSERT_EQ(copied, expectedCopy) << round;
  }
  UseRowKernelLevel(best);
}

struct Case {
  int32_t w, h, surfaceW, surfaceH, left, top;
  double angle;
  EngineRect clip;
};

Case RandomCase(std::mt19937& random) {
  Case c;
  c.w = 1 + random() % 40;
  c.h = 1 + random() % 40;
  c.surfaceW = 20 + random() % 60;
  c.surfaceH = 20 + random() % 60;
  c.left = static_cast<int32_t>(random() % 80) - 30;
  c.top = static_cast<int32_t>(random() % 80) - 30;
  const double angles[] = {0, 90, 180, 270, -90, 45, 30.5, 359.9, 720.25, -17.3};
  c.angle = (random() % 3 == 0) ? angles[random() % 10] : (static_cast<double>(random() % 72000) / 100 - 360);
  const int32_t l = random() % c.surfaceW, t = random() % c.surfaceH;
  c.clip = MakeRect(l, t, l + 1 + random() % (c.surfaceW - l), t + 1 + random() % (c.surfaceH - t));
  return c;
}

// The nearest turned loop as stated: every pixel of the 2R square, tested.
template <class Rule>
void ReferenceTurned(std::vector<uint32_t>& surface, const Case& c, const std::vector<uint32_t>& image, Rule rule) {
  int32_t cosine, sine;
  RotationFactors(c.angle, 1024, &cosine, &sine);
  const int32_t r = BoundingRadius(c.w, c.h);
  for (int32_t i = 0; i < 2 * r; ++i) {
    for (int32_t j = 0; j < 2 * r; ++j) {
      const int32_t u = j - r, v = r - i;
      const int32_t sx = (c.w + 1) / 2 + ((u * cosine + v * sine) >> 10);
      const int32_t sy = (c.h + 1) / 2 - ((v * cosine - u * sine) >> 10);
      const int32_t x = c.left + j, y = c.top + i;
      if (sx < 0 || sy < 0 || sx >= c.w || sy >= c.h) continue;
      if (x < c.clip.left || y < c.clip.top || x >= c.clip.right || y >= c.clip.bottom) continue;
      rule(surface[static_cast<size_t>(y) * c.surfaceW + x], image[static_cast<size_t>(sy) * c.w + sx]);
    }
  }
}

// The smooth turned loop as stated.
void ReferenceSmooth(std::vector<uint32_t>& surface, const Case& c, const std::vector<uint32_t>& image) {
  int32_t cosine, sine;
  RotationFactors(c.angle, 65536, &cosine, &sine);
  const int32_t r = BoundingRadius(c.w, c.h);
  auto at = [&](int64_t x, int64_t y) { return image[static_cast<size_t>(y) * c.w + x]; };
  for (int32_t i = 0; i < 2 * r; ++i) {
    for (int32_t j = 0; j < 2 * r; ++j) {
      const int64_t u = j - r, v = r - i;
      const int64_t fx = int64_t{c.w + 1} * 32768 + u * cosine + v * sine;
      const int64_t fy = int64_t{c.h + 1} * 32768 - (v * cosine - u * sine);
      const int64_t sx = fx >> 16, sy = fy >> 16;
      const int32_t x = c.left + j, y = c.top + i;
      if (sx < 0 || sy < 0 || sx >= c.w || sy >= c.h) continue;
      if (x < c.clip.left || y < c.clip.top || x >= c.clip.right || y >= c.clip.bottom) continue;
      uint32_t pixel = at(sx, sy);
      if (sx != 0 && sy != 0 && sx != c.w - 1 && sy != c.h - 1) {
        pixel = BilinearMix(at(sx, sy), at(sx + 1, sy), at(sx, sy + 1), at(sx + 1, sy + 1),
                            static_cast<uint32_t>(fx >> 8) & 255, static_cast<uint32_t>(fy >> 8) & 255);
      }
      BlendPixel(&surface[static_cast<size_t>(y) * c.surfaceW + x], &pixel, 255);
    }
  }
}

TEST(BlitFastPathTest, TurnedLoopsMatchTheSquareWalk) {
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    const Case c = RandomCase(random);
    const std::vector<uint32_t> image = RandomPixels(random, static_cast<size_t>(c.w) * c.h);
    const std::vector<uint32_t> start = RandomPixels(random, static_cast<size_t>(c.surfaceW) * c.surfaceH);
    const BlitSource source{reinterpret_cast<const uint8_t*>(image.data()), c.w, c.h, 0, 0, c.w, c.h, 256, nullptr};

    std::vector<uint32_t> keyed = start, expectedKeyed = start;
    BlitKeyedRotated(BlitTarget{keyed.data(), c.surfaceW, c.surfaceH, c.clip}, source, c.left, c.top, c.angle, 1.0,
                     BLIT_NO_MATTE);
    ReferenceTurned(expectedKeyed, c, image, [](uint32_t& d, uint32_t s) {
      if (s >> 24) d = s;
    });
    ASSERT_EQ(keyed, expectedKeyed) << "keyed, round " << round << " angle " << c.angle;

    std::vector<uint32_t> alpha = start, expectedAlpha = start;
    BlitRgbaRotated(BlitTarget{alpha.data(), c.surfaceW, c.surfaceH, c.clip}, source, c.left, c.top, c.angle, 1.0,
                    BLIT_NO_MATTE);
    ReferenceTurned(expectedAlpha, c, image, [](uint32_t& d, uint32_t s) {
      if (s >> 24) d = OverPixel(s, d, s >> 24);
    });
    ASSERT_EQ(alpha, expectedAlpha) << "alpha, round " << round << " angle " << c.angle;

    std::vector<uint32_t> smooth = start, expectedSmooth = start;
    BlitRgbaRotatedSmooth(BlitTarget{smooth.data(), c.surfaceW, c.surfaceH, c.clip}, source, c.left, c.top, c.angle,
                          1.0, BLIT_NO_MATTE);
    ReferenceSmooth(expectedSmooth, c, image);
    ASSERT_EQ(smooth, expectedSmooth) << "smooth, round " << round << " angle " << c.angle;
  }
}

TEST(BlitFastPathTest, UnrotatedBlitsMatchThePixelRules) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    Case c = RandomCase(random);
    const std::vector<uint32_t> image = RandomPixels(random, static_cast<size_t>(c.w) * c.h);
    const std::vector<uint32_t> start = RandomPixels(random, static_cast<size_t>(c.surfaceW) * c.surfaceH);
    const BlitSource source{reinterpret_cast<const uint8_t*>(image.data()), c.w, c.h, 0, 0, c.w, c.h, 256, nullptr};
    std::vector<uint32_t> blended = start, expected = start;
    BlitRgba(BlitTarget{blended.data(), c.surfaceW, c.surfaceH, c.clip}, source, c.left, c.top, 0, 1.0, BLIT_NO_MATTE);
    for (int32_t y = 0; y < c.h; ++y) {
      for (int32_t x = 0; x < c.w; ++x) {
        const int32_t tx = c.left + x, ty = c.top + y;
        if (tx < c.clip.left || ty < c.clip.top || tx >= c.clip.right || ty >= c.clip.bottom) continue;
        const uint32_t s = image[static_cast<size_t>(y) * c.w + x];
        uint32_t& d = expected[static_cast<size_t>(ty) * c.surfaceW + tx];
        if (s >> 24) d = OverPixel(s, d, s >> 24);
      }
    }
    ASSERT_EQ(blended, expected) << round;
  }
}

}  // namespace
