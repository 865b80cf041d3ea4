/*
 * Keeps cursor handles by id and sets the current one on the platform. The load methods pass
 * through Store, and the Use methods end in SetCursorHandle, which remembers the handle and
 * applies it at once; events reach the same path through HandleEvent.
 */
#include "engine/scene/CEngineCursor.h"

#include <string>

namespace {

constexpr size_t kMaxPathChars = 259;

}  // namespace

CEngineCursor::CEngineCursor() { SetName(CURSOR_OBJECT_NAME); }

// The handles stay with the process: cursors from files are few, standard
// ones are shared.
CEngineCursor::~CEngineCursor() = default;

platform::HCURSOR CEngineCursor::Store(platform::HCURSOR cursor, uint32_t id) {
  // A failed load is not stored, so its id stays free for another try.
  if (cursor != nullptr) cursors_.emplace(id, cursor);
  return cursor;
}

platform::HCURSOR CEngineCursor::LoadCursorFile(const char* file, uint32_t id) {
  // Tested before loading, since emplace would not replace the handle already under the id.
  if (cursors_.count(id) != 0 || file == nullptr) return nullptr;
  const std::string path = std::string(file).substr(0, kMaxPathChars);
  return Store(platform::LoadCursorFromFile(path), id);
}

platform::HCURSOR CEngineCursor::LoadCursorResource(uint32_t resourceId, uint32_t id) {
  if (cursors_.count(id) != 0) return nullptr;
  // Resource numbers are 16 bits wide, so higher bits are dropped: 0x10005 loads number 5.
  return Store(platform::LoadCursor(platform::ProgramInstance(), static_cast<int>(resourceId & 0xFFFF)), id);
}

platform::HCURSOR CEngineCursor::LoadSystemCursor(uint32_t idc, uint32_t id) {
  if (cursors_.count(id) != 0) return nullptr;
  return Store(platform::LoadCursor(nullptr, static_cast<int>(idc)), id);
}

platform::HCURSOR CEngineCursor::FindCursor(uint32_t id) const {
  const auto found = cursors_.find(id);
  return found != cursors_.end() ? found->second : nullptr;
}

void CEngineCursor::ApplyCursor() {
  // Until a cursor has been chosen, the platform's cursor is left as it is.
  if (current_ != nullptr) platform::SetCursor(current_);
}

void CEngineCursor::SetCursorHandle(platform::HCURSOR cursor) {
  if (cursor == nullptr) return;
  current_ = cursor;
  ApplyCursor();
}

// An unknown id yields null, which SetCursorHandle ignores, so the current cursor stays.
void CEngineCursor::UseCursor(uint32_t id) { SetCursorHandle(FindCursor(id)); }

void CEngineCursor::UseSystemCursor(uint32_t idc) {
  SetCursorHandle(platform::LoadCursor(nullptr, static_cast<int>(idc)));
}

void CEngineCursor::UseResourceCursor(uint32_t resourceId) {
  SetCursorHandle(platform::LoadCursor(platform::ProgramInstance(), static_cast<int>(resourceId & 0xFFFF)));
}

int32_t CEngineCursor::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_CURSOR_HAND:
      // A cursor loaded under the id wins over the system's.
      FindCursor(CURSOR_ID_HAND) ? UseCursor(CURSOR_ID_HAND) : UseSystemCursor(platform::IDC_HAND);
      return 1;
    case EVENT_CURSOR_ARROW:
      FindCursor(CURSOR_ID_NORMAL) ? UseCursor(CURSOR_ID_NORMAL) : UseSystemCursor(platform::IDC_ARROW);
      return 1;
    case EVENT_CURSOR_APPLY:
      ApplyCursor();
      return 1;
    default:
      return 0;
  }
}
