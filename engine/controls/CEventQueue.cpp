/*
 * Hands events to a receiver one at a time: an idle queue posts at once and turns busy, while
 * later events wait in order until DispatchNext releases the oldest.
 */
#include "engine/controls/CEventQueue.h"

#include <cstring>

CEventQueue::~CEventQueue() {
  for (const EngineEvent& record : waiting_) FreeEventBlock(record.param1);
}

void CEventQueue::Enqueue(uint32_t targetId, uint32_t eventId, const void* data, uint32_t length) {
  uintptr_t copy = 0;
  if (length != 0 && data != nullptr) {
    copy = NewEventBlock(length);
    std::memcpy(reinterpret_cast<void*>(copy), data, length);
  }
  // Null data gives a length of 0 as well, whatever length the caller passed.
  const EngineEvent record{targetId, eventId, copy, copy != 0 ? length : 0u};
  if (busy_ == 0) {
    busy_ = 1;
    Post(record);
  } else {
    waiting_.push_back(record);
  }
}

int32_t CEventQueue::DispatchNext() {
  // Cleared first, so a queue with nothing waiting ends idle and the next Enqueue posts directly.
  busy_ = 0;
  if (waiting_.empty()) return 0;
  busy_ = 1;
  const EngineEvent record = waiting_.front();
  waiting_.pop_front();
  Post(record);
  return 1;
}

void CEventQueue::Post(EngineEvent record) {
  if (!IsRegistered() || record.targetId == 0 || record.eventId == 0) {
    FreeEventBlock(record.param1);
    return;
  }
  PostEvent(&record);
}
