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

class CEngineSprite;

namespace table {

// A slider holding a whole value from 0 to 100. The value operations and the
// change notice live here; the look and the input come with the family's
// slider, which replaces Create and Draw.
class CSlider : public CEngineBlock {
 public:
  static constexpr int32_t MIN_VALUE = 0;
  static constexpr int32_t MAX_VALUE = 100;

  // Register the slider (AddObject) first. `change` (may be null) is sent at
  // once on every change the player makes, param1 pointing to the value.
  virtual void Create(const char* trackImage, const char* thumbImage, int32_t vertical, const EngineEvent* change,
                      int32_t value, int32_t enabled) = 0;
  virtual void Draw() = 0;
  // A value from 0 to 100 is stored and drawn; any other is ignored. Never notifies.
  virtual void SetValue(int32_t value);
  // Sends the change record when it has a target.
  virtual void NotifyChange();

  int32_t GetValue() const { return m_nValue; }
  double GetValueFraction() const { return m_nValue * 0.01; }
  bool IsEnabled() const { return m_bEnabled != 0; }

 protected:
  CEngineSprite* m_pTrack = nullptr;
  CEngineSprite* m_pThumb = nullptr;
  int32_t m_bHovered = 0;
  int32_t m_bEnabled = 1;
  int32_t m_nValue = 0;
  ImagePlacement m_TrackImage{};
  ImagePlacement m_ThumbImage{};
  EngineEvent m_ChangeEvent{};
  CEngineSprite* m_pLabel = nullptr;
  int32_t m_bVertical = 1;
};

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
