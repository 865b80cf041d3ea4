#pragma once
// One day of the sign-in calendar: its background (claimed or today, or
// another day), the day number and the tick of a claimed day, and the
// reward animation after a successful claim.

#include <cstdint>

#include "engine/scene/CEngineActor.h"

class CEngineImage;
class CEngineSprite;

namespace activities {

class CSignInCell : public CEngineActor {
 public:
  static constexpr double BACKGROUND_DEPTH = 70100.0;
  static constexpr uint32_t DAY_COLOUR = 0xB8C4C6;

  // The background and the tick, each made once; the background is shown.
  virtual void CreateParts();
  void SetDay(int32_t day, bool rewarded, int32_t currentDay, int32_t queryStatus);
  // The amount won, silver or experience by the day, and its unit rise and
  // fade above the cell.
  void PlayRewardAnimation(int32_t amount);
  void HideParts();

  CEngineSprite* GetBackground() const { return background_; }
  CEngineImage* GetTick() const { return tick_; }
  int32_t GetDay() const { return day_; }

 private:
  CEngineSprite* background_ = nullptr;
  CEngineImage* tick_ = nullptr;
  int32_t day_ = 0;
};

}  // namespace activities
