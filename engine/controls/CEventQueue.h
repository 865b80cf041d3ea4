#pragma once
// Serialises data-carrying events for one receiver: each queued event holds
// a private copy of the caller's block, and the next one is posted only when
// the receiver asks for it (DispatchNext, first thing in its handler). A
// posted record reaches the receiver with param1 = the copy (null for an
// empty block) and param2 = its length; the receiver frees the copy with
// FreeEventBlock.

#include <cstdint>
#include <deque>

#include "engine/core/EngineEvent.h"
#include "engine/scene/CEngineBlock.h"

class CEventQueue : public CEngineBlock {
 public:
  // Frees the copies of the records still waiting.
  ~CEventQueue() override;

  // Register the queue (AddObject) before use: posting needs a registered object.
  virtual void Enqueue(uint32_t targetId, uint32_t eventId, const void* data, uint32_t length);
  // 1 when a record was posted, 0 when none waited (the queue is idle then).
  virtual int32_t DispatchNext();
  // Holds the queue without an event out: everything waits for DispatchNext.
  virtual void SetBusy() { busy_ = 1; }

  size_t GetWaitingCount() const { return waiting_.size(); }
  bool IsBusy() const { return busy_ != 0; }

 private:
  // Posts the record, handing its copy over; a record that cannot be posted
  // would never reach a receiver, so its copy is freed here.
  void Post(EngineEvent record);

  std::deque<EngineEvent> waiting_;
  int32_t busy_ = 0;
};
