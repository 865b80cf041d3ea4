// The changed marks of objects and their graphics: over random changes made
// through the setters (and passed on to linked children), an object that
// no longer looks as it did when its marks were last cleared is marked.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/FrameView.h"
#include "engine/core/ImageRecord.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineObject.h"
#include "engine/scene/CEngineSprite.h"

namespace {

// A two-frame 32-bit picture with delays, so that frame changes happen.
struct TwoFrames {
  // The record points at this object's own vectors, which are already built when the constructor
  // body runs; a copy would still point at the first one's. The 4 x 8 = 32 words hold two 4 x 4
  // frames, hence the placement height of 4.
  TwoFrames() {
    record.width = 4;
    record.height = 8;
    record.frameCount = 2;
    record.pixels = reinterpret_cast<uint8_t*>(words.data());
    record.pixelBytes = uint32_t(words.size() * 4);
    record.delays = delays.data();
    placement.imageId = 7;
    placement.image = &record;
    placement.width = 4;
    placement.height = 4;
  }
  std::vector<uint32_t> words = std::vector<uint32_t>(32, 0xFF102030);
  std::vector<uint32_t> delays = {30, 50};
  ImageRecord record;
  ImagePlacement placement;
};

// What a copy of the object would be compared on: geometry, name, the
// graphic's placement and its record's pixels (by their change stamp).
using Look = std::tuple<double, double, double, double, double, double, double, uint32_t, uint32_t, int32_t,
                        int32_t, int32_t, int32_t, int32_t, std::string, uint32_t, const ImageRecord*, int32_t,
                        int32_t, int32_t, int32_t, int32_t, uint32_t, uint64_t>;

// The name is copied into the tuple, so a later SetName cannot alter a kept look, and a null name
// counts as an empty one. The record's change stamp stands for the pixels: a write that left the
// stamp as it was would go unseen here.
Look LookOf(CEngineObject& object) {
  ObjectGeometry g;
  object.GetGeometry(&g);
  ImagePlacement p;
  if (FrameView* graphic = object.GetGraphic()) graphic->GetPlacement(&p);
  const char* name = object.GetName();
  return {g.x,         g.y,         g.z,        g.angle,   g.alpha,       g.width,        g.height,
          g.flags,     g.drawOrder, g.shown,    g.clip.left, g.clip.top,  g.clip.right,   g.clip.bottom,
          name ? name : "", p.imageId, p.image, p.sourceX,  p.sourceY,   p.width,        p.height,
          p.frame,     p.colourKeyWord, p.image != nullptr ? p.image->changeStamp : 0};
}

// A change may be marked on the object or on its graphic, so both are asked. ClearMarks has to
// clear both too, or an old mark on one could hide a missing mark on the other.
bool Marked(CEngineObject& object) {
  FrameView* graphic = object.GetGraphic();
  return object.IsMarkedChanged() || (graphic != nullptr && graphic->IsMarkedChanged());
}

void ClearMarks(CEngineObject& object) {
  object.ClearChangedMark();
  if (FrameView* graphic = object.GetGraphic()) graphic->ClearChangedMark();
}

TEST(ChangedMarkTest, AnObjectThatNoLongerLooksAsItDidIsMarked) {
  TwoFrames picture;
  CEngineImage parent;
  CEngineImage image;
  CEngineSprite sprite;
  CEngineObject plain;
  parent.SetImage(&picture.placement, true);
  image.SetImage(&picture.placement, true);
  sprite.CreateCanvas(6, 5, 0x00FFFFFF, nullptr);
  // Image and sprite hang under the parent and the plain object under the sprite, so one change to
  // the parent can pass down two levels.
  parent.AddChild(&image, CHILD_LINK_FOLLOW_ALL | CHILD_LINK_SHOW | CHILD_LINK_HIDE);
  parent.AddChild(&sprite, CHILD_LINK_FOLLOW_ALL);
  sprite.AddChild(&plain, CHILD_LINK_FOLLOW_NO_SCALE);
  std::vector<CEngineObject*> objects = {&parent, &image, &sprite, &plain};

  std::mt19937 random(5);
  // Both ends are included: number(-3, 3) adds random() % 7 to -3.
  const auto number = [&random](int from, int to) { return from + int(random() % uint32_t(to - from + 1)); };
  using Change = std::function<void(CEngineObject&)>;
  // An entry that does not fit the chosen object, such as a pixel write on an image, does nothing.
  // The narrow ranges make values repeat often, and a mark set without a visible change is
  // allowed: the test asks just that a changed look is marked.
  const std::vector<std::pair<const char*, Change>> changes = {
      {"SetPosition", [&](CEngineObject& o) { o.SetPosition(number(-50, 50), number(-50, 50)); }},
      {"Move", [&](CEngineObject& o) { o.Move(number(-3, 3), number(-3, 3)); }},
      {"SetSize", [&](CEngineObject& o) { o.SetSize(number(0, 9), number(0, 9)); }},
      {"SetZ", [&](CEngineObject& o) { o.SetZ(number(0, 5)); }},
      {"MoveZ", [&](CEngineObject& o) { o.MoveZ(number(-2, 2)); }},
      {"Show", [](CEngineObject& o) { o.Show(); }},
      {"Hide", [](CEngineObject& o) { o.Hide(); }},
      {"SetAlpha", [&](CEngineObject& o) { o.SetAlpha(number(0, 4) / 4.0); }},
      {"SetAngle", [&](CEngineObject& o) { o.SetAngle(number(0, 3) * 90); }},
      {"Rotate", [&](CEngineObject& o) { o.Rotate(number(-1, 1) * 30); }},
      {"RotateAround", [&](CEngineObject& o) { o.RotateAround(number(0, 9), number(0, 9), 90); }},
      {"Scale", [&](CEngineObject& o) { o.Scale(number(1, 3) / 2.0, number(1, 3) / 2.0); }},
      {"Resize", [&](CEngineObject& o) { o.Resize(number(0, 9), number(0, 9)); }},
      {"SetClipRect", [&](CEngineObject& o) { o.SetClipRect(MakeRect(number(0, 4), 0, number(5, 9), 9)); }},
      {"SetVisible", [&](CEngineObject& o) { o.SetVisible(number(0, 1) == 1); }},
      {"SetGeometry",
       [&](CEngineObject& o) {
         ObjectGeometry g;
         o.GetGeometry(&g);
         g.y += number(-1, 1);
         o.SetGeometry(&g);
       }},
      {"SetName", [&](CEngineObject& o) { o.SetName(number(0, 1) ? "one" : "two"); }},
      {"SetInputEnabled", [&](CEngineObject& o) { o.SetInputEnabled(number(0, 1) == 1); }},
      {"SetFocusable", [&](CEngineObject& o) { o.SetFocusable(number(0, 1) == 1); }},
      {"SetFlags", [&](CEngineObject& o) { o.SetFlags(uint32_t(number(0, 3)) << 2); }},
      {"AddFlags", [&](CEngineObject& o) { o.AddFlags(OBJECT_FLAG_CLIP_FOLLOWS); }},
      {"RemoveFlags", [&](CEngineObject& o) { o.RemoveFlags(OBJECT_FLAG_CLIP_FOLLOWS | OBJECT_FLAG_INPUT); }},
      {"SetDrawOrder", [&](CEngineObject& o) { o.SetDrawOrder(uint32_t(number(0, 3))); }},
      {"SetTopmost", [](CEngineObject& o) { o.SetTopmost(); }},
      {"RaiseToDialogLayer", [](CEngineObject& o) { o.RaiseToDialogLayer(); }},
      {"graphic SelectFrame",
       [&](CEngineObject& o) {
         // Frames 0 to 3 are asked of a picture that has two, so numbers past its last frame are
         // tried as well.
         if (FrameView* graphic = o.GetGraphic()) graphic->SelectFrame(number(0, 3));
       }},
      {"graphic NextFrame",
       [](CEngineObject& o) {
         if (FrameView* graphic = o.GetGraphic()) graphic->NextFrame();
       }},
      {"graphic FrameAtTime",
       [&](CEngineObject& o) {
         // The delays add up to 30 + 50 = 80, so times up to 100 run past the end of one round.
         if (FrameView* graphic = o.GetGraphic()) graphic->FrameAtTime(uint32_t(number(0, 100)), 0);
       }},
      {"graphic SetSize",
       [&](CEngineObject& o) {
         if (FrameView* graphic = o.GetGraphic()) graphic->SetSize(number(1, 4), number(1, 4));
       }},
      {"graphic SetColourKeyWord",
       [&](CEngineObject& o) {
         if (FrameView* graphic = o.GetGraphic()) graphic->SetColourKeyWord(uint32_t(number(0, 2)));
       }},
      {"image SetImage",
       [&](CEngineObject& o) {
         if (auto* i = dynamic_cast<CEngineImage*>(&o)) i->SetImage(&picture.placement, number(0, 1) == 1);
       }},
      {"sprite FillRect",
       [&](CEngineObject& o) {
         if (auto* s = dynamic_cast<CEngineSprite*>(&o)) s->FillRect(0, 0, number(1, 5), number(1, 4));
       }},
      {"sprite SetPixel",
       [&](CEngineObject& o) {
         // The ranges fit the 6 x 5 canvas made at the start; after a resize down to 4 x 4 a pixel
         // can fall outside.
         if (auto* s = dynamic_cast<CEngineSprite*>(&o)) s->SetPixel(number(0, 5), number(0, 4), random());
       }},
      {"sprite Clear",
       [](CEngineObject& o) {
         if (auto* s = dynamic_cast<CEngineSprite*>(&o)) s->Clear();
       }},
      {"sprite ResizeCanvasCleared",
       [&](CEngineObject& o) {
         if (auto* s = dynamic_cast<CEngineSprite*>(&o)) s->ResizeCanvasCleared(number(4, 7), number(4, 7));
       }},
  };

  std::vector<Look> asCleared;
  // Marks and looks are reset together and in the order of objects, so asCleared[i] is how object
  // i looked when its marks were last cleared.
  const auto clearAll = [&] {
    asCleared.clear();
    for (CEngineObject* object : objects) {
      ClearMarks(*object);
      asCleared.push_back(LookOf(*object));
    }
  };
  // The set-up above may have left marks, which would hide a missing one in the first steps.
  clearAll();
  for (int step = 0; step < 4000; ++step) {
    const auto& [name, change] = changes[random() % changes.size()];
    change(*objects[random() % objects.size()]);
    // The four objects are checked after each step, not just the one picked, because the links may
    // have passed the change on. The comparison is with the last clearing, so a value changed and
    // then changed back needs no mark.
    for (size_t i = 0; i < objects.size(); ++i) {
      if (LookOf(*objects[i]) != asCleared[i]) {
        ASSERT_TRUE(Marked(*objects[i])) << "object " << i << " changed unmarked by " << name << " at step " << step;
      }
    }
    // Clearing about one step in four lets marks stand over several changes. Without it the
    // objects would soon be marked for good and the check could hardly fail.
    if (random() % 4 == 0) clearAll();
  }
}

}  // namespace
