#pragma once
// What one render pass of the object module hands to the paint module: the
// dirty rectangles in window coordinates and the objects over them, bottom
// to top. The paint module draws it and frees it: the items go back to the
// object module's item pool, the rectangle array and the record are deleted.

#include <cstdint>

#include "engine/core/EngineRect.h"
#include "engine/core/ObjectGeometry.h"

class FrameView;
class MemoryPool;

struct DrawItem {
  ObjectGeometry geometry;  // centre moved into window coordinates
  FrameView* graphic;
  DrawItem* next;           // null for the last (topmost) item
};

struct RenderFrame {
  int32_t centreX = 0;  // viewport centre at render time
  int32_t centreY = 0;
  MemoryPool* itemPool = nullptr;
  EngineRect* rects = nullptr;  // new[] array
  int32_t rectCount = 0;
  DrawItem* firstItem = nullptr;
};

// Gives a frame's items back to their pool and deletes the rest.
void FreeRenderFrame(RenderFrame* frame);
