#pragma once
// The thin vertical bar between the table view and the side panel: a
// stretched background strip with an arrow on it. A press on the arrow folds
// the side panel away (the table then takes the whole width) or brings it
// back; the scene root owns the bar, places it and reads its fold state.

#include <cstdint>

#include "engine/scene/CEngineBlock.h"

class CEngineSprite;

namespace shell {

class CGameFrame;

class SplitterBar : public CEngineBlock {
 public:
  // Events from the arrow to the bar.
  static constexpr uint32_t EVENT_ARROW_ENTER = 80000002;
  static constexpr uint32_t EVENT_ARROW_LEAVE = 80000003;
  static constexpr uint32_t EVENT_ARROW_PRESS = 80000004;
  // The arrow's size when the skin lacks its image.
  static constexpr int32_t FALLBACK_ARROW_WIDTH = 6;
  static constexpr int32_t FALLBACK_ARROW_HEIGHT = 85;

  explicit SplitterBar(CGameFrame& frame) : frame_(frame) {}

  void OnCreate() override;
  int32_t HandleEvent(EngineEvent* ev) override;

  // Fits body and arrow to the bar's current size and position, and redraws.
  virtual void Layout();
  virtual void Draw();
  // Stores the state (non-zero: folded); neither redraws nor lays out.
  virtual void SetFoldState(int32_t state) { foldState_ = state; }
  virtual int32_t GetFoldState() const { return foldState_; }
  virtual bool IsFoldStateClear() const { return foldState_ == 0; }
  // The scene root's name for Layout.
  void Refit() { Layout(); }

 private:
  const char* ArrowImage() const;
  void ShowArrowFrame(int32_t frame);
  void Toggle();

  CGameFrame& frame_;
  int32_t foldState_ = 0;
  CEngineSprite* body_ = nullptr;
  CEngineSprite* arrow_ = nullptr;
};

}  // namespace shell
