// Pixels that opaque pictures hide are left undrawn: over many random
// scenes of pictures with opaque middles and soft or clear rims (as tiles
// and plates have), faded, turned, scaled and clipped, every frame, drawn
// whole or only where something changed, equals the same scene drawn the
// plain way, every picture drawn whole in every area it meets.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/CEngineSprite.h"
#include "tests/support/HeadlessEngine.h"

namespace {

// Pictures of up to half the screen, so that some hide enough of those
// under them and of the backdrop to be left out there.
constexpr int kW = 240, kH = 180;

class Scene {
 public:
  explicit Scene(uint32_t seed) : random_(seed) {
    for (int i = 0; i < 12; ++i) sprites_.push_back(MakePicture(i));
    engine_.objects->RedrawAll();
  }

  // The frame shown now against the scene drawn whole the plain way; then
  // drawn whole with hidden pixels skipped, against the same.
  size_t DifferingFromPlain() {
    const std::vector<uint32_t> shown = Shown();
    engine_.paint->SetSkipHidden(false);
    engine_.objects->RedrawAll();
    const std::vector<uint32_t> plain = Shown();
    engine_.paint->SetSkipHidden(true);
    engine_.objects->RedrawAll();
    const std::vector<uint32_t> whole = Shown();
    size_t differing = 0;
    for (size_t i = 0; i < plain.size(); ++i) differing += (shown[i] != plain[i]) + (whole[i] != plain[i]);
    return differing;
  }

  // One random change, drawn as the engine draws it: only where it lies.
  void Change() {
    CEngineSprite* s = sprites_[Pick(0, static_cast<int>(sprites_.size()) - 1)];
    switch (Pick(0, 5)) {
      case 0: s->Move(Pick(-30, 30), Pick(-20, 20)); break;
      case 1: s->SetZ(Pick(0, 20)); break;
      case 2: s->SetAlpha(Pick(0, 3) == 0 ? 0.5 : 1.0); break;
      case 3: s->SetAngle(Pick(0, 3) == 0 ? Pick(1, 359) : 0); break;
      case 4: Paint(s); break;
      default: s->SetVisible(Pick(0, 3) != 0); break;
    }
    s->Invalidate();
    engine_.Tick();
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // A picture whose middle is opaque, with a rim of the given kind; rounded
  // corners and a few holes in the middle on some.
  CEngineSprite* MakePicture(int i) {
    const int w = Pick(6, 130), h = Pick(6, 100);
    CEngineSprite* s = engine_.root->CreateSprite(w, h, 0xFF00FF);
    Paint(s);
    s->SetPosition(Pick(-10, kW + 10), Pick(-10, kH + 10));
    s->SetZ(i);
    if (Pick(0, 6) == 0) s->SetAlpha(0.6);
    if (Pick(0, 8) == 0) s->SetAngle(Pick(1, 359));
    if (Pick(0, 3) == 0) s->Scale(Pick(0, 1) ? 1.5 : 0.75, Pick(0, 1) ? 1.25 : 0.5);
    if (Pick(0, 6) == 0) s->SetClipRect(MakeRect(Pick(0, kW / 2), Pick(0, kH / 2), Pick(kW / 2, kW), Pick(kH / 2, kH)));
    s->Show();
    s->Invalidate();
    return s;
  }

  // Fills the canvas: an opaque middle of one colour with a rim `rim`
  // pixels wide, clear, soft or opaque in another.
  void Paint(CEngineSprite* s) {
    uint32_t* pixels = s->GetPixels();
    const int w = s->GetCanvasWidth(), h = s->GetCanvasHeight();
    const int rim = Pick(0, 4), kind = Pick(0, 2), holes = Pick(0, 3);
    const uint32_t middle = 0xFF000000u | static_cast<uint32_t>(Pick(0, 0xFFFFFF));
    const uint32_t edge = (kind == 0 ? 0u : kind == 1 ? 0x80000000u : 0xFF000000u) | static_cast<uint32_t>(Pick(0, 0xFFFFFF));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int fromEdge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
        const bool corner = std::min(x, w - 1 - x) + std::min(y, h - 1 - y) < rim * 2;
        pixels[y * w + x] = fromEdge < rim || corner ? edge : middle;
      }
    }
    for (int i = 0; i < holes; ++i) pixels[Pick(0, h - 1) * w + Pick(0, w - 1)] = 0x40FFFFFF;
    s->Invalidate();
  }

  std::vector<uint32_t> Shown() const {
    const std::span<const uint32_t> shown = engine_.paint->GetPresentBuffer();
    return {shown.begin(), shown.end()};
  }

  std::mt19937 random_;
  HeadlessEngine engine_{kW, kH};
  std::vector<CEngineSprite*> sprites_;
};

TEST(HiddenPixelsTest, FramesSkippingHiddenPixelsEqualThePlainWayOverRandomScenes) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    Scene scene(seed);
    ASSERT_EQ(scene.DifferingFromPlain(), 0u) << "seed " << seed << ", drawn whole";
    for (int step = 0; step < 12; ++step) {
      scene.Change();
      ASSERT_EQ(scene.DifferingFromPlain(), 0u) << "seed " << seed << ", step " << step;
    }
  }
}

}  // namespace
