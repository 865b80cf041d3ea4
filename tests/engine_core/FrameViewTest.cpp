/*
 * Checks how a FrameView picks animation frames and reads pixels through a placement, and how an
 * ImageRecord is cut, copied and freed. The views work on records whose buffers belong to the
 * test, and a view reads its record anew at each call, so a test may change the record under it.
 * Frames are chosen by number, by step or by time; the time cases are worked out from the frames'
 * delays. The ImageRecord cases at the end deal with who owns which buffer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/FrameView.h"

namespace {

// A record over buffers the test keeps; nothing is owned by the record.
struct TestImage {
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;
  std::vector<uint32_t> delays;
  ImageRecord record;

  // The placement points at this object's record, so the TestImage must stay in place while a view
  // uses it.
  ImagePlacement Placement() {
    ImagePlacement p;
    p.imageId = record.id;
    p.image = &record;
    p.width = record.width;
    p.height = record.height;
    p.colourKeyWord = IMAGE_DEFAULT_COLOUR_KEY;
    return p;
  }
};

TestImage Animation(std::vector<uint32_t> delays) {
  TestImage t;
  t.delays = std::move(delays);
  t.record.width = 2;
  t.record.height = 2;
  t.record.frameCount = static_cast<uint16_t>(t.delays.size());
  // Each frame is 2 x 2 pixels of 4 bytes, 16 bytes in all.
  t.pixels.assign(4 * 4 * t.delays.size(), 0xFF);
  t.record.pixels = t.pixels.data();
  t.record.pixelBytes = static_cast<uint32_t>(t.pixels.size());
  t.record.delays = t.delays.data();
  // The record points into the vectors' storage. A move keeps that storage, so the pointers hold;
  // a copy's record would still point at the first object's buffers.
  return t;
}

FrameView ViewOf(TestImage& t) {
  FrameView view;
  ImagePlacement p = t.Placement();
  // p ends with this function, so the view can serve the tests only by keeping the placement's
  // values, not its address.
  view.SetPlacement(&p);
  return view;
}

}  // namespace

TEST(FrameView, SelectFrameWrapsAndMarksDirtyOnChange) {
  TestImage t = Animation({10, 20, 30});
  FrameView view = ViewOf(t);
  // Frame 4 of 3 wraps to frame 1, and the result is that frame's delay, 20.
  EXPECT_EQ(view.SelectFrame(4), 20u);
  EXPECT_EQ(view.GetFrame(), 1);
  EXPECT_TRUE(t.record.flags & IMAGE_FLAG_DIRTY);
  view.ClearDirty();
  EXPECT_EQ(view.SelectFrame(1), 20u);
  EXPECT_FALSE(t.record.flags & IMAGE_FLAG_DIRTY);
  EXPECT_EQ(view.NextFrame(), 30u);
  EXPECT_EQ(view.NextFrame(), 10u);
  EXPECT_EQ(view.GetFrame(), 0);
  // Two steps changed the frame from 1 to 2 and on to 0, yet the flag stays clear: SelectFrame
  // marks the record, NextFrame does not.
  EXPECT_FALSE(t.record.flags & IMAGE_FLAG_DIRTY);
}

TEST(FrameView, StillImageAndMissingRecordIgnoreFrameChanges) {
  TestImage t = Animation({0});
  FrameView still = ViewOf(t);
  EXPECT_EQ(still.SelectFrame(3), 0u);
  EXPECT_EQ(still.NextFrame(), 0u);
  EXPECT_EQ(still.GetFrame(), 0);

  FrameView empty;
  EXPECT_EQ(empty.SelectFrame(2), 0u);
  empty.FrameAtTime(100, 0);
  EXPECT_EQ(empty.GetColorKey(), 0xFF00FFu);
  EXPECT_EQ(empty.GetFrameCount(), 0u);
  EXPECT_EQ(empty.ColorAt(0, 0), 0u);
  EXPECT_FALSE(empty.IsOpaqueAt(0, 0));
  EXPECT_FALSE(empty.IsImageCurrent());
  empty.MarkDirty();
}

TEST(FrameView, FrameAtTime) {
  TestImage t = Animation({100, 200, 300});
  FrameView view = ViewOf(t);
  EXPECT_EQ(view.GetTotalDuration(), 600u);
  // Frame 1 is shown from 100 up to 300, so 250 falls in it. 650 is 50 into the second pass, which
  // is frame 0 again.
  view.FrameAtTime(250, 0);
  EXPECT_EQ(view.GetFrame(), 1);
  view.FrameAtTime(650, 0);
  EXPECT_EQ(view.GetFrame(), 0);
  // The clock starts with frame 2, which lasts 300; 350 is then 50 into frame 0.
  view.FrameAtTime(350, 2);
  EXPECT_EQ(view.GetFrame(), 0);
  view.FrameAtTime(299, 2);
  EXPECT_EQ(view.GetFrame(), 2);

  TestImage zero = Animation({0, 0, 0});
  FrameView still = ViewOf(zero);
  // A total of 0 leaves nothing to divide the time by; the frame stays 0 even with a start of 1.
  still.FrameAtTime(5, 1);
  EXPECT_EQ(still.GetFrame(), 0);
  EXPECT_EQ(still.GetTotalDuration(), 0u);
}

// When the frame shown next changes: the end of the frame shown at t, in
// the same pass or a later one; never for a still image or one without time.
TEST(FrameView, NextFrameTimeIsWhereFrameAtTimeMovesOn) {
  TestImage t = Animation({100, 200, 300});
  const FrameView view = ViewOf(t);
  struct Case {
    uint32_t t;
    int32_t start;
    uint32_t next;
  };
  for (const Case& c : {Case{0, 0, 100}, Case{99, 0, 100}, Case{100, 0, 300}, Case{250, 0, 300},
                        Case{599, 0, 600}, Case{650, 0, 700}, Case{1300, 0, 1500}, Case{0, 2, 300},
                        Case{299, 2, 300}, Case{350, 2, 400}}) {
    // For 1300, two passes take 1200 and the remaining 100 is the start of frame 1, which ends 300
    // into the pass: 1500.
    EXPECT_EQ(view.NextFrameTime(c.t, c.start), c.next) << c.t << " from frame " << c.start;
    // Just before that time the frame is the one at t; at it, another.
    FrameView at = ViewOf(t), before = ViewOf(t), now = ViewOf(t);
    now.FrameAtTime(c.t, c.start);
    before.FrameAtTime(c.next - 1, c.start);
    at.FrameAtTime(c.next, c.start);
    EXPECT_EQ(before.GetFrame(), now.GetFrame());
    EXPECT_NE(at.GetFrame(), now.GetFrame());
  }

  TestImage still = Animation({100});
  TestImage zero = Animation({0, 0, 0});
  // A lone frame has a delay but no other frame to change to.
  EXPECT_EQ(ViewOf(still).NextFrameTime(50, 0), UINT32_MAX);
  EXPECT_EQ(ViewOf(zero).NextFrameTime(50, 0), UINT32_MAX);
  EXPECT_EQ(FrameView().NextFrameTime(50, 0), UINT32_MAX);
}

TEST(FrameView, PixelQueriesOf32BitPixels) {
  TestImage t = Animation({0});
  t.pixels = {0x10, 0x20, 0x30, 0xFF, 1, 2, 3, 0, 0, 0, 0, 7, 0, 0, 0, 0};
  t.record.pixels = t.pixels.data();
  FrameView view = ViewOf(t);
  EXPECT_EQ(view.ColorAt(0, 0), 0x102030u);
  EXPECT_EQ(view.AlphaAt(0, 0), 0xFFu);
  EXPECT_TRUE(view.IsOpaqueAt(0, 0));
  EXPECT_FALSE(view.IsOpaqueAt(1, 0));
  // This pixel's alpha is 7: anything above 0 counts as opaque.
  EXPECT_TRUE(view.IsOpaqueAt(0, 1));
  EXPECT_FALSE(view.IsOpaqueAt(2, 0));  // placement width
  EXPECT_FALSE(view.IsOpaqueAt(-1, 0));
  // Out of the record: answered 0 rather than read past the buffer.
  EXPECT_EQ(view.ColorAt(5, 5), 0u);
  EXPECT_EQ(view.AlphaAt(0, 9), 0u);
}

TEST(FrameView, IsOpaqueAtAddsTheSourceOffset) {
  TestImage t;
  t.record.width = 12;
  t.record.height = 1;
  t.record.frameCount = 1;
  t.pixels.assign(12 * 4, 0);
  // The placement shows columns 10 and 11 of the record, so its x of 0 must read column 10.
  t.pixels[10 * 4 + 3] = 0xFF;  // only column 10 is opaque
  t.record.pixels = t.pixels.data();
  t.record.pixelBytes = 48;
  ImagePlacement p = t.Placement();
  p.sourceX = 10;
  p.width = 2;
  FrameView view;
  view.SetPlacement(&p);
  EXPECT_TRUE(view.IsOpaqueAt(0, 0));
  EXPECT_FALSE(view.IsOpaqueAt(1, 0));
  EXPECT_FALSE(view.IsOpaqueAt(2, 0));
}

TEST(FrameView, PalettePixels) {
  TestImage t;
  t.record.width = 2;
  t.record.height = 1;
  t.record.frameCount = 1;
  t.palette = {1, 2, 3, 4, 5, 6};
  t.record.palette = t.palette.data();
  t.record.paletteCount = 2;
  // For palette pixels the key is an index, not a colour: index 1 is transparent but still answers
  // its colour.
  t.record.colourKey = 1;
  t.pixels = {0, 1};
  t.record.pixels = t.pixels.data();
  t.record.pixelBytes = 2;
  FrameView view = ViewOf(t);
  EXPECT_TRUE(view.IsOpaqueAt(0, 0));
  EXPECT_FALSE(view.IsOpaqueAt(1, 0));
  EXPECT_EQ(view.AlphaAt(1, 0), 0u);
  EXPECT_EQ(view.AlphaAt(0, 0), 0xFFu);
  // Palette entries hold the low byte first, so 4, 5, 6 reads as 0x060504; the 32-bit pixels above
  // hold the high byte first.
  EXPECT_EQ(view.ColorAt(1, 0), 0x060504u);

  // Index + alpha pairs: transparent by key or by alpha 0.
  t.record.flags = IMAGE_FLAG_ALPHA;
  t.record.colourKey = IMAGE_NO_KEY_INDEX;
  t.pixels = {0, 0x80, 1, 0};
  // Growing from 2 bytes to 4 may move the vector's storage, so the record is pointed at it again.
  t.record.pixels = t.pixels.data();
  t.record.pixelBytes = 4;
  EXPECT_TRUE(view.IsOpaqueAt(0, 0));
  EXPECT_FALSE(view.IsOpaqueAt(1, 0));
  EXPECT_EQ(view.AlphaAt(0, 0), 0x80u);
  EXPECT_EQ(view.ColorAt(1, 0), 0x060504u);

  // An index past the palette answers no colour.
  t.pixels[0] = 9;
  EXPECT_EQ(view.ColorAt(0, 0), 0u);
}

TEST(ImageRecord, CutFrameTakesItsCellOfTheSheet) {
  // Sheet of 4 frames a row, 2 rows, each frame 1 x 1: frame 5 is column 1, row 1.
  std::vector<uint8_t> pixels(8 * 4);
  // Each byte holds its own offset, so the first byte of a cut tells where in the sheet it came
  // from.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i);
  ImageRecord sheet;
  sheet.width = 1;
  sheet.height = 1;
  sheet.frameCount = 8;
  sheet.framesPerRow = 4;
  sheet.pixels = pixels.data();
  sheet.pixelBytes = static_cast<uint32_t>(pixels.size());
  sheet.flags = IMAGE_FLAG_ALPHA | IMAGE_FLAG_OWNS_DELAYS;
  sheet.colourKey = 0x123456;

  ImageRecord cut;
  ImageRecord::CutFrame(&cut, &sheet, 5);
  EXPECT_EQ(cut.frameCount, 1);
  EXPECT_EQ(cut.framesPerRow, 1);
  // The mark of owned delays stays behind with the sheet; the cut must not claim a buffer that is
  // not its own.
  EXPECT_EQ(cut.flags, IMAGE_FLAG_ALPHA);
  EXPECT_EQ(cut.colourKey, 0x123456u);
  ASSERT_EQ(cut.pixelBytes, 4u);
  EXPECT_EQ(cut.pixels[0], 5 * 4);
  // Free can release these pixels only because the cut has its own; the sheet's belong to the
  // vector, so the sheet is not freed.
  ImageRecord::Free(&cut);
  EXPECT_EQ(cut.pixels, nullptr);
}

TEST(ImageRecord, CopyDeepCopiesWhatTheSourceOwns) {
  ImageRecord src;
  src.id = 7;
  src.width = 1;
  src.height = 1;
  src.frameCount = 2;
  src.flags = IMAGE_FLAG_OWNS_DELAYS | IMAGE_FLAG_OWNS_PALETTE;
  // Made with new[] because the record owns them, and ImageRecord::Free gives them back at the
  // end.
  src.delays = new uint32_t[2]{40, 60};
  src.paletteCount = 1;
  src.palette = new uint8_t[3]{9, 8, 7};
  src.pixelBytes = 2;
  src.pixels = new uint8_t[2]{1, 2};
  src.framesPerRow = 3;
  src.timeStamp = 99;

  ImageRecord dst;
  ImageRecord::Copy(&src, &dst, false);
  EXPECT_EQ(dst.pixels, nullptr);
  EXPECT_EQ(dst.pixelBytes, 0u);
  ASSERT_NE(dst.delays, src.delays);
  EXPECT_EQ(dst.delays[1], 60u);
  ASSERT_NE(dst.palette, src.palette);
  EXPECT_EQ(dst.palette[2], 7);
  // Without the pixels, the sheet layout and the time stamp go back to their starting values,
  // while the id is kept.
  EXPECT_EQ(dst.framesPerRow, 1);
  EXPECT_EQ(dst.timeStamp, 0u);
  EXPECT_EQ(dst.id, 7u);

  ImageRecord::Copy(&src, &dst, true);  // frees the earlier copy first
  ASSERT_NE(dst.pixels, src.pixels);
  EXPECT_EQ(dst.pixels[1], 2);
  ImageRecord::Free(&dst);
  ImageRecord::Free(&src);
  EXPECT_EQ(src.frameCount, 0);
}
