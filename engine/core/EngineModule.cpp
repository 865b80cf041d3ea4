/*
 * Gates a module's periodic work by time and moves its messages. CollectPosted takes posted
 * records from the core's list into the module's own queue, and DispatchQueue hands them on to
 * OnMessage. Lookups, sends and posts go through the core pointer and answer null or 0 while it is
 * unset.
 */
#include "engine/core/EngineModule.h"

#include "engine/core/GameCore.h"

#include <algorithm>

int EngineModule::Tick(uint32_t now) {
  if (!IsEnabled()) return 0;
  if (now - lastUpdate_ <= interval_) return 1;
  lastUpdate_ = now;
  Update();
  return 1;
}

std::optional<uint32_t> EngineModule::WorkDelay(uint32_t) const {
  return queue_.GetSize() > 0 ? std::optional<uint32_t>(0) : std::nullopt;
}

std::optional<uint32_t> EngineModule::NextUpdateDelay(uint32_t now, bool posted) const {
  if (!IsEnabled()) return std::nullopt;
  const std::optional<uint32_t> work = posted ? std::optional<uint32_t>(0) : WorkDelay(now);
  if (!work) return std::nullopt;
  const uint32_t sinceUpdate = now - lastUpdate_;
  // Tick wants strictly more than the interval, hence the + 1: with interval 10 and 4 ms gone the
  // gate is 7, so Update can run at 11.
  const uint32_t gate = sinceUpdate > interval_ ? 0 : interval_ + 1 - sinceUpdate;
  return std::max(*work, gate);
}

void EngineModule::SetProtected(bool on) {
  if (on) {
    flags_ |= MODULE_FLAG_PROTECTED;
  } else {
    flags_ &= ~MODULE_FLAG_PROTECTED;
  }
}

EngineModule* EngineModule::FindModule(uint32_t id) const { return core_ ? core_->FindModule(id) : nullptr; }

int EngineModule::SendMessage(uint32_t target, uint32_t msg, uintptr_t p1, uintptr_t p2) const {
  return core_ ? core_->SendMessage(target, msg, p1, p2) : 0;
}

size_t EngineModule::PostMessage(uint32_t target, uint32_t msg, uintptr_t p1, uintptr_t p2) const {
  return core_ ? core_->PostMessage(target, msg, p1, p2) : 0;
}

void EngineModule::CollectPosted(PostedMessageList& posted) {
  // Tested before the new records are taken, so a drop loses only the older ones.
  if (queue_.GetSize() > GetQueueLimit()) {
    SendMessage(MODULE_EVENT_TARGET, MODULE_EVENT_QUEUE_OVERFLOW, GetID(), 0);
    queue_.Clear();
  }
  queue_.TakeFromList(GetID(), posted);
}

void EngineModule::DispatchQueue() {
  while (queue_.GetSize() > 0) {
    EngineMessage record = queue_.Pop();
    OnMessage(record.msg, record.p1, record.p2);
  }
  queue_.Clear();
}
