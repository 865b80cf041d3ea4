// The object's operations that go through its object module: adding objects
// with itself as creator, bringing itself to the front of its draw order, and
// keeping the cursor inside its clip rectangle while a confined drag lasts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/Cursor.h"
#include "platform/ProgramFolder.h"
#include "platform/WindowApi.h"
#include "platform/headless/HeadlessDisplay.h"
#include "tests/engine_scene/SceneFixture.h"

namespace {

using scene_test::Probe;
using scene_test::SceneFixture;

class Built : public CEngineObject {
 public:
  void OnCreate() override { registeredAtCreate = IsRegistered(); ++creates; }
  int creates = 0;
  bool registeredAtCreate = false;
};

using ObjectRegistryOpsTest = SceneFixture;

TEST_F(ObjectRegistryOpsTest, AddObjectRegistersWithThisObjectAsCreator) {
  Probe* owner = Add(0, 0, 10, 10);
  Probe* creator = Add(0, 0, 10, 10);
  creator->SetOwner(owner);
  auto* made = new Built;
  creator->AddObject(made);
  EXPECT_TRUE(made->IsRegistered());
  EXPECT_EQ(objects->FindObject(made->GetId()), made);
  EXPECT_EQ(made->GetOwner(), owner);  // the creator's owner is handed on
  EXPECT_EQ(made->creates, 1);
  EXPECT_TRUE(made->registeredAtCreate);

  // An object without a module registers nothing.
  CEngineObject loose;
  auto orphan = std::make_unique<Built>();
  loose.AddObject(orphan.get());
  EXPECT_FALSE(orphan->IsRegistered());
  EXPECT_EQ(orphan->creates, 0);
}

TEST_F(ObjectRegistryOpsTest, BringToFrontGoesAboveItsOwnDrawOrderOnly) {
  Probe* back = Add(0, 0, 10, 10);
  Probe* middle = Add(0, 0, 10, 10);
  Probe* other = Add(0, 0, 10, 10);
  for (Probe* p : {back, middle}) p->SetDrawOrder(5);
  other->SetDrawOrder(6);
  back->SetZ(3.0);
  middle->SetZ(40.5);
  other->SetZ(900.0);
  Probe child;
  back->AddChild(&child, CHILD_LINK_Z);

  back->BringToFront();
  EXPECT_DOUBLE_EQ(back->GetZ(), 41.5);
  EXPECT_DOUBLE_EQ(child.GetZ(), 38.5);  // moved by the same amount
  EXPECT_DOUBLE_EQ(other->GetZ(), 900.0);
  back->RemoveAllChildren();

  // Below zero the top of a draw order is taken as 0.
  middle->SetDrawOrder(7);
  middle->SetZ(-50.0);
  middle->BringToFront();
  EXPECT_DOUBLE_EQ(middle->GetZ(), 1.0);

  CEngineObject loose;
  loose.SetZ(2.0);
  loose.BringToFront();
  EXPECT_DOUBLE_EQ(loose.GetZ(), 2.0);
}

// A host window away from the screen's origin, so that client and screen
// coordinates differ.
class ConfinedDragTest : public SceneFixture {
 protected:
  static constexpr platform::RECT kScreen{0, 0, 1600, 1000};
  static constexpr int kWindowX = 120, kWindowY = 80;

  void SetUp() override {
    display = &platform::HeadlessDisplay::Install();
    display->SetScreenRect(kScreen);
    char pattern[] = "/tmp/engine-drag-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    platform::SetProgramFolder(folder);  // the run log goes here
    platform::RegisterClass(platform::WNDCLASS{0, platform::DefWindowProc, nullptr, "ConfinedDragTestWindow"});
    window = platform::CreateWindowEx(0, "ConfinedDragTestWindow", "host", 0, kWindowX, kWindowY, 640, 480,
                                      nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    core->Start(window);
    object = Add<CEngineObject>(100, 100, 200, 100);
    object->SetClipRect(MakeRect(10, 20, 110, 70));
    object->AddFlags(OBJECT_FLAG_DRAG_CONFINED);
  }
  void TearDown() override {
    platform::ClipCursor(nullptr);
    platform::DestroyWindow(window);
    platform::SetProgramFolder("");
    std::filesystem::remove_all(folder);
  }

  void Deliver(uint32_t eventId) {
    EngineEvent ev{object->GetId(), eventId, 0, 0};
    objects->DeliverEvent(&ev);
  }
  static platform::RECT Clip() {
    platform::RECT clip;
    platform::GetClipCursor(&clip);
    return clip;
  }

  platform::HeadlessDisplay* display = nullptr;
  std::string folder;
  platform::HWND window = nullptr;
  CEngineObject* object = nullptr;
  const platform::RECT onScreen{10 + kWindowX, 20 + kWindowY, 110 + kWindowX, 70 + kWindowY};
};

TEST_F(ConfinedDragTest, PressConfinesToTheClipOnScreenAndReleaseFreesTheCursor) {
  Deliver(EVENT_MOUSE_DOWN);
  EXPECT_EQ(Clip(), onScreen);
  ASSERT_TRUE(display->CursorClip());
  EXPECT_EQ(*display->CursorClip(), onScreen);

  Deliver(EVENT_MOUSE_UP);
  EXPECT_FALSE(display->CursorClip());
  EXPECT_EQ(Clip(), kScreen);
}

TEST_F(ConfinedDragTest, ReleaseRestoresTheClipInForceBeforeThePress) {
  const platform::RECT before{0, 0, 500, 400};
  platform::ClipCursor(&before);
  Deliver(EVENT_MOUSE_DOWN);
  Deliver(EVENT_MOUSE_DOWN);  // a second press keeps the first saved clip
  EXPECT_EQ(Clip(), onScreen);
  Deliver(EVENT_MOUSE_UP);
  EXPECT_EQ(Clip(), before);
}

TEST_F(ConfinedDragTest, NeedsBothFlagsAndAPressBeforeTheRelease) {
  const platform::RECT before{0, 0, 500, 400};
  platform::ClipCursor(&before);
  // A release that follows no confining press leaves the clip alone.
  Deliver(EVENT_MOUSE_UP);
  EXPECT_EQ(Clip(), before);

  object->RemoveFlags(OBJECT_FLAG_DRAG_CONFINED);
  Deliver(EVENT_MOUSE_DOWN);
  EXPECT_EQ(Clip(), before);

  object->AddFlags(OBJECT_FLAG_DRAG_CONFINED);
  object->RemoveFlags(OBJECT_FLAG_CLIP);
  Deliver(EVENT_MOUSE_DOWN);
  EXPECT_EQ(Clip(), before);
}

TEST_F(ConfinedDragTest, ObjectReleasedDuringTheDragFreesTheCursor) {
  Deliver(EVENT_MOUSE_DOWN);
  ASSERT_EQ(Clip(), onScreen);
  objects->RemoveObject(object->GetId());
  EXPECT_FALSE(display->CursorClip());
  EXPECT_EQ(Clip(), kScreen);
}

}  // namespace
