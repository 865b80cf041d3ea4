/*
 * Looks the scene's cursor object up again on each call and sends it the shape event, falling back
 * to a platform cursor if the search finds none.
 */
#include "engine/controls/ControlCursor.h"

#include "engine/scene/InputModule.h"
#include "platform/Cursor.h"

void ShowControlCursor(CEngineActor* control, bool hand) {
  if (CEngineObject* cursor = control->FindObjectByName(CURSOR_OBJECT_NAME)) {
    EngineEvent ev{cursor->GetId(), hand ? EVENT_CURSOR_HAND : EVENT_CURSOR_ARROW, 0, 0};
    control->SendEvent(&ev);
    return;
  }
  control->SetCursor(platform::LoadCursor(nullptr, hand ? platform::IDC_HAND : platform::IDC_ARROW));
}
