/*
 * Pins down the base scene object: its starting state, limits, child links, bindings and event
 * handling. Much of it works on bare objects without a core, where changes pass from parent to
 * child directly and each link's flags decide what the child follows. The ObjectTest cases attach
 * objects to a core whose object module just records messages, so what an object sends can be
 * compared with an exact list. Many tests unlink their children before the local objects go out of
 * scope.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/scene/CEngineObject.h"
#include "engine/core/GameCore.h"
#include "engine/core/InputState.h"
#include "engine/core/ManualTimer.h"
#include "engine/core/ObjectMessages.h"
#include "tests/engine_core/TestModule.h"

namespace {

// A core whose object module is a recorder: objects registered by hand see
// their messages arrive there.
class ObjectTest : public testing::Test {
 protected:
  // The setup sits here and not in a constructor because ASSERT returns from the function, which a
  // constructor does not allow.
  void SetUp() override {
    core_ = std::make_unique<GameCore>(std::make_unique<ManualTimer>());
    ASSERT_EQ(core_->LoadModule(std::make_unique<TestModule>(MODULE_ID_OBJECT, log_), true, false),
              GLIMWELL_RETURN_OK);
    // A number that objects do not answer by themselves, so a 7 from SendEvent must have come from
    // the module.
    static_cast<TestModule*>(core_->FindModule(MODULE_ID_OBJECT))->answer = 7;
  }

  // Attaches an object by hand with the next id. The recorder is never told of it, so the caller
  // keeps ownership. The first id is 1, since 0 stands for no target in an event.
  std::unique_ptr<CEngineObject> Registered() {
    auto object = std::make_unique<CEngineObject>();
    object->Attach(core_.get(), ++nextId_);
    return object;
  }

  std::vector<uint32_t> Messages() const {
    std::vector<uint32_t> ids;
    for (const auto& r : log_.received) ids.push_back(r.msg);
    return ids;
  }

  // Declared before core_, and so destroyed after it: the module inside the core was given this
  // log.
  TestModuleLog log_;
  std::unique_ptr<GameCore> core_;
  uint32_t nextId_ = 0;
};

// Counts how often an owner is told about an object, and which one.
class OwnerRecorder : public CEngineObject {
 public:
  void OnObjectOwned(CEngineObject* obj) override { owned.push_back(obj); }
  std::vector<CEngineObject*> owned;
};

}  // namespace

TEST(CEngineObject, ConstructionState) {
  CEngineObject o;
  EXPECT_EQ(o.GetX(), -100000.0);
  EXPECT_EQ(o.GetY(), -100000.0);
  EXPECT_EQ(o.GetAlpha(), 1.0);
  EXPECT_EQ(o.GetWidth(), 0.0);
  EXPECT_EQ(o.GetHeight(), 0.0);
  // Shown and visible are separate states: a new object is visible but not yet shown.
  EXPECT_EQ(o.IsShown(), 0);
  EXPECT_TRUE(o.IsVisible());
  EXPECT_EQ(o.GetDrawOrder(), 0u);
  EXPECT_EQ(o.GetType(), OBJECT_TYPE_PLAIN);
  EXPECT_EQ(o.GetName(), nullptr);
  EXPECT_FALSE(o.IsRegistered());
  EXPECT_EQ(o.GetGraphic(), nullptr);
}

TEST(CEngineObject, DrawOrderAndDepthLimits) {
  CEngineObject parent, child;
  parent.SetDrawOrder(2000000);
  EXPECT_EQ(parent.GetDrawOrder(), 1000000u);
  // The order is unsigned, so 0xFFFFFFFF is a huge value to be cut to the limit and not a -1 that
  // would slip under it.
  parent.SetDrawOrder(0xFFFFFFFF);
  EXPECT_EQ(parent.GetDrawOrder(), 1000000u);
  // Topmost lies 100 above the limit that SetDrawOrder enforces, so no ordinary order can reach
  // it.
  parent.SetTopmost();
  EXPECT_EQ(parent.GetDrawOrder(), 1000100u);
  parent.AddChild(&child, CHILD_LINK_Z);  // children added later become topmost too
  EXPECT_EQ(child.GetDrawOrder(), 1000100u);
  EXPECT_TRUE(child.GetFlags() & OBJECT_FLAG_TOPMOST);

  parent.SetZ(10);
  EXPECT_EQ(child.GetZ(), 10.0);
  // The step up is only 0.0000001, so the tolerance has to be far smaller to notice it missing.
  EXPECT_NEAR(parent.GetZAbove(), 10.0000001, 1e-12);
  parent.RemoveAllChildren();
}

TEST(CEngineObject, EveryLinkedChildFollowsHoweverManyThereAre) {
  // More children than any small fixed count, every third one not linked to moves.
  constexpr int kChildren = 50;
  CEngineObject parent;
  std::vector<CEngineObject> children(kChildren);
  for (int i = 0; i < kChildren; ++i) {
    children[size_t(i)].SetPosition(i, 0);
    // Children 2, 5, 8 and so on get a link that ignores moves. Child 3 goes from (3, 0) to (8,
    // 7), while child 5 stays at (5, 0).
    parent.AddChild(&children[size_t(i)], i % 3 == 2 ? CHILD_LINK_SCALE : CHILD_LINK_MOVE);
  }
  parent.Move(5, 7);
  for (int i = 0; i < kChildren; ++i) {
    const bool follows = i % 3 != 2;
    EXPECT_EQ(children[size_t(i)].GetX(), follows ? i + 5 : i) << "child " << i;
    EXPECT_EQ(children[size_t(i)].GetY(), follows ? 7 : 0) << "child " << i;
  }
  parent.RemoveAllChildren();
}

TEST(CEngineObject, ChildFollowsWithFullDeltaEvenWhenParentIsClamped) {
  CEngineObject parent, child;
  parent.AddChild(&child, CHILD_LINK_Z);
  parent.SetZ(999980.0);
  child.SetZ(0);  // the child alone, far below
  // The parent would reach 1000080 and is stopped at 999989, a gain of 9. The child still gets the
  // full 100, so the distance between them changes once the parent hits its limit.
  parent.MoveZ(100.0);
  EXPECT_EQ(parent.GetZ(), 999989.0);
  EXPECT_EQ(child.GetZ(), 100.0);
  parent.RemoveAllChildren();
}

TEST(CEngineObject, ResizeScaleAndSizePropagation) {
  CEngineObject parent, scaled, sized;
  parent.AddChild(&scaled, CHILD_LINK_SCALE);
  parent.AddChild(&sized, CHILD_LINK_SIZE);
  // The arguments are the new size, not a change to it, and the negative width ends up as 0. A
  // factor cannot be formed from size 0, hence the plain resize for the child.
  parent.Resize(-5, 10);  // from size 0: the child gets the same resize
  EXPECT_EQ(parent.GetWidth(), 0.0);
  EXPECT_EQ(parent.GetHeight(), 10.0);
  EXPECT_EQ(scaled.GetHeight(), 10.0);

  parent.SetSize(20, 10);
  EXPECT_EQ(sized.GetWidth(), 20.0);
  scaled.SetSize(4, 4);
  // From 20 by 10 to 40 by 5 the factors are 2 and 0.5, which turns the child's 4 by 4 into 8 by
  // 2.
  parent.Resize(40, 5);  // now a scale by 2 x 0.5
  EXPECT_EQ(scaled.GetWidth(), 8.0);
  EXPECT_EQ(scaled.GetHeight(), 2.0);
  parent.RemoveAllChildren();
}

TEST(CEngineObject, HideAndShowRestoreOnlyWhatWasShown) {
  CEngineObject parent, wasShown, wasHidden, always;
  parent.AddChild(&wasShown, CHILD_LINK_FOLLOW_SHOW);
  parent.AddChild(&wasHidden, CHILD_LINK_FOLLOW_SHOW);
  parent.AddChild(&always, CHILD_LINK_SHOW | CHILD_LINK_HIDE);
  parent.Show();
  EXPECT_EQ(wasShown.IsShown(), 0);  // follow-show alone does not show
  EXPECT_EQ(always.IsShown(), 1);
  wasShown.Show();
  parent.Hide();
  EXPECT_EQ(wasShown.IsShown(), 0);
  // None of the children is registered, so they share id 0 and the first link added, that of
  // wasShown, answers. The mark set by Hide is what lets the next Show bring back this child and
  // leave wasHidden alone.
  EXPECT_TRUE(parent.GetChildLinkFlags(0) & CHILD_LINK_HIDDEN_BY_PARENT);
  EXPECT_EQ(always.IsShown(), 0);
  parent.Show();
  EXPECT_EQ(wasShown.IsShown(), 1);
  EXPECT_EQ(wasHidden.IsShown(), 0);
  EXPECT_EQ(always.IsShown(), 1);
  parent.RemoveAllChildren();
}

TEST(CEngineObject, MoveCarriesClipAndChildren) {
  CEngineObject parent, child;
  parent.AddChild(&child, CHILD_LINK_MOVE | CHILD_LINK_CLIP);
  parent.SetPosition(0, 0);
  parent.SetClipRect(MakeRect(0, 0, 10, 10));
  EngineRect clip;
  EXPECT_EQ(*child.GetClipRect(&clip), MakeRect(0, 0, 10, 10));
  EXPECT_TRUE(child.GetFlags() & OBJECT_FLAG_CLIP);
  parent.AddFlags(OBJECT_FLAG_CLIP_FOLLOWS);
  parent.Move(2.7, -1.5);
  // Each edge is moved first and then truncated: 0 - 1.5 becomes -1 and 10 - 1.5 becomes 8. The
  // height thus shrinks from 10 to 9, so fractional moves can change the size of a clip.
  EXPECT_EQ(*parent.GetClipRect(&clip), MakeRect(2, -1, 12, 8));  // truncated toward zero
  EXPECT_EQ(*child.GetClipRect(&clip), MakeRect(0, 0, 10, 10));   // no clip-follows there
  // The child followed both moves: SetPosition shifted the parent by 100000 from its starting
  // place, and Move added 2.7.
  EXPECT_DOUBLE_EQ(child.GetX(), -100000.0 + 100000.0 + 2.7);
  parent.RemoveAllChildren();
}

TEST(CEngineObject, ChildrenTurnAboutTheParentCentre) {
  CEngineObject parent, child;
  parent.SetPosition(100, 100);
  child.SetPosition(110, 100);
  parent.AddChild(&child, CHILD_LINK_ROTATE | CHILD_LINK_ALPHA);
  // Both objects have size 0, so their positions are their centres. The child sits 10 to the
  // right, and a quarter turn puts it 10 above, at (100, 90). The short pi leaves about 0.000013
  // in x, which is why that check is looser.
  parent.SetAngle(90);
  EXPECT_NEAR(child.GetX(), 100.0, 1e-4);  // pi taken as 3.14159
  EXPECT_NEAR(child.GetY(), 90.0, 1e-9);   // up on the screen
  EXPECT_EQ(child.GetAngle(), 90.0);
  parent.SetAlpha(0.5);
  EXPECT_EQ(child.GetAlpha(), 0.5);
  parent.RemoveAllChildren();
}

TEST(CEngineObject, ChildLinksAndTheirPlace) {
  auto a = std::make_unique<CEngineObject>(), b = std::make_unique<CEngineObject>(),
       c = std::make_unique<CEngineObject>(), d = std::make_unique<CEngineObject>();
  // Attaching without a core gives the objects ids for lookups, while there is no module to send
  // anything to.
  a->Attach(nullptr, 1);
  b->Attach(nullptr, 2);
  c->Attach(nullptr, 3);
  d->Attach(nullptr, 4);
  EXPECT_EQ(a->AddChild(nullptr, 0), 0);
  EXPECT_EQ(a->AddChild(a.get(), 0), 0);
  // Adding answers 1 and then 2 as the list grows. Null, the object itself and a child already
  // present answer 0, though in the last case the link flags are still replaced.
  EXPECT_EQ(a->AddChild(b.get(), CHILD_LINK_MOVE), 1);
  EXPECT_EQ(a->AddChild(c.get(), CHILD_LINK_MOVE), 2);
  EXPECT_EQ(a->AddChild(b.get(), CHILD_LINK_SIZE), 0);  // new flags, same place
  // The argument is the child's id, not its place in the list: 2 is b.
  EXPECT_EQ(a->GetChildLinkFlags(2), CHILD_LINK_SIZE);
  EXPECT_EQ(b->GetParent(), a.get());
  c->AddChild(d.get(), 0);
  EXPECT_TRUE(a->IsSelfOrDescendant(4));
  EXPECT_FALSE(a->IsSelfOrDescendant(9));

  EXPECT_FALSE(a->HasFocus());
  // The flag is set on a grandchild, so HasFocus on a has to look down through c to find it.
  d->AddFlags(OBJECT_FLAG_FOCUSED);
  EXPECT_TRUE(a->HasFocus());

  // An object has one parent at a time, so taking a new one removes it from the old one's list.
  d->SetParent(b.get());  // leaves c
  EXPECT_FALSE(c->HasChild(4));
  b->AddChild(d.get(), 0);
  a->RemoveChild(2);
  EXPECT_EQ(b->GetParent(), nullptr);
  EXPECT_FALSE(a->HasChild(2));
  EXPECT_TRUE(a->HasChild(3));
  b.reset();  // d survives parentless
  EXPECT_EQ(d->GetParent(), nullptr);
  c.reset();  // leaves a's list
  EXPECT_FALSE(a->HasChild(3));
}

TEST(CEngineObject, UnregisteredChildrenAreToldApart) {
  CEngineObject parent, first, second;
  EXPECT_EQ(parent.AddChild(&first, 0), 1);
  EXPECT_EQ(parent.AddChild(&second, 0), 2);
  // Both children lack an id of their own, so the link has to be found by the object's address.
  // Going by id would remove first instead.
  second.SetParent(nullptr);
  EXPECT_EQ(first.GetParent(), &parent);
  parent.RemoveAllChildren();
}

TEST(CEngineObject, BindingsAndTheirDuplicates) {
  CEngineObject o, child;
  o.Attach(nullptr, 5);
  o.AddChild(&child, CHILD_LINK_BINDINGS);
  // The arguments are the event waited for, the target's id, the event to send and its two
  // parameters.
  o.BindEventTo(EVENT_CLICK, 9, 80000001, 1, 2);
  // The same event and target may be bound twice if the event to send differs, so FindNextBinding
  // returns both in the order they were made.
  o.BindEventTo(EVENT_CLICK, 9, 80000002, 0, 0);
  o.BindEventTo(EVENT_CLICK, 9, 80000001, 3, 4);  // same target id and event: ignored
  o.BindEventTo(80000005, 9, 80000001, 0, 0);
  EXPECT_TRUE(o.IsInputEnabled());
  EXPECT_TRUE(child.IsInputEnabled());
  EXPECT_NE(child.FindBinding(EVENT_CLICK), nullptr);
  EXPECT_EQ(child.FindBinding(80000005), nullptr);  // only input bindings are repeated

  // The position carries the search from one call to the next. It starts at 0, and a null answer
  // ends the loop.
  int32_t pos = 0;
  std::vector<uintptr_t> seen;
  while (EngineEvent* target = o.FindNextBinding(EVENT_CLICK, &pos)) seen.push_back(target->eventId);
  EXPECT_EQ(seen, (std::vector<uintptr_t>{80000001, 80000002}));
  // The ignored duplicate must not overwrite the parameters either: param1 stays 1 and does not
  // become 3.
  EXPECT_EQ(o.FindBinding(EVENT_CLICK)->param1, 1u);

  CEngineObject plain;
  // A binding for a custom event leaves input off, while one for a click switches it on.
  plain.BindEventToSelf(80000009);
  EXPECT_FALSE(plain.IsInputEnabled());
  plain.BindEventToSelf(EVENT_CLICK);
  EXPECT_TRUE(plain.IsInputEnabled());

  CEngineObject drag;
  // Making an object draggable adds bindings for mouse down, drag and up; removing one of them
  // leaves the other two.
  drag.SetDraggable(true);
  drag.UnbindEvent(EVENT_MOUSE_DRAG);
  EXPECT_EQ(drag.FindBinding(EVENT_MOUSE_DRAG), nullptr);
  EXPECT_NE(drag.FindBinding(EVENT_MOUSE_DOWN), nullptr);
  EXPECT_NE(drag.FindBinding(EVENT_MOUSE_UP), nullptr);
  o.RemoveAllChildren();
}

TEST(CEngineObject, OwnerAndName) {
  OwnerRecorder owner;
  CEngineObject o;
  o.SetOwner(&owner);
  EXPECT_EQ(owner.owned, std::vector<CEngineObject*>{&o});
  // Clearing the owner does not call the hook, so the count stays at one.
  o.SetOwner(nullptr);
  EXPECT_EQ(o.GetOwner(), nullptr);
  EXPECT_EQ(owner.owned.size(), 1u);
  o.SetName("MainGame");
  // Empty and null names are ignored, so a name once given cannot be cleared this way.
  o.SetName("");
  o.SetName(nullptr);
  EXPECT_STREQ(o.GetName(), "MainGame");
}

TEST_F(ObjectTest, UnregisteredObjectsSendNothing) {
  CEngineObject o;
  EngineEvent ev{1, 2, 0, 0};
  EXPECT_EQ(o.SendEvent(&ev), 0);
  o.PostEvent(&ev);
  o.Invalidate();
  o.SetVisible(false);
  EXPECT_TRUE(log_.received.empty());
}

TEST_F(ObjectTest, EventsAndInvalidationGoToTheObjectModule) {
  auto o = Registered();
  EngineEvent ev{1, 80000001, 0, 0};
  EXPECT_EQ(o->SendEvent(&ev), 7);
  o->PostEvent(&ev);
  // A target id of 0 is refused before the module is asked: the answer is 0 and not 7, and no
  // message for it appears in the list below.
  EngineEvent noTarget{0, 80000001, 0, 0};
  EXPECT_EQ(o->SendEvent(&noTarget), 0);
  o->SetVisible(false);
  EXPECT_FALSE(o->IsVisible());
  EXPECT_EQ(Messages(),
            (std::vector<uint32_t>{OBJECT_MSG_SEND_EVENT, OBJECT_MSG_POST_EVENT, OBJECT_MSG_OBJECT_CHANGED}));
  EXPECT_EQ(log_.received[0].p1, reinterpret_cast<uintptr_t>(&ev));
  EXPECT_EQ(log_.received[2].p1, reinterpret_cast<uintptr_t>(o.get()));
}

TEST_F(ObjectTest, DestructionReleasesOwnedChildrenOnly) {
  auto parent = Registered();
  auto owned = Registered();
  auto linked = Registered();
  parent->AddChild(owned.get(), CHILD_LINK_FOLLOW_ALL);
  parent->AddChild(linked.get(), CHILD_LINK_MOVE);
  parent.reset();
  // The follow-all link makes the child owned, so the parent asks the module to release it, while
  // the child with a move link is merely let go. The recorder deletes nothing, so both objects can
  // still be read here.
  ASSERT_EQ(Messages(), std::vector<uint32_t>{OBJECT_MSG_RELEASE_OBJECT});
  EXPECT_EQ(log_.received[0].p1, reinterpret_cast<uintptr_t>(owned.get()));
  EXPECT_EQ(owned->GetParent(), nullptr);
  EXPECT_EQ(linked->GetParent(), nullptr);
}

TEST_F(ObjectTest, DefaultEventHandling) {
  auto o = Registered();
  o->SetPosition(10, 10);
  InputState state;
  state.dx = 3;
  state.dy = -2;
  // The input state travels as a pointer in param2 and its offsets are relative: (10, 10) plus (3,
  // -2) gives (13, 8). The next event has a null pointer there and must not move the object.
  EngineEvent drag{o->GetId(), EVENT_DRAG_MOVE, 0, reinterpret_cast<uintptr_t>(&state)};
  EXPECT_EQ(o->HandleEvent(&drag), 1);
  EXPECT_EQ(o->GetX(), 13.0);
  EXPECT_EQ(o->GetY(), 8.0);
  EngineEvent noState{o->GetId(), EVENT_MOUSE_DRAG, 0, 0};
  o->HandleEvent(&noState);
  EXPECT_EQ(o->GetX(), 13.0);

  EngineEvent show{o->GetId(), EVENT_SHOW_OBJECT, 0, 0};
  o->HandleEvent(&show);
  EXPECT_EQ(o->IsShown(), 1);
  EngineEvent hide{o->GetId(), EVENT_HIDE_OBJECT, 0, 0};
  o->HandleEvent(&hide);
  EXPECT_EQ(o->IsShown(), 0);
  EXPECT_EQ(Messages(), std::vector<uint32_t>(3, OBJECT_MSG_OBJECT_CHANGED));

  // The handed-over block is freed (the leak checker would see it otherwise).
  EngineEvent notify{o->GetId(), EVENT_CORE_NOTIFY, NewEventBlock(16), 0};
  EXPECT_EQ(o->HandleEvent(&notify), 1);
  // An event unknown to the object is also answered with 1, so that answer does not tell that
  // something was done.
  EngineEvent other{o->GetId(), 80000001, 0, 0};
  EXPECT_EQ(o->HandleEvent(&other), 1);
}

TEST_F(ObjectTest, BroadcastReachesEventChildrenInOrder) {
  struct Recorder : CEngineObject {
    int32_t HandleEvent(EngineEvent* ev) override {
      order->push_back(GetId());
      return CEngineObject::HandleEvent(ev);
    }
    std::vector<uint32_t>* order = nullptr;
  };
  std::vector<uint32_t> order;
  CEngineObject parent;
  Recorder a, b, c;
  for (auto [r, id] : {std::pair{&a, 1u}, {&b, 2u}, {&c, 3u}}) {
    r->Attach(nullptr, id);
    r->order = &order;
  }
  // The events link decides who is reached: b sits between the two others but is linked for moves
  // alone, so the order is 1 and 3.
  parent.AddChild(&a, CHILD_LINK_EVENTS);
  parent.AddChild(&b, CHILD_LINK_MOVE);
  parent.AddChild(&c, CHILD_LINK_EVENTS);
  EngineEvent ev{0, 80000001, 0, 0};
  // The event has no target and the parent no core, so the children's HandleEvent must be called
  // directly; going through SendEvent would reach nobody.
  parent.BroadcastEvent(&ev);
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 3}));
  parent.RemoveAllChildren();
}
