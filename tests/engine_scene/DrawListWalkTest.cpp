// Which objects a frame draws, and in what order, over random scenes: a
// frame's items must be the drawn objects that meet its rectangles, in the
// draw list's order, as a plain walk over every object finds them, whether
// the module found them through its grid of boxes or by walking its list.
// The scenes move, resize, show, hide, turn, clip, lift and lower objects
// (depths crowded into one gap of the draw list's numbering, too), add and
// remove them, give them and take away their pictures, and move and resize
// the viewport.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/core/RotatedGeometry.h"
#include "tests/engine_scene/SceneFixture.h"

namespace scene_test {
namespace {

class DrawListWalkTest : public SceneFixture, public testing::WithParamInterface<uint32_t> {
 protected:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool OneIn(int n) { return Pick(1, n) == 1; }

  // Mostly small, now and then as wide as the viewport, sometimes partly or
  // wholly outside it.
  void Place(Probe* p) {
    const bool wide = OneIn(8);
    p->SetSize(wide ? Pick(200, 1000) : Pick(0, 90), wide ? Pick(200, 800) : Pick(0, 90));
    p->SetPosition(Pick(-100, 900) + Pick(0, 3) / 4.0, Pick(-100, 700) + Pick(0, 3) / 4.0);
  }

  void AddOne() {
    Probe* p = Add(0, 0, 1, 1);
    Place(p);
    p->drawable = !OneIn(10);
    if (OneIn(5)) p->Hide();
    p->Invalidate();
    live_.push_back(p);
  }

  // Depths each set just below one object's, closer every time: each lands
  // in the same shrinking gap of the draw list's numbering.
  void Crowd() {
    const double top = live_[Pick(0, static_cast<int>(live_.size()) - 1)]->GetZ();
    for (int k = 1; k <= 40; ++k) {
      Probe* p = live_[Pick(0, static_cast<int>(live_.size()) - 1)];
      p->SetZ(top - std::ldexp(1.0, -k));
      p->Invalidate();
    }
  }

  void Operate() {
    if (live_.size() < 20 || OneIn(12)) return AddOne();
    const size_t at = static_cast<size_t>(Pick(0, static_cast<int>(live_.size()) - 1));
    Probe* p = live_[at];
    switch (Pick(0, 13)) {
      case 0:
        objects->RemoveObject(p->GetId());
        live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(at));
        return;
      case 1: Place(p); break;
      case 2: p->Move(Pick(-20, 20), Pick(-20, 20)); break;
      case 3: p->Move(Pick(-3, 3) / 2.0, 0); break;
      case 4: p->IsShown() ? p->Hide() : p->Show(); break;
      case 5: p->SetZ(Pick(-5, 5)); break;
      case 6: p->SetDrawOrder(static_cast<uint32_t>(Pick(0, 3))); break;
      case 7: p->SetAngle(OneIn(2) ? 0.0 : Pick(1, 359)); break;
      case 8: p->SetClipRect(MakeRect(Pick(0, 400), Pick(0, 300), Pick(300, 800), Pick(200, 600))); break;
      case 9: p->RemoveFlags(OBJECT_FLAG_CLIP); break;
      case 10: p->drawable = !p->drawable; break;
      case 11: p->SetZ(std::nan("")); break;
      case 12: return Crowd();
      default:
        if (OneIn(6)) {
          objects->SetViewportCentre(Pick(300, 500), Pick(200, 400));
          objects->SetViewportSize(OneIn(4) ? Pick(2100, 4000) : Pick(100, 1200), Pick(100, 900));
        }
        return;
    }
    p->Invalidate();
  }

  // What a walk over every object in drawing order draws of the frame's
  // rectangles (window coordinates).
  std::vector<FrameView*> Expected(const RecordedFrame& frame) const {
    const EngineRect viewport = objects->GetViewport();
    std::vector<std::pair<int32_t, Probe*>> drawn;
    for (Probe* p : live_) {
      const int32_t index = objects->GetDrawIndex(p->GetId());
      if (index >= 0 && p->drawable) drawn.emplace_back(index, p);
    }
    std::sort(drawn.begin(), drawn.end());
    std::vector<FrameView*> expected;
    for (const auto& [index, p] : drawn) {
      ObjectGeometry g;
      p->GetGeometry(&g);
      EngineRect box;
      GetBoundingRect(&box, &g);
      const bool meets = std::any_of(frame.rects.begin(), frame.rects.end(), [&](const EngineRect& w) {
        const EngineRect r = MakeRect(w.left + viewport.left, w.top + viewport.top, w.right + viewport.left,
                                      w.bottom + viewport.top);
        EngineRect overlap;
        return g.angle == 0 ? IntersectRects(box, r, &overlap) : GeometryIntersectsRect(&r, &g);
      });
      if (meets) expected.push_back(&p->view);
    }
    return expected;
  }

  std::mt19937 random_{GetParam()};
  std::vector<Probe*> live_;
};

TEST_P(DrawListWalkTest, EachFrameDrawsWhatAPlainWalkFindsInDrawingOrder) {
  for (int i = 0; i < 40; ++i) AddOne();
  size_t checked = 0;
  for (int step = 0; step < 300; ++step) {
    const int operations = OneIn(10) ? Pick(5, 30) : Pick(1, 3);
    for (int i = 0; i < operations; ++i) Operate();
    const size_t before = paint->frames.size();
    Tick();
    if (paint->frames.size() == before) continue;
    const RecordedFrame& frame = paint->frames.back();
    std::vector<FrameView*> drawn;
    for (const RecordedItem& item : frame.items) drawn.push_back(item.graphic);
    ASSERT_EQ(drawn, Expected(frame)) << "step " << step;
    // A depth that is not a number orders nothing; otherwise the list is in order.
    if (std::none_of(live_.begin(), live_.end(), [](Probe* p) { return std::isnan(p->GetZ()); })) {
      ASSERT_TRUE(objects->IsDrawListSorted()) << "step " << step;
    }
    ++checked;
  }
  EXPECT_GT(checked, 100u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, DrawListWalkTest, testing::Range<uint32_t>(1, 41));

}  // namespace
}  // namespace scene_test
