#pragma once
// The game settings board ("bit_gamesetboard") on the table: five check
// boxes for quick drawing, background music, sound effects, keeping quiet and
// refusing see-cards requests, and below them the window's scale, whose
// label each press turns to the next choice (自动, 100 % ... 300 %; it applies
// at the next start). The label presses couple quiet with the two sound
// options; nothing reaches the application before OK, which copies the
// boxes and the scale into the settings, lets "MainGame" re-apply the music
// and saves all the settings of the program ini. Cancel shows the
// application's values again.

#include <array>
#include <cstdint>
#include <functional>

#include "engine/scene/CEngineBlock.h"

class CCheckBox;

namespace shell {
struct GameSettings;
}

namespace panels {

constexpr uint32_t CMD_SETTINGS_QUICK_CATCH = 80000106;
constexpr uint32_t CMD_SETTINGS_SOUND_EFFECT = 80000107;
constexpr uint32_t CMD_SETTINGS_BK_MUSIC = 80000108;
constexpr uint32_t CMD_SETTINGS_KEEP_SILENCE = 80000109;
constexpr uint32_t CMD_SETTINGS_REJECT_SEE_CARDS = 80000110;
constexpr uint32_t CMD_SETTINGS_WINDOW_SCALE = 80000111;
// Told to "MainGame" after OK, so the view plays or stops its music.
constexpr uint32_t EVENT_SETTINGS_APPLIED = 80000085;
constexpr const char* SETTINGS_BOARD_IMAGE = "bit_gamesetboard";

class CGameSettingsBoard : public CEngineBlock {
 public:
  // The board's rows, top to bottom.
  enum Row { QUICK_CATCH, BK_MUSIC, SOUND_EFFECT, KEEP_SILENCE, REJECT_SEE_CARDS, ROWS };
  // Saves all settings of the program ini; false when the write failed.
  using SaveSettings = std::function<bool()>;

  CGameSettingsBoard(shell::GameSettings& settings, SaveSettings save);

  // Builds the board hidden, its boxes showing the application's values.
  void OnCreate() override;
  // Shown, the board takes the keyboard: Escape cancels it as its close box does.
  void Show() override;
  void Hide() override;
  int32_t HandleEvent(EngineEvent* ev) override;
  virtual void ApplySettings();

  CCheckBox* GetCheckBox(Row row) const { return boxes_[row]; }
  CEngineSprite* GetLabel(Row row) const { return labels_[row]; }
  CEngineSprite* GetScaleLabel() const { return scaleLabel_; }
  // The scale the label shows, in percent (0 = the desktop's).
  int ShownScale() const { return shownScale_; }

 private:
  void PressLabel(Row row);
  void ShowScale(int percent);
  void Cancel();
  void RestoreBoxes();
  void HideBoard();
  int32_t State(Row row) const;
  void Set(Row row, int32_t state);
  int& Setting(Row row) const;

  shell::GameSettings& settings_;
  SaveSettings save_;
  std::array<CCheckBox*, ROWS> boxes_{};
  std::array<CEngineSprite*, ROWS> labels_{};
  CEngineSprite* scaleLabel_ = nullptr;
  int shownScale_ = 0;
};

}  // namespace panels
