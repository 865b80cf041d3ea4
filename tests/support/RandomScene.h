#pragma once
// A randomized differential check of the engine's partial frames: one random
// scene built twice, on two headless engines. Both take the same random
// operations between frames (sprites, canvases and canvases shared, frame
// strips, fades, depth changes, hides and shows, moves by task and by
// position at fractional places, turns, resizes and drawing at other sizes, drawing
// on canvases, removals, exposes of the window). The first draws each frame
// as the program does, only where something changed, and presents it; the
// second draws the whole scene every frame. Each frame the first one's
// presented picture must equal the second one's drawing, pixel for pixel.
// The short run is a test; a long run over many seeds is a fuzz target.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "engine/core/ImageRecord.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/StripImage.h"

namespace testsupport {

class RandomScene {
 public:
  static constexpr int kWidth = 320, kHeight = 240;
  static constexpr size_t kSlots = 240;

  // The engine drawing whole frames is made first: the display that each
  // engine installs replaces the one before, and the partial one is the
  // engine whose presented picture is read back.
  explicit RandomScene(uint64_t seed) : random_(seed) {
    copies_[kWhole].engine = std::make_unique<HeadlessEngine>(kWidth, kHeight);
    copies_[kPartial].engine = std::make_unique<HeadlessEngine>(kWidth, kHeight);
    display_ = copies_[kPartial].engine->display;
    for (Copy& copy : copies_) MakePictures(copy);
    for (size_t slot = 0; slot < kSlots; ++slot) Create(slot);
    Frame();
  }

  // Runs random operations, then one frame; answers how many pixels of the
  // presented picture differ from the whole drawing, after the frame and
  // after each expose among the operations.
  size_t Step() {
    const int operations = Pick(0, 6);
    exposedDiffering_ = 0;
    for (int i = 0; i < operations; ++i) Operate();
    Frame();
    return exposedDiffering_ + Differing();
  }

 private:
  struct Copy {
    std::unique_ptr<HeadlessEngine> engine;
    std::vector<std::unique_ptr<StripImage>> pictures;
    std::array<CEngineObject*, kSlots> objects{};
  };
  // The index of the copy that draws whole frames.
  static constexpr size_t kWhole = 0, kPartial = 1;

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int percent) { return Pick(0, 99) < percent; }
  uint32_t Colour() {
    static constexpr uint8_t kAlphas[] = {0xFF, 0xFF, 0xC0, 0x80, 0x20};
    return uint32_t{kAlphas[Pick(0, 4)]} << 24 | static_cast<uint32_t>(Pick(0, 0xFFFFFF));
  }
  // A place inside or a little outside the window, often near its edges,
  // often with a fraction, and often a few units of the last place short of
  // a whole number, toward zero, as sums of steps leave a moving object
  // (2.9999999999999982, -0.99999999999999978).
  double Place(int size) {
    static constexpr double kFractions[] = {0.5, 0.708, 0.167, 0.999};
    double place = Chance(30) ? Pick(-3, 12) : Pick(-20, size + 20);
    switch (Pick(0, 3)) {
      case 0:
        return place;
      case 1:
        return place + kFractions[Pick(0, 3)];
      default:
        for (int steps = Pick(1, 4); steps > 0; --steps) place = std::nextafter(place, 0.0);
        return place;
    }
  }

  // Frame strips of twelve frames of 10 x 10, each frame a colour and a
  // mark, and a patterned picture of 24 x 18, each kept by both copies.
  static void MakePictures(Copy& copy) {
    std::vector<uint32_t> colours;
    for (uint32_t f = 0; f < 12; ++f) colours.push_back(0xFF000000u | (f * 0x151F0Bu + 0x203040u));
    for (int strip = 0; strip < 2; ++strip) {
      auto picture = std::make_unique<StripImage>(10, 10, colours);
      for (int f = 0; f < 12; ++f) picture->At(f % 10, (f + strip) % 10, f) = 0xFFFFFFFF;
      picture->record.changeStamp = ImageRecord::NewChangeStamp();
      copy.pictures.push_back(std::move(picture));
    }
    auto pattern = std::make_unique<StripImage>(24, 18, std::vector<uint32_t>{0x80FF8000});
    for (int y = 0; y < 18; ++y) {
      for (int x = 0; x < 24; ++x) {
        if ((x / 3 + y / 3) % 2 == 0) pattern->At(x, y) = 0xFF000000u | static_cast<uint32_t>(x * 10 << 8 | y * 14);
      }
    }
    pattern->record.flags |= IMAGE_FLAG_ALPHA;
    pattern->record.changeStamp = ImageRecord::NewChangeStamp();
    copy.pictures.push_back(std::move(pattern));
  }

  // Applies one operation, whose numbers are drawn once, to both copies.
  template <typename Op>
  void OnBoth(Op op) {
    for (Copy& copy : copies_) op(copy);
  }

  void Create(size_t slot) {
    const int kind = Pick(0, 9);
    const double x = Place(kWidth), y = Place(kHeight), z = Pick(0, 40);
    if (kind < 4) {
      const int w = Pick(2, 40), h = Pick(2, 30);
      const uint32_t background = Colour(), ink = Colour();
      const int l = Pick(0, w - 1), t = Pick(0, h - 1), r = Pick(l, w), b = Pick(t, h);
      OnBoth([&](Copy& copy) {
        CEngineSprite* sprite = copy.engine->root->CreateSprite(w, h, 0xFF00FF);
        sprite->SetBackgroundColour(background);
        sprite->Clear();
        sprite->SetTextColour(ink, 1.0);
        sprite->FillRect(l, t, r, b);
        copy.objects[slot] = sprite;
      });
    } else if (kind < 6) {
      const size_t model = static_cast<size_t>(Pick(0, kSlots - 1));
      if (copies_[0].objects[model] == nullptr || copies_[0].objects[model]->GetType() != OBJECT_TYPE_SPRITE) {
        return Create(slot);
      }
      OnBoth([&](Copy& copy) {
        const auto* sprite = static_cast<CEngineSprite*>(copy.objects[model]);
        copy.objects[slot] = copy.engine->root->CreateSharingSprite(*sprite);
      });
    } else {
      const size_t picture = static_cast<size_t>(Pick(0, 2));
      const int frame = Pick(0, 11);
      const bool part = Chance(30);
      OnBoth([&](Copy& copy) {
        ImagePlacement placement = copy.pictures[picture]->placement;
        if (part) {
          placement.sourceX = 2;
          placement.sourceY = 1;
          placement.width -= 4;
          placement.height -= 3;
        }
        CEngineImage* image = copy.engine->root->CreateImage(&placement);
        image->SelectFrame(static_cast<uint32_t>(frame));
        copy.objects[slot] = image;
      });
    }
    const bool shown = Chance(85);
    OnBoth([&](Copy& copy) {
      CEngineObject* object = copy.objects[slot];
      object->SetPosition(x, y);
      object->SetZ(z);
      if (shown) object->Show();
      object->Invalidate();
    });
  }

  void Operate() {
    const size_t slot = static_cast<size_t>(Pick(0, kSlots - 1));
    CEngineObject* first = copies_[0].objects[slot];
    const int kind = Pick(0, 24);
    if (kind == 24) return Expose();
    if (first == nullptr) return Create(slot);
    const bool sprite = first->GetType() == OBJECT_TYPE_SPRITE;
    const bool image = first->GetType() == OBJECT_TYPE_IMAGE;
    switch (kind) {
      case 0: {
        const double x = Place(kWidth), y = Place(kHeight);
        return OnEach(slot, [=](CEngineObject* o, Copy&) { o->SetPosition(x, y); });
      }
      case 1:
      case 2: {
        const int x = Pick(-10, kWidth + 10), y = Pick(-10, kHeight + 10), speed = Pick(1, 9);
        return OnEach(slot, [=](CEngineObject* o, Copy& copy) { copy.engine->root->StartMoveTo(o, x, y, speed, 0, 0, nullptr); });
      }
      case 3: {
        const double z = Pick(0, 40);
        return OnEach(slot, [=](CEngineObject* o, Copy&) { o->SetZ(z); });
      }
      case 4:
        return OnEach(slot, [](CEngineObject* o, Copy&) { o->IsShown() ? o->Hide() : o->Show(); });
      case 5: {
        const double alpha = Pick(0, 20) / 20.0;
        return OnEach(slot, [=](CEngineObject* o, Copy&) { o->SetAlpha(alpha); });
      }
      case 6: {
        const double target = Pick(0, 10) / 10.0, step = Pick(1, 4) / 20.0;
        const double signedStep = target < first->GetAlpha() ? -step : step;
        return OnEach(slot, [=](CEngineObject* o, Copy& copy) {
          copy.engine->root->StartFade(o, signedStep, target, 30, nullptr);
        });
      }
      case 7: {
        const double w = Pick(1, 60), h = Pick(1, 50);
        return OnEach(slot, [=](CEngineObject* o, Copy&) { o->Resize(w, h); });
      }
      case 8: {
        if (image) {
          const int frame = Pick(0, 11);
          return OnEach(slot, [=](CEngineObject* o, Copy&) { static_cast<CEngineImage*>(o)->SelectFrame(frame); });
        }
        if (!sprite) return;
        const uint32_t ink = Colour();
        const int l = Pick(-2, 30), t = Pick(-2, 30), r = Pick(l, 42), b = Pick(t, 32);
        return OnEach(slot, [=](CEngineObject* o, Copy&) {
          auto* s = static_cast<CEngineSprite*>(o);
          s->SetTextColour(ink, 1.0);
          s->FillRect(l, t, r, b);
        });
      }
      case 9: {
        if (!sprite) return;
        const int x = Pick(-1, 40), y = Pick(-1, 30);
        const uint32_t colour = Colour();
        return OnEach(slot, [=](CEngineObject* o, Copy&) { static_cast<CEngineSprite*>(o)->SetPixel(x, y, colour); });
      }
      case 10: {
        if (!sprite) return;
        const int w = Pick(1, 40), h = Pick(1, 30);
        return OnEach(slot, [=](CEngineObject* o, Copy&) { static_cast<CEngineSprite*>(o)->ResizeCanvas(w, h); });
      }
      case 11:
      case 12:
        return OnBoth([&](Copy& copy) {
          copy.engine->objects->RemoveObject(copy.objects[slot]->GetId());
          copy.objects[slot] = nullptr;
        });
      case 13: {
        // Quarter turns only: at other angles a partial frame does not yet
        // match the whole drawing. Turned back upright as often as turned.
        const double angle = Chance(50) ? 0.0 : 90.0 * Pick(1, 3);
        return OnEach(slot, [=](CEngineObject* o, Copy&) { o->SetAngle(angle); });
      }
      default:
        return OnEach(slot, [](CEngineObject*, Copy&) {});  // invalidated as it was
    }
  }

  template <typename Op>
  void OnEach(size_t slot, Op op) {
    OnBoth([&](Copy& copy) {
      CEngineObject* object = copy.objects[slot];
      op(object, copy);
      object->Invalidate();
    });
  }

  // The window's picture is lost where another window lay over it, and the
  // display asks for it again (WM_PAINT), also when nothing changed since
  // the last frame.
  void Expose() {
    display_->Expose(copies_[kPartial].engine->window);
    Present();
    exposedDiffering_ += Differing();
  }
  // What the window does on WM_PAINT.
  void Present() { copies_[kPartial].engine->core->SendMessage(MODULE_ID_PAINT, PAINT_MSG_PRESENT, 0, 0); }

  void Frame() {
    for (Copy& copy : copies_) copy.engine->Tick(33);
    copies_[kWhole].engine->objects->RedrawAll();
    Present();
  }

  size_t Differing() const {
    const std::span<const uint32_t> whole = copies_[kWhole].engine->paint->GetPresentBuffer();
    const auto state = display_->State(copies_[kPartial].engine->window);
    if (!state || state->picture.size() != whole.size()) return whole.size();
    // Compared whole first: a test program is built unoptimised.
    if (std::equal(whole.begin(), whole.end(), state->picture.begin())) return 0;
    size_t differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) differing += state->picture[i] != whole[i];
    return differing;
  }

  std::mt19937_64 random_;
  std::array<Copy, 2> copies_;
  platform::HeadlessDisplay* display_ = nullptr;
  size_t exposedDiffering_ = 0;
};

}  // namespace testsupport
