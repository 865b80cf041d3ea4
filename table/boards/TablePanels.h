#pragma once
// The table's panels that the side-panel library makes: the volume sliders,
// the game settings board and the automatic refill box. The table reaches
// them only through these declarations; the program installs the maker at
// start-up, and without one the view simply has no such panel.

#include <cstdint>
#include <string>

#include "engine/core/EngineEvent.h"
#include "engine/core/ImagePlacement.h"
#include "engine/scene/CEngineBlock.h"
#include "table/boards/CSlider.h"

class CEngineSprite;

namespace table {

// What the automatic refill box reaches of the table: the player's own
// settings file, the view's refill state and the refill itself, and what
// decides whether a refill may start at once.
class IAutoRefillHost {
 public:
  virtual ~IAutoRefillHost() = default;
  // The per-user file; empty when the hall folder is unknown.
  virtual std::string GetUserDataPath() const = 0;
  virtual void SetAutoRefill(int64_t threshold, bool on) = 0;
  virtual bool IsGamePlaying() const = 0;
  virtual bool IsOwnChairStarted() const = 0;
  virtual bool IsOnlyWatching() const = 0;
  virtual int64_t GetCarriedSilver() const = 0;
  // Takes what the carried silver lacks of the threshold from the safe box.
  virtual void AutoRefillFromSafeBox(int64_t threshold) = 0;
};

// Makers of the table's panels; each answers a new unregistered object that
// the engine owns once the view registers it.
class ITablePanels {
 public:
  virtual ~ITablePanels() = default;
  virtual CSlider* MakeSlider() = 0;
  // Registering the board builds it hidden; the view shows and hides it.
  virtual CEngineBlock* MakeSettingsBoard() = 0;
  // Registering the box builds it hidden and loads the player's settings.
  virtual CEngineBlock* MakeAutoRefillBox(IAutoRefillHost& host) = 0;
};

// Installed once at program start; null removes the maker.
void InstallTablePanelMaker(ITablePanels* panels);
ITablePanels* GetTablePanelMaker();

}  // namespace table
