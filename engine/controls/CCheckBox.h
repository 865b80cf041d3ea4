#pragma once
// A two-state image toggle: the body is an image of two frames (0
// unchecked, 1 checked). Each press flips the state and posts the caller's
// record for the new state; it arrives on the object module's next update.

#include <cstdint>

#include "engine/core/EngineEvent.h"
#include "engine/core/ImagePlacement.h"
#include "engine/scene/CEngineBlock.h"

class CEngineImage;

constexpr uint32_t OBJECT_TYPE_CHECK_BOX = 6;

class CCheckBox : public CEngineBlock {
 public:
  uint32_t GetType() const override { return OBJECT_TYPE_CHECK_BOX; }
  int32_t HandleEvent(EngineEvent* ev) override;

  // Register the box (AddObject) first. Posts nothing; answers the state.
  virtual int32_t Create(const ImagePlacement* placement, int32_t state);
  virtual int32_t GetState() const { return state_; }
  // Always posts the record of the state set, even when it does not change.
  virtual void SetState(int32_t state);
  virtual void SetCheckedEvent(const EngineEvent& ev) { checked_ = ev; }
  virtual void SetUncheckedEvent(const EngineEvent& ev) { unchecked_ = ev; }
  // Flips 0 and 1; any other state stays.
  virtual void Toggle();

 private:
  void ShowFrame(uint32_t frame);
  void PostRecord(EngineEvent& record);

  CEngineImage* image_ = nullptr;
  int32_t state_ = 0;
  EngineEvent checked_;
  EngineEvent unchecked_;
};
