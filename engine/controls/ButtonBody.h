#pragma once
// A button's body (the image or sprite it shows) hands the pointer's events
// on to the button, which answers them with its looks and its click.

#include <cstdint>

#include "engine/core/EngineEvent.h"
#include "engine/core/InputState.h"
#include "engine/scene/CEngineObject.h"

// The pointer entering, leaving, pressing and clicking on `body` go to the object `buttonId`.
inline void PassPointerEvents(CEngineObject& body, uint32_t buttonId) {
  for (uint32_t e : {EVENT_MOUSE_ENTER, EVENT_MOUSE_LEAVE, EVENT_MOUSE_DOWN, EVENT_CLICK}) {
    body.BindEventTo(e, buttonId, e, 0, 0);
  }
}

// Those events answered by the button's handlers; a click only while the
// button takes input and `onBody(x, y)` says the pointer is on the body.
// False for any other event.
template <class Button, class OnBody>
bool HandlePointerEvent(Button& button, const EngineEvent& ev, OnBody onBody) {
  switch (ev.eventId) {
    case EVENT_MOUSE_ENTER:
      button.OnMouseEnter();
      return true;
    case EVENT_MOUSE_LEAVE:
      button.OnMouseLeave();
      return true;
    case EVENT_MOUSE_DOWN:
      button.OnMouseDown();
      return true;
    case EVENT_CLICK: {
      const auto* state = reinterpret_cast<const InputState*>(ev.param2);
      if (state != nullptr && onBody(state->x, state->y) && button.IsInputEnabled()) button.OnClick();
      return true;
    }
    default:
      return false;
  }
}
