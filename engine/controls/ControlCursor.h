#pragma once
// The pointer shapes buttons switch to while hovered: through the scene's
// cursor object when there is one, else the platform's standard cursors.

#include "engine/scene/CEngineActor.h"

void ShowControlCursor(CEngineActor* control, bool hand);
