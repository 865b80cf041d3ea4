#include "engine/core/ModuleMessageQueue.h"

ModuleMessageQueue::ModuleMessageQueue() : storage_(kInitialCapacity) {}

void ModuleMessageQueue::Grow() {
  // Held records keep their order from the start of the new storage; when
  // the ring has not wrapped (the usual case) they keep their positions.
  std::vector<EngineMessage> bigger(storage_.size() * 2);
  for (size_t i = 0; i < count_; ++i) bigger[read_ + i] = storage_[(read_ + i) % storage_.size()];
  write_ = read_ + count_;
  storage_.swap(bigger);
}

void ModuleMessageQueue::Push(const EngineMessage& record) {
  if (count_ + 1 >= storage_.size()) Grow();
  storage_[write_] = record;
  write_ = (write_ + 1) % storage_.size();
  ++count_;
}

EngineMessage ModuleMessageQueue::Pop() {
  if (count_ == 0) return {};
  EngineMessage record = storage_[read_];
  read_ = (read_ + 1) % storage_.size();
  --count_;
  return record;
}

void ModuleMessageQueue::Clear() {
  read_ = 0;
  write_ = 0;
  count_ = 0;
}

size_t ModuleMessageQueue::TakeFromList(uint32_t moduleId, PostedMessageList& posted) {
  size_t moved = 0;
  size_t kept = 0;
  for (size_t i = 0; i < posted.size(); ++i) {
    if (posted[i].target == moduleId) {
      Push(posted[i]);
      ++moved;
    } else {
      posted[kept++] = posted[i];
    }
  }
  posted.resize(kept);
  return moved;
}
