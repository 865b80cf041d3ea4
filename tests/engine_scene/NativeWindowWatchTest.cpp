// A native window laid over the scene is told after each frame whether
// anything drawn in a layer above its own meets its place: over random
// sequences of shows, hides, moves, resizes, layer changes and moves of the
// window itself, the answer after each frame is the one the sprites'
// geometry gives, and the listener hears each change once.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectModule.h"
#include "tests/support/HeadlessEngine.h"

namespace {

constexpr int kScreenW = 320, kScreenH = 240;
// The window's own layer (a side panel's); what lies above it covers the window.
constexpr uint32_t kWindowLayer = DRAW_ORDER_OVERLYING_AREA;

bool Meets(const CEngineObject& o, const EngineRect& r) {
  return o.GetLeft() < r.right && r.left < o.GetRight() && o.GetTop() < r.bottom && r.top < o.GetBottom();
}

TEST(NativeWindowWatch, TheWindowHearsWhetherAnythingAboveItsLayerMeetsItAfterEachFrame) {
  const unsigned seed = testing::UnitTest::GetInstance()->random_seed();
  std::printf("seed %u (--gtest_random_seed=N repeats it)\n", seed);
  std::mt19937 pick(seed);
  HeadlessEngine engine{kScreenW, kScreenH};
  std::vector<bool> heard;
  const uint32_t watch = engine.objects->WatchNativeWindow(kWindowLayer, [&](bool covered) { heard.push_back(covered); });
  EngineRect place{200, 40, 300, 200};
  engine.objects->PlaceNativeWindow(watch, place);
  std::vector<CEngineSprite*> sprites;
  for (int i = 0; i < 8; ++i) {
    CEngineSprite* s = engine.root->CreateSprite(20 + 10 * i, 30, 0xFF00FF);
    s->SetPosition(20 + 30 * i, 20 + 25 * i);
    sprites.push_back(s);
  }
  engine.Tick();
  for (int step = 0; step < 400; ++step) {
    CEngineSprite* s = sprites[pick() % sprites.size()];
    switch (pick() % 6) {
      case 0: s->Show(); break;
      case 1: s->Hide(); break;
      case 2: s->SetPosition(int(pick() % kScreenW), int(pick() % kScreenH)); break;
      // Even sizes about whole centres keep every edge on a whole pixel, where the model's edges
      // and the drawn pixels agree: a half-pixel edge is the rasteriser's to round.
      case 3: s->Resize(6 + 2 * (pick() % 60), 6 + 2 * (pick() % 45)); break;
      case 4: {
        const uint32_t layer = pick() % 4;
        if (layer == 0) s->SetDrawOrder(0);
        if (layer == 1) s->SetTopmost();
        if (layer == 2) s->RaiseToOverlyingAreaLayer();
        if (layer == 3) s->RaiseToDialogLayer();
        break;
      }
      case 5:
        place.left = int32_t(pick() % 250);
        place.top = int32_t(pick() % 180);
        place = EngineRect{place.left, place.top, place.left + 20 + int32_t(pick() % 100), place.top + 20 + int32_t(pick() % 100)};
        engine.objects->PlaceNativeWindow(watch, place);
        break;
    }
    s->Invalidate();
    const size_t heardBefore = heard.size();
    const bool before = engine.objects->IsNativeWindowCovered(watch);
    engine.Tick();
    bool covered = false;
    for (const CEngineSprite* o : sprites) {
      if (o->IsShown() != 0 && o->GetDrawOrder() > kWindowLayer && Meets(*o, place)) covered = true;
    }
    SCOPED_TRACE("step " + std::to_string(step));
    ASSERT_EQ(engine.objects->IsNativeWindowCovered(watch), covered);
    if (heard.size() != heardBefore) {
      ASSERT_EQ(heard.size(), heardBefore + 1) << "told once a frame";
      ASSERT_EQ(heard.back(), covered);
    } else {
      ASSERT_EQ(covered, before) << "a change not told";
    }
  }
  engine.objects->EndNativeWindowWatch(watch);
}

}  // namespace
