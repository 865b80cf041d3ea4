#pragma once
// The input module's state as it travels, copied, in param2 of input events:
// thirteen 32-bit words.

#include <cstdint>

// Ctrl was held when the latest key message was posted: a control reads it
// here because the event reaches it on a later tick, when a quick Ctrl+C may
// already be released.
constexpr uint32_t INPUT_STATE_CONTROL = 0x8;
constexpr uint32_t INPUT_STATE_LBUTTON = 0x10;
constexpr uint32_t INPUT_STATE_RBUTTON = 0x20;
constexpr uint32_t INPUT_STATE_HOVER_SENT = 0x10000;
constexpr uint32_t INPUT_STATE_MBUTTON = 0x80000;
constexpr uint32_t INPUT_STATE_KEY = 0x100000;

struct InputState {
  int32_t x = 0;  // mouse point in scene coordinates
  int32_t y = 0;
  int32_t dx = 0;  // movement since the previous mouse point
  int32_t dy = 0;
  uint32_t state = 0;    // INPUT_STATE_ bits
  uint32_t hovered = 0;  // object ids, 0 = none
  uint32_t focus = 0;
  uint32_t keyFlags = 0;  // flags word of the latest key message
  uint32_t keyDown = 0;   // virtual-key code of the latest press, 0 once released
  uint32_t keyUp = 0;     // of the latest release, 0 once pressed again
  uint32_t repeat = 0;
  uint32_t character = 0;  // byte 0: character or lead byte; byte 1: trail byte or 0
  uint32_t internal = 0;   // the module's own bookkeeping
};
