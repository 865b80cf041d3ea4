/*
 * Checks an image object with a small hand-built animation and no core: taking over a placement's
 * size, and walking its frames by index or by time. The delays 10, 20, 30 and 40 differ, so each
 * sum shows which frames went into it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/CEngineImage.h"

namespace {

// The record points into the vectors beside it, so an Animation must stay in place and outlive the
// image using it. Its 64 pixel bytes are 4 frames of 2 by 2 at 4 bytes each; the placement's 30 by
// 20 differs on purpose, as it is the size the image takes.
struct Animation {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(4 * 4 * 4, 0xFF);
  std::vector<uint32_t> delays{10, 20, 30, 40};
  ImageRecord record;
  ImagePlacement placement;

  Animation() {
    record.width = 2;
    record.height = 2;
    record.frameCount = 4;
    record.pixels = pixels.data();
    record.pixelBytes = static_cast<uint32_t>(pixels.size());
    record.delays = delays.data();
    placement.image = &record;
    placement.width = 30;
    placement.height = 20;
  }
};

}  // namespace

TEST(CEngineImage, SetImageResizesOnRequest) {
  Animation a;
  CEngineImage image;
  CEngineObject child;
  image.AddChild(&child, CHILD_LINK_SCALE);
  image.SetImage(&a.placement, false);
  EXPECT_EQ(image.GetWidth(), 0.0);
  image.SetImage(&a.placement, true);
  EXPECT_EQ(image.GetWidth(), 30.0);
  EXPECT_EQ(image.GetHeight(), 20.0);
  EXPECT_EQ(child.GetWidth(), 30.0);  // resized from size 0, not scaled
  EXPECT_EQ(image.GetType(), OBJECT_TYPE_IMAGE);
  EXPECT_EQ(image.GetGraphic()->GetWidth(), 30);
  image.RemoveAllChildren();
}

TEST(CEngineImage, FramesAndDurations) {
  Animation a;
  CEngineImage image;
  image.SetImage(&a.placement, true);
  EXPECT_EQ(image.GetFrameCount(), 4u);
  EXPECT_EQ(image.GetTotalDuration(), 100u);
  // The start frame counts and the end frame does not, with a wrap past the last: frames 2, 3 and
  // 0 give 80.
  EXPECT_EQ(image.GetDurationBetween(2, 1), 30u + 40 + 10);
  EXPECT_EQ(image.GetDurationBetween(1, 1), 0u);
  EXPECT_EQ(image.GetDurationBetween(0, 2), 30u);
  // 65537 cut to 16 bits is 1, and the answer is that frame's delay.
  EXPECT_EQ(image.SelectFrame(65537), 20u);  // frame index taken as 16 bits
  EXPECT_EQ(image.GetFrame(), 1);
  EXPECT_EQ(image.NextFrame(), 30u);
  // Frames 0 to 2 last 10 + 20 + 30 = 60, so time 65 falls in frame 3.
  image.FrameAtTime(65, 0);
  EXPECT_EQ(image.GetFrame(), 3);
  EXPECT_EQ(image.GetFrameDelay(65536 + 3), 40u);
  image.SetColourKeyWord(0x123);
  EXPECT_EQ(image.GetGraphic()->GetColourKeyWord(), 0x123u);
}
