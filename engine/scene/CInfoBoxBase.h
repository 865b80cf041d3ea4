#pragma once
// What the actor's message box and system details board need of a message
// box control. The control itself lives in the controls library above this
// one, which installs a factory for it (CInfoBox::Install); without one the
// actor shows no box.

#include <cstdint>

#include "engine/core/EngineEvent.h"
#include "engine/scene/CEngineBlock.h"

class CEngineSprite;

class CInfoBoxBase : public CEngineBlock {
 public:
  // Builds the message surface (answered), the buttons for the records
  // given and a countdown when seconds > 0.
  virtual CEngineSprite* Create(int32_t width, int32_t height, const EngineEvent* ok, const EngineEvent* cancel,
                                int32_t seconds) = 0;
  virtual CEngineSprite* GetTextSurface() const = 0;
  virtual CEngineBlock* GetOkButton() const = 0;
  virtual CEngineBlock* GetCancelButton() const = 0;
  virtual CEngineSprite* GetCountdownSurface() const = 0;
};

using InfoBoxFactory = CInfoBoxBase* (*)();

void SetInfoBoxFactory(InfoBoxFactory factory);
InfoBoxFactory GetInfoBoxFactory();
