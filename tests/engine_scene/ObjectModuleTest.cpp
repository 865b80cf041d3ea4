// The object registry: ids, lookups, event delivery, hit testing and
// destruction, including destruction from inside an object's own handler.

#include "engine/core/MemoryPool.h"
#include "tests/engine_scene/SceneFixture.h"

namespace scene_test {
namespace {

using ObjectModuleTest = SceneFixture;

// Ids count up from 1, and the first depth is -9999, one higher for each registration. With five
// objects made and 2 and 4 removed, the next id is 6, not a freed one, and the count is 5 - 2 + 1
// = 4.
TEST_F(ObjectModuleTest, IdsAndDepthsFollowRegistrationAndAreNeverReused) {
  Probe* first = Add(10, 10, 4, 4);
  Probe* second = Add(20, 20, 4, 4);
  EXPECT_EQ(first->GetId(), 1u);
  EXPECT_EQ(first->GetZ(), -9999.0);
  EXPECT_EQ(second->GetId(), 2u);
  EXPECT_EQ(second->GetZ(), -9998.0);
  Add(0, 0, 1, 1);
  Add(0, 0, 1, 1);
  Add(0, 0, 1, 1);
  objects->RemoveObject(2);
  objects->RemoveObject(4);
  EXPECT_EQ(Add(0, 0, 1, 1)->GetId(), 6u);
  EXPECT_EQ(objects->FindObject(2), nullptr);
  EXPECT_EQ(objects->FindObject(0), nullptr);
  EXPECT_EQ(objects->FindObject(1), first);
  EXPECT_EQ(objects->GetObjectCount(), 4u);
  objects->AddObject(first, nullptr);  // already registered: ignored
  EXPECT_EQ(first->GetId(), 1u);
  EXPECT_EQ(objects->GetObjectCount(), 4u);
}

TEST_F(ObjectModuleTest, NamesFindTheFirstRegisteredExactly) {
  Probe* a = Add(0, 0, 1, 1);
  Probe* b = Add(0, 0, 1, 1);
  Add(0, 0, 1, 1);  // no name
  a->SetName("object_cursor");
  b->SetName("object_cursor");
  EXPECT_EQ(objects->FindObjectByName("object_cursor"), a);
  // The lookup is case-sensitive.
  EXPECT_EQ(objects->FindObjectByName("Object_cursor"), nullptr);
  EXPECT_EQ(objects->FindObjectByName("missing"), nullptr);
}

TEST_F(ObjectModuleTest, NamesFollowRenamingAndRemoval) {
  Probe* a = Add(0, 0, 1, 1);
  Probe* b = Add(0, 0, 1, 1);
  a->SetName("board");
  b->SetName("board");
  a->SetName("panel");  // a second name replaces the first
  // The earlier holder of the name has given it up, so the lookup passes to the next object that
  // carries it.
  EXPECT_EQ(objects->FindObjectByName("board"), b);
  EXPECT_EQ(objects->FindObjectByName("panel"), a);
  objects->RemoveObject(b->GetId());
  EXPECT_EQ(objects->FindObjectByName("board"), nullptr);
  // A name given before registration counts from the registration on.
  auto* c = new Probe;
  c->SetName("panel");
  objects->AddObject(c, nullptr);
  // Object a took this name by renaming but was registered before c, so it keeps the name until it
  // is removed.
  EXPECT_EQ(objects->FindObjectByName("panel"), a);
  objects->RemoveObject(a->GetId());
  EXPECT_EQ(objects->FindObjectByName("panel"), c);
}

// A sent event returns the handler's answer, here the probe's 7, and an id that is not registered
// gives 0. A posted event is copied, so clearing the caller's eventId does not change what
// arrives.
TEST_F(ObjectModuleTest, SentEventsAnswerAtOncePostedOnesOnTheNextUpdate) {
  Probe* p = Add(0, 0, 1, 1);
  EngineEvent sent{p->GetId(), 80000001, 5, 6};
  EXPECT_EQ(p->SendEvent(&sent), 7);
  EngineEvent nowhere{99, 80000001, 0, 0};
  EXPECT_EQ(p->SendEvent(&nowhere), 0);

  EngineEvent posted{p->GetId(), 80000002, 1, 2};
  p->PostEvent(&posted);
  posted.eventId = 0;  // the caller's record may be reused at once
  EXPECT_EQ(p->Ids(), (std::vector<uint32_t>{80000001}));
  Tick();
  EXPECT_EQ(p->Ids(), (std::vector<uint32_t>{80000001, 80000002}));
  EXPECT_EQ(p->got.back().param2, 2u);
}

TEST_F(ObjectModuleTest, AnEventPostedToAnObjectRemovedMeanwhileIsDroppedAndItsCopyReturned) {
  Probe* p = Add(0, 0, 1, 1);
  Tick();
  // Taken after an update, so that the difference measured below comes from the posted event
  // alone.
  const size_t inUse = MemoryPool::TotalInUse();
  EngineEvent posted{p->GetId(), 80000002, 0, 0};
  p->PostEvent(&posted);
  EXPECT_GT(MemoryPool::TotalInUse(), inUse);
  objects->RemoveObject(p->GetId());
  Tick();
  // The event had no receiver left, yet its pool memory must be given back.
  EXPECT_EQ(MemoryPool::TotalInUse(), inUse);
}

TEST_F(ObjectModuleTest, AnObjectRemovingItselfInItsHandlerIsDeletedAfterTheHandlerReturns) {
  struct Tracked : Probe {
    ~Tracked() override { *deleted = true; }
    bool* deleted = nullptr;
  };
  bool deleted = false;
  Tracked* t = Add<Tracked>(0, 0, 1, 1);
  // The destructor writes through this pointer, so it must be set before anything can delete the
  // object.
  t->deleted = &deleted;
  Probe* child = Add(0, 0, 1, 1);
  t->AddChild(child, CHILD_LINK_OWNED);
  const uint32_t id = t->GetId(), childId = child->GetId();
  t->onEvent = [&, t](EngineEvent*) {
    objects->RemoveObject(id);
    EXPECT_EQ(objects->FindObject(id), nullptr);  // unregistered at once
    EXPECT_FALSE(deleted);                         // but still alive
    t->result = 3;                                 // its own memory is still usable
  };
  EngineEvent ev{id, 80000001, 0, 0};
  // The answer 3 was set after the removal, so the object must outlive its handler until the
  // result has been read.
  EXPECT_EQ(objects->DeliverEvent(&ev), 3);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(objects->FindObject(childId), nullptr);  // owned children went with it
}

TEST_F(ObjectModuleTest, ReleasingAPointerTwiceDoesNotTouchTheGoneObject) {
  Probe* p = Add(0, 0, 1, 1);
  // The message carries both pointer and id. By the time it is handled the object is gone, so the
  // pointer must not be followed.
  core->PostMessage(MODULE_ID_OBJECT, OBJECT_MSG_RELEASE_OBJECT, reinterpret_cast<uintptr_t>(p), p->GetId());
  objects->RemoveObject(p->GetId());
  Tick();  // the posted release finds nothing
  EXPECT_EQ(objects->GetObjectCount(), 0u);
}

// Each step undoes the advantage the step before relied on. The depths start at -9999 for low and
// -9998 for high; later, draw order 5 wins although the other object's z is 500.
TEST_F(ObjectModuleTest, HitTestPrefersDrawOrderThenDepthThenTheEarlierObject) {
  Probe* low = Add(100, 100, 50, 50);
  Probe* high = Add(100, 100, 50, 50);
  low->SetInputEnabled(true);
  high->SetInputEnabled(true);
  EXPECT_EQ(objects->HitTest(100, 100), high);  // registered later: higher z
  high->SetZ(low->GetZ());
  high->Invalidate();
  EXPECT_EQ(objects->HitTest(100, 100), low);  // equal z: the lower id keeps it
  low->SetDrawOrder(5);
  high->SetZ(500);
  low->Invalidate();
  high->Invalidate();
  EXPECT_EQ(objects->HitTest(100, 100), low);  // draw order beats any z
  // A pass-through object is skipped, and the search goes on to the one behind it.
  low->AddFlags(OBJECT_FLAG_PASS_THROUGH);
  EXPECT_EQ(objects->HitTest(100, 100), high);
  high->SetInputEnabled(false);
  EXPECT_EQ(objects->HitTest(100, 100), nullptr);
  EXPECT_EQ(objects->HitTest(300, 300), nullptr);
}

TEST_F(ObjectModuleTest, ObjectsOutsideTheViewportAreNotHit) {
  Probe* away = Add(2000, 100, 50, 50);
  away->SetInputEnabled(true);
  EXPECT_EQ(objects->GetDrawIndex(away->GetId()), -1);
  objects->SetViewportCentre(2000, 100);
  // Hit tests take view coordinates: with the viewport centred on (2000, 100), the object's centre
  // appears at (400, 300).
  EXPECT_EQ(objects->HitTest(400, 300), away);
}

// The search starts at the object itself and climbs through its parents. It gives 0 when no object
// on the way is focusable or the id is unknown.
TEST_F(ObjectModuleTest, FocusGoesToTheNearestFocusableAncestor) {
  Probe* edit = Add(0, 0, 10, 10);
  Probe* button = Add(0, 0, 5, 5);
  edit->AddChild(button, 0);
  edit->SetFocusable(true);
  EXPECT_EQ(objects->FindFocusable(button->GetId()), edit->GetId());
  edit->SetFocusable(false);
  EXPECT_EQ(objects->FindFocusable(button->GetId()), 0u);
  EXPECT_EQ(objects->FindFocusable(77), 0u);
}

TEST_F(ObjectModuleTest, TopDepthIsSearchedPerDrawOrderFromZero) {
  Add(0, 0, 1, 1);
  Probe* layered = Add(0, 0, 1, 1);
  layered->SetDrawOrder(3);
  layered->SetZ(12.5);
  EXPECT_EQ(objects->GetTopZ(3), 12.5);
  // The search starts from 0, so the depth of -9999 in this draw order does not count. A draw
  // order without objects gives 0 too.
  EXPECT_EQ(objects->GetTopZ(0), 0.0);  // registered depths are negative
  EXPECT_EQ(objects->GetTopZ(9), 0.0);
}

// Objects 0, 1 and 2 form a chain of ownership and are also registered themselves, while 3 stands
// alone. A count above 4 would mean that a child was destroyed both through its parent and through
// the registry.
TEST_F(ObjectModuleTest, UnloadingDestroysEveryObjectOnceEvenWithOwnedChildren) {
  struct Counted : Probe {
    ~Counted() override { ++*count; }
    int* count = nullptr;
  };
  int count = 0;
  std::vector<Counted*> made;
  for (int i = 0; i < 4; ++i) {
    made.push_back(Add<Counted>(0, 0, 1, 1));
    made.back()->count = &count;
  }
  made[0]->AddChild(made[1], CHILD_LINK_OWNED);
  made[1]->AddChild(made[2], CHILD_LINK_OWNED);
  EXPECT_EQ(core->UnloadModule(MODULE_ID_OBJECT), GLIMWELL_RETURN_OK);
  EXPECT_EQ(count, 4);
}

}  // namespace
}  // namespace scene_test
