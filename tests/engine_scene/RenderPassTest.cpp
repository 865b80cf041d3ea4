// Dirty rectangles, the draw list and the frame records of the render pass.

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "engine/scene/CEngineSprite.h"
#include "tests/engine_scene/SceneFixture.h"

namespace scene_test {
namespace {

using RenderPassTest = SceneFixture;

// Wraps a braced list as a vector. EXPECT_EQ is a macro and would split a bare braced list at its
// commas, and its template arguments can't be deduced from one.
std::vector<EngineRect> Rects(std::initializer_list<EngineRect> list) { return list; }

TEST_F(RenderPassTest, MovingAnObjectRedrawsItsOldAndNewAreaAsOneRectangle) {
  // Positions are centres, so 100 x 50 about (100, 100) covers x 50-150 and y 75-125. Moved 10 to
  // the right it covers x 60-160, and the box round both places is x 50-160.
  Probe* p = Add(100, 100, 100, 50);
  Tick();
  p->Move(10, 0);
  p->Invalidate();
  Tick();
  ASSERT_EQ(paint->frames.size(), 2u);
  EXPECT_EQ(paint->frames[1].rects, Rects({MakeRect(50, 75, 160, 125)}));
  ASSERT_EQ(paint->frames[1].items.size(), 1u);
  EXPECT_EQ(paint->frames[1].items[0].x, 110.0);

  p->Invalidate();  // unchanged: its rectangle once
  Tick();
  EXPECT_EQ(paint->frames[2].rects, Rects({MakeRect(60, 75, 160, 125)}));
  Tick();
  EXPECT_EQ(paint->frames.size(), 3u);  // nothing dirty, no frame
}

TEST_F(RenderPassTest, DirtyRectanglesMergeByContainmentSharedEdgesAndSize) {
  struct Case {
    std::vector<EngineRect> added;
    std::vector<EngineRect> expected;
  };
  // Rectangles with the same left and right, or the same top and bottom, join across any gap here,
  // as the two 10 x 10 ones 90 pixels apart do. Others join when their box holds fewer pixels than
  // the two together: (0, 0, 10, 10) and (5, 5, 30, 30) stay apart, as 900 is more than 100 + 625.
  // In the chained case the first two stay apart (945 against 800), the third joins the first (660
  // against 800), and that box then takes in the second (990 against 1060). The last two cases are
  // cut to the 800 x 600 viewport.
  const std::vector<Case> cases = {
      {{MakeRect(0, 0, 50, 50), MakeRect(10, 10, 20, 20)}, {MakeRect(0, 0, 50, 50)}},
      {{MakeRect(10, 10, 20, 20), MakeRect(0, 0, 50, 50)}, {MakeRect(0, 0, 50, 50)}},
      {{MakeRect(0, 0, 10, 10), MakeRect(0, 100, 10, 110)}, {MakeRect(0, 0, 10, 110)}},
      {{MakeRect(0, 0, 10, 10), MakeRect(90, 0, 100, 10)}, {MakeRect(0, 0, 100, 10)}},
      {{MakeRect(0, 0, 10, 10), MakeRect(5, 5, 30, 30)}, {MakeRect(0, 0, 10, 10), MakeRect(5, 5, 30, 30)}},
      // A tile and the shadow under it: their box (40 x 57) holds fewer
      // pixels than the two apart (36 x 54 and 40 x 20).
      {{MakeRect(10, 10, 46, 64), MakeRect(8, 47, 48, 67)}, {MakeRect(8, 10, 48, 67)}},
      // One pixel more than the two apart: kept apart.
      {{MakeRect(0, 0, 10, 10), MakeRect(10, 1, 20, 10)}, {MakeRect(0, 0, 10, 10), MakeRect(10, 1, 20, 10)}},
      // The last joins the first, and their box joins the second.
      {{MakeRect(0, 0, 20, 20), MakeRect(25, 1, 45, 21), MakeRect(10, 2, 30, 22)}, {MakeRect(0, 0, 45, 22)}},
      {{MakeRect(900, 0, 950, 10)}, {}},
      {{MakeRect(790, 590, 900, 700)}, {MakeRect(790, 590, 800, 600)}},
  };
  for (const Case& c : cases) {
    for (const EngineRect& r : c.added) objects->AddDirtyRect(r);
    EXPECT_EQ(objects->GetDirtyRects(), c.expected);
    // Rendering uses up the dirty rectangles. Without it the next case would start with this one's
    // left in the list and its expectation would not hold.
    objects->Render();
  }
}

TEST_F(RenderPassTest, AMinimisedWindowGetsNoFrameUntilItIsRestored) {
  Probe* p = Add(100, 100, 20, 20);
  Tick();
  objects->SetWindowShowing(false);
  // Changed while no frames are made: the old place is y 90-110 and the new one y 120-140. Both
  // have to be in the first frame after restoring, so the dirty area must outlast the two ticks
  // between.
  p->Move(0, 30);
  p->Invalidate();
  Tick();
  Tick();
  EXPECT_EQ(paint->frames.size(), 1u);
  objects->SetWindowShowing(true);
  Tick();
  ASSERT_EQ(paint->frames.size(), 2u);
  EXPECT_EQ(paint->frames[1].rects, Rects({MakeRect(90, 90, 110, 140)}));
}

TEST_F(RenderPassTest, OnlyObjectsWithAGraphicOverADirtyRectangleGetItems) {
  Probe* plain = Add(100, 100, 20, 20);
  // Without a graphic the probe still takes its place in the draw list, but no frame may hold an
  // item for it.
  plain->drawable = false;
  Probe* far = Add(500, 500, 20, 20);
  Tick();
  ASSERT_EQ(paint->frames.size(), 1u);
  ASSERT_EQ(paint->frames[0].items.size(), 1u);
  EXPECT_EQ(paint->frames[0].items[0].graphic, &far->view);

  far->Move(1, 0);
  far->Invalidate();
  plain->Invalidate();
  Tick();
  ASSERT_EQ(paint->frames[1].items.size(), 1u);  // the plain one is in the list but has nothing to draw
  EXPECT_NE(objects->GetDrawIndex(plain->GetId()), -1);
}

// 100 x 20 about (100, 100): upright it spans x 50-150, y 90-110; a quarter
// turn stands it up, and its turned corners reach y 151.
TEST_F(RenderPassTest, AnObjectGetsAnItemWhereItLiesTurnedOrUpright) {
  Probe* p = Add(100, 100, 100, 20);
  p->SetAngle(90);
  p->Invalidate();
  Tick();
  const size_t before = paint->frames.size();
  // Crosses the bar only while it is turned (y 50-150), not upright (y 90-110). The other
  // rectangle, x 140-160, is reached only by the upright bar.
  const EngineRect belowUpright = MakeRect(95, 140, 105, 160);
  const EngineRect rightOfTurned = MakeRect(140, 95, 160, 105);
  // Dirtying an area directly, without invalidating the probe, makes the item depend only on
  // whether the probe's outline meets that area.
  objects->AddDirtyRect(belowUpright);
  objects->Render();
  ASSERT_EQ(paint->frames.size(), before + 1);
  EXPECT_EQ(paint->frames.back().items.size(), 1u);

  p->SetAngle(0);
  p->Invalidate();
  // Draws the turn back to upright first, so that the next frame holds only the rectangle added by
  // hand.
  Tick();
  objects->AddDirtyRect(belowUpright);
  objects->Render();
  EXPECT_TRUE(paint->frames.back().items.empty());
  objects->AddDirtyRect(rightOfTurned);
  objects->Render();
  EXPECT_EQ(paint->frames.back().items.size(), 1u);
}

TEST_F(RenderPassTest, HidingRemovesFromTheDrawListAndRepaintsTheBackground) {
  Probe* p = Add(100, 100, 20, 20);
  Tick();
  p->Hide();
  p->Invalidate();
  // Hiding takes effect on the draw list at once, before any tick. The tick is needed only to
  // repaint the area the object left.
  EXPECT_EQ(objects->GetDrawIndex(p->GetId()), -1);
  Tick();
  EXPECT_EQ(paint->frames[1].rects, Rects({MakeRect(90, 90, 110, 110)}));
  EXPECT_TRUE(paint->frames[1].items.empty());
  p->Show();
  p->SetVisible(false);  // the hidden flag: the same
  EXPECT_EQ(objects->GetDrawIndex(p->GetId()), -1);
}

TEST_F(RenderPassTest, ChangingDepthResortsTheDrawListAndItemsComeBottomToTop) {
  // The three overlap (x 90-110, 95-115 and 100-120), so a change to one of them brings items for
  // all three.
  Probe* a = Add(100, 100, 20, 20);
  Probe* b = Add(105, 100, 20, 20);
  Probe* c = Add(110, 100, 20, 20);
  Tick();
  EXPECT_EQ(paint->frames[0].items.size(), 3u);
  a->SetZ(10);
  a->Invalidate();
  EXPECT_EQ(objects->GetDrawIndex(a->GetId()), 2);
  EXPECT_TRUE(objects->IsDrawListSorted());
  // Draw order is compared before depth: c keeps its lower depth and still ends above a, whose
  // depth is 10. The bottom to top order is then b, a, c.
  c->SetDrawOrder(2);
  c->Invalidate();
  Tick();
  const auto& items = paint->frames[1].items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].graphic, &b->view);
  EXPECT_EQ(items[1].graphic, &a->view);
  EXPECT_EQ(items[2].graphic, &c->view);
}

TEST_F(RenderPassTest, RedrawAllSendsTheWholeViewportAtOnce) {
  Add(100, 100, 20, 20);
  Tick();
  // Makes its frame within the call, with no tick and nothing invalidated.
  objects->RedrawAll();
  ASSERT_EQ(paint->frames.size(), 2u);
  EXPECT_EQ(paint->frames[1].rects, Rects({MakeRect(0, 0, 800, 600)}));
  objects->SetFullRedraw(1);
  // The corner rectangle is far from the object at (100, 100). With full redraw on it grows to the
  // whole viewport, so the object gets an item all the same.
  objects->AddDirtyRect(MakeRect(0, 0, 5, 5));
  objects->Render();
  EXPECT_EQ(paint->frames[2].rects, Rects({MakeRect(0, 0, 800, 600)}));
  EXPECT_EQ(paint->frames[2].items.size(), 1u);
}

TEST_F(RenderPassTest, ItemsArriveInWindowCoordinatesOfTheViewport) {
  Add(400, 300, 20, 20);
  Tick();
  EXPECT_EQ(objects->GetViewport(), MakeRect(0, 0, 800, 600));
  EXPECT_EQ(paint->frames[0].items[0].x, 400.0);
  // An 800 x 600 view centred on (500, 350) starts at (100, 50), so the object at (400, 300) lands
  // at (300, 250) in the window. Moving the view is enough to bring a frame, without invalidating
  // the object.
  objects->SetViewportCentre(500, 350);
  Tick();
  ASSERT_EQ(paint->frames.size(), 2u);
  EXPECT_EQ(paint->frames[1].items[0].x, 300.0);
  EXPECT_EQ(paint->frames[1].items[0].y, 250.0);
}

TEST_F(RenderPassTest, SpritesAreMadeWithTheirCanvasAndDrawn) {
  CEngineSprite* sprite = objects->CreateSprite(30, 20, 0x0000FF, nullptr);
  EXPECT_EQ(sprite->GetWidth(), 30.0);
  sprite->SetPosition(100, 100);
  sprite->Show();
  sprite->Invalidate();
  Tick();
  ASSERT_EQ(paint->frames.back().items.size(), 1u);
  EXPECT_EQ(paint->frames.back().items[0].graphic, sprite->GetGraphic());
}

// A three-frame picture of 20 x 20 pixels over buffers the test keeps.
struct Strip {
  // Three frames of 20 x 20 pixels at 4 bytes each, 4800 bytes in one block.
  std::vector<uint8_t> pixels = std::vector<uint8_t>(20 * 60 * 4, 0xFF);
  std::vector<uint32_t> delays = {10, 10, 10};
  ImageRecord record;

  Strip() {
    record.id = 7;
    record.width = 20;
    record.height = 20;
    record.frameCount = 3;
    // The record only points into this object's vectors. A copied Strip would hold a record still
    // pointing at the first one's buffers, and the Strip must outlive its use by any view.
    record.pixels = pixels.data();
    record.pixelBytes = uint32_t(pixels.size());
    record.delays = delays.data();
    record.changeStamp = ImageRecord::NewChangeStamp();
  }
  void ShowOn(Probe* probe) {
    ImagePlacement p;
    p.image = &record;
    p.imageId = record.id;
    p.width = p.height = 20;
    probe->view.SetPlacement(&p);
    probe->Invalidate();
  }
};

// What the last frame drew is compared with what is there when the next
// frame is made: changes undone meanwhile draw nothing, any change left
// draws the old place and the new.
TEST_F(RenderPassTest, OnlyChangesStillStandingWhenTheFrameIsMadeAreDrawn) {
  struct Case {
    const char* what;
    std::function<void(Probe*, Strip&)> change;
    std::vector<EngineRect> expected;
  };
  const EngineRect place = MakeRect(90, 90, 110, 110);
  const std::vector<Case> cases = {
      {"moved away and back", [](Probe* p, Strip&) {
         p->Move(30, 0);
         p->Invalidate();
         p->Move(-30, 0);
         p->Invalidate();
       }, {}},
      {"another frame and back (a button disabled again)", [](Probe* p, Strip&) {
         p->view.SelectFrame(2);
         p->Invalidate();
         p->view.SelectFrame(0);
         p->Invalidate();
       }, {}},
      {"another frame", [](Probe* p, Strip&) {
         p->view.SelectFrame(1);
         p->Invalidate();
       }, {place}},
      {"drawn on and back in place", [](Probe* p, Strip& strip) {
         p->Move(30, 0);
         p->Invalidate();
         // A new stamp marks the pixels as changed. It is the only difference left once the probe
         // is back, and it is enough to redraw the place, while the stop at x 130 leaves no trace
         // in the rectangle.
         strip.record.changeStamp = ImageRecord::NewChangeStamp();
         p->Move(-30, 0);
         p->Invalidate();
       }, {place}},
      {"moved for good", [](Probe* p, Strip&) {
         p->Move(0, 50);
         p->Invalidate();
       }, {MakeRect(90, 90, 110, 160)}},
      {"moved and removed", [this](Probe* p, Strip&) {
         // The new place, y 140-160, is in the expected rectangle although no frame ever showed
         // the object there.
         p->Move(0, 50);
         p->Invalidate();
         objects->RemoveObject(p->GetId());
       }, {MakeRect(90, 90, 110, 160)}},
      {"hidden and shown again", [](Probe* p, Strip&) {
         // Place, frame and stamp all end as they were, yet hiding and showing again still counts
         // as a change and redraws the place once.
         p->Hide();
         p->Invalidate();
         p->Show();
         p->Invalidate();
       }, {place}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Strip strip;
    Probe* p = Add(100, 100, 20, 20);
    // Kept because one case removes the object itself, after which p must not be used to ask for
    // its id.
    const uint32_t id = p->GetId();
    strip.ShowOn(p);
    Tick();
    const size_t before = paint->frames.size();
    c.change(p, strip);
    Tick();
    // Nothing left to draw means no frame at all, not a frame with an empty list.
    if (c.expected.empty()) {
      EXPECT_EQ(paint->frames.size(), before);
    } else {
      ASSERT_EQ(paint->frames.size(), before + 1);
      EXPECT_EQ(paint->frames.back().rects, c.expected);
    }
    // Removed while the strip its view points to is still alive. The tick after it draws the
    // emptied place now, so that it does not add a frame to the next case.
    objects->RemoveObject(id);
    Tick();
  }
}

// A frame belongs to the view that shows it: the others showing the same
// picture are not drawn again.
TEST_F(RenderPassTest, AFrameChosenByOneViewLeavesTheOthersOfThatPictureUndrawn) {
  Strip strip;
  Probe* chosen = Add(100, 100, 20, 20);
  Probe* other = Add(300, 100, 20, 20);
  strip.ShowOn(chosen);
  strip.ShowOn(other);
  Tick();
  chosen->view.SelectFrame(1);
  chosen->Invalidate();
  // Both views are invalidated, so only the comparison with what each last drew keeps the second
  // one out of the frame.
  other->Invalidate();
  Tick();
  ASSERT_EQ(paint->frames.size(), 2u);
  EXPECT_EQ(paint->frames[1].rects, Rects({MakeRect(90, 90, 110, 110)}));
}

// Depths changed at random, some to not-a-number (which orders nothing), and
// objects hidden, shown and removed at random: after each change a whole
// frame draws every shown object once and no other.
TEST_F(RenderPassTest, EveryShownObjectIsDrawnOnceWhateverItsDepth) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    std::vector<Probe*> probes;
    // The centres run from x 50 to 490 in steps of 40, so all twelve lie inside the viewport and
    // none is left out of a whole frame for its place.
    for (int i = 0; i < 12; ++i) probes.push_back(Add(50 + 40 * i, 100, 20, 20));
    for (int step = 0; step < 80; ++step) {
      // A reference to the slot, so that the removal case can put the new probe in the old one's
      // place and the code after the switch never touches a removed object.
      Probe*& p = probes[random() % probes.size()];
      switch (random() % 5) {
        case 0:
        case 1:
          // Comparisons with not-a-number are false both ways, so it would seem equal to depth 1
          // and to depth 5 alike, which can upset a sort or search that relies on a consistent
          // order.
          p->SetZ(random() % 4 == 0 ? std::nan("") : double(random() % 6));
          break;
        case 2:
          p->Hide();
          break;
        case 3:
          p->Show();
          break;
        default:
          objects->RemoveObject(p->GetId());
          p = Add(50 + 40 * (random() % 12), 100, 20, 20);
      }
      p->Invalidate();
      objects->RedrawAll();
      const std::vector<RecordedItem>& items = paint->frames.back().items;
      for (Probe* probe : probes) {
        const auto drawn = std::count_if(items.begin(), items.end(),
                                         [probe](const RecordedItem& item) { return item.graphic == &probe->view; });
        ASSERT_EQ(drawn, probe->IsShown() ? 1 : 0) << "seed " << seed << " step " << step;
      }
      // The total catches what the count for each probe can't: items left behind by objects
      // already removed, which are no longer in the list of probes.
      ASSERT_EQ(items.size(), size_t(std::count_if(probes.begin(), probes.end(),
                                                   [](Probe* probe) { return probe->IsShown() != 0; })))
          << "seed " << seed << " step " << step;
    }
    // Empties the scene, as probes left over from this seed would add to the next seed's totals.
    for (Probe* probe : probes) objects->RemoveObject(probe->GetId());
  }
}

TEST_F(RenderPassTest, ClipRectangleLimitsTheScreenArea) {
  ObjectGeometry g;
  g.x = 100;
  g.y = 100;
  g.width = 40;
  g.height = 40;
  g.flags = OBJECT_FLAG_CLIP;
  // The object covers 80-120 both ways. The clip cuts its left side to 90 and its bottom to 110,
  // and leaves its top and right as they were.
  g.clip = MakeRect(90, 0, 200, 110);
  EXPECT_EQ(ObjectModule::GetScreenRect(g), MakeRect(90, 80, 120, 110));
  // A clip that misses the object gives the zero rectangle, not one with its edges crossed.
  g.clip = MakeRect(500, 500, 600, 600);
  EXPECT_EQ(ObjectModule::GetScreenRect(g), EngineRect{});
}

}  // namespace
}  // namespace scene_test
