#pragma once
// A module's queue of collected messages: a ring of EngineMessage records
// that doubles when it is one short of full. The module drains it completely
// at each update, so in practice it fills from the start of its storage.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/EngineMessage.h"

class ModuleMessageQueue {
 public:
  static constexpr size_t kInitialCapacity = 16;

  ModuleMessageQueue();

  void Push(const EngineMessage& record);
  // The oldest record; an empty record when the queue is empty.
  EngineMessage Pop();
  size_t GetSize() const { return count_; }
  size_t GetCapacity() const { return storage_.size(); }
  void Clear();
  // Moves every record addressed to moduleId out of the posted list, in list
  // order, to the end of the queue; answers how many it moved.
  size_t TakeFromList(uint32_t moduleId, PostedMessageList& posted);

 private:
  void Grow();

  std::vector<EngineMessage> storage_;
  size_t read_ = 0;
  size_t write_ = 0;
  size_t count_ = 0;
};
