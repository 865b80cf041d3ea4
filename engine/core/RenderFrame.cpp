/*
 * Tears down a render frame, its item list first, while the record still names the pool.
 */
#include "engine/core/RenderFrame.h"

#include "engine/core/MemoryPool.h"

void FreeRenderFrame(RenderFrame* frame) {
  if (frame == nullptr) return;
  for (DrawItem* item = frame->firstItem; item != nullptr;) {
    // Read before Free, after which the item must not be touched.
    DrawItem* next = item->next;
    if (frame->itemPool != nullptr) frame->itemPool->Free(item);
    item = next;
  }
  delete[] frame->rects;
  delete frame;
}
