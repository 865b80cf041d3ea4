#pragma once
// The scene's mouse cursors: handles kept under small ids (0 the normal
// cursor, 1 the hand), the current one, and applying it. The input module
// finds the object by its name "object_cursor" and asks it to apply the
// current cursor whenever the window wants one; controls switch between
// arrow and hand by sending it events.

#include <cstdint>
#include <map>

#include "engine/scene/CEngineActor.h"
#include "engine/scene/InputModule.h"
#include "platform/Cursor.h"

constexpr uint32_t CURSOR_ID_NORMAL = 0;
constexpr uint32_t CURSOR_ID_HAND = 1;

class CEngineCursor : public CEngineActor {
 public:
  CEngineCursor();
  ~CEngineCursor() override;

  // Each stores a loaded cursor under an unused id and answers it; 0 when the
  // id is taken or nothing loads.
  virtual platform::HCURSOR LoadCursorFile(const char* file, uint32_t id);
  // The program's own cursor of that resource number (a file shipped in
  // the program folder).
  virtual platform::HCURSOR LoadCursorResource(uint32_t resourceId, uint32_t id);
  virtual platform::HCURSOR LoadSystemCursor(uint32_t idc, uint32_t id);
  virtual platform::HCURSOR FindCursor(uint32_t id) const;
  virtual void ApplyCursor();
  // A null handle is ignored.
  virtual void SetCursorHandle(platform::HCURSOR cursor);
  virtual void UseCursor(uint32_t id);
  virtual void UseSystemCursor(uint32_t idc);
  virtual void UseResourceCursor(uint32_t resourceId);

  // EVENT_CURSOR_HAND, EVENT_CURSOR_ARROW and EVENT_CURSOR_APPLY answer 1;
  // everything else 0, without the default handling.
  int32_t HandleEvent(EngineEvent* ev) override;

  platform::HCURSOR GetCurrent() const { return current_; }

 private:
  platform::HCURSOR Store(platform::HCURSOR cursor, uint32_t id);

  std::map<uint32_t, platform::HCURSOR> cursors_;
  platform::HCURSOR current_ = nullptr;
};
