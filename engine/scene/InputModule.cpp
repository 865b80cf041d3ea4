/*
 * Window handlers turn each client point into a scene point in state_, then post events to the
 * listener and to the hovered object (mouse) or the focus object (wheel and keys). Posting copies
 * a pooled record, with a pooled snapshot of state_ where the binding asks for one, into the
 * object module's queue; the record returns as INPUT_MSG_FREE_EVENT once delivered, and only then
 * are both blocks freed. Update does what no window message triggers: it times hovering, looks
 * again under a resting mouse, drops a vanished focus and tracks the window's edge. Init must run
 * before anything can be posted, since it makes the pools.
 */
#include "engine/scene/InputModule.h"

#include <new>

#include "engine/scene/CEngineObject.h"
#include "engine/core/GameCore.h"
#include "engine/scene/ObjectModule.h"
#include "platform/Cursor.h"
#include "platform/InputState.h"
#include "platform/WindowApi.h"

namespace {

constexpr size_t kPoolBlocks = 64;

}  // namespace

InputModule::InputModule() : cursor_(platform::LoadCursor(nullptr, platform::IDC_ARROW)) {}

InputModule::~InputModule() = default;

int InputModule::Init() {
  recordPool_ = std::make_unique<MemoryPool>(sizeof(EngineEvent), kPoolBlocks);
  statePool_ = std::make_unique<MemoryPool>(sizeof(InputState), kPoolBlocks);
  SetInterval(INPUT_UPDATE_INTERVAL);
  return 1;
}

// With the pools gone, PostRecord drops new events and FreeEventRecord ignores records that still
// come back.
void InputModule::Release() {
  recordPool_.reset();
  statePool_.reset();
}

int InputModule::OnMessage(uint32_t msg, uintptr_t p1, uintptr_t) {
  switch (msg) {
    case INPUT_MSG_FREE_EVENT:
      FreeEventRecord(reinterpret_cast<EngineEvent*>(p1));
      break;
    // The flag stops the window handlers only: OnKillFocus, Update and records already queued
    // carry on.
    case INPUT_MSG_ENABLE:
      enabled_ = true;
      break;
    case INPUT_MSG_DISABLE:
      enabled_ = false;
      break;
    default:
      break;
  }
  return 1;
}

// Null when the module is absent or of another type, so callers test the result.
ObjectModule* InputModule::Objects() const { return dynamic_cast<ObjectModule*>(FindModule(MODULE_ID_OBJECT)); }

InputState* InputModule::GetInputState(InputState* out) const {
  *out = state_;
  return out;
}

// ---- Posting ----

void InputModule::PostRecord(const EngineEvent& event, bool withState) {
  // Delivery happens later from the queue, so neither the caller's event nor state_ itself can be
  // passed; both are copied as they are now.
  void* block = recordPool_ ? recordPool_->Alloc(sizeof(EngineEvent)) : nullptr;
  if (block == nullptr) return;
  auto* record = new (block) EngineEvent(event);
  if (withState) {
    // If the state pool has no block, the record still goes out with param2 at 0, so a handler can
    // meet an input event without a state.
    if (void* copy = statePool_->Alloc(sizeof(InputState))) record->param2 = reinterpret_cast<uintptr_t>(new (copy) InputState(state_));
  }
  PostMessage(MODULE_ID_OBJECT, OBJECT_MSG_INPUT_EVENT, reinterpret_cast<uintptr_t>(record), 0);
}

// An event that is not an input event goes straight to the object, bound or not. An input event is
// posted once per binding, and 0 tells the caller that nothing was bound, which OnLButtonDown uses
// to choose a fallback.
int InputModule::PostEvent(uint32_t eventId, uint32_t objectId) {
  if (eventId == 0) return 0;
  ObjectModule* objects = Objects();
  CEngineObject* object = objects != nullptr ? objects->FindObject(objectId) : nullptr;
  if (object == nullptr) return 0;
  if (!IsInputEvent(eventId)) {
    PostRecord(EngineEvent{objectId, eventId, 0, 0}, false);
    return 1;
  }
  int32_t position = 0;
  int posted = 0;
  while (const EngineEvent* target = object->FindNextBinding(eventId, &position)) {
    PostRecord(*target, target->param2 == 0);
    posted = 1;
  }
  return posted;
}

// The first id's records are queued ahead of the second's. An id without an object posts nothing;
// the same id given twice gets the event twice.
void InputModule::PostFor(uint32_t eventId, uint32_t first, uint32_t second) {
  PostEvent(eventId, first);
  PostEvent(eventId, second);
}

// The state copy goes first because its address is read from the record.
void InputModule::FreeEventRecord(EngineEvent* record) {
  if (record == nullptr) return;
  // A param2 that is not one of our state copies is ignored by the pool.
  if (statePool_) statePool_->Free(reinterpret_cast<void*>(record->param2));
  if (recordPool_) recordPool_->Free(record);
}

// ---- Mouse ----

void InputModule::TranslatePoint(int32_t x, int32_t y) {
  int32_t left = 0, top = 0;
  if (ObjectModule* objects = Objects()) {
    left = objects->GetViewport().left;
    top = objects->GetViewport().top;
  }
  windowX_ = x;
  windowY_ = y;
  pointMoved_ = true;
  if (ObjectModule* objects = Objects()) objects->WatchPoint(x, y);
  hoverAccumulator_ = 0;
  // The deltas are taken before the old point is overwritten. With the viewport's left at 100,
  // client x 30 and a previous scene x of 120, dx is 10 and x becomes 130. A scrolled viewport
  // alone also gives a delta under a still mouse.
  state_.dx = x + left - state_.x;
  state_.dy = y + top - state_.y;
  state_.x = x + left;
  state_.y = y + top;
  // Sent before any caller changes the hovered object, so the end reaches the object that was
  // being hovered.
  if ((state_.dx != 0 || state_.dy != 0) && (state_.state & INPUT_STATE_HOVER_SENT)) {
    PostFor(EVENT_HOVER_END, listener_, state_.hovered);
    state_.state &= ~INPUT_STATE_HOVER_SENT;
  }
}

void InputModule::OnMouseMove(int32_t x, int32_t y, uint32_t) {
  if (!enabled_) return;
  TranslatePoint(x, y);
  const bool moved = state_.dx != 0 || state_.dy != 0;
  // A left drag without movement posts nothing. The right button held without movement falls
  // through to the last branch instead, where UpdateHover may leave the hovered object but does
  // not switch to another.
  if (state_.state & INPUT_STATE_LBUTTON) {
    if (moved) PostFor(EVENT_MOUSE_DRAG, listener_, state_.hovered);
  } else if ((state_.state & INPUT_STATE_RBUTTON) && moved) {
    PostFor(EVENT_RBUTTON_DRAG, listener_, state_.hovered);
  } else {
    PostEvent(EVENT_MOUSE_MOVE, listener_);
    UpdateHover(x, y);
  }
}

void InputModule::UpdateHover(int32_t windowX, int32_t windowY) {
  ObjectModule* objects = Objects();
  if (objects == nullptr) return;
  // The object module's HitTest takes client coordinates and adds the viewport itself; state_.x
  // and state_.y would be shifted twice.
  CEngineObject* object = objects->HitTest(windowX, windowY);
  if (object == nullptr) {
    LeaveHover();
    return;
  }
  const uint32_t id = object->GetId();
  if (id == state_.hovered) {
    PostEvent(EVENT_MOUSE_MOVE, id);
    return;
  }
  // While a button is held the hovered object keeps the drag and the release, even with the mouse
  // over another object.
  if (state_.state & (INPUT_STATE_LBUTTON | INPUT_STATE_RBUTTON)) return;
  // A press on the former object must not pair with one on the new object into a double click.
  clickPending_ = false;
  LeaveHover();
  // Checked after leaving the old object, so over an object blocked by the modal one nothing is
  // hovered.
  if (IsInputAllowed(id)) {
    state_.hovered = id;
    PostEvent(EVENT_MOUSE_ENTER, id);
    PostEvent(EVENT_MOUSE_MOVE, id);
  }
}

void InputModule::LeaveHover() {
  if (state_.hovered == 0) return;
  PostEvent(EVENT_MOUSE_LEAVE, state_.hovered);
  state_.hovered = 0;
}

void InputModule::RefreshMouse() { OnMouseMove(windowX_, windowY_, 0); }

void InputModule::OnLButtonDown(int32_t x, int32_t y, uint32_t) {
  // Comes before the enabled_ test, so the first press announces activation even while input is
  // disabled. OnKillFocus arms it again.
  if (!activated_) {
    PostFor(EVENT_INPUT_ACTIVATED, listener_, state_.hovered);
    activated_ = true;
  }
  if (!enabled_) return;
  TranslatePoint(x, y);
  state_.state &= ~INPUT_STATE_HOVER_SENT;
  state_.state |= INPUT_STATE_LBUTTON;
  // This is the time of the last update, not of the press. The unsigned difference survives the
  // clock's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms. With a limit of 500, a gap of 499 pairs and
  // 500 does not.
  const uint32_t now = GetLastUpdateTime();
  if (clickPending_ && now - clickTime_ < doubleClickTime_ && state_.x == clickX_ && state_.y == clickY_) {
    // Cleared so that a third quick press starts a new pair.
    clickPending_ = false;
    for (const uint32_t id : {listener_, state_.hovered}) {
      // Decided for each receiver on its own: one without a double click binding gets a second
      // ordinary press.
      if (PostEvent(EVENT_DBLCLICK, id) == 0) PostEvent(EVENT_MOUSE_DOWN, id);
    }
  } else {
    clickPending_ = true;
    clickTime_ = now;
    clickX_ = state_.x;
    clickY_ = state_.y;
    PostFor(EVENT_MOUSE_DOWN, listener_, state_.hovered);
  }
  SetFocusObject(state_.hovered);
}

// The button's bit is cleared first, so the posted state copies show it as up. The hovered object
// always gets the up event, but the click only if the point is still inside it: dragging off
// before letting go cancels the click.
void InputModule::ButtonUp(uint32_t button, uint32_t upEvent, uint32_t clickEvent) {
  state_.state &= ~(INPUT_STATE_HOVER_SENT | button);
  PostEvent(upEvent, listener_);
  PostEvent(EVENT_BUTTON_RELEASED, listener_);
  PostEvent(upEvent, state_.hovered);
  if (IsPointInObject(state_.x, state_.y, state_.hovered)) {
    PostEvent(clickEvent, state_.hovered);
    PostEvent(EVENT_BUTTON_RELEASED, state_.hovered);
  }
}

void InputModule::OnLButtonUp(int32_t x, int32_t y, uint32_t) {
  if (!enabled_) return;
  TranslatePoint(x, y);
  ButtonUp(INPUT_STATE_LBUTTON, EVENT_MOUSE_UP, EVENT_CLICK);
  // Hovering was frozen while the button was down; it catches up after the click has gone to the
  // object that was pressed.
  UpdateHover(x, y);
}

void InputModule::OnLButtonDblClk(int32_t x, int32_t y, uint32_t) {
  if (!enabled_) return;
  TranslatePoint(x, y);
  state_.state &= ~INPUT_STATE_HOVER_SENT;
  state_.state |= INPUT_STATE_LBUTTON;
  for (const uint32_t id : {listener_, state_.hovered}) {
    PostEvent(EVENT_DBLCLICK, id);
    PostEvent(EVENT_MOUSE_DOWN, id);
  }
}

void InputModule::OnRButtonDown(int32_t x, int32_t y, uint32_t) {
  if (!enabled_) return;
  TranslatePoint(x, y);
  state_.state &= ~INPUT_STATE_HOVER_SENT;
  state_.state |= INPUT_STATE_RBUTTON;
  PostFor(EVENT_RBUTTON_DOWN, listener_, state_.hovered);
}

void InputModule::OnRButtonUp(int32_t x, int32_t y, uint32_t) {
  if (!enabled_) return;
  TranslatePoint(x, y);
  // No UpdateHover is needed here: TranslatePoint set pointMoved_, so the next Update looks under
  // the mouse.
  ButtonUp(INPUT_STATE_RBUTTON, EVENT_RBUTTON_UP, EVENT_RCLICK);
}

void InputModule::OnMButtonDown(int32_t x, int32_t y, uint32_t) {
  if (!enabled_) return;
  TranslatePoint(x, y);
  state_.state &= ~INPUT_STATE_HOVER_SENT;
  state_.state |= INPUT_STATE_MBUTTON;
  // Press and release post the same event; the middle button's bit in the state copy tells them
  // apart.
  PostFor(EVENT_MBUTTON, listener_, state_.hovered);
}

void InputModule::OnMButtonUp(int32_t x, int32_t y, uint32_t) {
  if (!enabled_) return;
  TranslatePoint(x, y);
  state_.state &= ~(INPUT_STATE_HOVER_SENT | INPUT_STATE_MBUTTON);
  PostFor(EVENT_MBUTTON, listener_, state_.hovered);
}

void InputModule::OnMouseWheel(int32_t x, int32_t y, int32_t delta, uint32_t) {
  if (!enabled_) return;
  TranslatePoint(x, y);
  // Only the low 16 bits count, as a signed number: 65416 becomes -120, a turn down.
  const int16_t turn = static_cast<int16_t>(delta);
  if (turn < 0) PostFor(EVENT_WHEEL_DOWN, listener_, state_.focus);
  if (turn > 0) PostFor(EVENT_WHEEL_UP, listener_, state_.focus);
}

bool InputModule::IsPointInObject(int32_t x, int32_t y, uint32_t id) {
  ObjectModule* objects = Objects();
  CEngineObject* object = objects != nullptr && id != 0 ? objects->FindObject(id) : nullptr;
  return object != nullptr && object->HitTest(x, y);
}

bool InputModule::IsInputAllowed(uint32_t id) {
  ObjectModule* objects = Objects();
  if (objects == nullptr) return false;
  if (modal_ == 0) return true;
  CEngineObject* modal = objects->FindObject(modal_);
  // A modal object that is gone or hidden is forgotten here, on the next question about it.
  // Showing it again does not make it modal again.
  if (modal == nullptr || modal->IsShown() == 0 || !modal->IsVisible()) {
    modal_ = 0;
    return true;
  }
  return modal->IsSelfOrDescendant(id);
}

// ---- Keyboard and focus ----

void InputModule::KeyChange(uint32_t code, uint32_t repeat, uint32_t flags, bool down) {
  if (!enabled_) return;
  if (down) {
    state_.state |= INPUT_STATE_KEY;
  } else {
    state_.state &= ~INPUT_STATE_KEY;
  }
  // Read while the key message is handled: the keyboard of that message.
  if (platform::GetKeyState(platform::VK_CONTROL) < 0) {
    state_.state |= INPUT_STATE_CONTROL;
  } else {
    state_.state &= ~INPUT_STATE_CONTROL;
  }
  state_.keyFlags = flags;
  // The latest press and release; a key pressed again is no longer the released one.
  uint32_t& latest = down ? state_.keyDown : state_.keyUp;
  uint32_t& other = down ? state_.keyUp : state_.keyDown;
  latest = code;
  // Pressing 65 sets keyDown to 65; releasing it sets keyUp to 65 and clears keyDown to 0.
  if (other == code) other = 0;
  state_.repeat = repeat;
  // The state is already updated when the answerer takes a press, and its release is still posted.
  if (down && keyAnswerer_ != nullptr && keyAnswerer_->AnswerKey(code, state_.focus)) return;
  PostFor(down ? EVENT_KEY_DOWN : EVENT_KEY_UP, listener_, state_.focus);
}

void InputModule::OnKeyDown(uint32_t code, uint32_t repeat, uint32_t flags) { KeyChange(code, repeat, flags, true); }

void InputModule::OnKeyUp(uint32_t code, uint32_t repeat, uint32_t flags) { KeyChange(code, repeat, flags, false); }

void InputModule::OnChar(uint32_t code, uint32_t, uint32_t) {
  if (!enabled_) return;
  code &= 0xFF;
  // Tested first, because the second byte of a two-byte character may have any value. The lead
  // byte stays in the low half: 0xB0 followed by 0xA1 gives 0xA1B0.
  if (leadByte_ != 0) {
    state_.character = leadByte_ | (code << 8);
    leadByte_ = 0;
  } else if (code > 0x7E) {
    leadByte_ = static_cast<uint8_t>(code);
    return;
  } else if (code < 0x20) {
    return;
  } else {
    state_.character = code;
  }
  PostFor(EVENT_CHAR, listener_, state_.focus);
}

// An id without a focusable object on its parent chain clears the focus. The answer 0 can also
// mean that nothing had the focus before.
uint32_t InputModule::SetFocusObject(uint32_t id) {
  ObjectModule* objects = Objects();
  const uint32_t focus = objects != nullptr ? objects->FindFocusable(id) : 0;
  if (focus == state_.focus) return 0;
  const uint32_t old = state_.focus;
  if (CEngineObject* lost = objects != nullptr ? objects->FindObject(old) : nullptr) {
    lost->RemoveFlags(OBJECT_FLAG_FOCUSED);
    PostEvent(EVENT_FOCUS_LOST, old);
  }
  if (CEngineObject* gained = objects != nullptr ? objects->FindObject(focus) : nullptr) {
    gained->AddFlags(OBJECT_FLAG_FOCUSED);
    PostEvent(EVENT_FOCUS_GAINED, focus);
  }
  // Set last, so the state copies of both focus events still name the old focus.
  state_.focus = focus;
  return old;
}

void InputModule::OnKillFocus() {
  PostFor(EVENT_INPUT_LOST, listener_, state_.hovered);
  // The real release may go to another window, so held buttons are let go here, before state_ is
  // reset and the hovered id is lost.
  if (state_.state & INPUT_STATE_LBUTTON) PostEvent(EVENT_MOUSE_UP, state_.hovered);
  if (state_.state & INPUT_STATE_RBUTTON) PostEvent(EVENT_RBUTTON_UP, state_.hovered);
  LeaveHover();
  SetFocusObject(0);
  while (platform::ShowCursor(platform::TRUE) < 0) {
  }
  cursorShown_ = true;
  state_ = InputState{};
  windowX_ = windowY_ = 0;
  pointMoved_ = true;
  leadByte_ = 0;
  clickPending_ = false;
  activated_ = false;
}

uint32_t InputModule::SetInputListener(uint32_t id) {
  const uint32_t previous = listener_;
  listener_ = id;
  return previous;
}

// The binding belongs to the object that listens now; it does not follow a later SetInputListener.
void InputModule::BindListenerEvent(uint32_t eventId, const EngineEvent* target) {
  ObjectModule* objects = Objects();
  if (CEngineObject* listener = objects != nullptr ? objects->FindObject(listener_) : nullptr) {
    listener->BindEvent(eventId, target);
  }
}

void InputModule::UnbindListenerEvent(uint32_t eventId) {
  ObjectModule* objects = Objects();
  if (CEngineObject* listener = objects != nullptr ? objects->FindObject(listener_) : nullptr) {
    listener->UnbindEvent(eventId);
  }
}

// ---- Cursor ----

void InputModule::OnSetCursor() {
  if (!cursorShown_) return;
  ObjectModule* objects = Objects();
  if (CEngineObject* cursor = objects != nullptr ? objects->FindObjectByName(CURSOR_OBJECT_NAME) : nullptr) {
    EngineEvent apply{cursor->GetId(), EVENT_CURSOR_APPLY, 0, 0};
    // Delivered at once rather than posted, so the record can live on the stack. A cursor object
    // takes the place of cursor_ entirely.
    objects->DeliverEvent(&apply);
    return;
  }
  platform::SetCursor(cursor_);
}

void InputModule::SetCursorHandle(platform::HCURSOR cursor) {
  // A new shape also brings back a hidden cursor; setting the same one leaves it hidden.
  if (cursor != cursor_) {
    cursor_ = cursor;
    ShowMouseCursor(true);
  }
  OnSetCursor();
}

void InputModule::ShowMouseCursor(bool show) {
  if (show == cursorShown_) return;
  cursorShown_ = show;
  // The system keeps a display count, not a flag, and shows the cursor from 0 upwards. Each loop
  // steps the count until it crosses that border, whatever it was before.
  if (show) {
    while (platform::ShowCursor(platform::TRUE) < 0) {
    }
  } else {
    while (platform::ShowCursor(platform::FALSE) >= 0) {
    }
  }
}

// ---- Update ----

void InputModule::Update() {
  DispatchQueue();
  const uint32_t now = GetLastUpdateTime();
  // The first update has no earlier time to measure from and adds nothing.
  if (updatedBefore_) hoverAccumulator_ += now - previousUpdate_;
  updatedBefore_ = true;
  previousUpdate_ = now;
  if (hoverAccumulator_ >= hoverTime_ && !(state_.state & INPUT_STATE_HOVER_SENT)) {
    PostFor(EVENT_HOVER, listener_, state_.hovered);
    state_.state |= INPUT_STATE_HOVER_SENT;
  }

  if (ObjectModule* objects = Objects()) {
    const uint64_t drawn = objects->GetFramesDrawnAtWatchedPoint();
    const bool lookAgain = pointMoved_ || drawn != framesSeen_;
    // While the left button is held the look is put off, and the two marks below stay unchanged so
    // that it still happens after the release.
    if (lookAgain && !(state_.state & INPUT_STATE_LBUTTON)) {
      CEngineObject* under = objects->HitTest(windowX_, windowY_);
      const bool live = under != nullptr && under->IsShown() != 0 && under->IsVisible() && under->IsInputEnabled();
      const bool stale = state_.hovered != 0 && (!live || under->GetId() != state_.hovered);
      if ((state_.hovered == 0 && live) || stale) RefreshMouse();
      framesSeen_ = drawn;
      // Must follow RefreshMouse, which sets the flag again through TranslatePoint; otherwise
      // every update would look again.
      pointMoved_ = false;
    }
    if (state_.focus != 0) {
      CEngineObject* focus = objects->FindObject(state_.focus);
      if (focus == nullptr || focus->IsShown() == 0 || !focus->IsVisible()) SetFocusObject(0);
    }
  }
  TrackWindow();
}

std::optional<uint32_t> InputModule::WorkDelay(uint32_t now) const {
  if (EngineModule::WorkDelay(now)) return 0;
  std::optional<uint32_t> next;
  const auto consider = [&next, now](uint32_t due) {
    // The signed difference keeps the order across the clock's wrap: due 5 at now 0xFFFFFFFB is 10
    // ms ahead, while a past time gives 0.
    const uint32_t delay = static_cast<int32_t>(due - now) > 0 ? due - now : 0;
    if (!next || delay < *next) next = delay;
  };
  if (!(state_.state & INPUT_STATE_HOVER_SENT)) {
    // With 200 of 500 ms gathered at an update at 1000, the hover is due at 1300.
    consider(updatedBefore_ && hoverAccumulator_ < hoverTime_ ? previousUpdate_ + (hoverTime_ - hoverAccumulator_)
                                                                 : now);
  }
  platform::POINT point;
  if (platform::GetCursorPos(&point) && (point.x != trackedPoint_.x || point.y != trackedPoint_.y)) consider(now);
  const ObjectModule* objects = Objects();
  if (objects != nullptr && objects->GetFramesDrawnAtWatchedPoint() != framesSeen_) {
    consider(GetLastUpdateTime() + 2 * GetInterval());
  }
  return next;
}

void InputModule::TrackWindow() {
  platform::POINT point;
  if (!platform::GetCursorPos(&point)) return;
  // Stored before the window is looked up, so that WorkDelay does not report the same point as new
  // work again when there is no window.
  trackedPoint_ = point;
  const auto window = static_cast<platform::HWND>(GetCore() != nullptr ? GetCore()->GetWindow() : nullptr);
  platform::RECT rect;
  if (window == nullptr || !platform::GetWindowRect(window, &rect)) return;
  // Both are screen coordinates, and the right and bottom edges lie outside: a window from 0 to
  // 800 contains x 799 but not 800.
  const bool inside = point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
  if (!inside && mouseInside_) {
    PostFor(EVENT_MOUSE_LEAVE_WINDOW, listener_, state_.hovered);
    mouseInside_ = false;
  } else if (inside && !mouseInside_) {
    if (cursorShown_) OnSetCursor();
    PostEvent(EVENT_MOUSE_ENTER_WINDOW, listener_);
    mouseInside_ = true;
  }
}
