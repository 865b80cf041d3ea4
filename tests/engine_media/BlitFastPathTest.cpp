// The blitter's fast paths (vector row kernels, turned loops that compute
// each row's run of source pixels) against the plain per-pixel statement of
// the same rules, bit for bit, on random images, angles and clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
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

// The four row kernels at the current level on one row against the
// per-pixel rules, the row drawn `shift` words past a vector's alignment,
// with words after it that no kernel may write.
void ExpectRowKernelsMatchThePixelRules(const uint32_t* source, const std::vector<uint32_t>& start, uint32_t weight,
                                        size_t shift = 0) {
  const auto count = static_cast<int32_t>(start.size());
  std::vector<uint32_t> row(shift);
  row.insert(row.end(), start.begin(), start.end());
  row.insert(row.end(), 8, 0x80FEDCBAu);
  std::vector<uint32_t> blended = row, expectedBlend = row, copied = row, expectedCopy = row;
  std::vector<uint32_t> faded = row, expectedFade = row, mixed = row, expectedMix = row;
  BlendRowsFullAlpha(PixelRows{blended.data() + shift, source, count});
  CopyRowsWhereOpaque(PixelRows{copied.data() + shift, source, count});
  BlendRowsFadedAlpha(PixelRows{faded.data() + shift, source, count}, weight);
  MixRowsWhereOpaque(PixelRows{mixed.data() + shift, source, count}, weight);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t s = source[i], a = s >> 24;
    const size_t at = shift + static_cast<size_t>(i);
    if (a == 0) continue;
    expectedBlend[at] = OverPixel(s, expectedBlend[at], a);
    expectedCopy[at] = s;
    expectedFade[at] = OverPixel(s, expectedFade[at], (a * weight) >> 8);
    expectedMix[at] = MixColour(s, expectedMix[at], weight) | 0xFF000000u;
  }
  EXPECT_EQ(blended, expectedBlend);
  EXPECT_EQ(copied, expectedCopy);
  EXPECT_EQ(faded, expectedFade);
  EXPECT_EQ(mixed, expectedMix);
}

// Every level, every width from 0 to 40 (two of the widest steps with every
// remainder, which the vector kernels finish with a step of their own) and
// every word alignment of the source and of the destination in a step of
// eight, on random pixels, a seed a case.
TEST(BlitFastPathTest, RowKernelsMatchThePixelRules) {
  const RowKernelLevel best = GetRowKernelLevel();
  uint32_t seed = 1;
  for (int level = 0; level < 3 && !HasFailure(); ++level) {
    UseRowKernelLevel(static_cast<RowKernelLevel>(level));
    for (int32_t count = 0; count <= 40 && !HasFailure(); ++count) {
      for (size_t sourceShift = 0; sourceShift < 8; ++sourceShift) {
        for (size_t destinationShift = 0; destinationShift < 8; ++destinationShift) {
          SCOPED_TRACE(testing::Message() << "level " << level << ", width " << count << ", shifts " << sourceShift
                                          << "/" << destinationShift << ", seed " << seed);
          std::mt19937 random(seed++);
          const std::vector<uint32_t> source = RandomPixels(random, sourceShift + count);
          std::vector<uint32_t> start = RandomPixels(random, count);
          // Opaque destinations, as on a drawn frame, take their own path.
          if (random() % 2 == 0) {
            for (uint32_t& p : start) p |= 0xFF000000u;
          }
          const uint32_t weight = random() % 3 == 0 ? 255 : random() & 0xFF;
          ExpectRowKernelsMatchThePixelRules(source.data() + sourceShift, start, weight, destinationShift);
        }
      }
    }
  }
  UseRowKernelLevel(best);
}

// Sprites are runs: transparent corners, an opaque body, a soft edge. The
// kernels skip or copy whole runs and mix the rest; runs of 1 to 19 pixels
// starting at every position of a vector step, read from and written to
// every word alignment, over opaque and over mixed destinations.
TEST(BlitFastPathTest, RunsAtEveryAlignmentMatchThePixelRules) {
  std::mt19937 random(7);
  const RowKernelLevel best = GetRowKernelLevel();
  for (int round = 0; round < 384 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    UseRowKernelLevel(static_cast<RowKernelLevel>(round % 3));
    const auto offset = static_cast<size_t>(round / 3 % 8);
    const auto count = static_cast<size_t>(random() % 90);
    std::vector<uint32_t> source(offset + count);
    for (size_t i = offset; i < source.size();) {
      const uint32_t kind = random() % 3;
      for (size_t end = std::min(source.size(), i + 1 + random() % 19); i < end; ++i) {
        const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : 1 + random() % 254;
        source[i] = alpha << 24 | (random() & 0xFFFFFF);
      }
    }
    std::vector<uint32_t> start = RandomPixels(random, count);
    if (round / 96 % 2 == 0) {
      for (uint32_t& p : start) p |= 0xFF000000u;
    }
    ExpectRowKernelsMatchThePixelRules(source.data() + offset, start, random() & 0xFF, round / 24 % 4);
  }
  UseRowKernelLevel(best);
}

// One pixel unlike the rest of a run, at every position of a vector step,
// in the source or in an opaque destination: a kernel that takes a run as a
// whole must look at every pixel of it.
TEST(BlitFastPathTest, OnePixelUnlikeItsRunIsSeenAtEveryPosition) {
  const RowKernelLevel best = GetRowKernelLevel();
  constexpr uint32_t kTransparent = 0x00102030u, kOpaque = 0xFF405060u, kPartly = 0x80708090u;
  constexpr uint32_t kBelow = 0xFFA0B0C0u, kWeight = 0x90;
  for (int level = 0; level < 3; ++level) {
    UseRowKernelLevel(static_cast<RowKernelLevel>(level));
    for (size_t at = 0; at < 16; ++at) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", pixel " << at);
      for (const uint32_t run : {kTransparent, kOpaque, kPartly}) {
        for (const uint32_t odd : {kTransparent, kOpaque, kPartly}) {
          std::vector<uint32_t> source(16, run);
          source[at] = odd;
          ExpectRowKernelsMatchThePixelRules(source.data(), std::vector<uint32_t>(16, kBelow), kWeight);
        }
      }
      for (const uint32_t odd : {kTransparent, kPartly}) {
        std::vector<uint32_t> below(16, kBelow);
        below[at] = odd;
        ExpectRowKernelsMatchThePixelRules(std::vector<uint32_t>(16, kPartly).data(), below, kWeight);
      }
    }
  }
  UseRowKernelLevel(best);
}

// Every level on the edges of its vector steps: widths 1 to 17 (a step
// and a remainder of every size), source and destination at different word
// alignments, alpha all 0, all 255, partial or mixed, over opaque and over
// mixed destinations, at weights 0, 1, 128 and 255.
TEST(BlitFastPathTest, EveryLevelMatchesThePixelRulesAtTheEdgesOfItsSteps) {
  enum Alphas { kClear, kFull, kPartial, kMixed };
  auto alphaOf = [](Alphas alphas, uint32_t i) -> uint32_t {
    switch (alphas) {
      case kClear: return 0;
      case kFull: return 255;
      case kPartial: return 1 + i * 37 % 254;
      case kMixed: return i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : 0x80;
    }
    return 0;
  };
  constexpr size_t kAlignments[][2] = {{0, 0}, {1, 3}, {2, 1}, {3, 2}};  // source, destination
  const RowKernelLevel best = GetRowKernelLevel();
  for (int level = 0; level < 3 && !HasFailure(); ++level) {
    UseRowKernelLevel(static_cast<RowKernelLevel>(level));
    for (uint32_t width = 1; width <= 17; ++width) {
      for (const auto& [sourceShift, destinationShift] : kAlignments) {
        for (const Alphas alphas : {kClear, kFull, kPartial, kMixed}) {
          for (const bool opaqueBelow : {true, false}) {
            for (const uint32_t weight : {0u, 1u, 128u, 255u}) {
              SCOPED_TRACE(testing::Message() << "level " << level << ", width " << width << ", shifts " << sourceShift
                                              << "/" << destinationShift << ", alphas " << alphas << ", opaque below "
                                              << opaqueBelow << ", weight " << weight);
              std::vector<uint32_t> source(sourceShift), below(width);
              for (uint32_t i = 0; i < width; ++i) {
                source.push_back(alphaOf(alphas, i) << 24 | (0x123456u * (i + 1) & 0xFFFFFF));
                below[i] = (opaqueBelow ? 255 : alphaOf(kMixed, i + 1)) << 24 | (0x654321u * (i + 3) & 0xFFFFFF);
              }
              ExpectRowKernelsMatchThePixelRules(source.data() + sourceShift, below, weight, destinationShift);
            }
          }
        }
      }
    }
  }
  UseRowKernelLevel(best);
}

// Soft images (partial alpha nearly everywhere: glows, shadows) drawn as
// blocks of rows, as an unturned blit draws them, at every level: heights on
// both sides of the few rows below which a block's source is not sampled,
// widths with and without a remainder, strides wider than the rows, words
// at every alignment; single pixels and runs of eight with alpha 0 or 255
// in the soft ones; opaque destinations with a pixel that is not in about
// half the runs of eight.
TEST(BlitFastPathTest, SoftBlocksMatchThePixelRules) {
  std::mt19937 random(17);
  const RowKernelLevel best = GetRowKernelLevel();
  for (int round = 0; round < 600 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    UseRowKernelLevel(static_cast<RowKernelLevel>(round % 3));
    const int32_t width = 1 + static_cast<int32_t>(random() % 48), height = 5 + static_cast<int32_t>(random() % 8);
    const int32_t sourceStride = width + static_cast<int32_t>(random() % 5);
    const int32_t destinationStride = width + static_cast<int32_t>(random() % 5);
    const size_t sourceShift = random() % 4, destinationShift = random() % 4;
    std::vector<uint32_t> source(sourceShift + static_cast<size_t>(sourceStride) * height);
    for (uint32_t& p : source) {
      const uint32_t pick = random() % 16;
      const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : 1 + random() % 254;
      p = alpha << 24 | (random() & 0xFFFFFF);
    }
    for (int32_t y = 0; y < height; ++y) {
      if (width < 8 || random() % 4 != 0) continue;
      const size_t from = sourceShift + static_cast<size_t>(y) * sourceStride + random() % (width - 7);
      const uint32_t alpha = random() % 2 ? 0xFF000000u : 0;
      for (size_t i = from; i < from + 8; ++i) source[i] = alpha | (source[i] & 0xFFFFFF);
    }
    std::vector<uint32_t> drawn(destinationShift + static_cast<size_t>(destinationStride) * height);
    for (uint32_t& p : drawn) p = (random() % 12 == 0 ? random() & 0xFF : 0xFF) << 24 | (random() & 0xFFFFFF);
    std::vector<uint32_t> expected = drawn;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t s = source[sourceShift + static_cast<size_t>(y) * sourceStride + x];
        uint32_t& d = expected[destinationShift + static_cast<size_t>(y) * destinationStride + x];
        if (s >> 24) d = OverPixel(s, d, s >> 24);
      }
    }
    BlendRowsFullAlpha(PixelRows{drawn.data() + destinationShift, source.data() + sourceShift, width, height,
                                 destinationStride, sourceStride});
    EXPECT_EQ(drawn, expected);
  }
  UseRowKernelLevel(best);
}

// Blocks of every width from 1 to `widest` at every level, each at every
// word alignment of the destination in a step of eight (`shift`), its
// height going round 1 to `tallest`, until a test fails; the level is put
// back after.
template <class Block>
void ForEveryBlockShape(int32_t widest, int32_t tallest, Block&& block) {
  const RowKernelLevel best = GetRowKernelLevel();
  for (int level = 0; level < 3 && !testing::Test::HasFailure(); ++level) {
    UseRowKernelLevel(static_cast<RowKernelLevel>(level));
    for (int32_t width = 1; width <= widest && !testing::Test::HasFailure(); ++width) {
      for (size_t shift = 0; shift < 8; ++shift) {
        const auto height = static_cast<int32_t>(1 + (width + shift) % tallest);
        SCOPED_TRACE(testing::Message() << "level " << level << ", width " << width << ", shift " << shift
                                        << ", height " << height);
        block(width, shift, height);
      }
    }
  }
  UseRowKernelLevel(best);
}

// Sprite-like blocks of rows (runs of alpha 0 and 255 among partial ones)
// at every level: every width from 1 to 40, so that each remainder after
// the runs of sixteen and of eight comes up, at every word alignment of the
// destination in a step of eight, heights from 1 to 4 (rows that ask for
// the rows below them and the last rows, which have none), strides wider
// than the rows, over opaque and over mixed destinations, with guard words
// around the block that no kernel may write.
TEST(BlitFastPathTest, SpriteBlocksOfEveryWidthMatchThePixelRules) {
  std::mt19937 random(41);
  constexpr size_t kGuard = 16;
  ForEveryBlockShape(40, 4, [&](int32_t width, size_t destinationShift, int32_t height) {
    const ptrdiff_t sourceStride = width + static_cast<ptrdiff_t>(random() % 9);
    const ptrdiff_t destinationStride = width + static_cast<ptrdiff_t>(random() % 9);
    const std::vector<uint32_t> source = RandomPixels(random, static_cast<size_t>(sourceStride) * height);
    std::vector<uint32_t> drawn =
        RandomPixels(random, kGuard + destinationShift + static_cast<size_t>(destinationStride) * height + kGuard);
    if (random() % 2 == 0) {
      for (uint32_t& p : drawn) p |= 0xFF000000u;
    }
    std::vector<uint32_t> expected = drawn;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t s = source[static_cast<size_t>(y * sourceStride + x)];
        uint32_t& d = expected[kGuard + destinationShift + static_cast<size_t>(y * destinationStride + x)];
        if (s >> 24) d = OverPixel(s, d, s >> 24);
      }
    }
    BlendRowsFullAlpha(PixelRows{drawn.data() + kGuard + destinationShift, source.data(), width, height,
                                 destinationStride, sourceStride});
    EXPECT_EQ(drawn, expected);
  });
}

// Weight 0 keeps the destination and weight 255 takes the source, exactly,
// for every pair of channel values; at every kernel level a run of opaque
// pixels is the source word for word.
TEST(BlitFastPathTest, FullAndZeroWeightsAreExact) {
  for (uint32_t s = 0; s < 256; ++s) {
    for (uint32_t d = 0; d < 256; ++d) {
      const uint32_t source = s << 16 | (255 - s) << 8 | s, destination = d << 16 | d << 8 | (255 - d);
      ASSERT_EQ(MixColour(source, destination, 255), source) << s << " " << d;
      ASSERT_EQ(MixColour(source, destination, 0), destination) << s << " " << d;
    }
  }
  const RowKernelLevel best = GetRowKernelLevel();
  std::mt19937 random(3);
  for (int level = 0; level < 3; ++level) {
    UseRowKernelLevel(static_cast<RowKernelLevel>(level));
    std::vector<uint32_t> source(37), row(37);
    for (uint32_t& p : source) p = 0xFF000000u | (random() & 0xFFFFFF);
    for (uint32_t& p : row) p = random();
    BlendRowsFullAlpha(PixelRows{row.data(), source.data(), 37});
    ASSERT_EQ(row, source) << level;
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

// A source rectangle inside a larger buffer, so that the stride and the
// pixels around the rectangle (never to be read) count.
struct Framed {
  std::vector<uint32_t> buffer;
  int32_t stride, x, y;
  uint32_t At(int64_t col, int64_t row) const { return buffer[static_cast<size_t>(y + row) * stride + x + col]; }
};

Framed RandomFramed(std::mt19937& random, const Case& c) {
  Framed f;
  f.x = random() % 5;
  f.y = random() % 5;
  f.stride = c.w + f.x + static_cast<int32_t>(random() % 5);
  const int32_t rows = c.h + f.y + static_cast<int32_t>(random() % 5);
  f.buffer = RandomPixels(random, static_cast<size_t>(f.stride) * rows);
  return f;
}

// The smooth turned loop as stated, with the call's alpha.
void ReferenceSmooth(std::vector<uint32_t>& surface, const Case& c, const Framed& image, double alpha) {
  int32_t cosine, sine;
  RotationFactors(c.angle, 65536, &cosine, &sine);
  const int32_t r = BoundingRadius(c.w, c.h);
  const auto a = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(alpha * 255), 0, 255));
  // The square's rows and columns in the clip (the square of a wide source is large).
  for (int32_t i = std::max(0, c.clip.top - c.top); i < std::min(2 * r, c.clip.bottom - c.top); ++i) {
    for (int32_t j = std::max(0, c.clip.left - c.left); j < std::min(2 * r, c.clip.right - c.left); ++j) {
      const int64_t u = j - r, v = r - i;
      const int64_t fx = int64_t{c.w + 1} * 32768 + u * cosine + v * sine;
      const int64_t fy = int64_t{c.h + 1} * 32768 - (v * cosine - u * sine);
      const int64_t sx = fx >> 16, sy = fy >> 16;
      const int32_t x = c.left + j, y = c.top + i;
      if (sx < 0 || sy < 0 || sx >= c.w || sy >= c.h) continue;
      uint32_t pixel = image.At(sx, sy);
      if (sx != 0 && sy != 0 && sx != c.w - 1 && sy != c.h - 1) {
        pixel = BilinearMix(image.At(sx, sy), image.At(sx + 1, sy), image.At(sx, sy + 1), image.At(sx + 1, sy + 1),
                            static_cast<uint32_t>(fx >> 8) & 255, static_cast<uint32_t>(fy >> 8) & 255);
      }
      BlendPixel(&surface[static_cast<size_t>(y) * c.surfaceW + x], &pixel, a);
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
  }
}

// The smooth turn at every kernel level and several call alphas, onto
// destinations that are transparent, opaque or mixed.
TEST(BlitFastPathTest, SmoothTurnMatchesTheSquareWalkAtEveryLevel) {
  std::mt19937 random(17);
  const RowKernelLevel best = GetRowKernelLevel();
  for (int round = 0; round < 300; ++round) {
    const Case c = RandomCase(random);
    const Framed image = RandomFramed(random, c);
    std::vector<uint32_t> start = RandomPixels(random, static_cast<size_t>(c.surfaceW) * c.surfaceH);
    if (round % 3 != 2) {
      for (uint32_t& p : start) p = round % 3 == 0 ? p & 0x00FFFFFFu : p | 0xFF000000u;
    }
    const auto rows = static_cast<int32_t>(image.buffer.size() / image.stride);
    const BlitSource source{reinterpret_cast<const uint8_t*>(image.buffer.data()), image.stride, rows, image.x, image.y,
                            c.w, c.h, 256, nullptr};
    for (const double alpha : {1.0, 0.5, 0.02}) {
      std::vector<uint32_t> expected = start;
      ReferenceSmooth(expected, c, image, alpha);
      for (int level = 0; level < 3; ++level) {
        UseRowKernelLevel(static_cast<RowKernelLevel>(level));
        std::vector<uint32_t> smooth = start;
        BlitRgbaRotatedSmooth(BlitTarget{smooth.data(), c.surfaceW, c.surfaceH, c.clip}, source, c.left, c.top,
                              c.angle, alpha, BLIT_NO_MATTE);
        ASSERT_EQ(smooth, expected) << "round " << round << " angle " << c.angle << " alpha " << alpha << " level "
                                    << level;
      }
    }
  }
  UseRowKernelLevel(best);
}

// Positions on a source wider than 65536 pixels pass 2^32 in 16.16 fixed
// point; its far end must still be sampled where it is.
TEST(BlitFastPathTest, SmoothTurnOfAVeryWideSourceMatchesTheSquareWalk) {
  std::mt19937 random(19);
  Case c{70000, 8, 64, 32, 0, 0, 0.05, MakeRect(0, 0, 64, 32)};
  const int32_t r = BoundingRadius(c.w, c.h);
  // The surface shows source columns from about 69000; the turn lifts them
  // by about 30 rows, so that surface rows 8 to 15 show the source.
  c.left = -(r + 34000);
  c.top = 42 - r;
  const Framed image{RandomPixels(random, static_cast<size_t>(c.w) * c.h), c.w, 0, 0};
  const std::vector<uint32_t> start = RandomPixels(random, static_cast<size_t>(c.surfaceW) * c.surfaceH);
  std::vector<uint32_t> expected = start, smooth = start;
  ReferenceSmooth(expected, c, image, 1.0);
  const BlitSource source{reinterpret_cast<const uint8_t*>(image.buffer.data()), c.w, c.h, 0, 0, c.w, c.h, 256,
                          nullptr};
  BlitRgbaRotatedSmooth(BlitTarget{smooth.data(), c.surfaceW, c.surfaceH, c.clip}, source, c.left, c.top, c.angle,
                        1.0, BLIT_NO_MATTE);
  ASSERT_NE(expected, start);
  ASSERT_EQ(smooth, expected);
}

TEST(BlitFastPathTest, UnrotatedBlitsMatchThePixelRules) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    Case c = RandomCase(random);
    const std::vector<uint32_t> image = RandomPixels(random, static_cast<size_t>(c.w) * c.h);
    std::vector<uint32_t> start = RandomPixels(random, static_cast<size_t>(c.surfaceW) * c.surfaceH);
    // A drawn frame is opaque, and opaque destinations take their own path.
    if (round % 2) {
      for (uint32_t& p : start) p |= 0xFF000000u;
    }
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

// The opaque copy takes the words of the rectangle that lie in the clip: in
// one copy where its rows lie end to end on both sides (an image as wide as
// the surface, not cut across) and row by row where they do not.
TEST(BlitFastPathTest, OpaqueCopiesTakeTheSourceWords) {
  constexpr int32_t kW = 40, kH = 30;
  struct Shape {
    int32_t w, h, left, top;
    EngineRect clip;
  };
  const Shape shapes[] = {
      {kW, kH, 0, 0, MakeRect(0, 0, kW, kH)},      // the whole surface
      {kW, 9, 0, 7, MakeRect(0, 0, kW, kH)},       // a band of whole rows
      {kW, kH, 0, -5, MakeRect(0, 4, kW, 20)},     // whole rows, cut above and below
      {kW, 9, 0, 7, MakeRect(1, 0, kW, kH)},       // cut across: row by row
      {kW - 3, 9, 2, 7, MakeRect(0, 0, kW, kH)},   // narrower than the surface
      {kW + 6, 9, -6, 7, MakeRect(0, 0, kW, kH)},  // wider, cut on the left
      // Columns narrower than a vector step (a frame's border), copied by
      // words: each width, at the surface's right edge and its last row too.
      {1, 9, 0, 7, MakeRect(0, 0, kW, kH)},
      {2, 9, 5, 7, MakeRect(0, 0, kW, kH)},
      {3, kH, kW - 3, 0, MakeRect(0, 0, kW, kH)},
      {4, 9, kW - 4, kH - 9, MakeRect(0, 0, kW, kH)},
      {5, 9, 13, 7, MakeRect(0, 0, kW, kH)},
      {6, 9, 1, 7, MakeRect(0, 0, kW, kH)},
      {7, 9, kW - 7, kH - 9, MakeRect(0, 0, kW, kH)},
      {kW, 9, 5 - kW, 7, MakeRect(0, 0, kW, kH)},  // wider, cut to five on the left
  };
  std::mt19937 random(19);
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(testing::Message() << shape.w << " x " << shape.h << " at " << shape.left << ", " << shape.top);
    const std::vector<uint32_t> image = RandomPixels(random, static_cast<size_t>(shape.w) * shape.h);
    const std::vector<uint32_t> start = RandomPixels(random, static_cast<size_t>(kW) * kH);
    const BlitSource source{reinterpret_cast<const uint8_t*>(image.data()), shape.w, shape.h, 0, 0, shape.w, shape.h,
                            256, nullptr};
    std::vector<uint32_t> copied = start, expected = start;
    BlitOpaque(BlitTarget{copied.data(), kW, kH, shape.clip}, source, shape.left, shape.top, 0, 1.0, BLIT_NO_MATTE);
    for (int32_t y = 0; y < shape.h; ++y) {
      for (int32_t x = 0; x < shape.w; ++x) {
        const int32_t tx = shape.left + x, ty = shape.top + y;
        if (tx < shape.clip.left || ty < shape.clip.top || tx >= shape.clip.right || ty >= shape.clip.bottom) continue;
        expected[static_cast<size_t>(ty) * kW + tx] = image[static_cast<size_t>(y) * shape.w + x];
      }
    }
    EXPECT_EQ(copied, expected);
  }
}

// The copy of whole blocks at every level against the words themselves:
// sizes below, at and above its steps (a few pixels up to a long run),
// source and destination at every word alignment in a vector and in a cache
// line, with guard words on both sides that it may not write.
TEST(BlitFastPathTest, BlockCopiesTakeTheSourceWordsAtEveryLevel) {
  std::mt19937 random(23);
  const RowKernelLevel best = GetRowKernelLevel();
  constexpr size_t kGuard = 16;
  for (int round = 0; round < 900 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    UseRowKernelLevel(static_cast<RowKernelLevel>(round % 3));
    const size_t count = round % 2 ? random() % 70 : random() % 5000;
    const size_t sourceShift = random() % 16, destinationShift = random() % 16;
    std::vector<uint32_t> source = RandomPixels(random, sourceShift + count);
    std::vector<uint32_t> copied = RandomPixels(random, kGuard + destinationShift + count + kGuard);
    std::vector<uint32_t> expected = copied;
    for (size_t i = 0; i < count; ++i) expected[kGuard + destinationShift + i] = source[sourceShift + i];
    CopyPixels(copied.data() + kGuard + destinationShift, source.data() + sourceShift, count);
    EXPECT_EQ(copied, expected);
  }
  UseRowKernelLevel(best);
}

// The copy of rows that do not lie end to end (a small picture into the
// screen) at every level against the words themselves: widths below, at and
// above its steps, rows apart by more than their width on both sides, every
// word alignment, and guard words around and between the rows that it may
// not write.
TEST(BlitFastPathTest, RowCopiesTakeTheSourceWordsAtEveryLevel) {
  std::mt19937 random(29);
  const RowKernelLevel best = GetRowKernelLevel();
  constexpr size_t kGuard = 16;
  for (int round = 0; round < 900 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    UseRowKernelLevel(static_cast<RowKernelLevel>(round % 3));
    const auto width = static_cast<int32_t>(round % 2 ? random() % 40 : random() % 300);
    const auto height = static_cast<int32_t>(1 + random() % 6);
    const ptrdiff_t sourceStride = width + static_cast<ptrdiff_t>(random() % 9);
    const ptrdiff_t destinationStride = width + 1 + static_cast<ptrdiff_t>(random() % 40);
    const size_t sourceShift = random() % 16, destinationShift = random() % 16;
    const std::vector<uint32_t> source = RandomPixels(random, sourceShift + static_cast<size_t>(sourceStride) * height);
    std::vector<uint32_t> copied =
        RandomPixels(random, kGuard + destinationShift + static_cast<size_t>(destinationStride) * height + kGuard);
    std::vector<uint32_t> expected = copied;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        expected[kGuard + destinationShift + y * destinationStride + x] = source[sourceShift + y * sourceStride + x];
      }
    }
    CopyRows(PixelRows{copied.data() + kGuard + destinationShift, source.data() + sourceShift, width, height,
                       destinationStride, sourceStride});
    EXPECT_EQ(copied, expected);
  }
  UseRowKernelLevel(best);
}

// The same at the stride of a 1024-pixel screen, whose rows a copy steps
// through by a way of its own when they are narrow: every width from 1 to
// 130 (below a step, each remainder after the turns of sixteen, rows that
// end on a turn, and the widths past the narrow ones), every word alignment
// of the destination in a step of eight, one to three rows, and the sixteen
// words either side of each row unwritten.
TEST(BlitFastPathTest, RowCopiesAtAScreensStrideTakeTheSourceWords) {
  constexpr ptrdiff_t kStride = 1024, kGuard = 16;
  auto before = [](ptrdiff_t i) { return 0xD0000000u + static_cast<uint32_t>(i); };
  std::vector<uint32_t> copied(kGuard + 8 + 3 * kStride);
  for (size_t i = 0; i < copied.size(); ++i) copied[i] = before(static_cast<ptrdiff_t>(i));
  ForEveryBlockShape(130, 3, [&](int32_t width, size_t shift, int32_t height) {
    const ptrdiff_t sourceStride = width + static_cast<ptrdiff_t>(shift % 3);
    std::vector<uint32_t> source(static_cast<size_t>(sourceStride * height));
    for (size_t i = 0; i < source.size(); ++i) source[i] = 0x50000000u + static_cast<uint32_t>(i);
    uint32_t* const first = copied.data() + kGuard + shift;
    CopyRows(PixelRows{first, source.data(), width, height, kStride, sourceStride});
    // Each row and the words either side of it, put back as they were.
    std::string wrong;
    for (int32_t y = 0; y < height; ++y) {
      for (ptrdiff_t x = -kGuard; x < width + kGuard; ++x) {
        uint32_t& word = first[y * kStride + x];
        const bool inRow = x >= 0 && x < width;
        const uint32_t want = inRow ? source[static_cast<size_t>(y * sourceStride + x)] : before(&word - copied.data());
        if (word != want && wrong.empty()) wrong = "row " + std::to_string(y) + ", word " + std::to_string(x);
        word = before(&word - copied.data());
      }
    }
    EXPECT_EQ(wrong, "");
  });
}

// Scaled blits are resampled row by row while drawing; they must show what
// resampling the whole rectangle first (as stated: nearest 10-bit steps with
// rounding, bilinear inside and clamped on the edges, palette steps
// truncated) and drawing that would show, turned or not.
struct ScaleCase {
  int32_t imageW, imageH, x, y, w, h, newW, newH;
};

ScaleCase RandomScale(std::mt19937& random) {
  ScaleCase c;
  c.imageW = 1 + random() % 30;
  c.imageH = 1 + random() % 30;
  c.x = random() % c.imageW;
  c.y = random() % c.imageH;
  c.w = 1 + random() % (c.imageW - c.x);
  c.h = 1 + random() % (c.imageH - c.y);
  c.newW = 1 + random() % 50;
  c.newH = 1 + random() % 50;
  if (c.newW == c.w && c.newH == c.h) ++c.newW;
  return c;
}

std::vector<uint32_t> StatedNearest(const std::vector<uint32_t>& image, const ScaleCase& c) {
  auto step = [](int64_t from, int64_t to) { return from < 2 || to < 2 ? 0 : ((from - 1) << 10) / (to - 1); };
  const int64_t sx = step(c.w, c.newW), sy = step(c.h, c.newH);
  std::vector<uint32_t> out;
  for (int64_t y = 0; y < c.newH; ++y) {
    const int64_t row = c.h == c.newH ? y : std::min<int64_t>((y * sy + 512) >> 10, c.h - 1);
    for (int64_t x = 0; x < c.newW; ++x) {
      const int64_t col = c.w == c.newW ? x : std::min<int64_t>((x * sx + 512) >> 10, c.w - 1);
      out.push_back(image[(c.y + row) * c.imageW + c.x + col]);
    }
  }
  return out;
}

std::vector<uint32_t> StatedSmooth(const std::vector<uint32_t>& image, const ScaleCase& c) {
  auto step = [](int64_t from, int64_t to) { return from < 2 || to < 2 ? 0 : ((from - 1) << 16) / (to - 1); };
  const int64_t sx = step(c.w, c.newW), sy = step(c.h, c.newH);
  const SampleImage whole{image.data(), c.imageW, c.imageH};
  std::vector<uint32_t> out;
  for (int64_t y = 0; y < c.newH; ++y) {
    for (int64_t x = 0; x < c.newW; ++x) {
      const int64_t col = std::min<int64_t>((x * sx) >> 16, c.w - 1), row = std::min<int64_t>((y * sy) >> 16, c.h - 1);
      const auto fx = static_cast<int32_t>(x * sx + (int64_t{c.x} << 16));
      const auto fy = static_cast<int32_t>(y * sy + (int64_t{c.y} << 16));
      const bool edge = col == 0 || row == 0 || col == c.w - 1 || row == c.h - 1;
      out.push_back(edge ? SampleClamped16(whole, fx, fy) : SampleBilinear16(whole, fx, fy));
    }
  }
  return out;
}

ImageRecord Record(const void* pixels, size_t bytes, int32_t w, int32_t h, uint32_t flags) {
  ImageRecord record;
  record.width = static_cast<uint16_t>(w);
  record.height = static_cast<uint16_t>(h);
  record.frameCount = 1;
  record.flags = flags;
  record.pixels = static_cast<uint8_t*>(const_cast<void*>(pixels));
  record.pixelBytes = static_cast<uint32_t>(bytes);
  record.colourKey = 0xFF00FF;
  return record;
}

TEST(BlitFastPathTest, ScaledBlitsMatchTheWholeResampling) {
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    const ScaleCase c = RandomScale(random);
    const bool smooth = round % 3 == 1;
    const double angle = round % 4 == 3 ? 33.0 : 0.0;
    const uint32_t flags = (round % 2 ? IMAGE_FLAG_ALPHA : IMAGE_FLAG_KEYED);
    const std::vector<uint32_t> image = RandomPixels(random, static_cast<size_t>(c.imageW) * c.imageH);
    const std::vector<uint32_t> expectedSource = smooth ? StatedSmooth(image, c) : StatedNearest(image, c);
    const std::vector<uint32_t> start = RandomPixels(random, 64 * 64);
    BlitParams params;
    params.angle = angle;
    params.centreX = params.worldX = static_cast<int32_t>(random() % 64);
    params.centreY = params.worldY = static_cast<int32_t>(random() % 64);
    params.width = c.newW;
    params.height = c.newH;
    params.flags = (smooth ? BLIT_FLAG_SMOOTH_SCALE : 0) | BLIT_FLAG_CLIP;
    params.clip = MakeRect(static_cast<int32_t>(random() % 20), 3, 60, 64);
    BlitParams expectedParams = params;

    std::vector<uint32_t> drawn = start, expected = start;
    BlitSurface surface{drawn.data(), 64, 64, 4, 0xFF00FF};
    BlitImage(&surface, &params, Record(image.data(), image.size() * 4, c.imageW, c.imageH, flags), c.x, c.y, c.w,
              c.h, 1.0, BLIT_NO_MATTE);
    BlitSurface reference{expected.data(), 64, 64, 4, 0xFF00FF};
    BlitImage(&reference, &expectedParams,
              Record(expectedSource.data(), expectedSource.size() * 4, c.newW, c.newH, flags), 0, 0, c.newW, c.newH,
              1.0, BLIT_NO_MATTE);
    ASSERT_EQ(drawn, expected) << "round " << round;
  }
}

TEST(BlitFastPathTest, ScaledPaletteBlitsMatchTheWholeResampling) {
  std::mt19937 random(9);
  std::vector<uint8_t> rgb(256 * 3);
  for (uint8_t& b : rgb) b = static_cast<uint8_t>(random());
  for (int round = 0; round < 200; ++round) {
    const ScaleCase c = RandomScale(random);
    const bool withAlpha = round % 2;
    const size_t size = withAlpha ? 2 : 1;
    std::vector<uint8_t> image(static_cast<size_t>(c.imageW) * c.imageH * size);
    for (uint8_t& b : image) b = static_cast<uint8_t>(random() % 4 == 0 ? 0 : random());
    // As stated: steps (size << 10) / new size, truncated.
    const int64_t sx = (int64_t{c.w} << 10) / c.newW, sy = (int64_t{c.h} << 10) / c.newH;
    std::vector<uint8_t> resampled;
    for (int64_t y = 0; y < c.newH; ++y) {
      for (int64_t x = 0; x < c.newW; ++x) {
        const int64_t col = std::min<int64_t>((x * sx) >> 10, c.w - 1), row = std::min<int64_t>((y * sy) >> 10, c.h - 1);
        const size_t from = ((c.y + row) * c.imageW + c.x + col) * size;
        resampled.insert(resampled.end(), image.begin() + from, image.begin() + from + size);
      }
    }
    const uint32_t flags = IMAGE_FLAG_OWNS_PALETTE | (withAlpha ? IMAGE_FLAG_ALPHA : IMAGE_FLAG_KEYED);
    ImageRecord record = Record(image.data(), image.size(), c.imageW, c.imageH, flags);
    ImageRecord expectedRecord = Record(resampled.data(), resampled.size(), c.newW, c.newH, flags);
    for (ImageRecord* r : {&record, &expectedRecord}) {
      r->palette = rgb.data();
      r->paletteCount = 256;
      r->colourKey = 0;
    }
    const std::vector<uint32_t> start = RandomPixels(random, 64 * 64);
    BlitParams params;
    params.angle = round % 4 == 3 ? 200.0 : 0.0;
    params.centreX = params.worldX = static_cast<int32_t>(random() % 64);
    params.centreY = params.worldY = static_cast<int32_t>(random() % 64);
    params.width = c.newW;
    params.height = c.newH;
    BlitParams expectedParams = params;
    const double alpha = round % 5 == 0 ? 0.6 : 1.0;
    std::vector<uint32_t> drawn = start, expected = start;
    BlitSurface surface{drawn.data(), 64, 64, 4, 0xFF00FF};
    BlitImage(&surface, &params, record, c.x, c.y, c.w, c.h, alpha, BLIT_NO_MATTE);
    BlitSurface reference{expected.data(), 64, 64, 4, 0xFF00FF};
    BlitImage(&reference, &expectedParams, expectedRecord, 0, 0, c.newW, c.newH, alpha, BLIT_NO_MATTE);
    ASSERT_EQ(drawn, expected) << "round " << round;
  }
}

// Palette rows and faded or constant-alpha rows go through the row kernels;
// they must do what the per-pixel rules say.
TEST(BlitFastPathTest, PaletteAndFadedRowsMatchThePixelRules) {
  std::mt19937 random(13);
  std::vector<uint8_t> rgb(256 * 3);
  for (uint8_t& b : rgb) b = static_cast<uint8_t>(random());
  uint32_t palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = rgb[i * 3 + 2] | rgb[i * 3 + 1] << 8 | static_cast<uint32_t>(rgb[i * 3]) << 16;
  for (int round = 0; round < 200; ++round) {
    const int32_t w = 1 + random() % 300, h = 1 + random() % 3;
    const double alpha = round % 3 == 0 ? 1.0 : (random() % 1000) / 1000.0;
    const uint32_t A = std::clamp(static_cast<int32_t>(alpha * 255), 0, 255);
    const uint32_t key = random() % 2 ? random() % 256 : 256;
    std::vector<uint8_t> indices(static_cast<size_t>(w) * h * 2);
    for (uint8_t& b : indices) b = static_cast<uint8_t>(random() % 3 == 0 ? key : random());
    const std::vector<uint32_t> words = RandomPixels(random, static_cast<size_t>(w) * h);
    const std::vector<uint32_t> start = RandomPixels(random, static_cast<size_t>(w) * h);
    const EngineRect clip = MakeRect(0, 0, w, h);
    auto run = [&](BlitVariant variant, const void* pixels, std::vector<uint32_t>& out) {
      const BlitSource source{static_cast<const uint8_t*>(pixels), w, h, 0, 0, w, h, key, palette};
      variant(BlitTarget{out.data(), w, h, clip}, source, 0, 0, 0, alpha, BLIT_NO_MATTE);
    };
    std::vector<uint32_t> index = start, indexAlpha = start, rgba = start, keyed = start;
    run(BlitIndex, indices.data(), index);
    run(BlitIndexAlpha, indices.data(), indexAlpha);
    run(BlitRgba, words.data(), rgba);
    run(BlitKeyed, words.data(), keyed);
    std::vector<uint32_t> eIndex = start, eIndexAlpha = start, eRgba = start, eKeyed = start;
    const bool full = alpha >= 1;
    for (size_t i = 0; i < start.size(); ++i) {
      if (indices[i] != key && alpha > 0) {
        const uint32_t s = palette[indices[i]] | 0xFF000000u;
        eIndex[i] = full ? s : MixColour(s, eIndex[i], A) | 0xFF000000u;
      }
      const uint32_t pi = indices[i * 2], pa = indices[i * 2 + 1];
      if (pi != key && pa != 0 && alpha > 0) {
        eIndexAlpha[i] = OverPixel(palette[pi] | pa << 24, eIndexAlpha[i], full ? pa : (pa * A) >> 8);
      }
      const uint32_t s = words[i], a = s >> 24;
      if (a != 0 && alpha > 0) {
        eRgba[i] = OverPixel(s, eRgba[i], full ? a : (a * A) >> 8);
        eKeyed[i] = full ? s : MixColour(s, eKeyed[i], A) | 0xFF000000u;
      }
    }
    ASSERT_EQ(index, eIndex) << round;
    ASSERT_EQ(indexAlpha, eIndexAlpha) << round;
    ASSERT_EQ(rgba, eRgba) << round;
    ASSERT_EQ(keyed, eKeyed) << round;
  }
}


// Pictures with per-pixel alpha whose pixels may all be opaque: all 255,
// all 255 but one pixel at 254, or mixed; 1 to 3 stacked frames.
std::vector<uint32_t> MostlyOpaquePixels(std::mt19937& random, size_t count) {
  std::vector<uint32_t> pixels = RandomPixels(random, count);
  const uint32_t pattern = random() % 3;
  if (pattern == 2) return pixels;
  for (uint32_t& p : pixels) p |= 0xFF000000u;
  if (pattern == 1) pixels[random() % count] &= 0xFEFFFFFFu;
  return pixels;
}

// A pixel changed between draws: one made not opaque, one made opaque, or
// every pixel made opaque.
void ChangeOnePixel(std::mt19937& random, std::vector<uint32_t>& pixels) {
  switch (random() % 3) {
    case 0:
      pixels[random() % pixels.size()] &= 0xFEFFFFFFu;
      break;
    case 1:
      pixels[random() % pixels.size()] |= 0xFF000000u;
      break;
    default:
      for (uint32_t& p : pixels) p |= 0xFF000000u;
  }
}

// Draws the record, and the same pixels in a record without a change stamp
// (whose pixels are never known opaque nor looked at row by row), at a random
// level with the same random source rectangle (half the draws the whole stack
// of frames), place, clip, flags, turn, size, alpha and matte: both must
// give the same pixels.
void ExpectDrawnAsWithoutStamp(std::mt19937& random, const ImageRecord& record) {
  constexpr int32_t kSide = 64;
  const int32_t w = record.width, h = record.height, frames = record.frameCount;
  UseRowKernelLevel(static_cast<RowKernelLevel>(random() % 3));
  ImageRecord plain = record;
  plain.changeStamp = 0;
  plain.opacityCheck = 0;
  const bool whole = random() % 2 == 0;
  const int32_t sourceX = whole ? 0 : static_cast<int32_t>(random() % w);
  const int32_t sourceY = whole ? 0 : static_cast<int32_t>(random() % (h * frames));
  const int32_t sourceW = whole ? w : 1 + static_cast<int32_t>(random() % (w + 2));
  const int32_t sourceH = whole ? h * frames : 1 + static_cast<int32_t>(random() % (h + 2));
  BlitParams params;
  params.centreX = params.worldX = static_cast<int32_t>(random() % kSide);
  params.centreY = params.worldY = static_cast<int32_t>(random() % kSide);
  params.width = random() % 6 == 0 ? 1 + static_cast<int32_t>(random() % 40) : sourceW;
  params.height = random() % 6 == 0 ? 1 + static_cast<int32_t>(random() % 40) : sourceH;
  params.angle = random() % 8 == 0 ? 90.0 : 0.0;
  const uint32_t extraFlags[] = {BLIT_FLAG_ON_OPAQUE, BLIT_FLAG_SMOOTH_SCALE, BLIT_FLAG_SMOOTH_ROTATE, 0};
  params.flags = (random() % 2 ? BLIT_FLAG_CLIP : 0) | extraFlags[random() % 6 % 4];
  const int32_t clipLeft = static_cast<int32_t>(random() % kSide), clipTop = static_cast<int32_t>(random() % kSide);
  params.clip = MakeRect(clipLeft, clipTop, clipLeft + static_cast<int32_t>(random() % kSide),
                         clipTop + static_cast<int32_t>(random() % kSide));
  const double alphas[] = {1.0, 1.0, 1.0, 0.5, 1.5, 0.0};
  const double alpha = alphas[random() % 6];
  // A matte with the highest threshold shows no pixel at all.
  const uint32_t mattes[] = {0x80336699u, 0xFF336699u, BLIT_NO_MATTE, BLIT_NO_MATTE};
  const uint32_t matte = mattes[random() % 4];
  std::vector<uint32_t> start = RandomPixels(random, kSide * kSide);
  if (random() % 2) {
    for (uint32_t& p : start) p |= 0xFF000000u;
  }
  std::vector<uint32_t> drawn = start, expected = start;
  BlitParams expectedParams = params;
  BlitSurface surface{drawn.data(), kSide, kSide, 4, 0xFF00FF};
  BlitImage(&surface, &params, record, sourceX, sourceY, sourceW, sourceH, alpha, matte);
  BlitSurface reference{expected.data(), kSide, kSide, 4, 0xFF00FF};
  BlitImage(&reference, &expectedParams, plain, sourceX, sourceY, sourceW, sourceH, alpha, matte);
  ASSERT_EQ(drawn, expected);
}

// Over 400 seeds, a picture of one to three frames whose pixels (all its
// frames' rows) `make` gives, drawn six times; between draws `change` may
// alter its pixels, the stamp moved with them. Every draw matches the same
// pixels drawn from a record without a stamp, by the plain rules.
template <class Make, class Change>
void ExpectStampedDrawsAsTheirBlend(Make make, Change change) {
  const RowKernelLevel best = GetRowKernelLevel();
  for (uint32_t seed = 1; seed <= 400 && !testing::Test::HasFailure(); ++seed) {
    std::mt19937 random(seed);
    const int32_t w = 1 + static_cast<int32_t>(random() % (seed % 4 == 0 ? 90 : 24));
    const int32_t h = 1 + static_cast<int32_t>(random() % 20);
    const auto frames = static_cast<uint16_t>(1 + random() % 3);
    const int32_t rows = h * frames;
    std::vector<uint32_t> pixels = make(random, w, rows);
    ImageRecord record = Record(pixels.data(), pixels.size() * 4, w, h, IMAGE_FLAG_ALPHA);
    record.frameCount = frames;
    record.changeStamp = ImageRecord::NewChangeStamp();
    for (int draw = 0; draw < 6 && !testing::Test::HasFailure(); ++draw) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", draw " << draw);
      if (random() % 2 == 0) {
        change(random, pixels, w, rows);
        record.changeStamp = ImageRecord::NewChangeStamp();
      }
      ExpectDrawnAsWithoutStamp(random, record);
    }
  }
  UseRowKernelLevel(best);
}

// A record whose pixels are known opaque is drawn as a copy where the blend
// would come to the same.
TEST(BlitFastPathTest, KnownOpaquePicturesDrawAsTheirBlend) {
  ExpectStampedDrawsAsTheirBlend(
      [](std::mt19937& random, int32_t w, int32_t rows) {
        return MostlyOpaquePixels(random, static_cast<size_t>(w) * rows);
      },
      [](std::mt19937& random, std::vector<uint32_t>& pixels, int32_t, int32_t) { ChangeOnePixel(random, pixels); });
}

// A row made wholly clear, wholly opaque, all but one pixel either, or
// anything, as the rows of tiles (opaque but for their rounded corners),
// shadows and labels are.
void MakeRowOfAKind(std::mt19937& random, uint32_t* row, int32_t w) {
  const uint32_t kind = random() % 5;
  for (int32_t x = 0; x < w; ++x) {
    if (kind == 0 || kind == 2) row[x] &= 0x00FFFFFFu;
    if (kind == 1 || kind == 3) row[x] |= 0xFF000000u;
  }
  if (kind == 2) row[random() % w] |= 0x01000000u;
  if (kind == 3) row[random() % w] &= 0xFEFFFFFFu;
}

// A picture is looked at row by row once per change stamp: clear rows are
// left out and opaque ones copied where the blend would come to the same.
TEST(BlitFastPathTest, PicturesKnownRowByRowDrawAsTheirBlend) {
  ExpectStampedDrawsAsTheirBlend(
      [](std::mt19937& random, int32_t w, int32_t rows) {
        std::vector<uint32_t> pixels = RandomPixels(random, static_cast<size_t>(w) * rows);
        for (int32_t y = 0; y < rows; ++y) MakeRowOfAKind(random, pixels.data() + static_cast<size_t>(y) * w, w);
        return pixels;
      },
      [](std::mt19937& random, std::vector<uint32_t>& pixels, int32_t w, int32_t rows) {
        MakeRowOfAKind(random, pixels.data() + static_cast<size_t>(random() % rows) * w, w);
      });
}

// Far more pictures than the blitter keeps what it knows of, each drawn
// twice (looked at row by row the second time), and again after all the
// others with one of its rows changed and its stamp moved, match the plain
// rules every time.
TEST(BlitFastPathTest, PicturesBeyondThoseKnownDrawAsTheirBlend) {
  const RowKernelLevel best = GetRowKernelLevel();
  constexpr int32_t kW = 12, kH = 6;
  std::mt19937 random(5);
  std::vector<std::vector<uint32_t>> pictures(2600);
  std::vector<ImageRecord> records;
  for (std::vector<uint32_t>& pixels : pictures) {
    pixels = RandomPixels(random, kW * kH);
    for (int32_t y = 0; y < kH; ++y) MakeRowOfAKind(random, pixels.data() + y * kW, kW);
    records.push_back(Record(pixels.data(), pixels.size() * 4, kW, kH, IMAGE_FLAG_ALPHA));
    records.back().changeStamp = ImageRecord::NewChangeStamp();
  }
  for (int pass = 0; pass < 2 && !HasFailure(); ++pass) {
    for (size_t i = 0; i < records.size() && !HasFailure(); ++i) {
      SCOPED_TRACE(testing::Message() << "pass " << pass << ", picture " << i);
      if (pass == 1) {
        MakeRowOfAKind(random, pictures[i].data() + random() % kH * kW, kW);
        records[i].changeStamp = ImageRecord::NewChangeStamp();
      }
      ExpectDrawnAsWithoutStamp(random, records[i]);
      ExpectDrawnAsWithoutStamp(random, records[i]);
    }
  }
  UseRowKernelLevel(best);
}

// Blocks taken and not given back while `countingBlocks` is set, through the
// sanitizer's allocation hooks (the test build's).
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own, declared here as not every compiler ships its header.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc)(const volatile void*, size_t),
                                                         void (*free)(const volatile void*));
std::atomic<bool> countingBlocks{false};
std::atomic<long> blocksKept{0};
void CountMalloc(const volatile void*, size_t) {
  if (countingBlocks) ++blocksKept;
}
void CountFree(const volatile void*) {
  if (countingBlocks) --blocksKept;
}
#endif

// Pictures that come and go, short ones and ones thousands of rows high, more
// of either than the blitter keeps what it knows of, each drawn twice as its
// first half and twice whole (looked at row by row the second time) and once
// more after the next one's draws, each draw over a random slice of its rows:
// every draw matches the plain rules, and once the blitter has drawn a few,
// drawing more keeps no block (a fuzzer takes a block an input kept for a leak
// and looks again, at twice the cost).
TEST(BlitFastPathTest, PicturesThatComeAndGoDrawAsTheirBlendAndKeepNoBlock) {
#if defined(__SANITIZE_ADDRESS__)
  static const bool hooked = __sanitizer_install_malloc_and_free_hooks(CountMalloc, CountFree) != 0;
  ASSERT_TRUE(hooked);
#endif
  constexpr int32_t kSide = 64, kW = 3;
  std::mt19937 random(9);
  std::vector<uint32_t> drawn(kSide * kSide), expected(kSide * kSide);
  auto drawSlice = [&](const ImageRecord& record) {
    ImageRecord plain = record;
    plain.changeStamp = 0;
    const int32_t sourceY = static_cast<int32_t>(random() % record.height);
    const int32_t sourceH = std::min(kSide, record.height - sourceY);
    BlitParams params;
    params.centreX = params.worldX = static_cast<int32_t>(random() % kSide);
    params.width = kW;
    params.height = sourceH;
    BlitParams expectedParams = params;
    std::fill(drawn.begin(), drawn.end(), 0xFF204060u);
    std::fill(expected.begin(), expected.end(), 0xFF204060u);
    BlitSurface surface{drawn.data(), kSide, kSide, 4, 0xFF00FF};
    BlitImage(&surface, &params, record, 0, sourceY, kW, sourceH, 1.0, BLIT_NO_MATTE);
    BlitSurface reference{expected.data(), kSide, kSide, 4, 0xFF00FF};
    BlitImage(&reference, &expectedParams, plain, 0, sourceY, kW, sourceH, 1.0, BLIT_NO_MATTE);
    ASSERT_EQ(drawn, expected);
  };
  auto drawPictures = [&](int count) {
    std::vector<uint32_t> previousPixels;
    ImageRecord previous;
    for (int i = 0; i < count && !HasFailure(); ++i) {
      SCOPED_TRACE(testing::Message() << "picture " << i);
      const int32_t h = i % 2 ? 2000 + i % 900 : 1 + i % 40;
      std::vector<uint32_t> pixels(static_cast<size_t>(kW) * h, 0x80C08040u);
      for (int32_t y = 0; y < h; ++y) MakeRowOfAKind(random, pixels.data() + static_cast<size_t>(y) * kW, kW);
      ImageRecord record = Record(pixels.data(), pixels.size() * 4, kW, (h + 1) / 2, IMAGE_FLAG_ALPHA);
      for (const int32_t rows : {(h + 1) / 2, h}) {
        record.height = static_cast<uint16_t>(rows);
        record.changeStamp = ImageRecord::NewChangeStamp();
        drawSlice(record);
        drawSlice(record);
      }
      if (i > 0) drawSlice(previous);
      previousPixels = std::move(pixels);
      previous = record;
    }
  };
  drawPictures(4);
#if defined(__SANITIZE_ADDRESS__)
  countingBlocks = true;
#endif
  drawPictures(1500);
#if defined(__SANITIZE_ADDRESS__)
  countingBlocks = false;
  EXPECT_EQ(blocksKept, 0);
#endif
}

// Whether a record is opaque is known only with a change stamp and pixels,
// and looked at again once the stamp has moved or the pixels have come (a
// stored image decoded later keeps its stamp).
TEST(BlitFastPathTest, OpacityIsKnownPerChangeStampAndPixels) {
  std::vector<uint32_t> pixels(70 * 3, 0xFF102030u);
  ImageRecord record = Record(nullptr, 0, 70, 3, IMAGE_FLAG_ALPHA);
  record.changeStamp = ImageRecord::NewChangeStamp();
  EXPECT_FALSE(record.KnownOpaque());
  record.pixels = reinterpret_cast<uint8_t*>(pixels.data());
  record.pixelBytes = static_cast<uint32_t>(pixels.size() * 4);
  EXPECT_TRUE(record.KnownOpaque());
  for (size_t at : {size_t{0}, size_t{63}, size_t{64}, pixels.size() - 1}) {
    pixels[at] = 0xFE102030u;
    record.changeStamp = ImageRecord::NewChangeStamp();
    EXPECT_FALSE(record.KnownOpaque()) << at;
    pixels[at] = 0xFF102030u;
    record.changeStamp = ImageRecord::NewChangeStamp();
    EXPECT_TRUE(record.KnownOpaque()) << at;
  }
  record.changeStamp = 0;
  EXPECT_FALSE(record.KnownOpaque());
}

}  // namespace
