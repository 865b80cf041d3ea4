// Window input turned into engine input events: hover, clicks, double
// clicks, dragging, focus, the modal object, characters and the cursor object.

#include "platform/Cursor.h"
#include "platform/InputRouter.h"
#include "tests/engine_scene/SceneFixture.h"

namespace scene_test {
namespace {

// Plays window messages into the input module by calling its handlers directly, then compares the
// event ids the probes recorded with an exact expected order. Most of what the handlers cause is
// posted rather than sent, so a test runs Deliver() before it reads a probe's list. Events reach a
// probe through the bindings made with Bind, and a listener parked far from the tested mouse
// points hears input that hits other objects. Time passes only through Tick, so calls made without
// one in between happen at the same moment, which the double click and hover tests rely on.
class InputModuleTest : public SceneFixture {
 protected:
  InputModuleTest() {
    Tick(101);  // the input module has had its first update
    listener = Add(-500, -500, 1, 1);
    input->SetInputListener(listener->GetId());
  }
  static void Bind(CEngineObject* object, std::initializer_list<uint32_t> events) {
    for (uint32_t e : events) object->BindEventToSelf(e);
  }
  // A button at (100, 100), 40 × 40, bound to the mouse events.
  Probe* Button(double x = 100, double y = 100) {
    Probe* b = Add(x, y, 40, 40);
    Bind(b, {EVENT_MOUSE_ENTER, EVENT_MOUSE_LEAVE, EVENT_MOUSE_DOWN, EVENT_MOUSE_UP, EVENT_CLICK,
             EVENT_BUTTON_RELEASED, EVENT_MOUSE_DRAG});
    return b;
  }
  // Delivers what the input module posted.
  void Deliver() { Tick(11); }
  static std::vector<uint32_t> Without(const Probe* p, uint32_t ignored) {
    std::vector<uint32_t> ids;
    for (uint32_t id : p->Ids())
      if (id != ignored) ids.push_back(id);
    return ids;
  }
  Probe* listener = nullptr;
};

using Ids = std::vector<uint32_t>;

// The listener is not under the mouse, yet it hears the press and the release. It has no binding
// for EVENT_CLICK, so its list lacks the click the button gets between EVENT_MOUSE_UP and
// EVENT_BUTTON_RELEASED.
TEST_F(InputModuleTest, AClickReachesTheListenerAndTheButton) {
  Bind(listener, {EVENT_MOUSE_DOWN, EVENT_MOUSE_UP, EVENT_BUTTON_RELEASED});
  Probe* b = Button();
  input->OnMouseMove(100, 100, 0);
  input->OnLButtonDown(100, 100, 0);
  input->OnLButtonUp(100, 100, 0);
  Deliver();
  EXPECT_EQ(listener->Ids(), (Ids{EVENT_MOUSE_DOWN, EVENT_MOUSE_UP, EVENT_BUTTON_RELEASED}));
  EXPECT_EQ(b->Ids(), (Ids{EVENT_MOUSE_ENTER, EVENT_MOUSE_DOWN, EVENT_MOUSE_UP, EVENT_CLICK, EVENT_BUTTON_RELEASED}));
  InputState state;
  input->GetInputState(&state);
  EXPECT_EQ(state.hovered, b->GetId());
  EXPECT_EQ(state.state & INPUT_STATE_LBUTTON, 0u);
}

// A left press holds the hover on the pressed object. The drag and the release at x = 300
// therefore go to b, and only after the release does b get its leave and the other button its
// enter.
TEST_F(InputModuleTest, ReleasingOffTheButtonGivesNoClickAndTheHoverMovesOnlyAfterwards) {
  Probe* b = Button();
  Probe* other = Button(300, 100);
  input->OnMouseMove(100, 100, 0);
  input->OnLButtonDown(100, 100, 0);
  // The handler also sees the enter and press events still waiting in the queue, so it must pass
  // over everything but the drag. The expected dx is 300 - 100 = 200.
  b->onEvent = [&](EngineEvent* ev) {
    if (ev->eventId != EVENT_MOUSE_DRAG) return;
    const auto* s = reinterpret_cast<const InputState*>(ev->param2);
    EXPECT_EQ(s->dx, 200);  // the state of that moment travels with the event
    EXPECT_NE(s->state & INPUT_STATE_LBUTTON, 0u);
  };
  input->OnMouseMove(300, 100, 0);
  Deliver();
  // Checked after a delivery but before the release: an enter sent too early would already show
  // here.
  EXPECT_TRUE(other->got.empty());
  input->OnLButtonUp(300, 100, 0);
  Deliver();
  EXPECT_EQ(b->Ids(), (Ids{EVENT_MOUSE_ENTER, EVENT_MOUSE_DOWN, EVENT_MOUSE_DRAG, EVENT_MOUSE_UP, EVENT_MOUSE_LEAVE}));
  EXPECT_EQ(other->Ids(), (Ids{EVENT_MOUSE_ENTER}));
}

// No time passes between the two presses. For an object bound to EVENT_DBLCLICK the second press
// arrives as that event in place of EVENT_MOUSE_DOWN; an unbound object gets a second plain press.
// Both still get a click for each release.
TEST_F(InputModuleTest, TwoPressesAtOnePointSoonAfterAreADoubleClickForObjectsBoundToIt) {
  Probe* bound = Button();
  Bind(bound, {EVENT_DBLCLICK});
  input->OnMouseMove(100, 100, 0);
  for (int i = 0; i < 2; ++i) {
    input->OnLButtonDown(100, 100, 0);
    input->OnLButtonUp(100, 100, 0);
  }
  Deliver();
  EXPECT_EQ(Without(bound, EVENT_BUTTON_RELEASED),
            (Ids{EVENT_MOUSE_ENTER, EVENT_MOUSE_DOWN, EVENT_MOUSE_UP, EVENT_CLICK, EVENT_DBLCLICK, EVENT_MOUSE_UP,
                 EVENT_CLICK}));

  Probe* unbound = Button(300, 300);
  input->OnMouseMove(300, 300, 0);
  Tick(101);
  for (int i = 0; i < 2; ++i) {
    input->OnLButtonDown(300, 300, 0);
    input->OnLButtonUp(300, 300, 0);
  }
  Deliver();
  EXPECT_EQ(Without(unbound, EVENT_BUTTON_RELEASED),
            (Ids{EVENT_MOUSE_ENTER, EVENT_MOUSE_DOWN, EVENT_MOUSE_UP, EVENT_CLICK, EVENT_MOUSE_DOWN, EVENT_MOUSE_UP,
                 EVENT_CLICK}));
}

// Here the window itself reports the double click. Unlike a pair recognised by the module, where
// EVENT_DBLCLICK replaces the second press, this message gives EVENT_DBLCLICK and then
// EVENT_MOUSE_DOWN as well.
TEST_F(InputModuleTest, TheWindowsDoubleClickMessageGivesDownUpDoubleClickUp) {
  Probe* b = Button();
  Bind(b, {EVENT_DBLCLICK});
  input->OnMouseMove(100, 100, 0);
  input->OnLButtonDown(100, 100, 0);
  input->OnLButtonUp(100, 100, 0);
  input->OnLButtonDblClk(100, 100, 0);
  input->OnLButtonUp(100, 100, 0);
  Deliver();
  EXPECT_EQ(Without(b, EVENT_BUTTON_RELEASED),
            (Ids{EVENT_MOUSE_ENTER, EVENT_MOUSE_DOWN, EVENT_MOUSE_UP, EVENT_CLICK, EVENT_DBLCLICK, EVENT_MOUSE_DOWN,
                 EVENT_MOUSE_UP, EVENT_CLICK}));
}

TEST_F(InputModuleTest, ADoubleClickNeedsTheSamePointTheSameObjectAndLittleTime) {
  Probe* a = Button();
  Probe* c = Button(200, 100);
  Bind(a, {EVENT_DBLCLICK});
  Bind(c, {EVENT_DBLCLICK});
  // Moves before pressing, so that the object at x is hovered when the press comes.
  auto press = [&](int x) {
    input->OnMouseMove(x, 100, 0);
    input->OnLButtonDown(x, 100, 0);
    input->OnLButtonUp(x, 100, 0);
  };
  press(100);
  // Both the point and the object differ from the press before.
  press(200);
  press(100);  // back at the first point, but the hover changed in between
  Tick(600);  // too late
  // Same point and same object as the third press, so only the 600 that passed keeps this from
  // being a double click.
  press(100);
  Deliver();
  for (const Probe* p : {a, c})
    for (uint32_t id : p->Ids()) EXPECT_NE(id, EVENT_DBLCLICK);
}

// The button spans 80 to 120, so x = 105 hits the same object with no time passed. The different
// point alone makes the second press a plain EVENT_MOUSE_DOWN.
TEST_F(InputModuleTest, ASecondPressElsewhereInTheSameObjectIsNoDoubleClick) {
  Probe* b = Button();
  Bind(b, {EVENT_DBLCLICK});
  input->OnMouseMove(100, 100, 0);
  input->OnLButtonDown(100, 100, 0);
  input->OnLButtonUp(100, 100, 0);
  input->OnMouseMove(105, 100, 0);  // still inside the button
  input->OnLButtonDown(105, 100, 0);
  input->OnLButtonUp(105, 100, 0);
  Deliver();
  EXPECT_EQ(Without(b, EVENT_BUTTON_RELEASED),
            (Ids{EVENT_MOUSE_ENTER, EVENT_MOUSE_DOWN, EVENT_MOUSE_UP, EVENT_CLICK, EVENT_MOUSE_DOWN, EVENT_MOUSE_UP,
                 EVENT_CLICK}));
}

TEST_F(InputModuleTest, RestingOnAnObjectGivesOneHoverAndTheNextMoveEndsIt) {
  Probe* b = Button();
  Bind(b, {EVENT_HOVER, EVENT_HOVER_END});
  input->OnMouseMove(100, 100, 0);
  // Seven updates add up to 707 of rest, enough for the hover to fall due; the expected list
  // allows it just once.
  for (int i = 0; i < 7; ++i) Tick(101);
  input->OnMouseMove(101, 100, 0);
  // The move before already ended the hover, so this one must not send a second EVENT_HOVER_END.
  input->OnMouseMove(102, 100, 0);
  Deliver();
  EXPECT_EQ(Without(b, 0), (Ids{EVENT_MOUSE_ENTER, EVENT_HOVER, EVENT_HOVER_END}));
}

// Modal input covers the modal object and its children. The child overlaps the dialog at (110,
// 110) and takes the hover there.
TEST_F(InputModuleTest, AModalObjectKeepsTheHoverFromObjectsOutsideIt) {
  Probe* dialog = Button();
  Probe* inside = Button(110, 110);
  dialog->AddChild(inside, 0);
  Probe* outside = Button(300, 100);
  input->OnMouseMove(300, 100, 0);
  input->SetModalObject(dialog->GetId());
  // The mouse is still within the outside button, which spans 280 to 320, but the modal object now
  // bars it, so this move brings its EVENT_MOUSE_LEAVE.
  input->OnMouseMove(301, 100, 0);
  input->OnMouseMove(110, 110, 0);
  Deliver();
  EXPECT_EQ(outside->Ids(), (Ids{EVENT_MOUSE_ENTER, EVENT_MOUSE_LEAVE}));
  EXPECT_EQ(inside->Ids(), (Ids{EVENT_MOUSE_ENTER}));
  dialog->Hide();  // a modal object that is gone from view no longer holds input
  EXPECT_TRUE(input->IsInputAllowed(outside->GetId()));
  EXPECT_EQ(input->GetModalObject(), 0u);
}

// The first byte is held back until the second one comes and ends up in the low half: 0xD6 then
// 0xD0 gives 0xD0D6. The 0x0D yields no character event, and 'a' stands alone.
TEST_F(InputModuleTest, DoubleByteCharactersArriveOnceAfterTheirSecondByte) {
  Bind(listener, {EVENT_CHAR, EVENT_KEY_DOWN, EVENT_KEY_UP});
  std::vector<uint32_t> characters;
  listener->onEvent = [&](EngineEvent* ev) {
    if (ev->eventId == EVENT_CHAR) characters.push_back(reinterpret_cast<const InputState*>(ev->param2)->character);
  };
  input->OnChar(0xD6, 1, 0);
  input->OnChar(0xD0, 1, 0);
  input->OnChar(0x0D, 1, 0);
  input->OnChar('a', 1, 0);
  input->OnKeyDown(0x41, 1, 0);
  input->OnKeyUp(0x41, 1, 0);
  Deliver();
  EXPECT_EQ(characters, (std::vector<uint32_t>{0xD0D6, 'a'}));
  InputState state;
  input->GetInputState(&state);
  // Once the key is up, keyDown is back to 0 while keyUp keeps the code of the released key.
  EXPECT_EQ(state.state & INPUT_STATE_KEY, 0u);
  EXPECT_EQ(state.keyDown, 0u);
  EXPECT_EQ(state.keyUp, 0x41u);
}

// Losing the window focus in mid-drag releases the button, the hover and the object focus, in that
// order after EVENT_INPUT_LOST. There is no EVENT_CLICK although the mouse is still inside the
// button.
TEST_F(InputModuleTest, LosingTheWindowFocusWhileDraggingEndsEverything) {
  Probe* b = Button();
  Bind(b, {EVENT_INPUT_LOST, EVENT_INPUT_ACTIVATED, EVENT_FOCUS_GAINED, EVENT_FOCUS_LOST});
  b->SetFocusable(true);
  input->OnMouseMove(100, 100, 0);
  input->OnLButtonDown(100, 100, 0);
  input->OnMouseMove(105, 100, 0);
  Deliver();
  EXPECT_TRUE(b->HasFocus());
  // Drops the events of the press and the drag, so the next list holds only what the loss of focus
  // caused.
  b->got.clear();
  // ShowCursor changes a display count by one and returns the new value, so asking for the count
  // also lowers it.
  const int shown = platform::ShowCursor(platform::FALSE);
  input->OnKillFocus();
  Deliver();
  EXPECT_EQ(b->Ids(), (Ids{EVENT_INPUT_LOST, EVENT_MOUSE_UP, EVENT_MOUSE_LEAVE, EVENT_FOCUS_LOST}));
  EXPECT_FALSE(b->HasFocus());
  // This call lowers the count once more. If shown was 0, the result is 0 or more only when
  // OnKillFocus raised the count to at least 1.
  EXPECT_GE(platform::ShowCursor(platform::FALSE), shown);
  platform::ShowCursor(platform::TRUE);
  // The condition does the work: each call lowers the count until the result is no longer above
  // zero.
  while (platform::ShowCursor(platform::FALSE) > 0) {
  }
  b->got.clear();
  input->OnMouseMove(100, 100, 0);
  input->OnLButtonDown(100, 100, 0);
  Deliver();
  // The first press after the loss activates input before it counts as a press, and the object
  // gains the focus after it.
  EXPECT_EQ(b->Ids(), (Ids{EVENT_MOUSE_ENTER, EVENT_INPUT_ACTIVATED, EVENT_MOUSE_DOWN, EVENT_FOCUS_GAINED}));
}

// Neither the right nor the middle button gives b the focus. The middle button has one event for
// both press and release, hence EVENT_MBUTTON twice, and a wheel delta of 0 sends nothing.
TEST_F(InputModuleTest, RightClicksWheelsAndTheMiddleButton) {
  Probe* b = Button();
  Bind(b, {EVENT_RBUTTON_DOWN, EVENT_RBUTTON_UP, EVENT_RCLICK, EVENT_MBUTTON, EVENT_WHEEL_UP, EVENT_WHEEL_DOWN});
  b->SetFocusable(true);
  input->OnMouseMove(100, 100, 0);
  input->OnRButtonDown(100, 100, 0);
  input->OnRButtonUp(100, 100, 0);
  input->OnMButtonDown(100, 100, 0);
  input->OnMButtonUp(100, 100, 0);
  input->OnMouseWheel(100, 100, 120, 0);  // no focus yet: nobody but the listener
  input->SetFocusObject(b->GetId());
  input->OnMouseWheel(100, 100, -120, 0);
  input->OnMouseWheel(100, 100, 0, 0);
  Deliver();
  EXPECT_EQ(Without(b, EVENT_BUTTON_RELEASED), (Ids{EVENT_MOUSE_ENTER, EVENT_RBUTTON_DOWN, EVENT_RBUTTON_UP,
                                                     EVENT_RCLICK, EVENT_MBUTTON, EVENT_MBUTTON, EVENT_WHEEL_DOWN}));
}

// Both objects are focusable and bound to the wheel events, so only the focus can decide which of
// them hears the wheel.
TEST_F(InputModuleTest, TheWheelGoesToTheFocusObjectNotTheHoveredOne) {
  Probe* hovered = Button();
  Probe* focused = Button(300, 100);
  for (Probe* p : {hovered, focused}) {
    Bind(p, {EVENT_WHEEL_UP, EVENT_WHEEL_DOWN});
    p->SetFocusable(true);
  }
  input->SetFocusObject(focused->GetId());
  input->OnMouseMove(100, 100, 0);
  input->OnMouseWheel(100, 100, 120, 0);
  input->OnMouseWheel(100, 100, -120, 0);
  Deliver();
  EXPECT_EQ(Without(hovered, EVENT_MOUSE_MOVE), (Ids{EVENT_MOUSE_ENTER}));
  EXPECT_EQ(focused->Ids(), (Ids{EVENT_WHEEL_UP, EVENT_WHEEL_DOWN}));
}

TEST_F(InputModuleTest, TheHoverStaysWhileTheRightButtonIsHeld) {
  Probe* a = Button();
  Probe* b = Button(300, 100);
  Bind(a, {EVENT_RBUTTON_DOWN, EVENT_RBUTTON_UP, EVENT_RBUTTON_DRAG});
  input->OnMouseMove(100, 100, 0);
  input->OnRButtonDown(100, 100, 0);
  input->OnMouseMove(300, 100, 0);  // over b with the right button held
  Tick(101);                        // the resting check of the next update must not move the hover either
  Deliver();
  EXPECT_EQ(Without(a, EVENT_BUTTON_RELEASED), (Ids{EVENT_MOUSE_ENTER, EVENT_RBUTTON_DOWN, EVENT_RBUTTON_DRAG}));
  EXPECT_TRUE(b->got.empty());
  InputState state;
  input->GetInputState(&state);
  // The mouse is at x = 300, inside b, but the state still names a, the object the press began on.
  EXPECT_EQ(state.hovered, a->GetId());

  input->OnRButtonUp(300, 100, 0);
  Settle();  // released: the next update finds b under the resting mouse
  input->GetInputState(&state);
  EXPECT_EQ(state.hovered, b->GetId());
  EXPECT_EQ(b->Ids(), (Ids{EVENT_MOUSE_ENTER}));
}

// The enter was posted before the module was disabled and still arrives. The press then brings
// only EVENT_INPUT_ACTIVATED, with no EVENT_MOUSE_DOWN, and the move brings nothing.
TEST_F(InputModuleTest, DisabledInputIgnoresTheWindowButStillActivates) {
  Probe* b = Button();
  Bind(b, {EVENT_INPUT_ACTIVATED});
  input->OnMouseMove(100, 100, 0);
  core->SendMessage(MODULE_ID_INPUT, INPUT_MSG_DISABLE, 0, 0);
  input->OnLButtonDown(100, 100, 0);
  input->OnMouseMove(120, 100, 0);
  Deliver();
  EXPECT_EQ(b->Ids(), (Ids{EVENT_MOUSE_ENTER, EVENT_INPUT_ACTIVATED}));
  core->SendMessage(MODULE_ID_INPUT, INPUT_MSG_ENABLE, 0, 0);
  EXPECT_TRUE(input->IsInputEnabled());
}

TEST_F(InputModuleTest, AnObjectWithoutBindingsHearsNothing) {
  Probe* silent = Add(100, 100, 40, 40);
  // Hit testing passes over objects with input disabled, and this one has no mouse binding, so
  // input is switched on by hand.
  silent->SetInputEnabled(true);
  input->OnMouseMove(100, 100, 0);
  input->OnLButtonDown(100, 100, 0);
  input->OnLButtonUp(100, 100, 0);
  for (int i = 0; i < 7; ++i) Tick(101);
  EXPECT_TRUE(silent->got.empty());
  InputState state;
  input->GetInputState(&state);
  // The object is hovered all the same: missing bindings silence the events, not the hit test.
  EXPECT_EQ(state.hovered, silent->GetId());
}

// The mouse moves once, over empty space. Both later changes of hover come from the module's own
// updates.
TEST_F(InputModuleTest, TheHoverFollowsObjectsAppearingUnderARestingMouse) {
  input->OnMouseMove(100, 100, 0);
  Probe* b = Button();
  Tick(101);
  Deliver();
  EXPECT_EQ(b->Ids(), (Ids{EVENT_MOUSE_ENTER}));
  b->Hide();
  // The module looks again only after a frame drew at the mouse point, so the place the object
  // left must be redrawn.
  b->Invalidate();
  Tick(101);
  Deliver();
  EXPECT_EQ(b->Ids(), (Ids{EVENT_MOUSE_ENTER, EVENT_MOUSE_LEAVE}));
}

// An object that counts the hit tests that reach it.
class CountedHits : public Probe {
 public:
  bool HitTest(int32_t x, int32_t y) override {
    ++hits;
    return Probe::HitTest(x, y);
  }
  int hits = 0;
};

// A resting mouse looks again at what lies under it only after a frame drew
// over its point: an animation elsewhere costs no hit test and wants no
// update of the input module, while one that draws at the point does both.
TEST_F(InputModuleTest, ARestingMouseLooksUnderItselfOnlyAfterAFrameDrewAtItsPoint) {
  Probe* b = Button();
  // It lies far from the mouse, but a search for the object under the mouse asks it too, so its
  // count shows whether a search took place.
  auto* counted = Add<CountedHits>(600, 400, 20, 20);
  counted->SetInputEnabled(true);
  input->OnMouseMove(100, 100, 0);
  Tick(101);
  Deliver();
  ASSERT_EQ(Without(b, EVENT_MOUSE_MOVE), (Ids{EVENT_MOUSE_ENTER}));
  Tick(501);  // the hover is sent: nothing else is due
  Deliver();
  const int hitsAtRest = counted->hits;
  Probe* elsewhere = Add(300, 300, 20, 20);
  for (int frame = 0; frame < 6; ++frame) {
    // The object swings between x = 300 and 330, so nothing it draws comes near (100, 100).
    elsewhere->SetPosition(300 + 30 * (frame % 2), 300);
    elsewhere->Invalidate();
    Tick(101);
    EXPECT_EQ(input->WorkDelay(core->GetTime()), std::nullopt) << "frame " << frame;
  }
  EXPECT_EQ(counted->hits, hitsAtRest);

  // Drawn at the point: an object that slides over it takes the hover.
  Probe* over = Button(60, 100);
  Tick(101);
  b->got.clear();
  over->SetPosition(100, 100);
  over->Invalidate();
  // Long enough for the frame to be drawn but too short for the module's own update, so the wish
  // for one is still pending.
  Tick(11);
  EXPECT_NE(input->WorkDelay(core->GetTime()), std::nullopt);
  Tick(101);
  Deliver();
  EXPECT_GT(counted->hits, hitsAtRest);
  EXPECT_EQ(Without(over, EVENT_MOUSE_MOVE), (Ids{EVENT_MOUSE_ENTER}));
  EXPECT_EQ(Without(b, EVENT_MOUSE_MOVE), (Ids{EVENT_MOUSE_LEAVE}));
}

// Left alone, the module wants no update but for a hover still to be sent
// (when its time is up), a mouse point its window tracking has not seen, and
// a scene that changed under the resting mouse (within two intervals).
TEST_F(InputModuleTest, AnUpdateIsWantedOnlyForAHoverAMovedPointOrAChangedScene) {
  Probe* b = Button();
  Bind(b, {EVENT_HOVER});
  input->OnMouseMove(100, 100, 0);
  Tick(101);
  uint32_t now = core->GetTime();
  const std::optional<uint32_t> hover = input->WorkDelay(now);
  ASSERT_TRUE(hover.has_value());
  // A delay longer than the interval shows that the module waits for the hover itself rather than
  // for its next regular update.
  ASSERT_GT(*hover, input->GetInterval());
  // The module is updated directly with chosen times to pin the boundary: one unit early sends
  // nothing, the exact time sends the hover.
  input->Tick(now + *hover - 1);
  Deliver();
  EXPECT_EQ(Without(b, EVENT_MOUSE_MOVE), (Ids{EVENT_MOUSE_ENTER}));
  input->Tick(now + *hover);
  Deliver();
  EXPECT_EQ(Without(b, EVENT_MOUSE_MOVE), (Ids{EVENT_MOUSE_ENTER, EVENT_HOVER}));
  EXPECT_EQ(input->WorkDelay(core->GetTime()), std::nullopt);

  // A point the module has not seen makes an update due at once, and that one update settles it.
  platform::InputRouter::SetMousePoint(platform::POINT{7, 9});
  EXPECT_EQ(input->WorkDelay(core->GetTime()), 0u);
  Tick(101);
  EXPECT_EQ(input->WorkDelay(core->GetTime()), std::nullopt);

  b->Hide();
  b->Invalidate();
  Tick();  // drawn: the input module looks again within two of its intervals
  now = core->GetTime();
  // The wait counts from the last update, not from now. With an interval of 100, a last update at
  // 1000 and now at 1011, it would be 1000 + 200 - 1011 = 189.
  EXPECT_EQ(input->WorkDelay(now), input->GetLastUpdateTime() + 2 * input->GetInterval() - now);
  // The mouse point is kept in the router, outside this fixture, and would otherwise carry over
  // into later tests.
  platform::InputRouter::Reset();
}

TEST_F(InputModuleTest, TheCursorObjectAppliesTheCursorInsteadOfTheModule) {
  // SetCursor returns the cursor it replaces, kept here to be put back at the end.
  platform::HCURSOR before = platform::SetCursor(nullptr);
  input->OnSetCursor();
  EXPECT_EQ(platform::GetCursor(), input->GetCursorHandle());
  platform::SetCursor(nullptr);
  Probe* cursor = Add(-500, -500, 1, 1);
  cursor->SetName(CURSOR_OBJECT_NAME);
  input->OnSetCursor();
  // The null cursor set above is still there: with an object of this name in the scene, the module
  // leaves the cursor to it.
  EXPECT_EQ(platform::GetCursor(), nullptr);
  // Read without Deliver() and without a binding: the module sends this event directly instead of
  // posting it.
  EXPECT_EQ(cursor->Ids(), (Ids{EVENT_CURSOR_APPLY}));
  platform::SetCursor(before);
}

}  // namespace
}  // namespace scene_test
