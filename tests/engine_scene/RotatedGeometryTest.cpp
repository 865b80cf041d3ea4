#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineObject.h"
#include "engine/core/RotatedGeometry.h"

namespace {

ObjectGeometry Box(double x, double y, double w, double h, double angle = 0) {
  ObjectGeometry g;
  g.x = x;
  g.y = y;
  g.width = w;
  g.height = h;
  g.angle = angle;
  return g;
}

EngineRect Bounds(const ObjectGeometry& g) {
  EngineRect r;
  return *GetBoundingRect(&r, &g);
}

void Place(CEngineObject& o, double x, double y, double w, double h, double angle = 0) {
  o.SetPosition(x, y);
  o.SetSize(w, h);
  o.SetAngle(angle);
}

}  // namespace

TEST(RotatedGeometry, BoundingRectangles) {
  EXPECT_EQ(Bounds(Box(200, 100, 100, 50)), MakeRect(150, 75, 250, 125));
  EXPECT_EQ(Bounds(Box(20, 0, 10.6, 0)).left, 15);
  EXPECT_EQ(Bounds(Box(20, 0, 10.6, 0)).right, 25);
  // Turned: the square the blitter covers, the truncated radius (55.9 -> 55)
  // either way of the centre's pixel.
  EXPECT_EQ(Bounds(Box(200, 100, 100, 50, 30)), MakeRect(145, 45, 255, 155));
  // A bar of 70 x 1 turned upright a hair over the top edge falls in pixel 0
  // and reaches 35 rows either way, row 34 included (truncating 35.004 -
  // 0.0909 would end the box a row short of what is drawn).
  EXPECT_EQ(Bounds(Box(10, -0.0909, 70, 1, 90)), MakeRect(-25, -35, 45, 35));
  // Turned by less than a degree, a picture without its own alpha is drawn
  // upright from the square's corner, its whole width past the square.
  EXPECT_EQ(Bounds(Box(10, 10, 3, 1, 0.5)), MakeRect(9, 9, 12, 11));
  EXPECT_EQ(Bounds(Box(200, 100, 0, 50, 30)), MakeRect(200, 100, 200, 100));
  // The centre's pixel first, then half the size: a hair below -1 (where a
  // move leaves an object) falls in pixel 0, as the blitter draws it, rather
  // than rounding to -6 with the half size subtracted.
  EXPECT_EQ(Bounds(Box(20, -0.99999999999999978, 30, 10)), MakeRect(5, -5, 35, 5));
  EXPECT_EQ(Bounds(Box(20, 2.9999999999999982, 30, 10)), MakeRect(5, -3, 35, 7));
  // Far outside the i32 range: the centre held to it rather than undefined.
  EXPECT_EQ(Bounds(Box(1e12, 0, 2, 2)).left, INT32_MAX - 1);
}

TEST(RotatedGeometry, RotatePoint) {
  EXPECT_EQ(RotatePoint(10, 0, 0, 0, 90, true), (EnginePoint{0, -10}));
  EXPECT_EQ(RotatePoint(10, 0, 0, 0, 90, false), (EnginePoint{0, 10}));
  EXPECT_EQ(RotatePoint(7, 3, 5, 5, 0, true), (EnginePoint{7, 3}));
  EXPECT_EQ(RotatePoint(105, 50, 100, 50, 180, true), (EnginePoint{95, 50}));
  EXPECT_EQ(Cross2D(0, 0, 1, 0, 0, 1), 1.0);
  EXPECT_EQ(Dot2D(0, 0, 1, 0, 2, 5), 2.0);
}

TEST(RotatedGeometry, EqualityIgnoresDepthAndLook) {
  ObjectGeometry a = Box(1, 2, 3, 4, 5), b = a;
  b.z = 9;
  b.alpha = 0.1;
  b.flags = OBJECT_FLAG_HIDDEN;
  b.drawOrder = 3;
  EXPECT_TRUE(GeometryEquals(&a, &b));
  b.width = 3.0000001;
  EXPECT_FALSE(GeometryEquals(&a, &b));
}

TEST(RotatedGeometry, BoxAgainstRectangle) {
  const ObjectGeometry flat = Box(5, 5, 10, 10);
  const EngineRect touching = MakeRect(10, 0, 20, 10);
  EXPECT_FALSE(GeometryIntersectsRect(&touching, &flat));
  const EngineRect overlapping = MakeRect(9, 9, 20, 20);
  EXPECT_TRUE(GeometryIntersectsRect(&overlapping, &flat));

  // Turned: the square the blitter covers, (80, 80, 120, 120) for a reach of
  // 20.6, whatever the angle.
  const ObjectGeometry turned = Box(100, 100, 40, 10, 45);
  const struct {
    EngineRect r;
    bool expected;
  } cases[] = {
      {MakeRect(0, 0, 50, 50), false},      // far away
      {MakeRect(95, 95, 105, 105), true},   // holds the centre
      {MakeRect(50, 50, 250, 250), true},   // holds the whole object
      {MakeRect(99, 99, 101, 101), true},   // inside the object
      {MakeRect(119, 119, 140, 140), true},   // the square's last pixel, where a corner of the picture may fall
      {MakeRect(120, 95, 140, 105), false},  // touches the square's right edge
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GeometryIntersectsRect(&c.r, &turned), c.expected)
        << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
  }
}

TEST(HitTest, UnturnedBoxes) {
  CEngineObject o;
  Place(o, 5, 5, 10, 10);
  EXPECT_TRUE(o.HitTest(0, 0));
  EXPECT_TRUE(o.HitTest(9, 9));
  EXPECT_FALSE(o.HitTest(10, 5));
  o.SetClipRect(MakeRect(0, 0, 5, 5));
  EXPECT_TRUE(o.HitTest(4, 4));
  EXPECT_FALSE(o.HitTest(6, 6));
}

TEST(HitTest, TurnedBoxesCountTheBottomEdgeNotTheRight) {
  CEngineObject o;
  Place(o, 50, 50, 20, 10, 90);  // now 10 wide and 20 high on the screen
  EXPECT_TRUE(o.HitTest(50, 50));
  EXPECT_TRUE(o.HitTest(52, 59));
  EXPECT_FALSE(o.HitTest(59, 50));
  EXPECT_FALSE(o.HitTest(50, 61));
  // Local bottom edge (ly == height) is inside, local right edge outside.
  CEngineObject half;
  Place(half, 50, 50, 20, 10, 180);
  EXPECT_TRUE(half.HitTest(50, 45));   // local (10, 10): ly == height
  EXPECT_FALSE(half.HitTest(40, 50));  // local (20, 5): lx == width

  // At 45 degrees the corners of the square reach out along the axes.
  CEngineObject diamond;
  Place(diamond, 50, 50, 20, 20, 45);
  EXPECT_TRUE(diamond.HitTest(63, 50));
  EXPECT_FALSE(diamond.HitTest(66, 50));
  EXPECT_FALSE(diamond.HitTest(59, 59));  // inside the bounding square, off the turned one
  diamond.Scale(2, 2);
  EXPECT_TRUE(diamond.HitTest(66, 50));
}

TEST(HitTest, PixelsThroughTheObjectScale) {
  // A 100 x 1 image whose column 75 alone is opaque, shown 200 wide.
  ImageRecord record;
  record.width = 100;
  record.height = 1;
  record.frameCount = 1;
  std::vector<uint8_t> pixels(100 * 4, 0);
  pixels[75 * 4 + 3] = 0xFF;
  record.pixels = pixels.data();
  record.pixelBytes = static_cast<uint32_t>(pixels.size());
  ImagePlacement placement;
  placement.image = &record;
  placement.width = 100;
  placement.height = 1;

  CEngineImage image;
  image.SetImage(&placement, false);
  Place(image, 100, 0, 200, 2);
  image.AddFlags(OBJECT_FLAG_PIXEL_HIT);
  EXPECT_TRUE(image.HitTest(150, 0));  // local x 150 -> column 75
  EXPECT_TRUE(image.HitTest(151, 0));
  EXPECT_FALSE(image.HitTest(148, 0));
  EXPECT_FALSE(image.HitTest(100, 0));

  image.SetClipRect(MakeRect(0, 0, 120, 5));
  EXPECT_FALSE(image.HitTest(150, 0));  // clipped away, opaque or not

  ImagePlacement empty;
  CEngineImage blank;
  blank.SetImage(&empty, false);
  Place(blank, 0, 0, 10, 10);
  blank.AddFlags(OBJECT_FLAG_PIXEL_HIT);
  EXPECT_FALSE(blank.HitTest(0, 0));
  CEngineObject noGraphic;
  Place(noGraphic, 0, 0, 10, 10);
  noGraphic.AddFlags(OBJECT_FLAG_PIXEL_HIT);
  EXPECT_FALSE(noGraphic.HitTest(0, 0));
}
