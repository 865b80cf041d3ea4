#pragma once
// The base of the scene views and screens (the scene root, the game views,
// the side panel): a layout rectangle and the hooks the host window and the
// application call, plus the engine lock for game code that touches engine
// objects outside the engine tick.

#include "engine/scene/CEngineActor.h"
#include "engine/core/EngineRect.h"
#include "platform/WinTypes.h"

class CEngineArea : public CEngineActor {
 public:
  // Places the parts for the current area rectangle; called by SetAreaRect
  // and, on the scene root, after every window resize.
  virtual void Layout() {}
  // The game's start data has been applied (scene root, once).
  virtual void OnInitDone() {}
  // A WM_COPYDATA record of the host window, valid during the call only.
  virtual void OnCopyData(const platform::COPYDATASTRUCT*) {}
  // Stores the rectangle and lays out, even when it did not change.
  virtual void SetAreaRect(const EngineRect* r);
  virtual EngineRect* GetAreaRect(EngineRect* out) const;

  // The core lock, held by every engine tick; recursive.
  void LockEngine();
  void UnlockEngine();

 private:
  EngineRect areaRect_;
};
