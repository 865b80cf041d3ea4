#pragma once
// The one message between engine objects: {target object id, event id,
// param1, param2}, bound, sent or posted. The params carry integers or
// pointers (input events carry an InputState pointer in param2), so they are
// pointer-sized.

#include <cstdint>

struct EngineEvent {
  uint32_t targetId = 0;
  uint32_t eventId = 0;
  uintptr_t param1 = 0;
  uintptr_t param2 = 0;

  friend bool operator==(const EngineEvent&, const EngineEvent&) = default;
};

// One binding of an object: when the object gets sourceEventId, target is
// delivered instead.
struct EventBinding {
  uint32_t sourceEventId = 0;
  EngineEvent target;
};

// Engine input events, raised by the input module; they reach an object only
// through its bindings. [INPUT_EVENT_FIRST, INPUT_EVENT_END).
constexpr uint32_t INPUT_EVENT_FIRST = 19840325;
constexpr uint32_t EVENT_MOUSE_ENTER = 19840325;
constexpr uint32_t EVENT_MOUSE_LEAVE = 19840326;
constexpr uint32_t EVENT_MOUSE_MOVE = 19840327;
constexpr uint32_t EVENT_MOUSE_DOWN = 19840328;
constexpr uint32_t EVENT_MOUSE_UP = 19840329;
constexpr uint32_t EVENT_CLICK = 19840330;
constexpr uint32_t EVENT_MOUSE_DRAG = 19840331;
constexpr uint32_t EVENT_RBUTTON_DOWN = 19840332;
constexpr uint32_t EVENT_RBUTTON_UP = 19840333;
constexpr uint32_t EVENT_RCLICK = 19840334;
constexpr uint32_t EVENT_RBUTTON_DRAG = 19840335;
constexpr uint32_t EVENT_BUTTON_RELEASED = 19840336;
constexpr uint32_t EVENT_DBLCLICK = 19840337;
constexpr uint32_t EVENT_HOVER = 19840338;
constexpr uint32_t EVENT_HOVER_END = 19840339;
constexpr uint32_t EVENT_MBUTTON = 19840340;
constexpr uint32_t EVENT_WHEEL_UP = 19840342;
constexpr uint32_t EVENT_WHEEL_DOWN = 19840343;
constexpr uint32_t EVENT_KEY_DOWN = 19840345;
constexpr uint32_t EVENT_KEY_UP = 19840346;
constexpr uint32_t EVENT_CHAR = 19840347;
constexpr uint32_t EVENT_INPUT_ACTIVATED = 19840348;
constexpr uint32_t EVENT_INPUT_LOST = 19840349;
constexpr uint32_t EVENT_MOUSE_ENTER_WINDOW = 19840350;
constexpr uint32_t EVENT_MOUSE_LEAVE_WINDOW = 19840351;
constexpr uint32_t EVENT_FOCUS_GAINED = 19840352;
constexpr uint32_t EVENT_FOCUS_LOST = 19840353;
constexpr uint32_t INPUT_EVENT_END = 19840354;

constexpr bool IsInputEvent(uint32_t eventId) {
  return eventId >= INPUT_EVENT_FIRST && eventId < INPUT_EVENT_END;
}

// Events of the default object handling.
constexpr uint32_t EVENT_DRAG_MOVE = 19840372;  // a drag step, param2: InputState*
constexpr uint32_t EVENT_SHOW_OBJECT = 19840375;
constexpr uint32_t EVENT_HIDE_OBJECT = 19840376;
// These two hand over a heap block in param1, which the receiver's default
// handling frees with FreeEventBlock.
constexpr uint32_t EVENT_CORE_NOTIFY = 19840388;
constexpr uint32_t EVENT_FREE_PARAM1 = 19840389;

// Heap blocks handed over in param1 are new char[] blocks.
inline uintptr_t NewEventBlock(uint32_t bytes) { return reinterpret_cast<uintptr_t>(new char[bytes]()); }
inline void FreeEventBlock(uintptr_t block) { delete[] reinterpret_cast<char*>(block); }
