#pragma once
// A randomized check of the engine's drawing: one random scene built twice,
// on two headless engines, and drawn a third time by the plain painter of
// ReferenceDrawer.h. Both engines take the same random operations between
// frames: sprites, canvases and canvases shared, frame strips and colour-
// keyed pictures, parts of pictures and pictures blended onto a matte,
// fades, depth changes, layers (draw orders, the topmost and the dialogs'
// layer, brought to the front), children linked to parents and unlinked,
// clip rectangles, hides and shows, moves by task (some accelerating) and by
// position at fractional places, turns at any angle and by task, resizes and
// drawing at other sizes, frame animations, drawing on canvases, removals,
// exposes of the window, and ticks of many lengths. Opaque pictures large
// enough to hide what lies under them are among the pictures, drawn at
// their size and scaled on one axis or both. The first engine draws
// each frame as the program does, only where something changed, leaving out
// what opaque pictures hide, and presents it; the second draws the whole
// scene every frame, every object from the bottom up, from a draw list made
// afresh. Each frame the
// first one's presented picture must equal the second one's drawing pixel
// for pixel, and on the frames asked for, the painter's drawing of the same
// objects, in the layers the scene expects of its operations, up to the
// rounding that the painter allows.
// The short run is a test; a long run over many seeds is a fuzz target.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "engine/core/FrameView.h"
#include "engine/core/ImageRecord.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/ReferenceDrawer.h"
#include "tests/support/StripImage.h"

namespace testsupport {

class RandomScene {
 public:
  static constexpr int kWidth = 200, kHeight = 150;
  static constexpr size_t kSlots = 64;

  // Pixels of a frame that differ from what they should be.
  struct Differences {
    size_t fromWhole = 0;      // the presented picture from the whole drawing
    size_t fromReference = 0;  // the whole drawing from the painter's
  };

  // With `paintEvery` n > 0, every n-th frame is also compared with the
  // painter's drawing (which is slow in an unoptimised test program).
  // The engine drawing whole frames is made first: the display that each
  // engine installs replaces the one before, and the partial one is the
  // engine whose presented picture is read back.
  explicit RandomScene(uint64_t seed, int paintEvery = 0) : random_(seed), paintEvery_(paintEvery) {
    copies_[kWhole].engine = std::make_unique<HeadlessEngine>(kWidth, kHeight);
    copies_[kWhole].engine->paint->SetSkipHidden(false);
    copies_[kPartial].engine = std::make_unique<HeadlessEngine>(kWidth, kHeight);
    display_ = copies_[kPartial].engine->display;
    for (Copy& copy : copies_) MakePictures(copy);
    for (size_t slot = 0; slot < kSlots; ++slot) Create(slot);
    Frame();
  }

  // Runs random operations, then one frame; answers how many pixels differ,
  // after the frame and after each expose among the operations.
  Differences Step() {
    const int operations = Pick(0, 6);
    exposed_ = 0;
    for (int i = 0; i < operations; ++i) Operate();
    Frame();
    const bool painted = paintEvery_ > 0 && ++frames_ % paintEvery_ == 0;
    return {exposed_ + Differing(), painted ? FromReference() : 0};
  }

 private:
  struct Copy {
    std::unique_ptr<HeadlessEngine> engine;
    std::vector<std::unique_ptr<StripImage>> pictures;
    std::array<CEngineObject*, kSlots> objects{};
  };
  // What the scene expects of a slot's layer and links: the layers are
  // painted from these, not from what the engine says.
  struct Expected {
    int parent = -1;
    uint32_t layer = 0;
    bool topLayer = false;  // joined the topmost or the dialogs' layer
  };
  // The index of the copy that draws whole frames.
  static constexpr size_t kWhole = 0, kPartial = 1;
  static constexpr size_t kKeyedPicture = 3;
  // A picture of 96 x 64 in a translucent frame 8 wide, opaque within:
  // enough for a cover, and large enough to be left out where covers above
  // it hide it. Scaled, its opaque part moves with the scale.
  static constexpr int kCoverWidth = 96, kCoverHeight = 64, kCoverFrame = 8;
  static constexpr uint32_t kMatte = 0xC0F0E0D0;  // a light colour; alpha above 0xC0 passes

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
    static constexpr double kFractions[] = {0.5, 0.708, 0.167, 0.999, -0.0909};
    double place = Chance(30) ? Pick(-3, 12) : Pick(-20, size + 20);
    switch (Pick(0, 3)) {
      case 0:
        return place;
      case 1:
        return place + kFractions[Pick(0, 4)];
      default:
        for (int steps = Pick(1, 4); steps > 0; --steps) place = std::nextafter(place, 0.0);
        return place;
    }
  }
  // Upright as often as turned; turned a quarter, by less than a degree or
  // by any angle with a fraction, either way.
  double Angle() {
    switch (Pick(0, 5)) {
      case 0:
      case 1:
        return 0;
      case 2:
        return 90.0 * Pick(1, 3);
      case 3:
        return Pick(-9, 9) / 10.0;
      default:
        return Pick(-3600, 3600) / 10.0 + (Chance(50) ? 0.0 : 0.03);
    }
  }

  // Frame strips of twelve frames of 10 x 10, each frame a colour and a
  // mark; a patterned picture of 24 x 18 with its own alpha; a keyed strip
  // of four frames of 12 x 8 whose pixels of alpha 0 are left out, in a
  // pattern of its own in each frame; a striped cover picture, opaque
  // within a translucent frame. Each is kept by both copies.
  static void MakePictures(Copy& copy) {
    std::vector<uint32_t> colours;
    for (uint32_t f = 0; f < 12; ++f) colours.push_back(0xFF000000u | (f * 0x151F0Bu + 0x203040u));
    for (int strip = 0; strip < 2; ++strip) {
      auto picture = std::make_unique<StripImage>(10, 10, colours);
      for (int f = 0; f < 12; ++f) picture->At(f % 10, (f + strip) % 10, f) = 0xFFFFFFFF;
      picture->At(9, 9, 0) = 0xFF102030;  // the last pixel of the first frame
      picture->record.changeStamp = ImageRecord::NewChangeStamp();
      copy.pictures.push_back(std::move(picture));
    }
    auto pattern = std::make_unique<StripImage>(24, 18, std::vector<uint32_t>{0x80FF8000});
    for (int y = 0; y < 18; ++y) {
      for (int x = 0; x < 24; ++x) {
        if ((x / 3 + y / 3) % 2 == 0) pattern->At(x, y) = 0xFF000000u | static_cast<uint32_t>(x * 10 << 8 | y * 14);
      }
    }
    pattern->At(23, 17) = 0xE0406080;
    pattern->record.flags |= IMAGE_FLAG_ALPHA;
    pattern->record.changeStamp = ImageRecord::NewChangeStamp();
    copy.pictures.push_back(std::move(pattern));
    auto keyed = std::make_unique<StripImage>(12, 8, std::vector<uint32_t>{0xFF3060A0, 0xFFA06030, 0xF0F0F0F0, 0xFF00A000});
    for (int f = 0; f < 4; ++f) {
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 12; ++x) {
          if ((x + y * (f + 1)) % 5 == 0) keyed->At(x, y, f) = 0x00FF00FF;
        }
      }
    }
    keyed->record.flags |= IMAGE_FLAG_KEYED;
    keyed->record.changeStamp = ImageRecord::NewChangeStamp();
    copy.pictures.push_back(std::move(keyed));
    auto cover = std::make_unique<StripImage>(kCoverWidth, kCoverHeight, std::vector<uint32_t>{0xFF204060});
    for (int y = 0; y < kCoverHeight; ++y) {
      for (int x = 0; x < kCoverWidth; ++x) {
        const bool frame = x < kCoverFrame || y < kCoverFrame || x >= kCoverWidth - kCoverFrame || y >= kCoverHeight - kCoverFrame;
        if (frame) {
          cover->At(x, y) = 0x80E0A040;
        } else if ((x + 2 * y) % 7 < 3) {
          cover->At(x, y) = 0xFF000000u | static_cast<uint32_t>(x * 2 << 16 | y * 3 << 8 | 0x90);
        }
      }
    }
    cover->record.flags |= IMAGE_FLAG_ALPHA;
    cover->record.changeStamp = ImageRecord::NewChangeStamp();
    copy.pictures.push_back(std::move(cover));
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
      // A third of the pictures are covers.
      const size_t picture = std::min<size_t>(static_cast<size_t>(Pick(0, 5)), 4);
      const int frame = Pick(0, 11);
      const bool part = Chance(30), matte = Chance(20);
      OnBoth([&](Copy& copy) {
        ImagePlacement placement = copy.pictures[picture]->placement;
        if (part) {
          placement.sourceX = 2;
          placement.sourceY = 1;
          placement.width -= 4;
          placement.height -= 3;
        }
        if (matte) placement.colourKeyWord = kMatte;
        CEngineImage* image = copy.engine->root->CreateImage(&placement);
        image->SelectFrame(static_cast<uint32_t>(frame));
        copy.objects[slot] = image;
      });
    }
    expected_[slot] = Expected{};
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
    const int kind = Pick(0, 30);
    if (kind == 30) return Expose();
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
        const bool speeding = Chance(40);
        const double acceleration = speeding ? Pick(1, 3) : 0, limit = speeding ? Pick(0, 12) : 0;
        return OnEach(slot, [=](CEngineObject* o, Copy& copy) {
          copy.engine->root->StartMoveTo(o, x, y, speed, acceleration, limit, nullptr);
        });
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
        if (image && Chance(50)) return Scale(slot);
        const double w = Pick(1, 60) + (Chance(30) ? 0.6 : 0.0), h = Pick(1, 50);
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
        if (image) return Animate(slot);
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
        return Remove(slot);
      case 13:
      case 14: {
        const double angle = Angle();
        return OnEach(slot, [=](CEngineObject* o, Copy&) { o->SetAngle(angle); });
      }
      case 15: {
        const double step = Pick(-40, 40) / 4.0, target = Angle();
        return OnEach(slot, [=](CEngineObject* o, Copy& copy) {
          copy.engine->root->StartRotation(o, step, target, 30, nullptr);
        });
      }
      case 16: {
        if (Chance(30)) return OnEach(slot, [](CEngineObject* o, Copy&) { o->RemoveFlags(OBJECT_FLAG_CLIP); });
        const int l = Pick(-10, kWidth), t = Pick(-10, kHeight);
        const EngineRect clip = MakeRect(l, t, l + Pick(0, 80), t + Pick(0, 60));
        return OnEach(slot, [=](CEngineObject* o, Copy&) { o->SetClipRect(clip); });
      }
      case 17:
      case 18:
        return Layer(slot);
      case 19:
      case 20:
        return Link(slot);
      case 21: {
        const int child = ChildOf(slot);
        if (child < 0) return;
        expected_[child].parent = -1;
        return OnEach(slot, [&](CEngineObject* o, Copy& copy) { o->RemoveChild(copy.objects[child]->GetId()); });
      }
      default:
        return OnEach(slot, [](CEngineObject*, Copy&) {});  // invalidated as it was
    }
  }

  // A picture at its own size, or scaled on one axis or on both, so that a
  // cover keeps its area.
  void Scale(size_t slot) {
    static constexpr double kScales[] = {1.0, 1.5, 0.75, 0.5};
    ImagePlacement placement;
    copies_[0].objects[slot]->GetGraphic()->GetPlacement(&placement);
    const int axes = Pick(0, 2);  // 0 width, 1 height, 2 both
    const double scale = kScales[Pick(0, 3)];
    const double w = placement.width * (axes != 1 ? scale : 1.0), h = placement.height * (axes != 0 ? scale : 1.0);
    OnEach(slot, [=](CEngineObject* o, Copy&) { o->Resize(w, h); });
  }

  void Animate(size_t slot) {
    static constexpr int32_t kModes[] = {FRAME_ANIM_LOOP, FRAME_ANIM_FRAMES, FRAME_ANIM_FOR_TIME};
    const int32_t mode = kModes[Pick(0, 2)], count = Pick(1, 30), start = Pick(0, 11);
    const uint32_t interval = static_cast<uint32_t>(Pick(20, 120));
    OnEach(slot, [=](CEngineObject* o, Copy& copy) {
      copy.engine->root->StartFrameAnimation(static_cast<CEngineImage*>(o), mode, count, start, interval, nullptr);
    });
  }

  // Into another layer, or to the front of its own. Joining the topmost or
  // the dialogs' layer takes the object's children with it, and the
  // children linked to it later.
  void Layer(size_t slot) {
    switch (Pick(0, 3)) {
      case 0: {
        const uint32_t order = static_cast<uint32_t>(Pick(0, 3));
        expected_[slot].layer = order;
        return OnEach(slot, [=](CEngineObject* o, Copy&) { o->SetDrawOrder(order); });
      }
      case 1:
        JoinLayer(slot, std::max(expected_[slot].layer, DRAW_ORDER_TOPMOST));
        return OnEach(slot, [](CEngineObject* o, Copy&) { o->SetTopmost(); });
      case 2:
        JoinLayer(slot, DRAW_ORDER_DIALOG);
        return OnEach(slot, [](CEngineObject* o, Copy&) { o->RaiseToDialogLayer(); });
      default:
        return OnEach(slot, [](CEngineObject* o, Copy&) { o->BringToFront(); });
    }
  }
  void JoinLayer(size_t slot, uint32_t layer) {
    expected_[slot].layer = layer;
    expected_[slot].topLayer = true;
    for (size_t child = 0; child < kSlots; ++child) {
      if (expected_[child].parent == static_cast<int>(slot)) JoinLayer(child, layer);
    }
  }

  // Links a parentless object to this one as a child that follows some of
  // its operations, and always its invalidation, so that what moves with
  // the parent is redrawn with it.
  void Link(size_t slot) {
    const size_t child = static_cast<size_t>(Pick(0, kSlots - 1));
    if (copies_[0].objects[child] == nullptr || expected_[child].parent >= 0) return;
    for (int up = static_cast<int>(slot); up >= 0; up = expected_[up].parent) {
      if (up == static_cast<int>(child)) return;  // no loops
    }
    static constexpr uint32_t kFollowed[] = {CHILD_LINK_MOVE,  CHILD_LINK_ALPHA, CHILD_LINK_ROTATE,
                                             CHILD_LINK_SCALE, CHILD_LINK_Z,     CHILD_LINK_CLIP,
                                             CHILD_LINK_SHOW,  CHILD_LINK_HIDE,  CHILD_LINK_FOLLOW_SHOW};
    uint32_t flags = CHILD_LINK_INVALIDATE;
    for (const uint32_t followed : kFollowed) flags |= Chance(40) ? followed : 0;
    expected_[child].parent = static_cast<int>(slot);
    if (expected_[slot].topLayer && expected_[slot].layer >= DRAW_ORDER_TOPMOST) {
      JoinLayer(child, expected_[slot].layer);
    }
    OnEach(slot, [&](CEngineObject* o, Copy& copy) { o->AddChild(copy.objects[child], flags); });
  }
  int ChildOf(size_t slot) {
    for (size_t child = 0; child < kSlots; ++child) {
      if (expected_[child].parent == static_cast<int>(slot)) return static_cast<int>(child);
    }
    return -1;
  }

  // A removed object leaves its parent; its children stay, unlinked.
  void Remove(size_t slot) {
    for (Expected& other : expected_) {
      if (other.parent == static_cast<int>(slot)) other.parent = -1;
    }
    expected_[slot] = Expected{};
    OnBoth([&](Copy& copy) {
      copy.engine->objects->RemoveObject(copy.objects[slot]->GetId());
      copy.objects[slot] = nullptr;
    });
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
    exposed_ += Differing();
  }
  // What the window does on WM_PAINT.
  void Present() { copies_[kPartial].engine->core->SendMessage(MODULE_ID_PAINT, PAINT_MSG_PRESENT, 0, 0); }

  // A few short ticks, between which the object module may or may not
  // update, then one longer than its update's interval (10 ms), so that the
  // frame shows every change.
  void Frame() {
    static constexpr int kShort[] = {1, 3, 7, 9}, kLong[] = {11, 16, 33, 47, 100};
    for (int ticks = Chance(30) ? Pick(1, 3) : 0; ticks > 0; --ticks) {
      const int ms = kShort[Pick(0, 3)];
      for (Copy& copy : copies_) copy.engine->Tick(ms);
    }
    const int ms = kLong[Pick(0, 4)];
    for (Copy& copy : copies_) copy.engine->Tick(ms);
    copies_[kWhole].engine->objects->RebuildDrawList();
    copies_[kWhole].engine->objects->RedrawAll();
    Present();
  }

  std::span<const uint32_t> Whole() const { return copies_[kWhole].engine->paint->GetPresentBuffer(); }

  size_t Differing() const {
    const std::span<const uint32_t> whole = Whole();
    const auto state = display_->State(copies_[kPartial].engine->window);
    if (!state || state->picture.size() != whole.size()) return whole.size();
    // Compared whole first: a test program is built unoptimised.
    if (std::equal(whole.begin(), whole.end(), state->picture.begin())) return 0;
    size_t differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) differing += state->picture[i] != whole[i];
    return differing;
  }

  // The painter's drawing of what the objects show, in the layers expected.
  size_t FromReference() {
    std::vector<ReferenceItem> items;
    for (size_t slot = 0; slot < kSlots; ++slot) {
      CEngineObject* object = copies_[kWhole].objects[slot];
      if (object == nullptr) continue;
      ObjectGeometry g;
      object->GetGeometry(&g);
      FrameView* view = object->GetGraphic();
      ImagePlacement placement;
      if (!g.shown || (g.flags & OBJECT_FLAG_HIDDEN) || view == nullptr || !view->GetPlacement(&placement)->image) {
        continue;
      }
      const ImageRecord& record = *placement.image;
      ReferenceItem item;
      item.picture = {reinterpret_cast<const uint32_t*>(record.pixels), record.width,
                      record.height * std::max<int>(1, record.frameCount), (record.flags & IMAGE_FLAG_ALPHA) != 0,
                      (record.flags & IMAGE_FLAG_KEYED) != 0};
      item.sourceX = placement.sourceX;
      item.sourceY = placement.sourceY + placement.frame * record.height;
      item.sourceWidth = placement.width;
      item.sourceHeight = placement.height;
      item.matte = placement.colourKeyWord;
      item.x = g.x;
      item.y = g.y;
      item.width = g.width;
      item.height = g.height;
      item.angle = g.angle;
      item.alpha = g.alpha;
      item.clipped = (g.flags & OBJECT_FLAG_CLIP) != 0;
      item.clipLeft = g.clip.left;
      item.clipTop = g.clip.top;
      item.clipRight = g.clip.right;
      item.clipBottom = g.clip.bottom;
      item.layer = expected_[slot].layer;
      item.z = g.z;
      item.id = object->GetId();
      items.push_back(item);
    }
    painter_.DrawAll(std::move(items));
    return painter_.Differing(Whole());
  }

  std::mt19937_64 random_;
  int paintEvery_;
  int frames_ = 0;
  ReferenceFrame painter_{kWidth, kHeight};
  std::array<Copy, 2> copies_;
  std::array<Expected, kSlots> expected_{};
  platform::HeadlessDisplay* display_ = nullptr;
  size_t exposed_ = 0;
};

}  // namespace testsupport
