// The opaque box of a picture: the largest rectangle of pixels of alpha 255,
// found against every rectangle tried over random masks, and looked up per
// frame of a picture whose frames lie one under another.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/media/OpaqueCovers.h"

namespace {

int64_t Area(const EngineRect& r) { return int64_t{RectWidth(r)} * RectHeight(r); }

bool AllOpaque(const std::vector<uint32_t>& pixels, int width, const EngineRect& r) {
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if ((pixels[y * width + x] >> 24) != 0xFF) return false;
    }
  }
  return true;
}

// The largest area of an opaque rectangle, by trying every rectangle.
int64_t LargestByTrying(const std::vector<uint32_t>& pixels, int width, int height) {
  int64_t best = 0;
  for (int top = 0; top < height; ++top) {
    for (int bottom = top + 1; bottom <= height; ++bottom) {
      for (int left = 0; left < width; ++left) {
        for (int right = left + 1; right <= width; ++right) {
          const EngineRect r = MakeRect(left, top, right, bottom);
          if (Area(r) > best && AllOpaque(pixels, width, r)) best = Area(r);
        }
      }
    }
  }
  return best;
}

TEST(OpaqueCoversTest, TheLargestOpaqueRectangleIsFoundOverRandomMasks) {
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    const int width = std::uniform_int_distribution<int>(1, 9)(random);
    const int height = std::uniform_int_distribution<int>(1, 9)(random);
    const int clearOneIn = std::uniform_int_distribution<int>(2, 12)(random);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (uint32_t& p : pixels) {
      const int pick = std::uniform_int_distribution<int>(0, clearOneIn)(random);
      p = pick == 0 ? 0x00FFFFFFu : pick == 1 ? 0xFE102030u : 0xFF405060u;
    }
    const EngineRect found = LargestOpaqueRect(pixels.data(), width, height);
    ASSERT_EQ(Area(found), LargestByTrying(pixels, width, height)) << "round " << round;
    ASSERT_TRUE(found.left >= 0 && found.top >= 0 && found.right <= width && found.bottom <= height);
    ASSERT_TRUE(AllOpaque(pixels, width, found)) << "round " << round;
  }
}

// Three frames of 4 x 3, one under another, each with its own opaque part.
struct Sheet {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(4 * 3 * 3, 0);
  ImageRecord record;
  Sheet() {
    for (int y = 0; y < 3; ++y) pixels[y * 4 + 0] = 0xFF000000u;           // frame 0: the left column
    for (int x = 0; x < 4; ++x) pixels[(3 + 1) * 4 + x] = 0xFF000000u;     // frame 1: the middle row
    for (int i = 0; i < 12; ++i) pixels[6 * 4 + i] = 0xFF000000u;          // frame 2: all of it
    record.width = 4;
    record.height = 3;
    record.frameCount = 3;
    record.flags = IMAGE_FLAG_ALPHA;
    record.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    record.pixelBytes = static_cast<uint32_t>(pixels.size() * 4);
    record.changeStamp = ImageRecord::NewChangeStamp();
  }
};

TEST(OpaqueCoversTest, EachFrameHasItsOwnBoxFromThePictureSecondSightOn) {
  Sheet sheet;
  OpaqueBoxes boxes;
  EXPECT_EQ(boxes.Of(sheet.record, 1), EngineRect{}) << "first sight";
  EXPECT_EQ(boxes.Of(sheet.record, 1), MakeRect(0, 1, 4, 2));
  EXPECT_EQ(boxes.Of(sheet.record, 0), MakeRect(0, 0, 1, 3));
  EXPECT_EQ(boxes.Of(sheet.record, 2), MakeRect(0, 0, 4, 3));
  EXPECT_EQ(boxes.Of(sheet.record, 3), EngineRect{}) << "no such frame";
  // Changed pixels are looked at again, from their second sight.
  sheet.pixels[0] = 0;
  sheet.record.changeStamp = ImageRecord::NewChangeStamp();
  EXPECT_EQ(boxes.Of(sheet.record, 0), EngineRect{});
  EXPECT_EQ(boxes.Of(sheet.record, 0), MakeRect(0, 1, 1, 3));
}

TEST(OpaqueCoversTest, WhatIsCopiedAsItIsCoversItsWholeFrame) {
  struct Case {
    uint32_t flags;
    uint64_t stamp;
    uint32_t pixelBytes;
    EngineRect box;
  };
  const Case cases[] = {
      {0, 1, 48 * 3, MakeRect(0, 0, 4, 3)},              // no alpha, no key: copied
      {IMAGE_FLAG_KEYED, 1, 48 * 3, EngineRect{}},       // a colour key makes holes
      {IMAGE_FLAG_OWNS_PALETTE, 1, 48 * 3, EngineRect{}},  // palette pixels are not words
      {0, 0, 48 * 3, EngineRect{}},                      // nothing says when the pixels change
      {0, 1, 48 * 3 - 4, EngineRect{}},                  // a buffer short of its frames is not drawn
  };
  for (const Case& c : cases) {
    Sheet sheet;
    sheet.record.flags = c.flags;
    sheet.record.changeStamp = c.stamp;
    sheet.record.pixelBytes = c.pixelBytes;
    OpaqueBoxes boxes;
    EXPECT_EQ(boxes.Of(sheet.record, 1), c.box) << "flags " << c.flags << ", stamp " << c.stamp;
  }
}

}  // namespace
