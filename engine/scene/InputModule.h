#pragma once
// Engine module 1005: turns the host window's mouse and keyboard messages
// into engine input events. It keeps the input state (mouse point, buttons,
// keys, the hovered and the focus object), tracks hovering, clicks and double
// clicks, dragging, the keyboard focus, a modal object, an input listener,
// the cursor entering and leaving the window and the cursor's shape and
// visibility. An object receives input events only through its bindings: one
// record per binding is posted through the object module, with a copy of the
// state of that moment in param2 when the binding leaves param2 at 0.

#include <cstdint>
#include <memory>
#include <utility>

#include "engine/core/EngineEvent.h"
#include "engine/core/EngineModule.h"
#include "engine/core/InputState.h"
#include "engine/core/MemoryPool.h"
#include "platform/WinTypes.h"

class CEngineObject;
class ObjectModule;

// Answers a key press before it goes to the listener and the focus (the
// controls' Enter and Escape of the board on top); true when it answered,
// and the key then goes nowhere else.
class KeyAnswerer {
 public:
  virtual ~KeyAnswerer() = default;
  virtual bool AnswerKey(uint32_t code, uint32_t focus) = 0;
};

constexpr uint32_t INPUT_MSG_FREE_EVENT = 1044;  // p1: an event record handed back after delivery
constexpr uint32_t INPUT_MSG_ENABLE = 1045;
constexpr uint32_t INPUT_MSG_DISABLE = 1046;
constexpr uint32_t INPUT_QUEUE_LIMIT = 1024;
constexpr uint32_t INPUT_UPDATE_INTERVAL = 100;

// Events of the cursor object, found by its name.
constexpr uint32_t EVENT_CURSOR_HAND = 19840357;
constexpr uint32_t EVENT_CURSOR_ARROW = 19840358;
constexpr uint32_t EVENT_CURSOR_APPLY = 19840360;
constexpr const char* CURSOR_OBJECT_NAME = "object_cursor";

class InputModule : public EngineModule {
 public:
  InputModule();
  ~InputModule() override;

  int Init() override;
  void Release() override;
  // Messages, hover time, hover following objects under a resting mouse,
  // the focus object's life, and the cursor entering and leaving the window.
  void Update() override;
  // Work: messages, a hover still to be sent (when its time is up), a
  // mouse point the window's tracking has not seen, and a scene that changed
  // under the resting mouse since the last update (looked at within two
  // intervals, so that a running animation's own ticks take it along).
  std::optional<uint32_t> WorkDelay(uint32_t now) const override;
  uint32_t GetID() const override { return MODULE_ID_INPUT; }
  const char* GetName() const override { return "InputModule"; }
  int OnMessage(uint32_t msg, uintptr_t p1, uintptr_t p2) override;
  uint32_t GetQueueLimit() const override { return INPUT_QUEUE_LIMIT; }

  // Window side: points in client coordinates.
  virtual void OnMouseMove(int32_t x, int32_t y, uint32_t keyFlags);
  virtual void OnMouseWheel(int32_t x, int32_t y, int32_t delta, uint32_t keyFlags);
  virtual void OnLButtonDown(int32_t x, int32_t y, uint32_t keyFlags);
  virtual void OnLButtonUp(int32_t x, int32_t y, uint32_t keyFlags);
  virtual void OnLButtonDblClk(int32_t x, int32_t y, uint32_t keyFlags);
  virtual void OnRButtonDown(int32_t x, int32_t y, uint32_t keyFlags);
  virtual void OnRButtonUp(int32_t x, int32_t y, uint32_t keyFlags);
  virtual void OnMButtonDown(int32_t x, int32_t y, uint32_t keyFlags);
  virtual void OnMButtonUp(int32_t x, int32_t y, uint32_t keyFlags);
  virtual void OnKeyDown(uint32_t code, uint32_t repeat, uint32_t flags);
  virtual void OnKeyUp(uint32_t code, uint32_t repeat, uint32_t flags);
  virtual void OnChar(uint32_t code, uint32_t repeat, uint32_t flags);
  virtual void OnKillFocus();

  // Engine side.
  // Whether the object exists and accepts the scene point; false for id 0.
  virtual bool IsPointInObject(int32_t x, int32_t y, uint32_t id);
  // True without a modal object, or for the modal object and its descendants.
  virtual bool IsInputAllowed(uint32_t id);
  virtual void UpdateHover(int32_t windowX, int32_t windowY);
  virtual void FreeEventRecord(EngineEvent* record);
  // The last mouse point processed again.
  virtual void RefreshMouse();
  virtual void LeaveHover();
  virtual void OnSetCursor();
  virtual void SetHoverTime(uint32_t ms) { hoverTime_ = ms; }
  virtual void SetModalObject(uint32_t id) { modal_ = id; }
  // Answers the previous listener.
  virtual uint32_t SetInputListener(uint32_t id);
  // Focus to the object or its nearest focusable ancestor; the previous focus
  // id, or 0 when nothing changed.
  virtual uint32_t SetFocusObject(uint32_t id);
  virtual void SetCursorHandle(platform::HCURSOR cursor);
  virtual void ShowMouseCursor(bool show);
  virtual void BindListenerEvent(uint32_t eventId, const EngineEvent* target);
  virtual void UnbindListenerEvent(uint32_t eventId);
  // 1 when something was posted.
  virtual int PostEvent(uint32_t eventId, uint32_t objectId);
  // The answerer every key press is offered to first (owned; null for none).
  void SetKeyAnswerer(std::unique_ptr<KeyAnswerer> answerer) { keyAnswerer_ = std::move(answerer); }
  KeyAnswerer* GetKeyAnswerer() const { return keyAnswerer_.get(); }

  InputState* GetInputState(InputState* out) const;
  uint32_t GetInputListener() const { return listener_; }
  uint32_t GetModalObject() const { return modal_; }
  platform::HCURSOR GetCursorHandle() const { return cursor_; }
  bool IsInputEnabled() const { return enabled_; }

 private:
  ObjectModule* Objects() const;
  // Moves to the new point; answers whether it moved.
  void TranslatePoint(int32_t x, int32_t y);
  void PostFor(uint32_t eventId, uint32_t first, uint32_t second);
  void PostRecord(const EngineEvent& event, bool withState);
  void ButtonUp(uint32_t button, uint32_t upEvent, uint32_t clickEvent);
  void KeyChange(uint32_t code, uint32_t repeat, uint32_t flags, bool down);
  void TrackWindow();

  InputState state_;
  int32_t windowX_ = 0;  // the last mouse point in client coordinates
  int32_t windowY_ = 0;
  uint32_t listener_ = 0;
  uint32_t hoverTime_ = 500;
  uint32_t hoverAccumulator_ = 0;
  uint32_t doubleClickTime_ = 500;
  bool clickPending_ = false;
  uint32_t clickTime_ = 0;
  int32_t clickX_ = 0;
  int32_t clickY_ = 0;
  bool updatedBefore_ = false;
  uint32_t previousUpdate_ = 0;
  platform::HCURSOR cursor_ = nullptr;
  bool cursorShown_ = true;
  bool mouseInside_ = false;
  platform::POINT trackedPoint_{INT32_MIN, INT32_MIN};  // the mouse point TrackWindow last read
  // The object module's count of frames drawn at the mouse point when the
  // update last looked under it; a moved mouse looks again whatever it says.
  uint64_t framesSeen_ = 0;
  bool pointMoved_ = true;
  bool activated_ = false;
  bool enabled_ = true;
  uint32_t modal_ = 0;
  uint8_t leadByte_ = 0;
  std::unique_ptr<MemoryPool> recordPool_;
  std::unique_ptr<MemoryPool> statePool_;
  std::unique_ptr<KeyAnswerer> keyAnswerer_;
};
