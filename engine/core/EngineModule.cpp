#include "engine/core/EngineModule.h"

#include "engine/core/GameCore.h"

int EngineModule::Tick(uint32_t now) {
  if (!IsEnabled()) return 0;
  if (now - lastUpdate_ <= interval_) return 1;
  lastUpdate_ = now;
  Update();
  return 1;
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
