/*
 * Keeps the area's layout rectangle and passes lock calls to the game core; without a core,
 * locking and unlocking do nothing.
 */
#include "engine/scene/CEngineArea.h"

#include "engine/core/GameCore.h"

// A null rectangle keeps the stored one, and Layout still runs.
void CEngineArea::SetAreaRect(const EngineRect* r) {
  if (r != nullptr) areaRect_ = *r;
  Layout();
}

EngineRect* CEngineArea::GetAreaRect(EngineRect* out) const {
  *out = areaRect_;
  return out;
}

void CEngineArea::LockEngine() {
  if (GetCore() != nullptr) GetCore()->Lock();
}

void CEngineArea::UnlockEngine() {
  if (GetCore() != nullptr) GetCore()->Unlock();
}
